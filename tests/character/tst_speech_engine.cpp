// The speech pipeline with the real MeCab dictionary and espeak-ng voice: readings, numbers, synthesis.

#include "japanese_numbers.h"
#include "kana_reader.h"
#include "speech_engine.h"
#include "wav_file.h"

#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

class TestSpeechEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reading_data();
    void reading();
    void readingsOfOneShape_data();
    void readingsOfOneShape();
    void readingsKeptByShape();
    void wholeNumberKana_data();
    void wholeNumberKana();
    void numbersToKana_data();
    void numbersToKana();
    void spokenText_data();
    void spokenText();
    void amountMinus_data();
    void amountMinus();
    void dictionaryFolderFromMecabrc_data();
    void dictionaryFolderFromMecabrc();
    void synthesize_data();
    void synthesize();
    void unknownModeKeepsJapaneseVoice();
    void nothingToSayIsSilent_data();
    void nothingToSayIsSilent();
    void wavFileLayout();
};

void TestSpeechEngine::initTestCase()
{
    SpeechEngine::warmUp();
    QVERIFY2(SpeechEngine::instance().canReadKanji(),
             "the MeCab IPA dictionary (mecab-ipadic-utf8) is needed");
    QVERIFY2(SpeechEngine::instance().canSpeak(), "espeak-ng's Japanese voice (espeak-ng-data) is needed");
}

void TestSpeechEngine::reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("particle は is said ワ") << u"代金は"_s << u"ダイキンワ"_s;
    QTest::newRow("phrase keeps blank and digits") << u"代金は 380円です"_s << u"ダイキンワ 380エンデス"_s;
    QTest::newRow("change phrase") << u"おつりは 120円になります"_s << u"オツリワ 120エンニナリマス"_s;
    QTest::newRow("long vowel as pronounced") << u"牛乳"_s << u"ギューニュー"_s;
    QTest::newRow("hiragana") << u"りんご"_s << u"リンゴ"_s;
    QTest::newRow("katakana") << u"リセットします"_s << u"リセットシマス"_s;
    QTest::newRow("half-width katakana") << u"ｱｲｽ"_s << u"アイス"_s;
    QTest::newRow("full-width latin") << u"ＡＢＣ"_s << u"エイビーシー"_s;
    QTest::newRow("ascii latin") << u"ABC"_s << u"エイビーシー"_s;
    QTest::newRow("unknown latin word stays") << u"pipora"_s << u"pipora"_s;
    QTest::newRow("full-width digits") << u"１２０円"_s << u"120エン"_s;
    QTest::newRow("spaced amount trimmed") << u" 150円"_s << u"150エン"_s;
    QTest::newRow("white space runs become one blank") << u"りんご　\r\n 120円"_s << u"リンゴ 120エン"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestSpeechEngine::reading()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SpeechEngine::instance().reading(text), expected);
}

