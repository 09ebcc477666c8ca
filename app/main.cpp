// pipora: a shop till for young children to practise with, in Japanese.
//
// The register is the start-up screen; its load handler shows the registration screen in front of it and
// loads the speaking character. Every screen is created at first use and lives in the ScreenRegistry.

#include "dialogs.h"
#include "form.h"
#include "screen_registry.h"
#include "shop_folder.h"
#include "start_dir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

// Runs `work` once every window on the screen has been drawn for the first time (or after three seconds,
// should one never be). A window is drawn in the same turn of the event loop that reports it exposed.
void whenScreensDrawn(QObject* context, std::function<void()> work)
{
    auto* poll = new QTimer(context);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, work = std::move(work)] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        const bool drawn = std::all_of(windows.cbegin(), windows.cend(), [](const QWidget* w) {
            return !w->isVisible() || (w->windowHandle() && w->windowHandle()->isExposed());
        });
        if (!drawn && !waited.hasExpired(3000))
            return;
        poll->stop();
        poll->deleteLater();
        work();
    });
    poll->start(20);
}

} // namespace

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
    StartDir::enter(line, ShopFolder::sampleShop(QCoreApplication::applicationDirPath()),
                    ShopFolder::userShop());

    ScreenRegistry registry;
    screens::setRegistry(&registry);
    registry.registerScreen();
    // The icon is drawn from SVG through a plugin, which costs about a tenth of the start-up: the windows
    // take it once they are on the screen.
    whenScreensDrawn(&app, [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/pipora.svg")));
        // Lets the package's test start the installed program and see it come up and end by itself.
        if (qEnvironmentVariableIsSet("PIPORA_QUIT_WHEN_SHOWN"))
            QApplication::exit(0);
    });
    const int rc = QApplication::exec();
    screens::setRegistry(nullptr);
    return rc;
}
