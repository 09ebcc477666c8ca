// The shop-word dictionary: every word of shop_words.csv is one that the IPA dictionary reads wrong, and
// the speech engine reads it as the list says, alone and in an announcement; the words the IPA
// dictionary reads right (data/ipadic_shop_words.txt) read exactly as before.

#include "kana_reader.h"
#include "speech_engine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

// The IPA dictionary alone, as the engine would read without the shop words.
const KanaReader& systemReader()
{
    static const KanaReader reader(KanaReader::defaultDictionaryDirs(), {});
    return reader;
}

} // namespace

class TestShopWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void shopWord_data();
    void shopWord();
    void otherWordsUnchanged_data();
    void otherWordsUnchanged();
    void dictionaryThatDoesNotFit_data();
    void dictionaryThatDoesNotFit();
};

void TestShopWords::initTestCase()
{
    QVERIFY2(SpeechEngine::instance().canReadKanji(),
             "the MeCab IPA dictionary (mecab-ipadic-utf8) is needed");
    QVERIFY2(!SpeechEngine::instance().shopDictionary().isEmpty(),
             "the shop-word dictionary was not built (mecab-utils, mecab-ipadic) or not found");
    QVERIFY(systemReader().hasDictionary());
    QVERIFY(systemReader().userDictionary().isEmpty());
}

void TestShopWords::shopWord_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("spoken");
    const QStringList lines = dataLines(QStringLiteral(PIPORA_SHOP_WORDS_CSV));
    QVERIFY2(lines.size() > 200, qPrintable(u"%1 lines in the shop-word list"_s.arg(lines.size())));
    QCOMPARE(lines.front(), u"word,reading,pronunciation,category"_s);
    const QStringList categories = {u"food"_s, u"sweets"_s,  u"drinks"_s, u"stationery"_s,
                                    u"toys"_s, u"clothes"_s, u"goods"_s};
    QStringList seen;
    for (const QString& line : lines.sliced(1)) {
        const QStringList fields = line.split(u',');
        QVERIFY2(fields.size() == 4, qPrintable(line));
        QVERIFY2(categories.contains(fields[3]), qPrintable(line));
        QVERIFY2(!seen.contains(fields[0]), qPrintable(u"listed twice: "_s + fields[0]));
        seen << fields[0];
        QTest::newRow(qPrintable(fields[0])) << fields[0] << fields[2];
    }
}

void TestShopWords::shopWord()
{
    QFETCH(QString, word);
    QFETCH(QString, spoken);
    // Only words that the IPA dictionary gets wrong belong in the list.
    QVERIFY2(systemReader().reading(word) != spoken,
             qPrintable(u"the IPA dictionary already reads %1 as %2"_s.arg(word, spoken)));
    SpeechEngine& engine = SpeechEngine::instance();
    QCOMPARE(engine.reading(word), spoken);
    // As the register announces it, with a price and with a negative price.
    QCOMPARE(engine.reading(word + u" 120円"_s), spoken + u" 120エン"_s);
    QCOMPARE(engine.reading(word + u"-50円"_s), spoken + u"マイナス50エン"_s);
}

void TestShopWords::otherWordsUnchanged_data()
{
    QTest::addColumn<QString>("text");
    const QStringList words = dataLines(QFINDTESTDATA("data/ipadic_shop_words.txt"));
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
    QCOMPARE(SpeechEngine::instance().reading(text), systemReader().reading(text));
}

// A shop-word dictionary that is missing, or is not a MeCab dictionary at all, leaves the system
// dictionary reading alone; a good one further on in the list is still taken.
void TestShopWords::dictionaryThatDoesNotFit_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing") << u"missing.dic"_s << QByteArray();
    QTest::newRow("empty") << u"empty.dic"_s << QByteArray("");
    QTest::newRow("not a dictionary") << u"text.dic"_s << QByteArray("牛丼,ギュウドン\n");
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
    const KanaReader alone(KanaReader::defaultDictionaryDirs(), {path});
    QVERIFY(alone.hasDictionary());
    QVERIFY(alone.userDictionary().isEmpty());
    QCOMPARE(alone.reading(u"牛丼"_s), u"ウシドンブリ"_s);
    QCOMPARE(alone.reading(u"代金は 380円です"_s), u"ダイキンワ 380エンデス"_s);

    const QString good = SpeechEngine::instance().shopDictionary();
    const KanaReader withGood(KanaReader::defaultDictionaryDirs(), {path, good});
    QCOMPARE(withGood.userDictionary(), good);
    QCOMPARE(withGood.reading(u"牛丼"_s), u"ギュードン"_s);
}

QTEST_GUILESS_MAIN(TestShopWords)
#include "tst_shop_words.moc"
