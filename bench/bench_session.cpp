// pipora-bench-session: the program's screens driven in-process, timed from press to screen and to voice.
//
//     pipora-bench-session display [PRESSES]       press -> display, recording character (display cost only)
//     pipora-bench-session real [PRESSES] [SALES]  press -> display with the real character, and memory
//     pipora-bench-session audio [PRESSES]         press -> first audio, real character and speech
//
// Run it in a copy of the sample shop (the current directory): the start-up loads the real catalogue,
// and the registration screen is confirmed as an adult would, so the six products carry names and prices.
// Presses go through the window system layer (QTest on the register's QWindow), as a pointer's would.
//
// Press -> display: from the release that completes a click on a product button until the frame in which
// the total display and both lists were drawn and flushed (PaintWatch). Sales are ten presses long, then
// "リセット", so the total stays in range as a child's would.
//
// Press -> first audio: from the release to the moment the character hands the first samples of the
// announcement to its audio output (AudioPlayer::started; with no output device, the moment the clip
// was synthesised and its clock started). The character is stopped and hidden again after each one, so
// every press finds it as a child's first press of a sale would. The first press comes 300 ms after the
// first paint of both start-up windows, when the speech module has only just been loaded and warmed up.
//
// Memory: VmHWM (peak RSS) after start-up, after the presses and after SALES full sales (products,
// checkout, money, calculate, receipt, close), and VmRSS across the sales. With the real character the
// announcements queue faster than the character can say them, so the bench cuts them short at each reset
// and after each sale (AnimatedCharacter::stopAll), as a new customer would.
//
// Prints its figures beside their targets; it never fails on a slow machine.

#include "animated_character.h"
#include "change_screen.h"
#include "character.h"
#include "form.h"
#include "paint_watch.h"
#include "program.h"
#include "receipt_screen.h"
#include "recording_characters.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "sale_tally.h"
#include "screen_registry.h"
#include "shop_state.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using bench::nowNs;

namespace {

constexpr int SaleLength = 10;

// Runs the event loop until `done` holds or `timeoutMs` has passed, deleting what was deleted later.
bool pumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QTimer wake; // so that waiting for events never outlasts the timeout
    wake.start(2);
    const std::int64_t deadline = nowNs() + std::int64_t(timeoutMs) * 1000000;
    while (!(done && done())) {
        if (nowNs() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void pump(int ms)
{
    pumpUntil({}, ms);
}

struct Stats
{
    std::vector<double> ms;

    double percentile(double p) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        // Nearest rank: the smallest value with at least p of the samples at or below it.
        const size_t rank = size_t(std::max(1.0, std::ceil(p * double(sorted.size()))));
        return sorted[std::min(sorted.size(), rank) - 1];
    }
    double max() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// With PIPORA_BENCH_SMAPS set, the mappings that hold the most resident memory, for finding what costs.
void printLargestMappings()
{
    if (!qEnvironmentVariableIsSet("PIPORA_BENCH_SMAPS"))
        return;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    QHash<QString, long> rss;
    QString name;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !line.endsWith(':')) {
            name = fields.size() >= 6 ? QString::fromLocal8Bit(fields.mid(5).join(' '))
                                      : QStringLiteral("[anon]");
        } else if (line.startsWith("Rss:")) {
            rss[name] += fields.value(1).toLong();
        }
    }
    QList<std::pair<long, QString>> largest;
    for (auto it = rss.cbegin(); it != rss.cend(); ++it)
        largest.append({it.value(), it.key()});
    std::sort(largest.begin(), largest.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min<qsizetype>(25, largest.size()); ++i)
        std::printf("      %7ld kB  %s\n", largest[i].first, qPrintable(largest[i].second));
}

// The session's peak RSS target against the bare window: presses and sales may raise the start-up peak
// (<= 1.5x) a little, as far as this.
constexpr double kSessionPeakTarget = 1.6;

// Prints the peak and current RSS, and the peak against the bare window's when scripts/bench passed it.
bench::Memory printMemory(const char* when)
{
    const bench::Memory m = bench::memory();
    std::printf("  %-26s VmHWM %6.1f MB  VmRSS %6.1f MB", when, m.peakKb / 1024.0, m.currentKb / 1024.0);
    if (const double bare = qEnvironmentVariableIntValue("PIPORA_BENCH_BARE_PEAK_KB"); bare > 0)
        std::printf("   %.2fx the bare window  target <= %.2fx  %s", m.peakKb / bare, kSessionPeakTarget,
                    verdict(m.peakKb <= kSessionPeakTarget * bare));
    std::printf("\n");
    printLargestMappings();
    return m;
}

// The whole program, started as main() starts it, in the current directory.
class Session
{
public:
    explicit Session(bool recording)
        : m_program(makeStandardDialogs(),
                    recording ? RecordingCharacters::factory(m_characterLog) : Agent::realCharacters())
    {
        form::installFontSubstitutions();
        m_watch =
            std::make_unique<bench::PaintWatch>([this](const bench::PaintWatch::Frame& f) { onFrame(f); });
        m_program.start();
    }

