// The character on a Wayland desktop: weston, with Xwayland, in a virtual X display of the test's own, with
// the helper screen (character_beside_helper) once as a native Wayland client and once as an X client of
// weston's Xwayland. Read back from a screenshot of the display, the figure and the balloon stand beside
// the screen; keys typed during the announcement still reach the screen; a click on the figure's transparent
// corner presses the button under it.
//
// weston runs with its X11 backend in the test's own Xvfb rather than headless: the headless backend has no
// seat, so nothing there could type, click or hold the keyboard focus. xdotool drives the seat as a person
// would; ImageMagick's import takes the screenshot. Where any of them is missing the test is skipped.
//
// The X11 backend moves weston's pointer by how far the X pointer moved since it last entered weston's
// window: with the X pointer inside that window from the start, weston's pointer is somewhere else and a
// click lands on weston's own panel. So the display is a strip taller than weston's window, and the pointer
// is brought in from that strip once, before anything is clicked.

#include "stop_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int kPatience = 20000;
// weston's window on the test's X display, above a strip of bare display.
constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 900;
constexpr int kStrip = 40;
const QColor kScreenColour(0x20, 0x50, 0xc0);
const QColor kBalloonFill(0xff, 0xfd, 0xf4);

bool near(QRgb pixel, const QColor& colour, int tolerance)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// The bounding box of the pixels of `colour` in `image`, within `area`.
QRect boxOf(const QImage& image, const QColor& colour, int tolerance, QRect area = {})
{
    area = area.isNull() ? image.rect() : area.intersected(image.rect());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(line[x], colour, tolerance))
                box = box.united(QRect(x, y, 1, 1));
    }
    return box;
}

// Asks a helper screen to quit, and kills it if it does not.
void quitHelper(QProcess& helper)
{
    helper.write("quit\n");
    if (!helper.waitForFinished(5000))
        helper.kill();
    helper.waitForFinished(5000);
}

QRect rectFrom(const QString& line)
{
    const QStringList n = line.split(u' ');
    return n.size() == 5 ? QRect(n[1].toInt(), n[2].toInt(), n[3].toInt(), n[4].toInt()) : QRect();
}

// The pixels of the register's total in its digits' colour: the total as drawn, without its background.
bool inDigitColour(QRgb pixel)
{
    return qRed(pixel) > 190 && qGreen(pixel) > 70 && qGreen(pixel) < 190 && qBlue(pixel) < 90;
}

// How many pixels of `drawn` (the screenshot) at `at` differ from `wanted` in whether they are a digit's.
int digitsDiffering(const QImage& drawn, QPoint at, const QImage& wanted)
{
    int differing = 0;
    for (int y = 0; y < wanted.height(); ++y)
        for (int x = 0; x < wanted.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            const bool shown = drawn.rect().contains(p) && inDigitColour(drawn.pixel(p));
            differing += shown != inDigitColour(wanted.pixel(x, y));
        }
    return differing;
}

int digitPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += inDigitColour(image.pixel(x, y));
    return count;
}

} // namespace

class TestCharacterOnWeston : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void besideItsScreen_data();
    void besideItsScreen();
    void programOnWeston_data();
    void programOnWeston();

private:
    // The next line of the helper's output that starts with `prefix`, waiting for it.
    QString waitForLine(QProcess& helper, const QString& prefix, int patienceMs = kPatience);
    QImage screenshot();
    // Starts `helper` on `platform`, as a client of weston or of its Xwayland.
    void startHelper(QProcess& helper, const QString& platform, const QString& program);
    // The helper's answer to `command`: its first line starting with `prefix` (none: "done"), once it has
    // said "done"; a null string when it said nothing of the kind.
    QString ask(QProcess& helper, const QString& command, const QString& prefix = {});
    bool xdotool(const QStringList& arguments);
    // The pointer on the strip below weston's window, over no client: weston's pointer follows it exactly
    // when it enters the window again.
    bool parkPointer();
    // The screenshot, once the helper's screen (found by its colour) is on it; a null image if it never is.
    QImage shotWithScreen(QRect* screen);

    QTemporaryDir m_dir;
    QString m_display;  // the outer X display weston draws into
    QString m_xwayland; // weston's Xwayland
    QString m_socket;
    QProcess m_xvfb;
    QProcess m_weston;
    QStringList m_pending;  // helper lines read but not yet asked for
    bool m_noInput = false; // weston took no input from its X server in this run
};

