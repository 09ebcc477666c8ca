// pipora-bench-session: the program's screens driven in-process, timed from press to screen and to voice.
//
//     pipora-bench-session display [PRESSES]       press -> display, recording character (display cost only)
//     pipora-bench-session long-sale [ITEMS] [SALES]  press -> display early and late in one long sale
//     pipora-bench-session real [PRESSES] [SALES]  press -> display with the real character, and memory
//     pipora-bench-session audio [PRESSES]         press -> first audio, real character and speech
//     pipora-bench-session first                   the first press after start-up -> first audio, alone
//     pipora-bench-session long [PHRASES]          the longest phrases synthesised: the screens keep drawing
//
// Run it in a copy of the sample shop (the current directory): the start-up loads the real catalogue,
// and the registration screen is confirmed as an adult would, so the six products carry names and prices.
// Presses go through the window system layer (QTest on the register's QWindow), as a pointer's would.
//
// Press -> display: from the release that completes a click on a product button until the frame in which
// the total display and both lists were drawn and flushed (PaintWatch). Sales are ten presses long, then
// "リセット", so the total stays in range as a child's would.
//
// A long sale: ITEMS presses in one sale (300: a sale as long as a child keeps pressing), SALES times, with
// the recording character. Press -> display around the 10th item and around the last, and the user-interface
// thread's CPU time over each press: a press should cost the same however many lines the lists hold. Also
// around the 30th item, the first with both lists full.
//
// Press -> first audio: from the release to the moment the character hands the first samples of the
// announcement to its audio output (AudioPlayer::started; with no output device, the moment the clip
// was synthesised and its clock started). The character is stopped and hidden again after each one, so
// every press finds it as a child's first press of a sale would. The first press comes 300 ms after the
// first paint of both start-up windows, when the speech module has only just been loaded and warmed up;
// `first` measures only that press, so that scripts/bench can take it from several fresh starts.
//
// The longest phrases: a product named with eight kanji at -32768 yen, the longest phrase a press makes,
// pressed again and again. While it is synthesised and said, a 2 ms timer notes every turn of the event
// loop and redraws a button of the register every 8 ms: the longest stall of the loop and the longest time
// between two frames of that button tell whether synthesis ever holds up the screens. In other rounds,
// without the timer, the CPU time of the user-interface thread and of every other thread over the phrase
// tells where the synthesis ran.
//
// Memory: anonymous memory and PSS (bench::Memory says why these; RSS for information) after start-up,
// after the presses and after SALES full sales (products, checkout, money, calculate, receipt, close), and
// across the sales, against the same windows built with Qt alone (PIPORA_BENCH_FLOOR_ANON_KB and
// PIPORA_BENCH_FLOOR_PSS_KB from the start-up benchmark). With the real character the announcements queue
// faster than the character can say them, so the bench cuts them short at each reset and after each sale
// (AnimatedCharacter::stopAll), as a new customer would.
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
#include "texts.h"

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
#include <ctime>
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

// With PIPORA_BENCH_SMAPS set, the mappings that hold the most anonymous memory, with their resident size,
// for finding what costs.
void printLargestMappings()
{
    if (!qEnvironmentVariableIsSet("PIPORA_BENCH_SMAPS"))
        return;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly))
        return;
    struct Held
    {
        long anonymous = 0, rss = 0;
    };
    QHash<QString, Held> held;
    QString name;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !line.endsWith(':')) {
            name = fields.size() >= 6 ? QString::fromLocal8Bit(fields.mid(5).join(' '))
                                      : QStringLiteral("[anon]");
        } else if (line.startsWith("Anonymous:")) {
            held[name].anonymous += fields.value(1).toLong();
        } else if (line.startsWith("Rss:")) {
            held[name].rss += fields.value(1).toLong();
        }
    }
    QList<std::pair<Held, QString>> largest;
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        largest.append({it.value(), it.key()});
    std::sort(largest.begin(), largest.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.anonymous, a.first.rss) > std::tie(b.first.anonymous, b.first.rss);
    });
    std::printf("      anonymous       RSS\n");
    for (qsizetype i = 0; i < std::min<qsizetype>(25, largest.size()); ++i)
        std::printf("      %7ld kB  %7ld kB  %s\n", largest[i].first.anonymous, largest[i].first.rss,
                    qPrintable(largest[i].second));
}