    ~Session() { m_watch.reset(); }

    ShopState& shop() { return m_program.shop(); }

    // Waits for the first paint of both start-up screens, confirms the registration screen, and returns
    // `settleMs` after that paint (the registration screen goes, the speech module loads and warms up).
    bool setUp(int settleMs = 1000)
    {
        RegisterScreen& till = m_registry.registerScreen();
        QWidget& list = m_registry.screen(screens::Name::Registration);
        const bool painted =
            pumpUntil([&] { return m_painted.contains(&till) && m_painted.contains(&list); }, 10000);
        const std::int64_t paintedNs = m_lastFirstPaintNs;
        if (!painted || !m_registry.registrationScreen().confirm()) {
            std::fprintf(stderr, "the start-up screens did not come up\n");
            return false;
        }
        startUpPeakKb = bench::memory().peakKb;
        if (!QTest::qWaitForWindowExposed(&till))
            return false;
        const std::int64_t settledNs = paintedNs + std::int64_t(settleMs) * 1000000;
        pumpUntil([&] { return nowNs() >= settledNs; }, settleMs + 1000);
        return true;
    }

    // VmHWM when both start-up screens had been drawn.
    long startUpPeakKb = 0;

    RegisterScreen& till() { return m_registry.registerScreen(); }
    AnimatedCharacter* character() { return dynamic_cast<AnimatedCharacter*>(till().character()); }

