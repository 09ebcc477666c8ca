// The real characters of the register and the change screen, driven at a child's quickest pace, heard on a
// PulseAudio null sink of the test's own: one voice at a time, never far behind the presses, and the last
// thing pressed the last thing heard.

#include "animated_character.h"
#include "app_fixture.h"
#include "balloon_window.h"
#include "change_screen.h"
#include "pulse_sink.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "shop_state.h"
#include "texts.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kRate = 22050;
constexpr int kPatience = 30000;
// A sample louder than this is sound.
constexpr int kThreshold = 300;
// How long after the last press speech may still go on.
constexpr qint64 kBehindMs = 3000;

struct Heard
{
    qint64 atMs;
    QString words;
    qint64 durationMs; // as known when the voice began
    AnimatedCharacter* character;
};

} // namespace

class TestSpeechPacePulse : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void quickPresses_data();
    void quickPresses();

private:
    RegisterScreen& till() { return m_app->registry->registerScreen(); }
    // Follows `character`: each voice that starts is noted, and whether another was still playing then.
    void follow(AnimatedCharacter* character);

    PulseSink m_sink;
    std::unique_ptr<AppFixture> m_app;
    QList<AnimatedCharacter*> m_characters;
    QElapsedTimer m_clock;
    QList<Heard> m_heard;
    QStringList m_overlaps;
};

void TestSpeechPacePulse::initTestCase()
{
    if (const QString missing = m_sink.start(kRate); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    // Before the speech module opens its audio output.
    qputenv("PULSE_SERVER", m_sink.server().toUtf8());
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->shop.isValid());
    m_app->start(Agent::realCharacters());
    RegistrationScreen& list = m_app->registry->registrationScreen();
    const QStringList names{u"メロン"_s, u"いちご"_s, u"ぎゅうにゅう"_s, u"りんご"_s, u"バナナ"_s, u"パン"_s};
    for (int k = 1; k <= 6; ++k) {
        list.controls().nameBox(k)->setText(names[k - 1]);
        list.controls().priceBox(k)->setText(QString::number(100 * k + 20));
    }
    QVERIFY(list.confirm());
    m_app->registry->unload(screens::Name::Registration);
    AppFixture::settle();
    m_clock.start();
}

void TestSpeechPacePulse::cleanupTestCase()
{
    if (m_app)
        m_app->stop();
    m_app.reset();
}

void TestSpeechPacePulse::follow(AnimatedCharacter* character)
{
    if (!character || m_characters.contains(character))
        return;
    m_characters << character;
    connect(character, &AnimatedCharacter::voiceStarted, this, [this, character] {
        for (AnimatedCharacter* other : std::as_const(m_characters))
            if (other != character && other->voice() && other->voice()->isPlaying())
                m_overlaps << other->balloon()->text() + u" under "_s + character->balloon()->text();
        m_heard.append(
            {m_clock.elapsed(), character->balloon()->text(), character->voice()->durationMs(), character});
    });
    connect(character, &QObject::destroyed, this, [this, character] { m_characters.removeAll(character); });
}

void TestSpeechPacePulse::quickPresses_data()
{
    // Each press: "r<k>" a product on the register, "c<yen>" money on the change screen, "checkout".
    // The rows run in order on one sale. How long after the last press the speech may go on: three seconds
    // after ten presses in one second; the checkout that opens the change screen, whose phrase alone is near
    // that long, a second more.
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<qint64>("behindMs");
    QTest::newRow("ten products in one second") << QStringList{u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"r5"_s,
                                                               u"r6"_s, u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s}
                                                << kBehindMs;
    QTest::newRow("two products, then the checkout at once")
        << QStringList{u"r1"_s, u"r2"_s, u"checkout"_s} << kBehindMs + 1000;
    QTest::newRow("money and products in turn, ten in one second")
        << QStringList{u"c10"_s, u"r3"_s,  u"c100"_s, u"r4"_s, u"c500"_s,
                       u"r5"_s,  u"c50"_s, u"r6"_s,   u"c5"_s, u"c1000"_s}
        << kBehindMs;
    QTest::newRow("the checkout ten times") << QStringList(10, u"checkout"_s) << kBehindMs;
}