// After 1000 presses and 50 sales the process may hold up to this many times the anonymous memory of the
// same windows built with Qt alone (1.5x right after start-up).
constexpr double kSessionAnonymousTarget = 1.8;

// Prints anonymous memory, PSS and RSS now, and anonymous memory and PSS against the same windows' when
// scripts/bench passed them.
bench::Memory printMemory(const char* when)
{
    const bench::Memory m = bench::memory();
    std::printf("  %-26s anonymous %6.1f MB  PSS %6.1f MB  (RSS %5.1f MB, peak %5.1f MB)", when,
                m.anonymousKb / 1024.0, m.pssKb / 1024.0, m.rssKb / 1024.0, m.peakRssKb / 1024.0);
    const double floorAnonymous = qEnvironmentVariableIntValue("PIPORA_BENCH_FLOOR_ANON_KB");
    const double floorPss = qEnvironmentVariableIntValue("PIPORA_BENCH_FLOOR_PSS_KB");
    if (floorAnonymous > 0 && floorPss > 0)
        std::printf("\n  %-26s anonymous %.2fx the same windows  target <= %.2fx  %s;  PSS %.2fx", "",
                    m.anonymousKb / floorAnonymous, kSessionAnonymousTarget,
                    verdict(m.anonymousKb <= kSessionAnonymousTarget * floorAnonymous), m.pssKb / floorPss);
    const double floorWithVoice = qEnvironmentVariableIntValue("PIPORA_BENCH_FLOOR_VOICE_ANON_KB");
    if (floorWithVoice > 0)
        std::printf("\n  %-26s anonymous %.2fx the same windows with the voice loaded", "",
                    m.anonymousKb / floorWithVoice);
    std::printf("\n");
    printLargestMappings();
    return m;
}

// CPU time used so far by the whole process, or by the calling thread, in ms.
double cpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
double processCpuMs()
{
    return cpuMs(CLOCK_PROCESS_CPUTIME_ID);
}
double threadCpuMs()
{
    return cpuMs(CLOCK_THREAD_CPUTIME_ID);
}

// The longest time between two neighbouring moments of `times` (sorted) in a span that overlaps
// [from, to], the span up to `to` after the last moment included, and when it began (ms after `from`).
struct Gap
{
    double ms = 0;
    double atMs = 0;
};
Gap longestGap(const std::vector<std::int64_t>& times, std::int64_t from, std::int64_t to)
{
    Gap longest;
    auto consider = [&](std::int64_t a, std::int64_t b) {
        if (double(b - a) / 1e6 > longest.ms)
            longest = {double(b - a) / 1e6, double(a - from) / 1e6};
    };
    std::int64_t previous = -1;
    for (const std::int64_t t : times) {
        if (previous >= 0 && t > from && previous < to)
            consider(previous, t);
        previous = t;
        if (t >= to)
            break;
    }
    if (previous >= 0 && previous < to)
        consider(std::max(previous, from), to);
    return longest;
}

// The whole program, started as main() starts it, in the current directory.
class Session
{
public:
    explicit Session(bool recording)
        : m_program(QDir(QDir::currentPath()), makeStandardDialogs(),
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
        startUp = bench::memory();
        if (!QTest::qWaitForWindowExposed(&till))
            return false;
        const std::int64_t settledNs = paintedNs + std::int64_t(settleMs) * 1000000;
        pumpUntil([&] { return nowNs() >= settledNs; }, settleMs + 1000);
        return true;
    }

    // Memory when both start-up screens had been drawn.
    bench::Memory startUp;

