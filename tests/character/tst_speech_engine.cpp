// The speech engine with the real Open JTalk dictionary and Mei voice: what it reads, and the clip it makes
// a few frames at a time, which must be the very clip hts_engine makes in one piece.

#include "speech_engine.h"
#include "wav_file.h"

#include <QRegularExpression>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

class TestSpeechEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reading_data();
    void reading();
    void accentPhrases_data();
    void accentPhrases();
    void amountIsOnePhrase_data();
    void amountIsOnePhrase();
    void everyAmountIsOnePhrase();
    void phraseBreaks_data();
    void phraseBreaks();
    void streamedEqualsWholeClip_data();
    void streamedEqualsWholeClip();
    void openingSilenceSkipped();
    void nothingToSay_data();
    void nothingToSay();
    void styles_data();
    void styles();
    void correctionsInTheNormalVoice_data();
    void correctionsInTheNormalVoice();
    void openJTalkWarningsGoToTheLog();
    void wavFileLayout();

private:
    std::unique_ptr<SpeechEngine> m_engine;
    std::vector<qint16> m_happyApple; // "りんご 120円" as the happy voice alone says it
};

// A failed check here makes Qt Test skip the tests that follow, so missing data shows up as one
// clear failure instead of many wrong readings.
void TestSpeechEngine::initTestCase()
{
    m_engine = std::make_unique<SpeechEngine>();
    QVERIFY2(m_engine->canRead(), "Open JTalk's dictionary (open-jtalk-mecab-naist-jdic) is needed");
    QVERIFY2(m_engine->canSpeak(), "the Mei voice was not fetched into the build tree");
    // Rows such as 国産牛 expect the shop word's ギュー; the system dictionary alone says ウシ.
    QVERIFY(!m_engine->shopDictionary().isEmpty());
    QCOMPARE(m_engine->sampleRate(), 48000);
}

void TestSpeechEngine::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // the katakana said, accent phrases run together

    // Every phrase the screens make, with amounts at the edges of their range and in each text form.
    QTest::newRow("step back") << u"ひとつもどります"_s << u"ヒトツモドリマス"_s;
    QTest::newRow("reset") << u"リセットします"_s << u"リセットシマス"_s;
    QTest::newRow("total") << u"代金は 380円です"_s << u"ダイキンワ、サンビャクハチジューエンデス"_s;
    QTest::newRow("change") << u"おつりは 120円になります"_s << u"オツリワ、ヒャクニジューエンニナリマス"_s;
    QTest::newRow("product and price") << u"りんご 120円"_s << u"リンゴ、ヒャクニジューエン"_s;
    QTest::newRow("money handed over") << u" 1000円"_s << u"センエン"_s;
    QTest::newRow("0") << u" 0円"_s << u"ゼロエン"_s;
    QTest::newRow("4") << u" 4円"_s << u"ヨエン"_s;
    QTest::newRow("5") << u" 5円"_s << u"ゴエン"_s;
    QTest::newRow("120") << u"120円"_s << u"ヒャクニジューエン"_s;
    QTest::newRow("1,280") << u"1,280円"_s << u"センニヒャクハチジューエン"_s;
    QTest::newRow("32767") << u" 32767円"_s << u"サンマンニセンナナヒャクロクジューナナエン"_s;
    QTest::newRow("-50") << u"-50円"_s << u"マイナスゴジューエン"_s;
    QTest::newRow("-32768") << u"-32768円"_s << u"マイナスサンマンニセンナナヒャクロクジューハチエン"_s;
    QTest::newRow("negative total") << u"代金は-380円です"_s
                                    << u"ダイキンワマイナスサンビャクハチジューエンデス"_s;
    QTest::newRow("negative price") << u"りんご-50円"_s << u"リンゴマイナスゴジューエン"_s;
    QTest::newRow("yen sign") << u"¥120"_s << u"ヒャクニジューエン"_s;
    QTest::newRow("full-width digits") << u"１２０円"_s << u"ヒャクニジューエン"_s;
    QTest::newRow("plus") << u"1+1"_s << u"イチプラスイチ"_s;
    // What Open JTalk reads wrong by itself, put right by the shop words.
    QTest::newRow("国産牛") << u"国産牛 980円"_s << u"コクサンギュー、キューヒャクハチジューエン"_s;
    QTest::newRow("茄子") << u"茄子"_s << u"ナス"_s;
    QTest::newRow("最中") << u"最中 150円"_s << u"モナカ、ヒャクゴジューエン"_s;
    QTest::newRow("自由帳") << u"自由帳"_s << u"ジユーチョー"_s;
    QTest::newRow("運動靴") << u"運動靴"_s << u"ウンドーグツ"_s;
    // Counters written in kana, read as their kanji are.
    QTest::newRow("6ぽん") << u"ジュース6ぽん"_s << u"ジュースロッポン"_s;
    QTest::newRow("1ぽん") << u"バナナ1ぽん"_s << u"バナナイッポン"_s;
    QTest::newRow("3ぼん") << u"えんぴつ3ぼん"_s << u"エンピツサンボン"_s;
    QTest::newRow("10こ") << u"たまご10こ"_s << u"タマゴジュッコ"_s;
    QTest::newRow("8まい") << u"おりがみ8まい"_s << u"オリガミハチマイ"_s;
    QTest::newRow("1ぴき") << u"さかな1ぴき"_s << u"サカナイッピキ"_s;
    QTest::newRow("3びき") << u"さかな3びき"_s << u"サカナサンビキ"_s;
    QTest::newRow("1さつ") << u"ノート1さつ"_s << u"ノートイッサツ"_s;
    QTest::newRow("counter and price") << u"たまご10こ 200円"_s << u"タマゴジュッコ、ニヒャクエン"_s;
    // A reading a parent gave a product reaches the voice in katakana, and is read as it is written: no word
    // of the dictionary is put in its place, no ハ is taken for a particle.
    QTest::newRow("reading of 特売品") << u"トクバイヒン 120円"_s << u"トクバイヒン、ヒャクニジューエン"_s;
    QTest::newRow("reading with ハ") << u"コンニチハ 100円"_s << u"コンニチハ、ヒャクエン"_s;
    QTest::newRow("reading of 綿飴") << u"ワタアメ 100円"_s << u"ワタアメ、ヒャクエン"_s;
    QTest::newRow("reading of a name") << u"ピポラ 90円"_s << u"ピポラ、キュージューエン"_s;
}

