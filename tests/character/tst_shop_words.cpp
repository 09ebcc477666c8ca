// The shop-word dictionary: every word of shop_words.csv is one that Open JTalk reads wrong by itself, and
// the speech engine reads it as the list says, alone and in an announcement; the words Open JTalk reads right
// (data/shop_word_neighbours.txt) and the screens' phrases read exactly as they do without it.

#include "speech_engine.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The lines of a text file that are neither empty nor "#" comments.
QStringList dataLines(const QString& path)
{
    QStringList lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (!line.isEmpty() && !line.startsWith(u'#'))
            lines << line;
    }
    return lines;
}

SpeechEngine::Options withShopWords(const QStringList& files)
{
    SpeechEngine::Options options;
    options.shopDictionaries = files;
    return options;
}

// The katakana said, accent phrases run together.
QString said(SpeechEngine& engine, const QString& text)
{
    return engine.reading(text).remove(u' ');
}

} // namespace

class TestShopWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shopWord_data();
    void shopWord();
    void noClipping();
    void otherWordsUnchanged_data();
    void otherWordsUnchanged();
    void dictionaryThatDoesNotFit_data();
    void dictionaryThatDoesNotFit();

private:
    std::unique_ptr<SpeechEngine> m_engine;
    // Open JTalk alone, as the engine reads without the shop words.
    std::unique_ptr<SpeechEngine> m_alone;
};

void TestShopWords::initTestCase()
{
    m_engine = std::make_unique<SpeechEngine>();
    QVERIFY2(m_engine->canRead(), "Open JTalk's dictionary (open-jtalk-mecab-naist-jdic) is needed");
    QVERIFY2(!m_engine->shopDictionary().isEmpty(), "the shop-word dictionary was not built or not found");
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"no shop-word dictionary"_s));
    m_alone = std::make_unique<SpeechEngine>(withShopWords({u"/nonexistent/pipora-shop.dic"_s}));
    QVERIFY(m_alone->canRead());
    QVERIFY(m_alone->shopDictionary().isEmpty());
}

void TestShopWords::shopWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("spoken");
    const QStringList lines = dataLines(QStringLiteral(PIPORA_SHOP_WORDS_CSV));
    QVERIFY2(lines.size() > 100, qPrintable(u"%1 lines in the shop-word list"_s.arg(lines.size())));
    QCOMPARE(lines.front(), u"word,reading,pronunciation,accent"_s);
    const QRegularExpression accent(u"^(\\d+)/(\\d+)$"_s);
    QStringList seen;
    for (const QString& line : lines.sliced(1)) {
        const QStringList fields = line.split(u',');
        QVERIFY2(fields.size() == 4, qPrintable(line));
        const QRegularExpressionMatch match = accent.match(fields[3]);
        QVERIFY2(match.hasMatch() && match.captured(1).toInt() <= match.captured(2).toInt(),
                 qPrintable(line));
        QVERIFY2(!seen.contains(fields[0]), qPrintable(u"listed twice: "_s + fields[0]));
        seen << fields[0];
        QTest::newRow(qPrintable(fields[0])) << fields[0] << fields[2];
    }
}

void TestShopWords::shopWord()
{
    QFETCH(QString, word);
    QFETCH(QString, spoken);
    // Only words that Open JTalk gets wrong belong in the list.
    QVERIFY2(said(*m_alone, word) != spoken,
             qPrintable(u"Open JTalk already reads %1 as %2"_s.arg(word, spoken)));
    QCOMPARE(said(*m_engine, word), spoken);
    // As the register announces it, with a price and with a negative price.
    QCOMPARE(said(*m_engine, word + u" 120円"_s), spoken + u"、ヒャクニジューエン"_s);
    QCOMPARE(said(*m_engine, word + u"-50円"_s), spoken + u"マイナスゴジューエン"_s);
}