    // Told of every frame drawn.
    std::function<void(const bench::PaintWatch::Frame&)> onEveryFrame;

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
        if (onEveryFrame)
            onEveryFrame(frame);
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
    AnimatedCharacter* character = session.character();
    auto speaking = [character] {
        return character && character->voice() && character->voice()->isPlaying();
    };
    int whileSpeaking = 0;
    for (int i = 0; i < presses; ++i) {
        if (i > 0 && i % SaleLength == 0)
            session.resetSale();
        const bool before = speaking();
        const double ms = session.pressProduct(i % 6);
        if (ms < 0) {
            std::fprintf(stderr, "press %d was never drawn\n", i);
            return false;
        }
        whileSpeaking += before || speaking() ? 1 : 0;
        stats.ms.push_back(ms);
        pump(gapMs);
    }
    session.resetSale();
    std::printf("press -> display, %s, %d presses\n", title, presses);
    std::printf("  p50 %6.2f ms   p99 %6.2f ms   max %6.2f ms   target p99 <= 16 ms  %s\n",
                stats.percentile(0.5), stats.percentile(0.99), stats.max(),
                verdict(stats.percentile(0.99) <= 16));
    if (character)
        std::printf("  the character was speaking at %d of the %d presses\n", whileSpeaking, presses);
    return true;
}

int runDisplay(int presses)
{
    Session session(true);
    if (!session.setUp())
        return 1;
    return measureDisplay(session, presses, 1, "recording character (the screens' own cost)") ? 0 : 1;
}

// The products a long sale alternates: おにぎり (100 yen) and アイス (90 yen), so 300 of them stay in range.
constexpr int kLongSaleSlots[] = {2, 5};
// The presses measured at each end of a long sale: five around the 10th item, the last five.
constexpr int kLongSaleWindow = 5;
// And five around the 30th, when both lists have long been full (from about the 13th line on the register's
// first size): from then on a press draws as many lines and scrolls them by one, so late / full is what the
// sale's length alone adds, and full / early what drawing full lists instead of half-empty ones adds.
constexpr int kListsFull = 30;

int runLongSale(int items, int sales)
{
    Session session(true);
    if (!session.setUp())
        return 1;
    items = std::max(items, 2 * kLongSaleWindow + 10);
    Stats earlyMs, lateMs, earlyCpu, lateCpu, fullMs, fullCpu;
    for (int sale = 0; sale < sales; ++sale) {
        session.resetSale();
        pump(5);
        for (int i = 1; i <= items; ++i) {
            const double cpu0 = threadCpuMs();
            const double ms = session.pressProduct(kLongSaleSlots[i % 2]);
            const double cpu = threadCpuMs() - cpu0;
            if (ms < 0) {
                std::fprintf(stderr, "item %d of sale %d was never drawn\n", i, sale + 1);
                return 1;
            }
            // The 8th to the 12th item, and the last five.
            if (std::abs(i - 10) <= kLongSaleWindow / 2) {
                earlyMs.ms.push_back(ms);
                earlyCpu.ms.push_back(cpu);
            } else if (std::abs(i - kListsFull) <= kLongSaleWindow / 2) {
                fullMs.ms.push_back(ms);
                fullCpu.ms.push_back(cpu);
            } else if (i > items - kLongSaleWindow) {
                lateMs.ms.push_back(ms);
                lateCpu.ms.push_back(cpu);
            }
            session.stopCharacter();
            pump(1);
        }
    }
    session.resetSale();
    const double ratio = lateMs.percentile(0.5) / std::max(earlyMs.percentile(0.5), 1e-9);
    const double cpuRatio = lateCpu.percentile(0.5) / std::max(earlyCpu.percentile(0.5), 1e-9);
    std::printf("press -> display in one sale of %d items, %d sales, recording character\n", items, sales);
    std::printf("  items 8-12        p50 %6.2f ms   max %6.2f ms   UI thread CPU p50 %6.2f ms\n",
                earlyMs.percentile(0.5), earlyMs.max(), earlyCpu.percentile(0.5));
    std::printf(
        "  items %d-%d       p50 %6.2f ms   max %6.2f ms   UI thread CPU p50 %6.2f ms   (the lists full)\n",
        kListsFull - kLongSaleWindow / 2, kListsFull + kLongSaleWindow / 2, fullMs.percentile(0.5),
        fullMs.max(), fullCpu.percentile(0.5));
    std::printf("  items %d-%d    p50 %6.2f ms   max %6.2f ms   UI thread CPU p50 %6.2f ms\n",
                items - kLongSaleWindow + 1, items, lateMs.percentile(0.5), lateMs.max(),
                lateCpu.percentile(0.5));
    std::printf("  late / early      display %.2fx   CPU %.2fx   target <= 1.3x  %s\n", ratio, cpuRatio,
                verdict(ratio <= 1.3));
    std::printf("  late / lists full display %.2fx   CPU %.2fx\n",
                lateMs.percentile(0.5) / std::max(fullMs.percentile(0.5), 1e-9),
                lateCpu.percentile(0.5) / std::max(fullCpu.percentile(0.5), 1e-9));
    return 0;
}