void TestSpeechEngine::reading()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // reading() parts accent phrases with blanks, which are dropped here so that a row fails on
    // its sounds and not on its phrasing. The 、 of a pause stays and is compared.
    QCOMPARE(m_engine->reading(text).remove(u' '), expected);
}

// The brackets hold the accented mora and the number of morae, with 0 for a flat phrase. コクサンギュー
// is コ・ク・サ・ン・ギュ・ー, six morae with the accent on the third, hence [3/6]. A pause stands as an item
// of its own between two phrases.
void TestSpeechEngine::accentPhrases_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one flat phrase") << u"りんご"_s << u"リンゴ[0/3]"_s;
    QTest::newRow("shop word with its own accent") << u"国産牛"_s << u"コクサンギュー[3/6]"_s;
    QTest::newRow("pause between phrases") << u"りんご、みかん"_s << u"リンゴ[0/3] 、 ミカン[1/3]"_s;
    QTest::newRow("nothing to say") << u"★"_s << QString();
}

void TestSpeechEngine::accentPhrases()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(m_engine->accentPhrases(text), expected);
}

// The accent phrases of the labels the voice is given: each label's /F: field holds its accent phrase's
// length in morae and accent type, /K: the number of accent phrases of the utterance. The silences at either
// end and pauses belong to no phrase.
static QStringList labelledPhrases(const QStringList& labels, int& phraseCount)
{
    static const QRegularExpression accentField(u"/F:(\\d+)_(\\d+)#"_s);
    static const QRegularExpression utteranceField(u"/K:\\d+\\+(\\d+)-"_s);
    QStringList phrases;
    QString lastPosition;
    phraseCount = -1;
    for (const QString& label : labels) {
        const QRegularExpressionMatch utterance = utteranceField.match(label);
        if (utterance.hasMatch())
            phraseCount = utterance.captured(1).toInt();
        const QRegularExpressionMatch accent = accentField.match(label);
        // A phrase's labels share their /F: field and its position in the breath group (/F:…@f5_f6).
        const QString position = label.section(u"/F:"_s, 1).section(u'/', 0, 0);
        if (!accent.hasMatch() || position == lastPosition)
            continue;
        lastPosition = position;
        // A flat phrase (accent type 0) is labelled with its accent after its last mora.
        const int morae = accent.captured(1).toInt();
        const int type = accent.captured(2).toInt();
        phrases << u"[%1/%2]"_s.arg(type == morae ? 0 : type).arg(morae);
    }
    return phrases;
}