// Phrases that differ only in their numbers, one after another as a sale says them: each must read as when
// it is read alone, whatever was read before it (the digits of the one before never show through).
void TestSpeechEngine::readingsOfOneShape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString amounts[] = {u"380"_s, u"1"_s, u"2"_s, u"3"_s,     u"4"_s,     u"5"_s,   u"6"_s, u"7"_s,
                               u"8"_s,   u"9"_s, u"0"_s, u"1,000"_s, u"12345"_s, u"1.5"_s, u"７"_s};
    for (const QString& n : amounts) {
        QTest::addRow("total %s", qPrintable(n))
            << u"代金は "_s + n + u"円です"_s
            << u"ダイキンワ "_s + n.normalized(QString::NormalizationForm_KC) + u"エンデス"_s;
        QTest::addRow("change %s", qPrintable(n))
            << u"おつりは "_s + n + u"円になります"_s
            << u"オツリワ "_s + n.normalized(QString::NormalizationForm_KC) + u"エンニナリマス"_s;
        QTest::addRow("product %s", qPrintable(n))
            << u"りんご "_s + n + u"円"_s
            << u"リンゴ "_s + n.normalized(QString::NormalizationForm_KC) + u"エン"_s;
    }
    QTest::newRow("minus") << u"代金は-380円です"_s << u"ダイキンワマイナス380エンデス"_s;
    QTest::newRow("minus, other amount") << u"代金は-25円です"_s << u"ダイキンワマイナス25エンデス"_s;
    QTest::newRow("two numbers") << u"3こで 200円"_s << u"3コデ 200エン"_s;
    QTest::newRow("two numbers, others") << u"12こで 4,800円"_s << u"12コデ 4,800エン"_s;
    QTest::newRow("digits and letters") << u"7UP 150円"_s << u"7UP 150エン"_s;
    QTest::newRow("digits and letters, others") << u"9UP 1,150円"_s << u"9UP 1,150エン"_s;
    QTest::newRow("kanji counter") << u"2本で 300円"_s << u"2ホンデ 300エン"_s;
    QTest::newRow("kanji counter, others") << u"3本で 450円"_s << u"3ホンデ 450エン"_s;
    QTest::newRow("minutes") << u"3分"_s << u"3フン"_s;
    QTest::newRow("no number") << u"代金は円です"_s << u"ダイキンワエンデス"_s;
}

void TestSpeechEngine::readingsOfOneShape()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SpeechEngine::instance().reading(text), expected);
}

// Which readings a reader keeps: one per shape (each run of digits alike, commas apart), a bounded number.
void TestSpeechEngine::readingsKeptByShape()
{
    const KanaReader reader(KanaReader::defaultDictionaryDirs(), {});
    QVERIFY(reader.hasDictionary());
    QVERIFY(!reader.knows(u"代金は 5円です"_s));
    QCOMPARE(reader.reading(u"代金は 380円です"_s), u"ダイキンワ 380エンデス"_s);
    QVERIFY(reader.knows(u"代金は 5円です"_s));
    QVERIFY(reader.knows(u"代金は　７円です"_s)); // as normalised
    QVERIFY(!reader.knows(u"代金は 1,000円です"_s));
    QVERIFY(!reader.knows(u"おつりは 5円になります"_s));
    // Many other phrases: the first kept goes, and is read as well as before when it comes again.
    for (int i = 0; i < 300; ++i)
        reader.reading(QString(QChar(0x30A2 + i % 80)) + QChar(0x30A2 + i / 80) + u" 1円"_s);
    QVERIFY(!reader.knows(u"代金は 5円です"_s));
    QCOMPARE(reader.reading(u"代金は 5円です"_s), u"ダイキンワ 5エンデス"_s);
    QVERIFY(reader.knows(u"代金は 380円です"_s));
}

void TestSpeechEngine::wholeNumberKana_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << u"0"_s << u"ゼロ"_s;
    QTest::newRow("5") << u"5"_s << u"ゴ"_s;
    QTest::newRow("10") << u"10"_s << u"ジュー"_s;
    QTest::newRow("19") << u"19"_s << u"ジューキュー"_s;
    QTest::newRow("40") << u"40"_s << u"ヨンジュー"_s;
    QTest::newRow("100") << u"100"_s << u"ヒャク"_s;
    QTest::newRow("120") << u"120"_s << u"ヒャクニジュー"_s;
    QTest::newRow("300") << u"300"_s << u"サンビャク"_s;
    QTest::newRow("380") << u"380"_s << u"サンビャクハチジュー"_s;
    QTest::newRow("600") << u"600"_s << u"ロッピャク"_s;
    QTest::newRow("800") << u"800"_s << u"ハッピャク"_s;
    QTest::newRow("1000") << u"1000"_s << u"セン"_s;
    QTest::newRow("3000") << u"3000"_s << u"サンゼン"_s;
    QTest::newRow("8000") << u"8000"_s << u"ハッセン"_s;
    QTest::newRow("10000") << u"10000"_s << u"イチマン"_s;
    QTest::newRow("32767") << u"32767"_s << u"サンマンニセンナナヒャクロクジューナナ"_s;
    QTest::newRow("32768") << u"32768"_s << u"サンマンニセンナナヒャクロクジューハチ"_s;
    QTest::newRow("10000000") << u"10000000"_s << u"イッセンマン"_s;
    QTest::newRow("100010001") << u"100010001"_s << u"イチオクイチマンイチ"_s;
    QTest::newRow("1 trillion") << u"1000000000000"_s << u"イッチョー"_s;
    QTest::newRow("80 trillion") << u"80000000000000"_s << u"ハチジュッチョー"_s;
    QTest::newRow("leading zero digit by digit") << u"007"_s << u"ゼロゼロナナ"_s;
    QTest::newRow("17 digits digit by digit")
        << u"12345678901234567"_s << u"イチニサンヨンゴロクナナハチキューゼロイチニサンヨンゴロクナナ"_s;
}