void TestCharacterOnWeston::initTestCase()
{
#if defined(__SANITIZE_ADDRESS__)
    // The helper is a real client of weston and of Xwayland: under the sanitizers the system's own client
    // libraries report themselves (libxkbcommon-x11 hands strndup a keymap name without its terminator;
    // libwayland-client keeps its proxies at exit). What this test checks runs in the normal build.
    QSKIP(
        "not in the sanitizer build: the system's Wayland and X keyboard libraries are not sanitizer-clean");
#endif
    QStringList missing;
    for (const char* tool : {"weston", "Xwayland", "Xvfb", "xdotool", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    if (!missing.isEmpty())
        QSKIP(qPrintable(u"needs "_s + missing.join(u", "_s) +
                         u" (packages weston, xwayland, xvfb, xdotool, imagemagick)"_s));
    if (!QFile::exists(QStringLiteral(PIPORA_QT_PLUGINS "/platforms/libqwayland-generic.so")))
        QSKIP("needs Qt's wayland platform plugin (package qt6-wayland)");
    QVERIFY(m_dir.isValid());
    QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // A display number of its own, told by Xvfb once it listens.
    const QString size = u"%1x%2x24"_s.arg(kDesktopWidth).arg(kDesktopHeight + kStrip);
    m_xvfb.start(u"Xvfb"_s,
                 {u"-displayfd"_s, u"1"_s, u"-br"_s, u"-screen"_s, u"0"_s, size, u"-nolisten"_s, u"tcp"_s});
    QVERIFY(m_xvfb.waitForStarted(10000));
    QVERIFY(m_xvfb.waitForReadyRead(20000));
    m_display = u":"_s + QString::fromLatin1(m_xvfb.readAllStandardOutput().trimmed());

    m_socket = u"pipora-weston"_s;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
    env.insert(u"DISPLAY"_s, m_display);
    env.remove(u"WAYLAND_DISPLAY"_s);
    m_weston.setProcessEnvironment(env);
    m_weston.setProcessChannelMode(QProcess::MergedChannels);
    const QString log = m_dir.filePath(u"weston.log"_s);
    // No input method: its on-screen keyboard would come up over the screens whenever a text box has the
    // focus.
    const QString config = m_dir.filePath(u"weston.ini"_s);
    QFile ini(config);
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[input-method]\npath=\n") > 0);
    ini.close();
    m_weston.start(u"weston"_s,
                   {u"--config="_s + config, u"--backend=x11-backend.so"_s, u"--socket="_s + m_socket,
                    u"--xwayland"_s, u"--width=%1"_s.arg(kDesktopWidth), u"--height=%1"_s.arg(kDesktopHeight),
                    u"--idle-time=0"_s, u"--log="_s + log});
    QVERIFY(m_weston.waitForStarted(10000));
    const QRegularExpression listening(u"xserver listening on display (:\\d+)"_s);
    for (QDeadlineTimer deadline(30000); m_xwayland.isEmpty() && !deadline.hasExpired();) {
        QFile file(log);
        if (file.open(QIODevice::ReadOnly)) {
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(file.readAll()));
            if (match.hasMatch())
                m_xwayland = match.captured(1);
        }
        QVERIFY2(m_weston.state() != QProcess::NotRunning, qPrintable(u"weston ended; see "_s + log));
        if (m_xwayland.isEmpty())
            QTest::qWait(20);
    }
    QVERIFY2(!m_xwayland.isEmpty(), qPrintable(u"weston started no Xwayland; see "_s + log));
    QVERIFY(QFile::exists(m_dir.filePath(m_socket)));
    QVERIFY(parkPointer());
}

bool TestCharacterOnWeston::parkPointer()
{
    return xdotool(
        {u"mousemove"_s, QString::number(kDesktopWidth / 2), QString::number(kDesktopHeight + kStrip / 2)});
}

void TestCharacterOnWeston::cleanupTestCase()
{
    stopProcess(m_weston);
    stopProcess(m_xvfb);
}

QString TestCharacterOnWeston::waitForLine(QProcess& helper, const QString& prefix, int patienceMs)
{
    for (QDeadlineTimer deadline(patienceMs); !deadline.hasExpired();) {
        while (helper.canReadLine())
            m_pending << QString::fromUtf8(helper.readLine()).trimmed();
        for (qsizetype i = 0; i < m_pending.size(); ++i)
            if (m_pending[i].startsWith(prefix))
                return m_pending.takeAt(i);
        if (helper.state() == QProcess::NotRunning)
            return {};
        helper.waitForReadyRead(100);
    }
    return {};
}

void TestCharacterOnWeston::startHelper(QProcess& helper, const QString& platform, const QString& program)
{
    m_pending.clear();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, m_dir.path());
    env.insert(u"QT_QPA_PLATFORM"_s, platform);
    env.insert(u"WAYLAND_DISPLAY"_s, m_socket);
    env.insert(u"DISPLAY"_s, m_xwayland);
    // The test's own sound server is none: the character speaks silently.
    env.insert(u"PULSE_SERVER"_s, u"unix:/nonexistent/pulse/native"_s);
    helper.setProcessEnvironment(env);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(program, {});
}