void TestSpeechEngine::amountIsOnePhrase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // accent phrases with their accent type and morae

    // Alone, as the change screen says the money handed over. The amount keeps the accent of its last part
    // (ハチジュ\ーエン), as one phrase; a minus sign is a phrase before it.
    QTest::newRow("0") << u" 0円"_s << u"ゼロエン[2/4]"_s;
    QTest::newRow("5") << u" 5円"_s << u"ゴエン[1/3]"_s;
    QTest::newRow("10") << u" 10円"_s << u"ジューエン[2/4]"_s;
    QTest::newRow("100") << u" 100円"_s << u"ヒャクエン[2/4]"_s;
    QTest::newRow("120") << u" 120円"_s << u"ヒャクニジューエン[5/7]"_s;
    QTest::newRow("380") << u" 380円"_s << u"サンビャクハチジューエン[8/10]"_s;
    QTest::newRow("1,280") << u" 1,280円"_s << u"センニヒャクハチジューエン[9/11]"_s;
    QTest::newRow("10,000") << u" 10,000円"_s << u"イチマンエン[4/6]"_s;
    QTest::newRow("32767") << u" 32767円"_s << u"サンマンニセンナナヒャクロクジューナナエン[17/19]"_s;
    QTest::newRow("-50") << u" -50円"_s << u"マイナス[0/4] ゴジューエン[3/5]"_s;
    QTest::newRow("-32768") << u" -32768円"_s
                            << u"マイナス[0/4] サンマンニセンナナヒャクロクジューハチエン[17/19]"_s;
    // Where the till says an amount.
    QTest::newRow("after a name") << u"りんご 120円"_s << u"リンゴ[0/3] 、 ヒャクニジューエン[5/7]"_s;
    QTest::newRow("total") << u"代金は 1,280円です"_s
                           << u"ダイキンワ[0/5] 、 センニヒャクハチジューエンデス[9/13]"_s;
    QTest::newRow("change") << u"おつりは 380円になります"_s
                            << u"オツリワ[1/4] 、 サンビャクハチジューエンニ[8/11] ナリマス[3/4]"_s;
    QTest::newRow("too little") << u"あと 120円たりないよ"_s
                                << u"アト[1/2] 、 ヒャクニジューエンタリ[5/9] ナイヨ[1/3]"_s;
    QTest::newRow("too much") << u" 120円おおいよ"_s << u"ヒャクニジューエン[5/7] オーイヨ[1/4]"_s;
    // A number that is not an amount keeps Open JTalk's phrasing.
    QTest::newRow("not an amount") << u"ジュース 120本"_s
                                   << u"ジュース[1/3] 、 ヒャク[2/2] ニジュッポン[3/5]"_s;
}

void TestSpeechEngine::amountIsOnePhrase()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(m_engine->accentPhrases(text), expected);

    // The voice is given the same phrases.
    static const QRegularExpression readings(u"[^\\[\\]/0-9 ]+"_s);
    static const QRegularExpression endStressed(u"\\[(\\d+)/\\1\\]"_s);
    QString accents = expected;
    // An accent on the last mora is labelled as a flat phrase is.
    accents.remove(readings).remove(u' ').replace(endStressed, u"[0/\\1]"_s);
    int phraseCount = 0;
    const QStringList phrases = labelledPhrases(m_engine->labels(text), phraseCount);
    QCOMPARE(phrases.join(QString()), accents);
    QCOMPARE(phraseCount, int(phrases.size()));
}