// No sample of a word's announcement reaches full scale: the voice is made quieter than hts_engine makes it,
// before any sample is sent. Every third word of the list, with a price: a phrase takes about 80 ms to make,
// the whole list 16 s; without the gain 24 of these 66 phrases reach full scale.
void TestShopWords::noClipping()
{
    const QStringList lines = dataLines(QStringLiteral(PIPORA_SHOP_WORDS_CSV));
    QVERIFY(lines.size() > 100);
    QVERIFY2(m_engine->canSpeak(), "the Mei voice was not fetched into the build tree");
    // The words shared among a few threads, an engine each (an engine is one thread's): the same clips as
    // one engine makes them one after another.
    constexpr qsizetype kThreads = 4;
    std::vector<QStringList> clippedBy(kThreads), tooShortBy(kThreads);
    std::vector<std::thread> threads;
    for (qsizetype t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            SpeechEngine voice;
            for (qsizetype i = 1 + 3 * t; i < lines.size(); i += 3 * kThreads) {
                const QString text = lines[i].section(u',', 0, 0) + u" 120円"_s;
                const SpeechAudio audio = voice.synthesize(text);
                if (audio.durationMs() <= 500)
                    tooShortBy[size_t(t)] << text;
                const auto atFullScale = std::count_if(audio.samples.begin(), audio.samples.end(),
                                                       [](qint16 s) { return s == 32767 || s == -32768; });
                if (atFullScale > 0)
                    clippedBy[size_t(t)] << u"%1 (%2 samples)"_s.arg(text).arg(atFullScale);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    QStringList clipped, tooShort;
    for (qsizetype t = 0; t < kThreads; ++t) {
        clipped << clippedBy[size_t(t)];
        tooShort << tooShortBy[size_t(t)];
    }
    QVERIFY2(tooShort.isEmpty(), qPrintable(u"said in 0.5 s or less: "_s + tooShort.join(u", "_s)));
    QVERIFY2(clipped.isEmpty(),
             qPrintable(u"%1 at full scale: "_s.arg(clipped.size()) + clipped.join(u", "_s)));
}

void TestShopWords::otherWordsUnchanged_data()
{
    QTest::addColumn<QString>("text");
    const QStringList words = dataLines(QFINDTESTDATA("data/shop_word_neighbours.txt"));
    QVERIFY(words.size() > 500);
    for (const QString& word : words)
        QTest::newRow(qPrintable(word)) << word;
    // The fixed announcements.
    for (const QString& phrase : {u"代金は 380円です"_s, u"おつりは 120円になります"_s, u"ひとつもどります"_s,
                                  u"リセットします"_s, u"牛乳 200円"_s, u"綿100%のシャツ"_s})
        QTest::newRow(qPrintable(phrase)) << phrase;
}

void TestShopWords::otherWordsUnchanged()
{
    QFETCH(QString, text);
    // The same sounds; a compound's accent may move with the shop word's own (国産牛肉).
    QCOMPARE(m_engine->reading(text), m_alone->reading(text));
}

// A shop-word dictionary that is missing, or is not a dictionary at all, leaves the system dictionary
// reading alone; a good one further on in the list is still taken.
void TestShopWords::dictionaryThatDoesNotFit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << u"missing.dic"_s << QByteArray();
    QTest::newRow("empty") << u"empty.dic"_s << QByteArray("");
    QTest::newRow("not a dictionary") << u"text.dic"_s << QByteArray("国産牛,コクサンギュウ\n");
}

void TestShopWords::dictionaryThatDoesNotFit()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(file);
    if (!content.isNull()) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(u"no shop-word dictionary"_s));
    SpeechEngine alone(withShopWords({path}));
    QVERIFY(alone.canRead());
    QVERIFY(alone.shopDictionary().isEmpty());
    QCOMPARE(said(alone, u"国産牛"_s), u"コクサンウシ"_s);
    QCOMPARE(said(alone, u"代金は 380円です"_s), u"ダイキンワ、サンビャクハチジューエンデス"_s);

    const QString good = m_engine->shopDictionary();
    SpeechEngine withGood(withShopWords({path, good}));
    QCOMPARE(withGood.shopDictionary(), good);
    QCOMPARE(said(withGood, u"国産牛"_s), u"コクサンギュー"_s);
}

QTEST_GUILESS_MAIN(TestShopWords)
#include "tst_shop_words.moc"
