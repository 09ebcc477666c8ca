// pipora: a shop till for young children to practise with, in Japanese.
//
// The register is the start-up screen; its load handler shows the registration screen in front of it and
// loads the speaking character. Every screen is created at first use and lives in the ScreenRegistry.

#include "form.h"
#include "screen_registry.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pipora"));
    QApplication::setApplicationDisplayName(QStringLiteral("ピポラ"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icon/pipora.svg")));
    form::installFontSubstitutions();

    ScreenRegistry registry;
    screens::setRegistry(&registry);
    registry.registerScreen();
    const int rc = QApplication::exec();
    screens::setRegistry(nullptr);
    return rc;
}