// Every amount the till can say: one phrase, after a phrase マイナス when it is negative. (About 30 µs an
// amount: the front end alone, no labels or voice.)
void TestSpeechEngine::everyAmountIsOnePhrase()
{
    // The amounts shared among a few threads, an engine each (an engine is one thread's).
    constexpr int kThreads = 4;
    std::vector<QStringList> splitBy(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            SpeechEngine engine;
            QStringList& split = splitBy[size_t(t)];
            for (int amount = -32768 + t; amount <= 32767; amount += kThreads) {
                const QString phrases = engine.accentPhrases(u" %1円"_s.arg(amount));
                const QStringList parts = phrases.split(u' ');
                const bool one =
                    amount < 0 ? parts.size() == 2 && parts[0] == u"マイナス[0/4]"_s : parts.size() == 1;
                if (!one && split.size() < 10)
                    split << u"%1: %2"_s.arg(amount).arg(phrases);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QStringList split;
    for (const QStringList& some : splitBy)
        split << some;
    QVERIFY2(split.isEmpty(), qPrintable(split.join(u"; "_s)));
}

void TestSpeechEngine::phraseBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("breaks");
    QTest::addColumn<bool>("atPauses"); // every break begins a pause

    QTest::newRow("name and price") << u"メロンパン 150円"_s << 1 << true;
    QTest::newRow("two products") << u"ぎゅうにゅう 200円、 りんご 120円"_s << 3 << true;
    QTest::newRow("total") << u"代金は 380円です"_s << 1 << true;
    QTest::newRow("change") << u"おつりは 120円になります"_s << 2 << false;
    QTest::newRow("one phrase") << u"メロンパン"_s << 0 << false;
    QTest::newRow("amount alone") << u" 1,280円"_s << 0 << false;
}

// Where a clip may be cut: one break between each two accent phrases, in order, inside the clip, none in a
// word (メロンパン and an amount are one phrase each), and where a pause follows a phrase, at its start.
void TestSpeechEngine::phraseBreaks()
{
    QFETCH(QString, text);
    QFETCH(int, breaks);
    QFETCH(bool, atPauses);
    const QStringList phrases =
        m_engine->accentPhrases(text).split(u' ').filter(QRegularExpression(u"[^、]"_s));
    QCOMPARE(int(phrases.size()) - 1, breaks);

    const std::unique_ptr<SpeechEngine::Utterance> utterance = m_engine->prepare(text);
    QVERIFY(utterance);
    const QList<qint64> at = utterance->breaksMs();
    QCOMPARE(int(at.size()), breaks);
    std::vector<qint16> samples;
    while (!utterance->atEnd())
        utterance->vocode(64, samples);
    const qint64 rate = utterance->sampleRate();
    // The RMS of 20 ms from `ms` on.
    auto rms = [&](qint64 ms) {
        const size_t from = size_t(ms * rate / 1000);
        const size_t to = std::min(samples.size(), from + size_t(rate / 50));
        double sum = 0;
        for (size_t i = from; i < to; ++i)
            sum += double(samples[i]) * samples[i];
        return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
    };
    double loudest = 0;
    for (qint64 ms = 0; ms + 20 <= utterance->durationMs(); ms += 10)
        loudest = std::max(loudest, rms(ms));
    qint64 last = 0;
    for (qint64 b : at) {
        QVERIFY2(b > last && b < utterance->durationMs(), qPrintable(u"break at %1 ms"_s.arg(b)));
        last = b;
        if (atPauses)
            QVERIFY2(rms(b + 20) < loudest / 10, qPrintable(u"sound at the break at %1 ms"_s.arg(b)));
    }
}

// The step size must not change a single sample, so the rows run from one frame per call to far
// more frames than the phrase has, which makes the whole clip in one call.
void TestSpeechEngine::streamedEqualsWholeClip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("framesPerStep");
    QTest::newRow("one frame at a time") << u"りんご 120円"_s << 1;
    QTest::newRow("an odd step") << u"代金は-32768円です"_s << 7;
    QTest::newRow("the module's step") << u"おつりは 1280円になります"_s << 16;
    QTest::newRow("all at once") << u"ひとつもどります"_s << 100000;
}

void TestSpeechEngine::streamedEqualsWholeClip()
{
    QFETCH(QString, text);
    QFETCH(int, framesPerStep);
    const SpeechAudio whole = m_engine->wholeClip(text);
    QVERIFY(whole.durationMs() > 500);

    // -1 keeps the opening silence, which prepare() otherwise skips; with it skipped, the clip
    // would be shorter than the whole one and the counts could not match.
    const std::unique_ptr<SpeechEngine::Utterance> utterance = m_engine->prepare(text, -1);
    QVERIFY(utterance);
    QCOMPARE(utterance->sampleCount(), qint64(whole.samples.size()));
    std::vector<qint16> streamed;
    while (!utterance->atEnd()) {
        // vocode() appends to the vector and returns how many samples it added, so the growth of
        // the vector must equal the return value.
        const size_t before = streamed.size();
        const size_t added = utterance->vocode(size_t(framesPerStep), streamed);
        QCOMPARE(streamed.size() - before, added);
        // A step that adds nothing before the end would leave this loop running for ever.
        QVERIFY(added > 0);
    }
    QVERIFY(streamed == whole.samples);
}