QString TestCharacterOnWeston::ask(QProcess& helper, const QString& command, const QString& prefix)
{
    helper.write(command.toUtf8() + '\n');
    const QString answer = prefix.isEmpty() ? u"done"_s : waitForLine(helper, prefix);
    return waitForLine(helper, u"done"_s).isEmpty() ? QString() : answer;
}

QImage TestCharacterOnWeston::screenshot()
{
    const QString file = m_dir.filePath(u"shot.png"_s);
    QFile::remove(file);
    QProcess import;
    import.start(u"import"_s, {u"-display"_s, m_display, u"-window"_s, u"root"_s, file});
    if (!import.waitForFinished(20000))
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

QImage TestCharacterOnWeston::shotWithScreen(QRect* screen)
{
    // The compositor shows a new window a moment after the toolkit says it is drawn.
    for (QDeadlineTimer patience(3000); !patience.hasExpired(); QTest::qWait(50)) {
        QImage shot = screenshot();
        *screen = boxOf(shot, kScreenColour, 6);
        if (screen->width() >= 480 && screen->height() >= 320)
            return shot;
    }
    return {};
}

bool TestCharacterOnWeston::xdotool(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    process.setProcessEnvironment(env);
    process.start(u"xdotool"_s, arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

void TestCharacterOnWeston::besideItsScreen_data()
{
    QTest::addColumn<QString>("platform");
    QTest::newRow("wayland") << u"wayland"_s;
    QTest::newRow("xcb on Xwayland") << u"xcb"_s;
}

void TestCharacterOnWeston::besideItsScreen()
{
    QFETCH(QString, platform);
    QProcess helper;
    startHelper(helper, platform, QStringLiteral(PIPORA_BESIDE_HELPER));
    QVERIFY(helper.waitForStarted(10000));
    const auto finish = qScopeGuard([this, &helper] {
        quitHelper(helper);
        parkPointer();
    });
    QCOMPARE(waitForLine(helper, u"ready"_s), u"ready "_s + platform);

    // The screen, found in the screenshot by its colour; a click on it gives it the focus, as a child's
    // would.
    QRect screen;
    QImage shot = shotWithScreen(&screen);
    QVERIFY2(!shot.isNull(), "the helper's screen is not on the display");
    const QImage bare = shot; // the screen before the character comes
    if (m_noInput)
        QSKIP("weston took no input from its X server in this run: the keyboard and click checks need it");
    QVERIFY(xdotool({u"mousemove"_s, QString::number(screen.left() + 100),
                     QString::number(screen.bottom() - 20), u"click"_s, u"1"_s}));

    // The nested desktop must take input from its X server at all: should weston's X11 backend take none
    // (no key, no click reaches any client), that says nothing of the character. A key reaches the screen
    // in a few milliseconds when it does.
    QVERIFY(xdotool({u"type"_s, u"x"_s}));
    if (waitForLine(helper, u"typed x"_s, 5000) != u"typed x"_s) {
        m_noInput = true;
        QSKIP("weston took no input from its X server in this run: the keyboard and click checks need it");
    }

    helper.write("speak\n");
    const QRect figure = rectFrom(waitForLine(helper, u"figure"_s));
    const QRect balloon = rectFrom(waitForLine(helper, u"balloon"_s));
    QVERIFY(figure.isValid());
    QVERIFY(balloon.isValid());

    // Beside the screen: the balloon drawn where the toolkit says, against the screen as it is shown (a
    // balloon placed by the compositor on its own lands elsewhere, and this finds none of its fill there).
    // The compositor may still show a frame of the balloon's way up when the first screenshot is taken: look
    // again for a while before judging.
    const QRect expected = balloon.translated(screen.topLeft());
    // Within a title bar of where the toolkit says (weston's X window manager tells an X client its place
    // about 22 pixels off), and more than half of it seen: the figure, mapped after the balloon, may cover
    // the balloon's edge next to it.
    const auto besideAsSaid = [&expected](const QRect& drawn) {
        return drawn.isValid() && expected.adjusted(-32, -32, 32, 32).contains(drawn) &&
               drawn.width() > expected.width() / 2 && drawn.height() > expected.height() / 2;
    };
    QRect drawnBalloon;
    for (QDeadlineTimer patience(3000); !patience.hasExpired(); QTest::qWait(50)) {
        shot = screenshot();
        drawnBalloon = boxOf(shot, kBalloonFill, 2, expected.adjusted(-40, -40, 40, 40));
        if (besideAsSaid(drawnBalloon))
            break;
    }
    const QString where = u"screen %1,%2; balloon drawn %3,%4 %5x%6, expected %7,%8 %9x%10"_s.arg(screen.x())
                              .arg(screen.y())
                              .arg(drawnBalloon.x())
                              .arg(drawnBalloon.y())
                              .arg(drawnBalloon.width())
                              .arg(drawnBalloon.height())
                              .arg(expected.x())
                              .arg(expected.y())
                              .arg(expected.width())
                              .arg(expected.height());
    QVERIFY2(drawnBalloon.isValid(), qPrintable(where));
    // Weston's X window manager tells an X client its place a title bar off (about 22 pixels): within that,
    // where the toolkit says.
    QVERIFY2(besideAsSaid(drawnBalloon), qPrintable(where));

    // Round the figure, where its own drawing leaves the pixel clear, the screen under it shows unchanged: no
    // speckled halo of an earlier frame of its growth, or of pixels left undrawn in the window's buffer.
    const QString drawing = m_dir.filePath(u"figure.png"_s);
    helper.write("grab " + drawing.toUtf8() + '\n');
    QCOMPARE(waitForLine(helper, u"grabbed"_s), u"grabbed"_s);
    const QImage own = QImage(drawing).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(own.size(), figure.size());
    const QPoint figureAt = screen.topLeft() + figure.topLeft();
    int clear = 0;
    int halo = 0;
    const auto countHalo = [&] {
        clear = 0;
        halo = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QPoint p = figureAt + QPoint(x, y);
                // The balloon may stand over the figure's corner.
                if (qAlpha(own.pixel(x, y)) != 0 || expected.contains(p) || !shot.rect().contains(p))
                    continue;
                ++clear;
                halo += !near(shot.pixel(p), QColor(bare.pixel(p)), 24);
            }
    };
    // The screenshot above may hold a frame of the figure's way up, larger than its drawing now: look again
    // for a while. A halo stays, since those pixels are never drawn again.
    countHalo();
    for (QDeadlineTimer patience(2000); halo > clear / 200 && !patience.hasExpired();) {
        QTest::qWait(50);
        shot = screenshot();
        countHalo();
    }
    QVERIFY(clear > own.width() * own.height() / 4);
    QVERIFY2(halo <= clear / 200, qPrintable(u"%1 of the %2 clear pixels round the figure differ from the "
                                             u"screen under it"_s.arg(halo)
                                                 .arg(clear)));

    // The screen keeps the keyboard while the character speaks.
    QVERIFY(xdotool({u"type"_s, u"--delay"_s, u"50"_s, u"abc"_s}));
    QCOMPARE(waitForLine(helper, u"typed xabc"_s), u"typed xabc"_s);

    // A click on the figure's transparent top-left corner reaches the button under it.
    const QPoint corner = screen.topLeft() + figure.topLeft() + QPoint(8, 8);
    QVERIFY(xdotool(
        {u"mousemove"_s, QString::number(corner.x()), QString::number(corner.y()), u"click"_s, u"1"_s}));
    QCOMPARE(waitForLine(helper, u"clicked"_s), u"clicked"_s);
}

void TestCharacterOnWeston::programOnWeston_data()
{
    besideItsScreen_data();
}

// The whole program, pressed through its own buttons: the register's total drawn as the toolkit draws it
// after each press, and the character seen beside the change screen through かいけい, the money and けいさん.
// Nothing here needs the seat: the helper presses the buttons itself.
void TestCharacterOnWeston::programOnWeston()
{
    QFETCH(QString, platform);
    QProcess helper;
    startHelper(helper, platform, QStringLiteral(PIPORA_PROGRAM_HELPER));
    QVERIFY(helper.waitForStarted(10000));
    const auto finish = qScopeGuard([&helper] { quitHelper(helper); });
    QCOMPARE(waitForLine(helper, u"ready"_s), u"ready "_s + platform);

    // A window is found in the screenshot by a button face of a colour only it has, and read from there on
    // as the toolkit says its controls stand in it. The face is the button inside its 2-pixel border.
    const auto windowAt = [this, &helper](const QImage& shot, const QString& screen, const QString& button,
                                          const QColor& face) -> std::optional<QPoint> {
        const QRect control = rectFrom(ask(helper, u"rect %1 %2"_s.arg(screen, button), u"rect"_s));
        const QRect drawn = boxOf(shot, face, 2);
        if (!control.isValid() || std::abs(drawn.width() - (control.width() - 4)) > 3 ||
            std::abs(drawn.height() - (control.height() - 4)) > 3)
            return std::nullopt;
        return drawn.topLeft() - control.topLeft() - QPoint(2, 2);
    };
    const QColor checkoutFace(0xff, 0xff, 0x80);
    const QColor receiptFace(0xff, 0xc0, 0xc0);
    const QRect total = rectFrom(ask(helper, u"rect register totalDisplay"_s, u"rect"_s));
    QVERIFY(total.isValid());

    // Each press redraws the total: what the display shows is what the toolkit draws, no digit of the total
    // before left over, none missing (the caret, not in the digits' colour, is not counted). The display
    // may still show the frame before for a moment: look again for a while before judging.
    const QString wanted = m_dir.filePath(u"total.png"_s);
    for (const QString& press : {u"slotButton1"_s, u"slotButton2"_s, u"slotButton5"_s, u"slotButton6"_s}) {
        QVERIFY(!ask(helper, u"press register "_s + press).isNull());
        QVERIFY(!ask(helper, u"grab register totalDisplay "_s + wanted).isNull());
        const QImage grabbed = QImage(wanted).convertToFormat(QImage::Format_RGB32);
        QVERIFY(digitPixels(grabbed) > 200);
        int differing = -1;
        bool seen = false;
        for (QDeadlineTimer patience(2000); !patience.hasExpired(); QTest::qWait(50)) {
            const QImage shot = screenshot();
            const std::optional<QPoint> reg =
                windowAt(shot, u"register"_s, u"checkoutButton"_s, checkoutFace);
            seen = reg.has_value();
            if (!seen)
                continue;
            differing = digitsDiffering(shot, *reg + total.topLeft(), grabbed);
            if (differing <= digitPixels(grabbed) / 50)
                break;
        }
        QVERIFY2(seen, "the register's かいけい is not on the display");
        QVERIFY2(differing <= digitPixels(grabbed) / 50,
                 qPrintable(
                     u"after %1 the total shows %2 of %3 digit pixels wrong"_s.arg(press).arg(differing).arg(
                         digitPixels(grabbed))));
    }

    // The change screen's character speaks beside it, where the toolkit says, and is seen: at its opening,
    // and again with the change.
    const auto seenBesideChange = [&](const QString& words) {
        QVERIFY(!waitForLine(helper, u"said "_s + words).isEmpty());
        helper.write("figure change\n");
        const QStringList figure = waitForLine(helper, u"figure"_s).split(u' ');
        const QStringList balloon = waitForLine(helper, u"balloon"_s).split(u' ');
        QVERIFY(!waitForLine(helper, u"done"_s).isEmpty());
        QCOMPARE(figure.value(1), u"1"_s);
        QCOMPARE(balloon.value(1), u"1"_s);
        const QRect said(balloon[2].toInt(), balloon[3].toInt(), balloon[4].toInt(), balloon[5].toInt());
        // The figure stands on the screen or just beside it, where the screen asks, not somewhere off it.
        const QRect standing(figure[2].toInt(), figure[3].toInt(), figure[4].toInt(), figure[5].toInt());
        const QRect client = rectFrom(ask(helper, u"rect change change_client"_s, u"rect"_s));
        QVERIFY2(standing.intersects(client.adjusted(-8, -8, 8, 8)),
                 qPrintable(u"「%1」: the figure stands at %2,%3, off the change screen (%4x%5)"_s.arg(words)
                                .arg(standing.x())
                                .arg(standing.y())
                                .arg(client.width())
                                .arg(client.height())));
        QRect drawn;
        QRect expected;
        bool changeSeen = false;
        for (QDeadlineTimer patience(3000); !patience.hasExpired(); QTest::qWait(50)) {
            const QImage shot = screenshot();
            const std::optional<QPoint> change = windowAt(shot, u"change"_s, u"receiptButton"_s, receiptFace);
            changeSeen = change.has_value();
            if (!changeSeen)
                continue;
            expected = said.translated(*change);
            drawn = boxOf(shot, kBalloonFill, 2, expected.adjusted(-40, -40, 40, 40));
            if (drawn.isValid() && expected.adjusted(-32, -32, 32, 32).contains(drawn) &&
                drawn.width() > expected.width() / 2 && drawn.height() > expected.height() / 2)
                return;
        }
        QVERIFY2(changeSeen, "the change screen's レシート is not on the display");
        QFAIL(qPrintable(u"「%1」: balloon drawn %2,%3 %4x%5, expected %6,%7 %8x%9"_s.arg(words)
                             .arg(drawn.x())
                             .arg(drawn.y())
                             .arg(drawn.width())
                             .arg(drawn.height())
                             .arg(expected.x())
                             .arg(expected.y())
                             .arg(expected.width())
                             .arg(expected.height())));
    };
    QVERIFY(!ask(helper, u"press register checkoutButton"_s).isNull());
    seenBesideChange(u"代金は"_s);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!ask(helper, u"press change moneyButton6"_s).isNull());
    QVERIFY(!waitForLine(helper, u"said"_s).isEmpty());
    QVERIFY(!ask(helper, u"press change calculateButton"_s).isNull());
    seenBesideChange(u"おつりは"_s);
    if (QTest::currentTestFailed())
        return;

    // The receipt: where weston puts it (weston 10 places a window that belongs to another as it
    // places any, its parent only keeping it above), with a title bar to move it by.
    QVERIFY(!ask(helper, u"press change receiptButton"_s).isNull());
    const QRect print = rectFrom(ask(helper, u"rect receipt printButton"_s, u"rect"_s));
    QVERIFY(print.isValid());
    const QStringList frame = ask(helper, u"frame receipt"_s, u"frame"_s).split(u' ');
    QCOMPARE(frame.size(), 5);
    // A title bar above (weston's X window manager draws a shadow of the same width all round any window,
    // so the top is told from the bottom).
    QVERIFY2(frame[2].toInt() > frame[4].toInt() + 10,
             qPrintable(u"the receipt has no title bar: "_s + frame.join(u' ')));
}

QTEST_GUILESS_MAIN(TestCharacterOnWeston)
#include "tst_character_on_weston.moc"