void TestSpeechEngine::wholeNumberKana()
{
    QFETCH(QString, digits);
    QFETCH(QString, expected);
    QCOMPARE(JapaneseNumbers::wholeNumberKana(digits), expected);
}

void TestSpeechEngine::numbersToKana_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in a reading") << u"ダイキンワ 380エンデス"_s
                                  << u"ダイキンワ サンビャクハチジューエンデス"_s;
    QTest::newRow("right after kana") << u"ダイキンワ380エン"_s << u"ダイキンワサンビャクハチジューエン"_s;
    QTest::newRow("minus") << u"-150エン"_s << u"マイナスヒャクゴジューエン"_s;
    QTest::newRow("minus after blank") << u"オツリ -5"_s << u"オツリ マイナスゴ"_s;
    QTest::newRow("hyphen inside a word is no minus") << u"A-1"_s << u"A-イチ"_s;
    QTest::newRow("hyphen between numbers is no minus") << u"12-3"_s << u"ジューニ-サン"_s;
    QTest::newRow("grouped by commas") << u"1,000エン"_s << u"センエン"_s;
    QTest::newRow("decimal") << u"3.05"_s << u"サンテンゼロゴ"_s;
    QTest::newRow("no number") << u"リンゴ"_s << u"リンゴ"_s;
}

void TestSpeechEngine::numbersToKana()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(JapaneseNumbers::numbersToKana(text), expected);
}

void TestSpeechEngine::spokenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("price") << u"代金は 380円です"_s << u"ダイキンワ サンビャクハチジューエンデス"_s;
    QTest::newRow("spaced amount") << u" 150円"_s << u"ヒャクゴジューエン"_s;
    QTest::newRow("negative amount") << u"-150円"_s << u"マイナスヒャクゴジューエン"_s;
    QTest::newRow("percent sign") << u"100%"_s << u"ヒャクパーセント"_s;
    QTest::newRow("pauses kept") << u"今日は、晴れ!"_s << u"キョーワ、ハレ!"_s;
    QTest::newRow("unsayable symbols dropped") << u"りんご・みかん ★"_s << u"リンゴ ミカン"_s;
}

void TestSpeechEngine::spokenText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SpeechEngine::instance().spokenText(text), expected);
}