void TestSpeechPacePulse::quickPresses()
{
    QFETCH(QStringList, presses);
    QFETCH(qint64, behindMs);
    follow(dynamic_cast<AnimatedCharacter*>(till().character()));
    if (m_app->registry->isLoaded(screens::Name::Change))
        follow(dynamic_cast<AnimatedCharacter*>(m_app->registry->changeScreen().character()));
    QVERIFY(!m_characters.isEmpty());
    QVERIFY(m_sink.startRecording());
    m_heard.clear();
    m_overlaps.clear();

    // Never two voices at any moment, not only when one starts.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [this] {
        int playing = 0;
        for (AnimatedCharacter* character : std::as_const(m_characters))
            playing += character->voice() && character->voice()->isPlaying() ? 1 : 0;
        if (playing > 1)
            m_overlaps << u"%1 voices at %2 ms"_s.arg(playing).arg(m_clock.elapsed());
    });
    watch.start(5);

    // One press every 100 ms: ten in one second.
    qint64 lastPressMs = 0;
    for (const QString& press : presses) {
        if (press == u"checkout") {
            till().controls().checkoutButton->click();
            follow(dynamic_cast<AnimatedCharacter*>(m_app->registry->changeScreen().character()));
        } else if (press.startsWith(u'r')) {
            till().controls().slotButton(press.mid(1).toInt())->click();
        } else {
            m_app->registry->changeScreen().controls().moneyButtonFor(press.mid(1).toInt())->click();
        }
        lastPressMs = m_clock.elapsed();
        QTest::qWait(100);
    }
    const ShopState& shop = m_app->state();
    const QString lastPress = presses.last();
    const QString lastWords = lastPress == u"checkout" ? texts::changeScreen::totalIs(shop.SaleTotal)
                              : lastPress.startsWith(u'r')
                                  ? shop.ItemName(lastPress.mid(1).toInt()) +
                                        texts::withYen(shop.ItemPrice(lastPress.mid(1).toInt()))
                                  : texts::withYen(shop.Tendered);
    const auto busy = [this] {
        return std::any_of(m_characters.begin(), m_characters.end(),
                           [](AnimatedCharacter* c) { return c->isBusy() || c->voice()->isPlaying(); });
    };
    QTRY_VERIFY_WITH_TIMEOUT(!busy(), kPatience);
    // What the sink played last is still on its way to the recorder.
    QVERIFY(m_sink.catchUp());
    const qint64 stoppedMs = m_clock.elapsed();
    const std::vector<qint16> recorded = m_sink.stopRecording();
    watch.stop();

    // The recording's last sound, on the test's clock: the recording ends when it was stopped.
    qsizetype lastLoud = -1;
    for (qsizetype i = qsizetype(recorded.size()) - 1; i >= 0; --i) {
        if (std::abs(int(recorded[size_t(i)])) > kThreshold) {
            lastLoud = i;
            break;
        }
    }
    QVERIFY2(lastLoud >= 0, "nothing was heard");
    const qint64 soundEndMs = stoppedMs - (qint64(recorded.size()) - lastLoud) * 1000 / kRate;
    QStringList timeline;
    for (const Heard& heard : std::as_const(m_heard))
        timeline
            << u"%1 ms: %2 (%3 ms)"_s.arg(heard.atMs - lastPressMs).arg(heard.words).arg(heard.durationMs);
    timeline << u"sound ends %1 ms after the last press"_s.arg(soundEndMs - lastPressMs);
    const QByteArray told = timeline.join(u"; "_s).toUtf8();
    qInfo("%s", told.constData());

    QVERIFY2(m_overlaps.isEmpty(), qPrintable(m_overlaps.join(u"; "_s)));
    QVERIFY(!m_heard.isEmpty());
    const Heard& last = m_heard.last();
    QCOMPARE(last.words, lastWords);
    QVERIFY2(soundEndMs - lastPressMs <= behindMs, told.constData());
    // The last phrase is heard whole: the sound goes on to about its end, and nothing comes after it.
    // The clip's whole length, known once it has played (a voice that streams its speech may not know it at
    // the start).
    // Mei's clips close with up to half a second of silence after the last word, which the recording cannot
    // tell from the end of the sound.
    const qint64 lastEndMs = last.atMs + last.character->voice()->durationMs();
    QVERIFY2(soundEndMs >= lastEndMs - 700 && soundEndMs <= lastEndMs + 400, told.constData());
}

QTEST_MAIN(TestSpeechPacePulse)
#include "tst_speech_pace_pulse.moc"