void TestSpeechEngine::openingSilenceSkipped()
{
    const QString text = u"りんご 120円"_s;
    // Only the number is kept; this utterance is gone before the next one is prepared.
    const qint64 whole = m_engine->prepare(text, -1)->sampleCount();
    const std::unique_ptr<SpeechEngine::Utterance> utterance = m_engine->prepare(text);
    QVERIFY(utterance);
    // Multiplying before dividing keeps the milliseconds in integer arithmetic: 14400 samples
    // skipped at 48000 Hz give 14400 * 1000 / 48000 = 300 ms.
    const qint64 skippedMs = (whole - utterance->sampleCount()) * 1000 / utterance->sampleRate();
    // Mei opens every clip with about 0.3 s of silence; all but a few 5 ms frames of it go.
    QVERIFY2(skippedMs >= 150 && skippedMs <= 600, qPrintable(QString::number(skippedMs)));

    // The length told before vocoding is the length made; the clip is loud soon after it begins.
    std::vector<qint16> samples;
    while (!utterance->atEnd())
        utterance->vocode(16, samples);
    QCOMPARE(qint64(samples.size()), utterance->sampleCount());
    // Index of the first sample louder than 1000 either way. In a clip with no such sample it
    // equals the clip's length.
    const size_t firstLoud =
        size_t(std::find_if(samples.begin(), samples.end(), [](qint16 s) { return std::abs(s) > 1000; }) -
               samples.begin());
    // A tenth of a second, which is 4800 samples at 48000 Hz.
    QVERIFY2(firstLoud < size_t(utterance->sampleRate()) / 10, qPrintable(QString::number(firstLoud)));

    // An utterance made before the engine's latest one is over, never read out of freed parameters.
    const std::unique_ptr<SpeechEngine::Utterance> first = m_engine->prepare(text);
    const std::unique_ptr<SpeechEngine::Utterance> second = m_engine->prepare(u"みかん"_s);
    QVERIFY(first->atEnd());
    std::vector<qint16> none;
    // Asking a finished utterance for more is allowed: it adds nothing and returns 0.
    QCOMPARE(first->vocode(10, none), size_t(0));
    QVERIFY(!second->atEnd());
}

void TestSpeechEngine::nothingToSay_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    // The third blank is the full-width one, which has to count as blank too.
    QTest::newRow("blanks") << u"  　 "_s;
    QTest::newRow("symbols only") << u"★！？・"_s;
}

void TestSpeechEngine::nothingToSay()
{
    QFETCH(QString, text);
    // The three calls report the same thing in their own ways: a null utterance, an empty clip and
    // an empty reading. Callers of prepare() therefore have to test the pointer before use.
    QVERIFY(!m_engine->prepare(text));
    QVERIFY(m_engine->synthesize(text).isEmpty());
    QCOMPARE(m_engine->reading(text), QString());
}

// What Open JTalk prints on standard error arrives as one line in the program's own log category.
void TestSpeechEngine::openJTalkWarningsGoToTheLog()
{
    // A long-vowel mark alone: no mora before it to lengthen, and so nothing to say.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(u"^Open JTalk: WARNING: JPCommonLabel_push_word\\(\\) in "
                           "jpcommon_label\\.c: First mora should not be long vowel symbol\\.$"_s));
    // Expected messages must be registered before the call that logs them, and one that never
    // comes fails the test. Without a closing $ this pattern accepts whatever follows the
    // function's name.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(u"^Open JTalk: WARNING: JPCommonLabel_make\\(\\)"_s));
    // Warnings matched by the two patterns above are let through; any further one fails the test.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    QVERIFY(!m_engine->prepare(u"ー"_s));
}

void TestSpeechEngine::styles_data()
{
    QTest::addColumn<SpeechEngine::Style>("style");
    QTest::addColumn<QString>("file");
    QTest::newRow("happy") << SpeechEngine::Style::Happy << u"mei_happy.htsvoice"_s;
    QTest::newRow("normal") << SpeechEngine::Style::Normal << u"mei_normal.htsvoice"_s;
}