// Every announcement with an amount, negative amounts included: the register's "name" + amount + "円" (no
// blank before a negative amount), the change screen's total, amount handed over and change. A minus right
// before the digits of an amount is said マイナス, whatever stands before it; elsewhere a hyphen stays one.
void TestSpeechEngine::amountMinus_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("product after kana")
        << u"りんご-50円"_s << u"リンゴマイナス50エン"_s << u"リンゴマイナスゴジューエン"_s;
    QTest::newRow("product after kanji")
        << u"牛乳-200円"_s << u"ギューニューマイナス200エン"_s << u"ギューニューマイナスニヒャクエン"_s;
    QTest::newRow("product after katakana")
        << u"ジュース-1円"_s << u"ジュースマイナス1エン"_s << u"ジュースマイナスイチエン"_s;
    QTest::newRow("product after latin")
        << u"ＡＢＣ-32768円"_s << u"エイビーシーマイナス32768エン"_s
        << u"エイビーシーマイナスサンマンニセンナナヒャクロクジューハチエン"_s;
    QTest::newRow("product name ending in a digit")
        << u"ＮＯ．１-5円"_s << u"ノー.1マイナス5エン"_s << u"ノー.イチマイナスゴエン"_s;
    QTest::newRow("full-width minus")
        << u"りんご－５０円"_s << u"リンゴマイナス50エン"_s << u"リンゴマイナスゴジューエン"_s;
    QTest::newRow("minus sign") << u"りんご−50円"_s << u"リンゴマイナス50エン"_s
                                << u"リンゴマイナスゴジューエン"_s;
    QTest::newRow("total") << u"代金は-380円です"_s << u"ダイキンワマイナス380エンデス"_s
                           << u"ダイキンワマイナスサンビャクハチジューエンデス"_s;
    QTest::newRow("total after blank") << u"代金は -380円です"_s << u"ダイキンワ マイナス380エンデス"_s
                                       << u"ダイキンワ マイナスサンビャクハチジューエンデス"_s;
    QTest::newRow("change") << u"おつりは-120円になります"_s << u"オツリワマイナス120エンニナリマス"_s
                            << u"オツリワマイナスヒャクニジューエンニナリマス"_s;
    QTest::newRow("decimal amount") << u"りんご-1.5円"_s << u"リンゴマイナス1.5エン"_s
                                    << u"リンゴマイナスイチテンゴエン"_s;
    QTest::newRow("digits not followed by yen")
        << u"りんご-5こ 120円"_s << u"リンゴ-5コ 120エン"_s << u"リンゴ ゴコ ヒャクニジューエン"_s;
    QTest::newRow("amount alone") << u"-150円"_s << u"マイナス150エン"_s << u"マイナスヒャクゴジューエン"_s;
    QTest::newRow("hyphen in a name, positive price")
        << u"ＡＢ－１ 120円"_s << u"エイビー-1 120エン"_s << u"エイビー イチ ヒャクニジューエン"_s;
    QTest::newRow("hyphen in a name, negative price") << u"ＡＢ－１-120円"_s << u"エイビー-1マイナス120エン"_s
                                                      << u"エイビー イチマイナスヒャクニジューエン"_s;
    QTest::newRow("positive amount unchanged")
        << u"りんご 50円"_s << u"リンゴ 50エン"_s << u"リンゴ ゴジューエン"_s;
}

void TestSpeechEngine::dictionaryFolderFromMecabrc_data()
{
    QTest::addColumn<QByteArray>("rc");
    QTest::addColumn<QString>("folder"); // "" when the file names none; $RC is the file's folder
    QTest::newRow("plain") << QByteArray("dicdir = /var/lib/mecab/dic/debian\n")
                           << u"/var/lib/mecab/dic/debian"_s;
    QTest::newRow("blanks and other lines")
        << QByteArray("; comment\ncost-factor = 800\n  dicdir\t=  /opt/dic  \n") << u"/opt/dic"_s;
    QTest::newRow("relative to the file") << QByteArray("dicdir = $(rcpath)/dic\n") << u"$RC/dic"_s;
    QTest::newRow("other key") << QByteArray("dicdirs = /opt/dic\n") << QString();
    QTest::newRow("no equals sign") << QByteArray("dicdir /opt/dic\n") << QString();
}