// Memory is read once the till has stood still this long after the last press or sale, as the start-up
// figure is read 1.5 s after the first paint: what a till holds while it waits for the next child.
constexpr int kStandingMs = 1500;

int runReal(int presses, int sales)
{
    Session session(false);
    if (!session.setUp())
        return 1;
    if (!measureDisplay(session, presses, 30, "real character (speaking while pressed)"))
        return 1;
    std::printf("memory, in-process with the real character (the harness itself adds QtTest)\n");
    std::printf("  %-26s anonymous %6.1f MB  PSS %6.1f MB  (RSS %5.1f MB)\n", "after start-up",
                session.startUp.anonymousKb / 1024.0, session.startUp.pssKb / 1024.0,
                session.startUp.rssKb / 1024.0);
    pump(kStandingMs);
    printMemory(qPrintable(QStringLiteral("after %1 presses").arg(presses)));
    long firstSaleKb = 0, tenthSaleKb = 0;
    QString trend;
    for (int i = 0; i < sales; ++i) {
        if (!session.fullSale(i)) {
            std::fprintf(stderr, "sale %d did not go through\n", i + 1);
            return 1;
        }
        if (i == 0) {
            pump(kStandingMs);
            firstSaleKb = printMemory("after the first sale").anonymousKb;
        }
        if ((i + 1) % 10 == 0) {
            const long kb = bench::memory().anonymousKb;
            trend += QStringLiteral(" %1").arg(kb / 1024.0, 0, 'f', 2);
            if (i + 1 == 10)
                tenthSaleKb = kb;
        }
    }
    pump(kStandingMs);
    const bench::Memory after =
        printMemory(qPrintable(QStringLiteral("after %1 presses, %2 sales").arg(presses).arg(sales)));
    const double growthMb = (after.anonymousKb - firstSaleKb) / 1024.0;
    std::printf("  anonymous growth over sales 2..%d: %+.2f MB   target <= 1 MB  %s\n", sales, growthMb,
                verdict(growthMb <= 1.0));
    if (tenthSaleKb > 0 && sales > 10)
        std::printf("    of which after the 10th sale: %+.2f MB\n",
                    (after.anonymousKb - tenthSaleKb) / 1024.0);
    std::printf("    anonymous every ten sales (MB):%s\n", qPrintable(trend));
    return 0;
}

// The first press comes this long after the first paint of both start-up windows: while the speech module
// has only just been loaded and warmed up, as a child quick to press would find it.
constexpr int kFirstPressAfterPaintMs = 300;

// When the character's last Speak began to play and when its voice started (its first samples with the
// audio output).
class VoiceClock
{
public:
    explicit VoiceClock(AnimatedCharacter* character)
    {
        QObject::connect(character, &AnimatedCharacter::requestStarted, character,
                         [this](const QString& request) {
                             if (request.startsWith(QStringLiteral("Speak ")))
                                 speakNs = nowNs();
                         });
        // Told on the user-interface thread, whichever thread the voice starts on.
        QObject::connect(character, &AnimatedCharacter::voiceStarted, character, [this] {
            voiceNs = nowNs();
            voiceUiCpuMs = threadCpuMs();
        });
    }
    void reset() { speakNs = voiceNs = 0; }
    bool waitForVoice(int timeoutMs) const
    {
        return pumpUntil([this] { return voiceNs != 0; }, timeoutMs);
    }

    std::int64_t speakNs = 0;
    std::int64_t voiceNs = 0;
    double voiceUiCpuMs = 0; // the user-interface thread's CPU time then
};

