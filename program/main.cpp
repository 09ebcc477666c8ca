// pipora: a shop till for young children to practise with, in Japanese.
//
// The register is the start-up screen; its load handler shows the registration screen in front of it and
// loads the speaking character. One program runs per shop folder (shop_lock.h): a second start there brings
// the first one forward and ends. Every screen is created at first use and lives in the ScreenRegistry of the
// one Program, which owns the shop's state, the dialogs and the characters that the screens are given.

#include "dialogs.h"
#include "form.h"
#include "program.h"
#include "shop_folder.h"
#include "shop_lock.h"
#include "start_dir.h"
#include "windows_drawn.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTextStream>

#include <memory>
#include <optional>

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = StartDir::answerEarly(argc, argv))
        return *answered;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pipora"));
    // No display name: Qt would append it to every window title ("商品の登録 — ピポラ").
    installStandardTranslations();
    form::installFontSubstitutions();

    const StartDir::CommandLine line = StartDir::parse(QCoreApplication::arguments());
    if (line.action != StartDir::CommandLine::Action::Run) {
        QTextStream(line.action == StartDir::CommandLine::Action::Error ? stderr : stdout) << line.text;
        return line.action == StartDir::CommandLine::Action::Error ? 2 : 0;
    }
    std::unique_ptr<Dialogs> dialogs = makeStandardDialogs();
    // The directory pipora was started in is read this once, as part of the command line: from here on the
    // shop folder is passed to whatever needs it.
    const QDir shop = StartDir::shopFolder(line, QDir::currentPath(),
                                           ShopFolder::sampleShop(QCoreApplication::applicationDirPath()),
                                           ShopFolder::userShop(), *dialogs);
    Program program(shop, std::move(dialogs), Agent::realCharacters());
    ShopLock lock(shop.absolutePath());
    if (lock.claim() == ShopLock::Claim::AnotherProgram) {
        QTextStream(stdout) << QStringLiteral(
            "ピポラは この おみせで もう ひらいています。まえに だしました。\n"
            "pipora already runs in this shop; it has been brought to the "
            "front.\n");
        return 0;
    }
    program.start();
    // The icon is drawn from SVG through a plugin, which costs about a tenth of the start-up: the windows
    // take it once they are on the screen. Later starts in this shop are listened for from then on too.
    whenEveryWindowDrawn(&app, [&lock, &program] {
        lock.listen([&program] { program.comeForward(); });
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/pipora.svg")));
        // Lets the package's test start the installed program and see it come up and end by itself.
        if (qEnvironmentVariableIsSet("PIPORA_QUIT_WHEN_SHOWN"))
            QApplication::exit(0);
    });
    return QApplication::exec();
}
