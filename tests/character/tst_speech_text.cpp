// What the voice is handed of a text the screens say: signs around amounts, digits, blanks, nothing to say,
// and the cut that keeps Open JTalk's fixed buffers safe.

#include "speech_text.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Hands short texts to speechText::forSpeech and compares the whole returned string, so no engine,
// voice or audio output is started. For each test slot Qt Test first calls the `_data` function of
// the same name, then runs the slot once per row of that table. Rows share no state, so a failing
// row does not stop the ones after it. The kana counters go through the same function as the other
// texts and only have a table of their own.
class TestSpeechText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void forSpeech_data();
    void forSpeech();
    void kanaCounters_data();
    void kanaCounters();
    void longInputIsCut_data();
    void longInputIsCut();
};

void TestSpeechText::forSpeech_data()
{
    // The column names and types must match the QFETCH lines of the slot that reads them; a
    // mismatch shows up only at run time.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("product and price") << u"りんご 120円"_s << u"りんご 120円"_s;
    QTest::newRow("spaced amount") << u"代金は 380円です"_s << u"代金は 380円です"_s;
    QTest::newRow("no pause between number and yen") << u"120 円"_s << u"120円"_s;
    QTest::newRow("blanks at the ends and runs") << u"  りんご　\r\n 120円 "_s << u"りんご 120円"_s;

    // Three minus characters (ASCII, U+2212, full-width) become マイナス before a number. What stands
    // in front decides: after kana, a blank or nothing it is a minus, after a digit or a Latin
    // letter (3-2, A-5) it stays a dash.
    QTest::newRow("ascii minus after a word") << u"りんご-50円"_s << u"りんごマイナス50円"_s;
    QTest::newRow("minus sign U+2212") << u"代金は−380円です"_s << u"代金はマイナス380円です"_s;
    QTest::newRow("full-width minus")
        << u"おつりは－32768円になります"_s << u"おつりはマイナス32768円になります"_s;
    QTest::newRow("minus at the start") << u"-5円"_s << u"マイナス5円"_s;
    QTest::newRow("minus after a blank") << u"代金は -50円です"_s << u"代金は マイナス50円です"_s;
    QTest::newRow("dash between digits stays") << u"3-2"_s << u"3-2"_s;
    QTest::newRow("dash between letters stays") << u"A-5"_s << u"A-5"_s;
    QTest::newRow("minus without a number stays") << u"りんご-"_s << u"りんご-"_s;

    // The sign moves behind its number as 円, and a minus comes out in front whichever of the two
    // signs was written first.
    QTest::newRow("yen sign before a number") << u"¥120"_s << u"120円"_s;
    QTest::newRow("full-width yen sign") << u"￥1280"_s << u"1280円"_s;
    QTest::newRow("minus then yen sign") << u"-¥50"_s << u"マイナス50円"_s;
    QTest::newRow("yen sign then minus") << u"¥-50"_s << u"マイナス50円"_s;
    QTest::newRow("yen sign alone") << u"ぜんぶ¥"_s << u"ぜんぶ円"_s;

    QTest::newRow("plus") << u"りんご+みかん"_s << u"りんごプラスみかん"_s;

    QTest::newRow("full-width digits") << u"１２０円"_s << u"120円"_s;
    // A comma goes only when a group of exactly three digits follows: 1,280 becomes 1280, while
    // 1,2 and 1,2800 keep theirs.
    QTest::newRow("grouping comma") << u"1,280円"_s << u"1280円"_s;
    QTest::newRow("full-width grouping comma") << u"１，２８０円"_s << u"1280円"_s;
    QTest::newRow("two grouping commas") << u"1,280,000円"_s << u"1280000円"_s;
    QTest::newRow("comma between numbers stays") << u"1,2"_s << u"1,2"_s;
    QTest::newRow("comma after four digits stays") << u"1,2800"_s << u"1,2800"_s;
    QTest::newRow("half-width katakana") << u"ｱｲｽ 100円"_s << u"アイス 100円"_s;

    QTest::newRow("zero") << u" 0円"_s << u"0円"_s;
    QTest::newRow("largest") << u" 32767円"_s << u"32767円"_s;
    QTest::newRow("smallest") << u"-32768円"_s << u"マイナス32768円"_s;

    // Only the front is stripped: the closing 」 stays although its opening 「 goes.
    QTest::newRow("leading symbols go") << u"★🍎「りんご」"_s << u"りんご」"_s;
    // 𠮷 takes two UTF-16 units, as does the 🍎 dropped above, so a surrogate alone does not tell a
    // symbol from a letter.
    QTest::newRow("kanji outside the basic plane stays") << u"𠮷野家 500円"_s << u"𠮷野家 500円"_s;
    QTest::newRow("that kanji alone is something to say") << u"𠮷"_s << u"𠮷"_s;
    QTest::newRow("symbols only") << u"!?・…★"_s << QString();
    // + and ¥ turn into words in the rows above, yet with nothing else to say the result is empty.
    QTest::newRow("signs only") << u"- + ¥"_s << QString();
    QTest::newRow("blanks only") << u" \t\r\n"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestSpeechText::forSpeech()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(speechText::forSpeech(text), expected);
}