// Presses after a pause long enough for the synthesis thread to hand its freed memory back.
constexpr int kPauseMs = 3000;
constexpr int kPausedPresses = 7;
// Presses after the till has stood idle: its audio output has nothing to do and wakes nobody.
constexpr int kQuietMs = 10000;
constexpr int kQuietPresses = 3;

// A press of product `slot` (1..6) as the first of a sale, with the character quiet: ms until the first
// samples, or a negative value when none came.
double pressUntilHeard(Session& session, VoiceClock& clock, int slot)
{
    session.stopCharacter();
    // Never out of range; the sale's lines do not pile up either.
    SaleTally::ClearSale(session.shop());
    clock.reset();
    const std::int64_t t0 = session.click(session.till().controls().slotButton(slot));
    if (!clock.waitForVoice(5000))
        return -1;
    return double(clock.voiceNs - t0) / 1e6;
}

const char* outputName(AnimatedCharacter* character)
{
    return character->voice() && character->voice()->isAudible() ? "audio output device"
                                                                 : "no audio device: the clip's clock starts";
}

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
    VoiceClock clock(character);
    Stats total, queue, voice;
    const char* output = nullptr;
    for (int i = 0; i < presses; ++i) {
        const double ms = pressUntilHeard(session, clock, i % 6 + 1);
        if (ms < 0) {
            std::fprintf(stderr, "press %d was never heard\n", i);
            return 1;
        }
        output = outputName(character);
        total.ms.push_back(ms);
        const double voiceMs = double(clock.voiceNs - clock.speakNs) / 1e6;
        queue.ms.push_back(ms - voiceMs);
        voice.ms.push_back(voiceMs);
        pump(5);
    }
    // Presses after a pause, as a child's after looking at the screen: the synthesis thread has handed the
    // freed pages of the last phrase back by then, and the next phrase takes them again.
    Stats afterPause;
    for (int i = 0; i < kPausedPresses; ++i) {
        session.stopCharacter();
        pump(kPauseMs);
        const double ms = pressUntilHeard(session, clock, i % 6 + 1);
        if (ms < 0) {
            std::fprintf(stderr, "press %d after a pause was never heard\n", i);
            return 1;
        }
        afterPause.ms.push_back(ms);
    }
    // Presses after the till has stood idle, its audio output quiet: the first samples handed over, and the
    // first heard (the output reports them played).
    Stats afterQuiet, heardAfterQuiet;
    for (int i = 0; i < kQuietPresses; ++i) {
        session.stopCharacter();
        pump(kQuietMs);
        const double ms = pressUntilHeard(session, clock, i % 6 + 1);
        const std::int64_t t0 = clock.voiceNs - std::int64_t(ms * 1e6);
        if (ms < 0 || !pumpUntil([&] { return character->voice()->positionMs() > 0; }, 5000)) {
            std::fprintf(stderr, "press %d after the quiet was never heard\n", i);
            return 1;
        }
        afterQuiet.ms.push_back(ms);
        heardAfterQuiet.ms.push_back(double(nowNs() - t0) / 1e6);
    }
    session.stopCharacter();
    std::printf("press -> first audio, real character, %d presses of six products (%s)\n", presses, output);
    std::printf("  press -> first samples out     p50 %6.1f ms   p99 %6.1f ms   target p99 <= 30 ms  %s\n",
                total.percentile(0.5), total.percentile(0.99), verdict(total.percentile(0.99) <= 30));
    std::printf("    press -> the voice's turn    p50 %6.1f ms   p99 %6.1f ms   (MoveTo, Show before it)\n",
                queue.percentile(0.5), queue.percentile(0.99));
    std::printf("    synthesis and hand-over      p50 %6.1f ms   p99 %6.1f ms   max %.1f ms\n",
                voice.percentile(0.5), voice.percentile(0.99), voice.max());
    std::printf("  the first press, %d ms after the first paint: %.1f ms   target <= 30 ms  %s\n",
                kFirstPressAfterPaintMs, total.ms.front(), verdict(total.ms.front() <= 30));
    std::printf(
        "  a press after %.1f s of quiet, %d presses   p50 %6.1f ms   max %6.1f ms   target <= 30 ms  %s\n",
        kPauseMs / 1000.0, kPausedPresses, afterPause.percentile(0.5), afterPause.max(),
        verdict(afterPause.max() <= 30));
    std::printf("  a press after %d s of quiet, %d presses     max %6.1f ms out, %6.1f ms heard   target <= "
                "30 ms  %s\n",
                kQuietMs / 1000, kQuietPresses, afterQuiet.max(), heardAfterQuiet.max(),
                verdict(afterQuiet.max() <= 30));
    return 0;
}

