// The whole program on the display under test, for the desktop tests: a Program with the real screens and
// the real (silent) character, in a copy of the sample shop, started as pipora starts and driven through its
// own buttons from the standard input. It says on its standard output where things are in their windows, so
// that a screenshot of the display can be read against it.
//
//   out: "ready PLATFORM"            the register is shown and drawn (the registration screen closed)
//        "done"                      a command has been carried out and its windows drawn
//        "rect X Y W H"              a control, from its window's top-left corner
//        "geometry G F M"            the screen's geometry and frame geometry, as the toolkit has them, and
//                                    how far it stands from there (OverlayWindow::unreportedMove)
//        "figure SHOWN X Y W H"      the figure and the balloon from the top-left corner of the screen they
//        "balloon SHOWN X Y W H"     stand beside; SHOWN is 1 or 0
//        "said TEXT"                 the character's balloon, once it has shown TEXT and the figure has grown
//        "frame L T R B"             the frame round the screen's window, as the toolkit has it
//   in:  "press SCREEN CONTROL"      clicks a button (SCREEN: register, change, receipt)
//        "rect SCREEN CONTROL"
//        "geometry SCREEN"
//        "grab SCREEN CONTROL FILE"  the control as the toolkit draws it, saved to FILE
//        "figure SCREEN"
//        "frame SCREEN"
//        "quit"

#include "animated_character.h"
#include "balloon_window.h"
#include "fake_dialogs.h"
#include "form.h"
#include "program.h"
#include "screen_registry.h"
#include "windows_drawn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <limits>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString rectText(const QRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Runs `work` once the events posted so far have been handled, the windows' repaints among them (posted at a
// low priority; this one at the lowest).
class AfterPosted final : public QObject
{
public:
    static void run(QObject* context, std::function<void()> work)
    {
        QCoreApplication::postEvent(new AfterPosted(context, std::move(work)), new QEvent(QEvent::User),
                                    std::numeric_limits<int>::min());
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_work();
        deleteLater();
        return true;
    }

private:
    AfterPosted(QObject* context, std::function<void()> work) : QObject(context), m_work(std::move(work)) {}
    std::function<void()> m_work;
};

bool copyShop(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!QFile::copy(file, QDir(to).filePath(QFileInfo(file).fileName())))
            return false;
        QFile::setPermissions(QDir(to).filePath(QFileInfo(file).fileName()),
                              QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    form::installFontSubstitutions();
    QTemporaryDir shop;
    if (!shop.isValid() || !copyShop(QStringLiteral(PIPORA_SAMPLE_SHOP), shop.path())) {
        say(QStringLiteral("error: no sample shop"));
        return 1;
    }
    Program program(QDir(shop.path()), std::make_unique<FakeDialogs>(), Agent::realCharacters());
    ScreenRegistry& screens = program.screens();
    program.start();
    screens.unload(screens::Name::Registration);

    const auto screenNamed = [&screens](const QByteArray& name) -> QWidget* {
        if (name == "register")
            return &screens.registerScreen();
        if (name == "change" && screens.isLoaded(screens::Name::Change))
            return &screens.changeScreen();
        if (name == "receipt" && screens.isLoaded(screens::Name::Receipt))
            return &screens.receiptScreen();
        return nullptr;
    };
    // What the figure and the balloon of `screen` show, from the screen's own top-left corner.
    const auto reportCharacter = [](QWidget* screen) {
        const QPoint origin = screen->mapToGlobal(QPoint(0, 0)) + OverlayWindow::unreportedMove(screen);
        const auto* figure = screen->findChild<FigureWindow*>(QString(), Qt::FindDirectChildrenOnly);
        const auto* balloon = screen->findChild<BalloonWindow*>(QString(), Qt::FindDirectChildrenOnly);
        for (const auto& [name, window] : {std::pair<const char*, const QWidget*>{"figure", figure},
                                           std::pair<const char*, const QWidget*>{"balloon", balloon}}) {
            if (!window) {
                say(QString::fromLatin1(name) + QStringLiteral(" 0 0 0 0 0"));
                continue;
            }
            say(QString::fromLatin1(name) +
                (window->isVisible() ? QStringLiteral(" 1 ") : QStringLiteral(" 0 ")) +
                rectText(QRect(window->pos() - origin, window->size())));
        }
    };
    // Every balloon the program shows is told once the figure beside it has grown.
    QTimer watch;
    QString lastSaid;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        for (const char* name : {"register", "change"}) {
            QWidget* screen = screenNamed(name);
            const auto* balloon =
                screen ? screen->findChild<BalloonWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
            const auto* figure =
                screen ? screen->findChild<FigureWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
            if (!balloon || !balloon->isVisible() || balloon->text() == lastSaid)
                continue;
            // The pop-up's growth overshoots and ends at full scale exactly.
            if (figure && figure->isVisible() && figure->scale() != 1.0)
                continue;
            lastSaid = balloon->text();
            say(QStringLiteral("said ") + lastSaid);
        }
    });
    watch.start(20);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // exit(), as the program itself ends: quit() lets a window that refuses to close (every screen does,
        // asking the program instead) keep the helper running.
        if (got <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        pending.append(buffer, int(got));
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            const QByteArray command = words.value(0);
            QWidget* screen = screenNamed(words.value(1));
            QWidget* control =
                screen ? screen->findChild<QWidget*>(QString::fromUtf8(words.value(2))) : nullptr;
            if (command == "quit") {
                QCoreApplication::exit(0);
                return;
            }
            if (command == "figure" && screen) {
                reportCharacter(screen);
            } else if (command == "geometry" && screen) {
                say(QStringLiteral("geometry ") + rectText(screen->geometry()) + u' ' +
                    rectText(screen->frameGeometry()) + u' ' +
                    rectText(QRect(OverlayWindow::unreportedMove(screen), QSize())));
            } else if (command == "frame" && screen && screen->windowHandle()) {
                const QMargins frame = screen->windowHandle()->frameMargins();
                say(QStringLiteral("frame %1 %2 %3 %4")
                        .arg(frame.left())
                        .arg(frame.top())
                        .arg(frame.right())
                        .arg(frame.bottom()));
            } else if (command == "rect" && control) {
                say(QStringLiteral("rect ") +
                    rectText(QRect(control->mapTo(screen, QPoint(0, 0)), control->size())));
            } else if (command == "grab" && control) {
                control->grab().save(QString::fromUtf8(words.value(3)));
            } else if (command == "press" && qobject_cast<QAbstractButton*>(control)) {
                qobject_cast<QAbstractButton*>(control)->click();
            } else {
                say(QStringLiteral("error: ") + QString::fromUtf8(words.join(' ')));
                continue;
            }
            // Once what the command changed has been drawn, and any window it opened.
            AfterPosted::run(&app,
                             [&app] { whenEveryWindowDrawn(&app, [] { say(QStringLiteral("done")); }); });
        }
    });
    whenEveryWindowDrawn(&app, [] { say(QStringLiteral("ready ") + QGuiApplication::platformName()); });
    return app.exec();
}