void TestSpeechEngine::styles()
{
    QFETCH(SpeechEngine::Style, style);
    QFETCH(QString, file);
    SpeechEngine::Options options;
    options.style = style;
    // A separate engine, since the style is part of the options given at construction; the shared
    // one keeps its own voice.
    SpeechEngine engine(options);
    QVERIFY(engine.canSpeak());
    QVERIFY(engine.voiceFile().endsWith(file));
    const SpeechAudio audio = engine.synthesize(u"りんご"_s);
    QCOMPARE(audio.sampleRate, 48000);
    QVERIFY(audio.durationMs() > 300);
}

void TestSpeechEngine::correctionsInTheNormalVoice_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("correction");
    QTest::newRow("money missing") << u"あと 100円 たりないよ"_s << true;
    QTest::newRow("money missing, no amount") << u"おかねが たりないよ"_s << true;
    QTest::newRow("too much change") << u"50円 おおいよ"_s << true;
    QTest::newRow("product") << u"りんご 120円"_s << false;
    QTest::newRow("total") << u"代金は 380円です"_s << false;
    QTest::newRow("counted right") << u"ぴったり！ おつりは 380円。よくできました"_s << false;
    QTest::newRow("reset") << u"リセットします"_s << false;
}

// The character corrects a child in Mei's normal voice and says everything else in her happy one; the
// normal voice is loaded only when the first correction is said.
void TestSpeechEngine::correctionsInTheNormalVoice()
{
    QFETCH(QString, text);
    QFETCH(bool, correction);
    QCOMPARE(SpeechEngine::isCorrection(text), correction);

    SpeechEngine engine;
    QVERIFY(engine.voiceFile().endsWith(u"mei_happy.htsvoice"_s));
    engine.synthesize(u"りんご 120円"_s);
    engine.labels(text);
    engine.reading(text);
    QCOMPARE(engine.correctionVoiceFile(), QString()); // nothing made yet with the voice of the text

    SpeechEngine::Options one;
    one.style = correction ? SpeechEngine::Style::Normal : SpeechEngine::Style::Happy;
    one.normalForCorrections = false;
    SpeechEngine alone(one);
    const SpeechAudio said = engine.synthesize(text);
    QVERIFY(!said.isEmpty());
    QVERIFY(said.samples == alone.synthesize(text).samples);
    QCOMPARE(engine.correctionVoiceFile().endsWith(u"mei_normal.htsvoice"_s), correction);
    // And back to the happy voice for the next phrase: the clip the happy voice alone makes, the same for
    // every row.
    if (m_happyApple.empty()) {
        SpeechEngine::Options happy;
        happy.normalForCorrections = false;
        m_happyApple = SpeechEngine(happy).synthesize(u"りんご 120円"_s).samples;
    }
    QVERIFY(engine.synthesize(u"りんご 120円"_s).samples == m_happyApple);

    // A voice named on purpose says the corrections too.
    SpeechEngine::Options named;
    named.voiceFile = engine.voiceFile();
    SpeechEngine chosen(named);
    chosen.synthesize(text);
    QCOMPARE(chosen.correctionVoiceFile(), QString());
}

// Checks the bytes at their fixed offsets, read as little-endian whatever the machine. Five 16-bit
// samples take 10 bytes after the 44-byte header, 54 in all.
void TestSpeechEngine::wavFileLayout()
{
    SpeechAudio audio;
    audio.sampleRate = 48000;
    audio.samples = {0, 1, -1, 32767, -32768};
    const QByteArray wav = wavFile(audio);
    QCOMPARE(wav.size(), 44 + 10);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out the tag and the size field itself: 54 - 8 = 46.
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1)); // PCM
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(1)); // mono
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(48000));
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16)); // bits
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(10));
    // Samples are two bytes each, so index 3 lies at 44 + 6 and index 4 at 44 + 8. They are the
    // 16-bit extremes, which would show clipping or swapped bytes.
    QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + 44 + 6), qint16(32767));
    QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + 44 + 8), qint16(-32768));
}

QTEST_GUILESS_MAIN(TestSpeechEngine)
#include "tst_speech_engine.moc"
