// A screen with the real character beside it, for the desktop tests: run on the display under test, it says
// on its standard output where things are, what was typed and what was clicked, and takes its cue from its
// standard input.
//
//   out: "ready PLATFORM"  the screen is shown (a plain blue client area, 480 x 320)
//        "figure X Y W H"  the figure and the balloon while the character speaks, relative to the client area
//        "balloon X Y W H"
//        "typed TEXT"      what the line edit holds after each key
//        "clicked"         the button under the figure's top-left corner was pressed
//        "grabbed"         the figure's drawing has been saved
//   in:  "speak"           the character moves beside the screen, shows itself and speaks (it stays shown)
//        "grab FILE"       the figure as it draws itself, on a clear background, saved to FILE
//        "quit"

#include "animated_character.h"
#include "balloon_window.h"
#include "character_host.h"
#include "overlay_window.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// From the client area as it is shown: under an X window manager that does not tell a client where it put it
// (weston's for Xwayland), the toolkit's own idea of the place is off by that much.
QString relative(const QWidget& window, QWidget& client)
{
    const QPoint at =
        window.pos() - client.mapToGlobal(QPoint(0, 0)) - OverlayWindow::unreportedMove(client.window());
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(window.width()).arg(window.height());
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget screen;
    screen.setWindowTitle(QStringLiteral("beside"));
    screen.setFixedSize(480, 320);
    screen.setAutoFillBackground(true);
    QPalette palette = screen.palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x50, 0xc0));
    screen.setPalette(palette);
    // Under the figure's top-left corner, which its drawing leaves transparent.
    QPushButton under(&screen);
    under.setGeometry(10, 10, 40, 40);
    under.setFocusPolicy(Qt::NoFocus);
    QLineEdit typing(&screen);
    typing.setGeometry(200, 260, 200, 30);
    QObject::connect(&under, &QPushButton::clicked, &app, [] { say(QStringLiteral("clicked")); });
    QObject::connect(&typing, &QLineEdit::textChanged, &app,
                     [](const QString& text) { say(QStringLiteral("typed ") + text); });
    // Placed before it is shown, as the program's screens are (centred): a window manager that places windows
    // itself (weston's for Xwayland) then keeps it where the program and its X coordinates say.
    screen.move(300, 200);
    screen.show();
    typing.setFocus();

    CharacterHost host(QStringLiteral("helper"));
    host.standBeside(&screen, {});
    host.Load(Agent::ShopCharacterId, Agent::ShopCharacterFile);
    auto* character = dynamic_cast<AnimatedCharacter*>(host.Item(Agent::ShopCharacterId));
    character->silenceVoice();
    QObject::connect(character, &AnimatedCharacter::voiceStarted, &app, [&] {
        // Once the pop-up has grown, so that the figure has its full size.
        QTimer::singleShot(AnimatedCharacter::kShowMs + 100, &app, [&] {
            say(QStringLiteral("figure ") + relative(*character->figure(), screen));
            say(QStringLiteral("balloon ") + relative(*character->balloon(), screen));
        });
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[256] = {};
        const ssize_t got = ::read(STDIN_FILENO, line, sizeof line - 1);
        const QByteArray command = QByteArray(line, int(std::max<ssize_t>(got, 0))).trimmed();
        if (got <= 0 || command == "quit") {
            app.quit();
        } else if (command.startsWith("grab ")) {
            character->figure()->grab().save(QString::fromUtf8(command.mid(5)));
            say(QStringLiteral("grabbed"));
        } else if (command == "speak") {
            const QPoint anchor = screen.mapToGlobal(QPoint(20, 20));
            character->MoveTo(anchor.x(), anchor.y());
            character->Show();
            character->Speak(
                QStringLiteral("ぎゅうにゅう 200円、 りんご 120円、 いちご 200円、 メロン 500円"));
        }
    });
    QTimer::singleShot(300, &app, [] { say(QStringLiteral("ready ") + QGuiApplication::platformName()); });
    return app.exec();
}