void TestSpeechEngine::dictionaryFolderFromMecabrc()
{
    QFETCH(QByteArray, rc);
    QFETCH(QString, folder);
    QTemporaryDir dir;
    QFile file(dir.filePath(u"mecabrc"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rc);
    file.close();
    const QByteArray previous = qgetenv("MECABRC");
    qputenv("MECABRC", QFile::encodeName(file.fileName()));
    const QStringList dirs = KanaReader::defaultDictionaryDirs();
    qputenv("MECABRC", previous);
    folder.replace(u"$RC"_s, dir.path());
    if (folder.isEmpty())
        QVERIFY(!dirs.isEmpty() && dirs.first() != u"/opt/dic"_s);
    else
        QCOMPARE(dirs.value(0), folder);
}

void TestSpeechEngine::amountMinus()
{
    QFETCH(QString, text);
    QFETCH(QString, reading);
    QFETCH(QString, spoken);
    QCOMPARE(SpeechEngine::instance().reading(text), reading);
    QCOMPARE(SpeechEngine::instance().spokenText(text), spoken);
}

void TestSpeechEngine::synthesize_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("total") << u"代金は 380円です"_s;
    QTest::newRow("change") << u"おつりは 120円になります"_s;
    QTest::newRow("step back") << u"ひとつもどります"_s;
    QTest::newRow("reset") << u"リセットします"_s;
    QTest::newRow("spaced amount") << u" 150円"_s;
}

void TestSpeechEngine::synthesize()
{
    QFETCH(QString, text);
    const SpeechAudio audio = SpeechEngine::instance().synthesize(text, SpeechEngine::japaneseModeId());
    QVERIFY(audio.sampleRate >= 8000);
    QVERIFY2(audio.durationMs() >= 500 && audio.durationMs() <= 6000,
             qPrintable(QString::number(audio.durationMs())));
    double sum = 0;
    for (qint16 s : audio.samples)
        sum += double(s) * s;
    const double rms = std::sqrt(sum / double(audio.samples.size()));
    QVERIFY2(rms > 300, qPrintable(QStringLiteral("rms %1").arg(rms)));
}

void TestSpeechEngine::unknownModeKeepsJapaneseVoice()
{
    // The voice varies its timing a little from one run to the next, so clips are compared by length.
    SpeechEngine& engine = SpeechEngine::instance();
    const SpeechAudio japanese = engine.synthesize(u"りんごをください"_s, SpeechEngine::japaneseModeId());
    const SpeechAudio unknown =
        engine.synthesize(u"りんごをください"_s, u"{00000000-0000-0000-0000-000000000000}"_s);
    const SpeechAudio lowerCase =
        engine.synthesize(u"りんごをください"_s, SpeechEngine::japaneseModeId().toLower());
    QVERIFY(japanese.durationMs() > 500);
    QVERIFY(qAbs(unknown.durationMs() - japanese.durationMs()) < japanese.durationMs() / 20);
    QVERIFY(qAbs(lowerCase.durationMs() - japanese.durationMs()) < japanese.durationMs() / 20);
}

void TestSpeechEngine::nothingToSayIsSilent_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << u"  　 "_s;
    QTest::newRow("symbols only") << u"★☆"_s;
}

void TestSpeechEngine::nothingToSayIsSilent()
{
    QFETCH(QString, text);
    QVERIFY(SpeechEngine::instance().synthesize(text).isEmpty());
}

void TestSpeechEngine::wavFileLayout()
{
    SpeechAudio audio;
    audio.sampleRate = 22050;
    audio.samples = {0, 1, -1, 32767, -32768};
    const QByteArray wav = wavFile(audio);
    QCOMPARE(wav.size(), 44 + 10);
    QCOMPARE(wav.left(4), QByteArray("RIFF"));
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
    QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1)); // PCM
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(1)); // mono
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(22050));
    QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16)); // bits
    QCOMPARE(wav.mid(36, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), quint32(10));
    QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + 44 + 6), qint16(32767));
    QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + 44 + 8), qint16(-32768));
}

QTEST_GUILESS_MAIN(TestSpeechEngine)
#include "tst_speech_engine.moc"