    // Clicks `button` through the window system; returns the time of the release. `armed` runs between
    // the press and the release.
    std::int64_t click(QAbstractButton* button, const std::function<void()>& armed = {})
    {
        QWidget* top = button->window();
        QWindow* window = top->windowHandle();
        const QPoint at = button->mapTo(top, button->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        if (armed)
            armed();
        const std::int64_t t0 = nowNs();
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        return t0;
    }

    // Presses product `slot` (0..5) and returns the milliseconds until the total and both lists were drawn,
    // or a negative value when they were not drawn within a second.
    double pressProduct(int slot)
    {
        RegisterScreen& r = till();
        m_drawnNs = 0;
        const std::int64_t t0 = click(r.controls().slotButton(slot + 1), [&] {
            m_waitingFor = {r.controls().totalDisplay, r.controls().namesList, r.controls().pricesList};
        });
        if (!pumpUntil([this] { return m_waitingFor.isEmpty(); }, 1000))
            return -1;
        return double(m_drawnNs - t0) / 1e6;
    }

    void resetSale()
    {
        click(till().controls().resetButton);
        pump(5);
        stopCharacter();
    }

    void stopCharacter()
    {
        if (AnimatedCharacter* c = character())
            c->stopAll();
        m_characterLog.clear(); // the recording character's log grows with every request
    }

    // One sale from the first product to the closed receipt.
    bool fullSale(int sale)
    {
        for (int i = 0; i < 3; ++i)
            if (pressProduct((sale + i) % 6) < 0)
                return false;
        click(till().controls().checkoutButton); // かいけい
        pump(20);
        if (!m_registry.isLoaded(screens::Name::Change))
            return false;
        ChangeScreen& change = m_registry.changeScreen();
        click(change.controls().moneyButtonFor(1000)); // 1000 yen
        pump(10);
        click(change.controls().calculateButton); // けいさん
        pump(20);
        click(change.controls().receiptButton); // レシート
        pump(20);
        if (m_registry.isLoaded(screens::Name::Change) || !m_registry.receiptScreen().isVisible())
            return false;
        click(m_registry.receiptScreen().controls().closeButton); // とじる
        pump(20);
        stopCharacter();
        return !m_registry.isLoaded(screens::Name::Receipt);
    }

private:
    void onFrame(const bench::PaintWatch::Frame& frame)
    {
        if (!m_painted.contains(frame.window))
            m_lastFirstPaintNs = frame.doneNs;
        m_painted.insert(frame.window);
        if (m_waitingFor.isEmpty())
            return;
        for (auto it = m_waitingFor.begin(); it != m_waitingFor.end();)
            it = frame.contains(*it) ? m_waitingFor.erase(it) : std::next(it);
        if (m_waitingFor.isEmpty())
            m_drawnNs = frame.doneNs;
    }

    RecordingCharacters::Log m_characterLog;
    Program m_program;
    ScreenRegistry& m_registry = m_program.screens();
    std::unique_ptr<bench::PaintWatch> m_watch;
    QSet<QWidget*> m_painted;
    QSet<QWidget*> m_waitingFor;
    std::int64_t m_drawnNs = 0;
    std::int64_t m_lastFirstPaintNs = 0; // when the last window drawn so far was drawn for the first time
};

// Press -> display over `presses` presses in sales of ten; `gapMs` of event loop between presses.
bool measureDisplay(Session& session, int presses, int gapMs, const char* title)
{
    Stats stats;
    for (int i = 0; i < presses; ++i) {
        if (i > 0 && i % SaleLength == 0)
            session.resetSale();
        const double ms = session.pressProduct(i % 6);
        if (ms < 0) {
            std::fprintf(stderr, "press %d was never drawn\n", i);
            return false;
        }
        stats.ms.push_back(ms);
        pump(gapMs);
    }
    session.resetSale();
    std::printf("press -> display, %s, %d presses\n", title, presses);
    std::printf("  p50 %6.2f ms   p99 %6.2f ms   max %6.2f ms   target p99 <= 16 ms  %s\n",
                stats.percentile(0.5), stats.percentile(0.99), stats.max(),
                verdict(stats.percentile(0.99) <= 16));
    return true;
}

int runDisplay(int presses)
{
    Session session(true);
    if (!session.setUp())
        return 1;
    return measureDisplay(session, presses, 1, "recording character (the screens' own cost)") ? 0 : 1;
}

int runReal(int presses, int sales)
{
    Session session(false);
    if (!session.setUp())
        return 1;
    if (!measureDisplay(session, presses, 30, "real character (speaking while pressed)"))
        return 1;
    std::printf("memory, in-process with the real character (the harness itself adds QtTest)\n");
    std::printf("  %-26s VmHWM %6.1f MB\n", "after start-up", session.startUpPeakKb / 1024.0);
    pump(200);
    printMemory(qPrintable(QStringLiteral("after %1 presses").arg(presses)));
    long firstSaleKb = 0, tenthSaleKb = 0;
    QString trend;
    for (int i = 0; i < sales; ++i) {
        if (!session.fullSale(i)) {
            std::fprintf(stderr, "sale %d did not go through\n", i + 1);
            return 1;
        }
        if (i == 0) {
            pump(200);
            firstSaleKb = printMemory("after the first sale").currentKb;
        }
        if ((i + 1) % 10 == 0) {
            const long kb = bench::memory().currentKb;
            trend += QStringLiteral(" %1").arg(kb / 1024.0, 0, 'f', 1);
            if (i + 1 == 10)
                tenthSaleKb = kb;
        }
    }
    pump(200);
    const bench::Memory after = printMemory(qPrintable(QStringLiteral("after %1 full sales").arg(sales)));
    const double growthMb = (after.currentKb - firstSaleKb) / 1024.0;
    std::printf("  VmRSS growth over sales 2..%d: %+.2f MB   target <= 1 MB  %s\n", sales, growthMb,
                verdict(growthMb <= 1.0));
    if (tenthSaleKb > 0 && sales > 10)
        std::printf(
            "    of which after the 10th sale: %+.2f MB (the first sales fill font and dictionary caches)\n",
            (after.currentKb - tenthSaleKb) / 1024.0);
    std::printf("    VmRSS every ten sales (MB):%s\n", qPrintable(trend));
    return 0;
}

// The first press comes this long after the first paint of both start-up windows: while the speech module
// has only just been loaded and warmed up, as a child quick to press would find it.
constexpr int kFirstPressAfterPaintMs = 300;

int runAudio(int presses)
{
    Session session(false);
    if (!session.setUp(kFirstPressAfterPaintMs))
        return 1;
    AnimatedCharacter* character = session.character();
    if (!character) {
        std::fprintf(stderr, "no character\n");
        return 1;
    }
    std::int64_t speakStartNs = 0, audioNs = 0;
    QObject::connect(character, &AnimatedCharacter::requestStarted, character, [&](const QString& request) {
        if (request.startsWith(QStringLiteral("Speak ")))
            speakStartNs = nowNs();
    });
    QObject::connect(character, &AnimatedCharacter::voiceStarted, character, [&] { audioNs = nowNs(); });

    Stats total, queue, voice;
    bool audible = false;
    for (int i = 0; i < presses; ++i) {
        session.stopCharacter();
        // Every press a first product, never out of range; the sale's lines do not pile up either.
        SaleTally::ClearSale(session.shop());
        speakStartNs = audioNs = 0;
        const std::int64_t t0 = session.click(session.till().controls().slotButton(i % 6 + 1));
        if (!pumpUntil([&] { return audioNs != 0; }, 5000)) {
            std::fprintf(stderr, "press %d was never heard\n", i);
            return 1;
        }
        audible = audible || (character->voice() && character->voice()->isAudible());
        total.ms.push_back(double(audioNs - t0) / 1e6);
        queue.ms.push_back(double(speakStartNs - t0) / 1e6);
        voice.ms.push_back(double(audioNs - speakStartNs) / 1e6);
        pump(5);
    }
    session.stopCharacter();
    std::printf("press -> first audio, real character, %d presses of six products (%s)\n", presses,
                audible ? "audio output device" : "no audio device: the clip's clock starts");
    std::printf("  press -> first samples out     p50 %6.1f ms   p99 %6.1f ms   target p99 <= 30 ms  %s\n",
                total.percentile(0.5), total.percentile(0.99), verdict(total.percentile(0.99) <= 30));
    std::printf("    press -> the voice's turn    p50 %6.1f ms   p99 %6.1f ms   (MoveTo, Show before it)\n",
                queue.percentile(0.5), queue.percentile(0.99));
    std::printf("    synthesis and hand-over      p50 %6.1f ms   p99 %6.1f ms   max %.1f ms\n",
                voice.percentile(0.5), voice.percentile(0.99), voice.max());
    std::printf("  the first press, %d ms after the first paint: %.1f ms   target <= 30 ms  %s\n",
                kFirstPressAfterPaintMs, total.ms.front(), verdict(total.ms.front() <= 30));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    auto number = [&](int index, int fallback) {
        bool ok = false;
        const int n = args.value(index).toInt(&ok);
        return ok && n > 0 ? n : fallback;
    };
    int rc = 2;
    if (mode == QLatin1String("display"))
        rc = runDisplay(number(2, 1000));
    else if (mode == QLatin1String("real"))
        rc = runReal(number(2, 1000), number(3, 50));
    else if (mode == QLatin1String("audio"))
        rc = runAudio(number(2, 200));
    else
        std::fprintf(stderr, "usage: %s display|real|audio [PRESSES] [SALES]\n", qPrintable(args.value(0)));
    std::fflush(stdout);
    return rc;
}