// Only the first press after start-up; prints FIRST_PRESS_MS=<ms> for scripts/bench to gather.
int runFirst()
{
    Session session(false);
    if (!session.setUp(kFirstPressAfterPaintMs))
        return 1;
    AnimatedCharacter* character = session.character();
    if (!character)
        return 1;
    VoiceClock clock(character);
    const double ms = pressUntilHeard(session, clock, 1);
    if (ms < 0)
        return 1;
    std::printf("FIRST_PRESS_MS=%.1f\n", ms);
    std::printf("FIRST_PRESS_VOICE_MS=%.1f\n", double(clock.voiceNs - clock.speakNs) / 1e6);
    std::printf("FIRST_PRESS_OUTPUT=%s\n", outputName(character));
    return 0;
}

int runLongPhrases(int phrases)
{
    Session session(false);
    if (!session.setUp())
        return 1;
    AnimatedCharacter* character = session.character();
    if (!character || !character->voice()) {
        std::fprintf(stderr, "no character or no voice\n");
        return 1;
    }
    // The longest phrase a press makes: a name of eight characters, the longest price.
    constexpr int slot = 6;
    session.shop().ItemName(slot) = QStringLiteral("特選国産牛肉弁当");
    session.shop().ItemPrice(slot) = Amount(Amount::Min);
    VoiceClock clock(character);
    const char* output = nullptr;
    // Presses the long phrase's product in a new sale (so the total shown changes) and waits until it has
    // been said to its end; false when it was not drawn or not said.
    auto sayLongPhrase = [&](std::int64_t& pressedNs, double& drawnMs) {
        session.resetSale();
        pump(100);
        clock.reset();
        pressedNs = nowNs();
        drawnMs = session.pressProduct(slot - 1);
        if (drawnMs < 0 || !clock.waitForVoice(5000)) {
            std::fprintf(stderr, "the long phrase was not %s\n", drawnMs < 0 ? "drawn" : "heard");
            return false;
        }
        output = outputName(character);
        return pumpUntil([&] { return !character->voice()->isPlaying(); }, 10000);
    };

    // The heartbeat: every turn of the event loop noted, a button of the register redrawn every 8 ms.
    QWidget* redrawn = session.till().controls().checkoutButton;
    std::vector<std::int64_t> turns, frames;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(2);
    int beats = 0;
    QObject::connect(&heartbeat, &QTimer::timeout, &heartbeat, [&] {
        turns.push_back(nowNs());
        if (++beats % 4 == 0)
            redrawn->update();
    });
    session.onEveryFrame = [&](const bench::PaintWatch::Frame& frame) {
        if (frame.contains(redrawn))
            frames.push_back(frame.doneNs);
    };

    Stats stall, nearStart, frameGap, quietStall, quietFrameGap, display, firstSamples, synthesis;
    double stallAtMs = 0; // when the longest stall began, after the press
    for (int i = 0; i < phrases; ++i) {
        turns.clear();
        frames.clear();
        heartbeat.start();
        std::int64_t t0 = 0;
        double drawnMs = 0;
        if (!sayLongPhrase(t0, drawnMs))
            return 1;
        const std::int64_t t1 = nowNs();
        display.ms.push_back(drawnMs);
        firstSamples.ms.push_back(double(clock.voiceNs - t0) / 1e6);
        synthesis.ms.push_back(double(clock.voiceNs - clock.speakNs) / 1e6);
        const Gap loopGap = longestGap(turns, t0, t1);
        if (loopGap.ms > stall.max())
            stallAtMs = loopGap.atMs;
        stall.ms.push_back(loopGap.ms);
        nearStart.ms.push_back(longestGap(turns, t0, clock.voiceNs + 300 * 1000000LL).ms);
        frameGap.ms.push_back(longestGap(frames, t0, t1).ms);
        // As long again with nothing said: what the machine's other work alone does to the same figures.
        turns.clear();
        frames.clear();
        const std::int64_t q0 = nowNs();
        pump(int((t1 - t0) / 1000000));
        const std::int64_t q1 = nowNs();
        heartbeat.stop();
        quietStall.ms.push_back(longestGap(turns, q0, q1).ms);
        quietFrameGap.ms.push_back(longestGap(frames, q0, q1).ms);
    }
    session.onEveryFrame = {};

    // Where the work ran: the CPU time of this (the user-interface) thread and of all others, without the
    // heartbeat, from the press to the first samples and to the last.
    Stats uiToFirst, uiCpu, otherCpu, spoken;
    for (int i = 0; i < phrases; ++i) {
        const double process0 = processCpuMs(), ui0 = threadCpuMs();
        std::int64_t t0 = 0;
        double drawnMs = 0;
        if (!sayLongPhrase(t0, drawnMs))
            return 1;
        spoken.ms.push_back(double(nowNs() - t0) / 1e6);
        const double ui = threadCpuMs() - ui0;
        uiToFirst.ms.push_back(clock.voiceUiCpuMs - ui0);
        uiCpu.ms.push_back(ui);
        otherCpu.ms.push_back(processCpuMs() - process0 - ui);
    }
    session.stopCharacter();
    std::printf("the longest phrase a press makes (\"%s\", %.1f s), said %d times each way (%s)\n",
                qPrintable(session.shop().ItemName(slot) + texts::withYen(session.shop().ItemPrice(slot))),
                spoken.percentile(0.5) / 1000, phrases, output);
    std::printf("  press -> total and lists drawn       max %6.1f ms   target <= 16 ms  %s\n", display.max(),
                verdict(display.max() <= 16));
    std::printf("  press -> first samples out           max %6.1f ms   target <= 30 ms  %s   (p50 %.1f ms)\n",
                firstSamples.max(), verdict(firstSamples.max() <= 30), firstSamples.percentile(0.5));
    std::printf(
        "    of it the synthesis and hand-over  max %6.1f ms   p50 %.1f ms (from the character's Speak)\n",
        synthesis.max(), synthesis.percentile(0.5));
    std::printf("  the event loop's longest stall       max %6.1f ms   target <= 16 ms  %s\n", stall.max(),
                verdict(stall.max() <= 16));
    std::printf("    it began %.0f ms after the press; up to 300 ms after the first samples: max %.1f ms\n",
                stallAtMs, nearStart.max());
    std::printf("    as long with nothing said: max %.1f ms (the machine's other work)\n", quietStall.max());
    std::printf(
        "  longest time between two frames      max %6.1f ms   (nothing said: %.1f ms; redrawn every 8 ms)\n",
        frameGap.max(), quietFrameGap.max());
    std::printf(
        "  CPU of the user-interface thread     p50 %6.1f ms to the first samples, %.1f ms to the last\n",
        uiToFirst.percentile(0.5), uiCpu.percentile(0.5));
    std::printf("  CPU of the other threads             p50 %6.1f ms to the last sample\n",
                otherCpu.percentile(0.5));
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
    else if (mode == QLatin1String("long-sale"))
        rc = runLongSale(number(2, 300), number(3, 5));
    else if (mode == QLatin1String("real"))
        rc = runReal(number(2, 1000), number(3, 50));
    else if (mode == QLatin1String("audio"))
        rc = runAudio(number(2, 200));
    else if (mode == QLatin1String("first"))
        rc = runFirst();
    else if (mode == QLatin1String("long"))
        rc = runLongPhrases(number(2, 5));
    else
        std::fprintf(stderr, "usage: %s display|long-sale|real|audio|first|long [COUNT] [SALES]\n",
                     qPrintable(args.value(0)));
    std::fflush(stdout);
    return rc;
}