void TestSpeechText::kanaCounters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("こ") << u"たまご10こ"_s << u"たまご10個"_s;
    // ほん, ぽん and ぼん all end as 本.
    QTest::newRow("ほん") << u"えんぴつ3ほん"_s << u"えんぴつ3本"_s;
    QTest::newRow("ぽん") << u"ジュース6ぽん"_s << u"ジュース6本"_s;
    QTest::newRow("ぼん") << u"ペン3ぼん"_s << u"ペン3本"_s;
    QTest::newRow("まい") << u"おりがみ100まい"_s << u"おりがみ100枚"_s;
    QTest::newRow("ひき") << u"さかな2ひき"_s << u"さかな2匹"_s;
    QTest::newRow("びき") << u"さかな3びき"_s << u"さかな3匹"_s;
    QTest::newRow("ぴき") << u"さかな1ぴき"_s << u"さかな1匹"_s;
    QTest::newRow("さつ") << u"ノート5さつ"_s << u"ノート5冊"_s;
    QTest::newRow("with the price") << u"バナナ1ぽん 120円"_s << u"バナナ1本 120円"_s;
    QTest::newRow("followed by more kana") << u"たまご10こいり"_s << u"たまご10個いり"_s;
    QTest::newRow("full-width digits") << u"たまご１０こ"_s << u"たまご10個"_s;
    QTest::newRow("grouping comma") << u"おりがみ1,000まい"_s << u"おりがみ1000枚"_s;
    // The kana is widened to コ but does not become 個: only hiragana counts as a counter.
    QTest::newRow("half-width kana") << u"ﾀﾏｺﾞ10ｺ"_s << u"タマゴ10コ"_s;

    // Only right after a number, and only the counter.
    QTest::newRow("no number before") << u"ほんだな"_s << u"ほんだな"_s;
    QTest::newRow("blank before") << u"たまご 10 こ"_s << u"たまご 10 こ"_s;
    QTest::newRow("number after the word") << u"こま2"_s << u"こま2"_s;
    QTest::newRow("katakana stays") << u"2コース"_s << u"2コース"_s;
    // さつ after a number is not enough by itself, since さつまいも must survive, while こ in 10こいり is
    // still replaced.
    QTest::newRow("a word that begins like a counter") << u"3さつまいも"_s << u"3さつまいも"_s;
    QTest::newRow("after a negative amount") << u"-5こ"_s << u"マイナス5こ"_s;
}

void TestSpeechText::kanaCounters()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(speechText::forSpeech(text), expected);
}

// Each input is longer than kMaxSpokenLength, which therefore has to stay below 400 for these rows
// to hold. In the surrogate row the first 𠮷 would need units kMaxSpokenLength and kMaxSpokenLength
// + 1, so the result ends one unit short of the limit.
void TestSpeechText::longInputIsCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");

    // Open JTalk's own command-line tool aborts on a line of 400 characters.
    QTest::newRow("400 kana") << QString(400, u'あ') << QString(speechText::kMaxSpokenLength, u'あ');
    QTest::newRow("400 ascii letters") << QString(400, u'a') << QString(speechText::kMaxSpokenLength, u'a');
    QTest::newRow("long number") << QString(400, u'9') << QString(speechText::kMaxSpokenLength, u'9');
    // A character outside the basic plane is never split in half.
    QTest::newRow("cut before a surrogate pair")
        << QString(speechText::kMaxSpokenLength - 1, u'あ') + u"𠮷𠮷"_s
        << QString(speechText::kMaxSpokenLength - 1, u'あ');
}

void TestSpeechText::longInputIsCut()
{
    QFETCH(QString, text);
    QFETCH(QString, start);
    const QString spoken = speechText::forSpeech(text);
    QCOMPARE(spoken, start);
    // size() counts UTF-16 units, not characters, so a surrogate pair uses up two of the limit.
    QVERIFY(spoken.size() <= speechText::kMaxSpokenLength);
}

QTEST_GUILESS_MAIN(TestSpeechText)
#include "tst_speech_text.moc"
