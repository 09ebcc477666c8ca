/*
 * Tests the conversion of text to full width and the name check that builds on it. Each slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name once per row, so
 * column names and types must match between the two. The conversion rows fix what a character, or
 * a kana with its mark, becomes; the name rows rely on that when they state the cleaned text.
 */
#include "name_cleanup.h"

#include <QTest>

using namespace NameCleanup;

class TestNameCleanup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fullWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");

        QString ascii, wide;
        // Full-width forms lie at a fixed distance: '!' is 0x21 + 0xFEE0 = 0xFF01, and '~' at 0x7E
        // gives 0xFF5E. The space is left out because 0x20 would land on 0xFF00, while it must
        // become U+3000; it has its own row.
        for (char16_t c = 0x21; c <= 0x7E; ++c) {
            ascii += QChar(c);
            wide += QChar(char16_t(c + 0xFEE0));
        }
        QTest::newRow("every printable ASCII character") << ascii << wide;
        QTest::newRow("letters") << "apple"
                                 << "ａｐｐｌｅ";
        QTest::newRow("space becomes ideographic") << "a b"
                                                   << "ａ　ｂ";
        QTest::newRow("half-width kana") << "ｱｲｽ"
                                         << "アイス";
        QTest::newRow("small kana and long mark") << "ｷｬｯｼｭｰ"
                                                  << "キャッシュー";
        QTest::newRow("half-width punctuation") << "｡｢｣､･"
                                                << "。「」、・";
        // A half-width kana and its mark are two units that fold into one character, so these 18
        // units give 9.
        QTest::newRow("voiced") << "ｶﾞｷﾞｻﾞﾀﾞﾂﾞﾃﾞﾄﾞﾊﾞﾎﾞ"
                                << "ガギザダヅデドバボ";
        QTest::newRow("semi-voiced") << "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"
                                     << "パピプペポ";
        QTest::newRow("vu") << "ｳﾞｨｰﾅｽ"
                            << "ヴィーナス";
        QTest::newRow("lone marks") << "ﾞﾟ"
                                    << "゛゜";
        // With no composed form to fold into, the mark must survive as a spacing character of its
        // own, so six units stay six characters.
        QTest::newRow("mark after a kana without voiced form") << "ｱﾞﾅﾟｯﾞ"
                                                               << "ア゛ナ゜ッ゛";
        QTest::newRow("semi-voiced mark on ka") << "ｶﾟ"
                                                << "カ゜";
        // Only a half-width kana joins with the mark after it; this one is already full width, so
        // the result is not ガ.
        QTest::newRow("mark after full-width kana stays apart") << "カﾞ"
                                                                << "カ゛";
        QTest::newRow("mark after a letter") << "aﾞ"
                                             << "ａ゛";
        QTest::newRow("full width stays") << "りんごＡ　１ガ"
                                          << "りんごＡ　１ガ";
        QTest::newRow("mixed") << "ﾘﾝｺﾞ 2個"
                               << "リンゴ　２個";
        QTest::newRow("outside the conversion") << "é€😀\t"
                                                << "é€😀\t";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fullWidth()
    {
        QFETCH(QString, text);
        QTEST(toFullWidth(text), "expected");
    }

    // The kana table against Unicode's compatibility mapping, which agrees with it everywhere except at the
    // two marks (Unicode maps them to combining marks, the screen to the spacing ゛ and ゜).
    void kanaTableAgreesWithUnicode()
    {
        for (char16_t c = 0xFF61; c <= 0xFF9D; ++c) {
            // The braces matter: with QChar(c) this would declare a function named half.
            const QString half(QChar{c});
            QCOMPARE(toFullWidth(half), half.normalized(QString::NormalizationForm_KC));
        }
    }

    void checkName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<bool>("tooLong");

        QTest::newRow("leading ideographic spaces") << "　　りんご" << ProductNameLimit << "りんご" << false;
        QTest::newRow("leading ASCII spaces") << "  ab" << ProductNameLimit << "ａｂ" << false;
        QTest::newRow("inner and trailing spaces stay")
            << "　ａ b　" << ProductNameLimit << "ａ　ｂ　" << false;
        QTest::newRow("ideographic spaces only") << "　　　" << ProductNameLimit << "" << false;
        QTest::newRow("ASCII spaces only") << "   " << ProductNameLimit << "" << false;
        QTest::newRow("empty") << "" << ProductNameLimit << "" << false;
        QTest::newRow("8 characters")
            << "あいうえおかきく" << ProductNameLimit << "あいうえおかきく" << false;
        // The cleaned text comes back whole even when it is too long; nothing is cut to the limit.
        QTest::newRow("9 characters")
            << "あいうえおかきくけ" << ProductNameLimit << "あいうえおかきくけ" << true;
        QTest::newRow("9 half-width letters")
            << "abcdefghi" << ProductNameLimit << "ａｂｃｄｅｆｇｈｉ" << true;
        // Leading spaces go before the count, so nine units leave eight characters. A trailing
        // space is kept and counted, 8 + 1 = 9, as the next row shows.
        QTest::newRow("9 with a leading space is 8")
            << " abcdefgh" << ProductNameLimit << "ａｂｃｄｅｆｇｈ" << false;
        QTest::newRow("8 with a trailing space is 9")
            << "abcdefgh " << ProductNameLimit << "ａｂｃｄｅｆｇｈ　" << true;
        QTest::newRow("16 half-width units, 8 voiced kana")
            << "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞ" << ProductNameLimit << "ガギグゲゴザジズ" << false;
        // Each of these eight takes two UTF-16 units, so a count by QString::size() would give 16
        // and refuse the name.
        QTest::newRow("surrogate pairs count once")
            << "😀😀😀😀𠮷𠮷𠮷𠮷" << ProductNameLimit << "😀😀😀😀𠮷𠮷𠮷𠮷" << false;
        // Eight letters, each followed by U+3099, make 16 code points but count as 8, and the
        // pairs come back uncomposed.
        QTest::newRow("combining marks count with their letter")
            << QString::fromUtf16(u"か\u3099か\u3099か\u3099か\u3099か\u3099か\u3099か\u3099か\u3099")
            << ProductNameLimit
            << QString::fromUtf16(u"か\u3099か\u3099か\u3099か\u3099か\u3099か\u3099か\u3099か\u3099")
            << false;
        QTest::newRow("user name of 12")
            << "やまだはなこさんのおみせ" << UserNameLimit << "やまだはなこさんのおみせ" << false;
        QTest::newRow("user name of 13")
            << "やまだはなこさんのおみせや" << UserNameLimit << "やまだはなこさんのおみせや" << true;
        QTest::newRow("user name of 12 half-width")
            << "Yamada Hana1" << UserNameLimit << "Ｙａｍａｄａ　Ｈａｎａ１" << false;
    }
    void checkName()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, cleaned);
        QFETCH(bool, tooLong);

        // The qualification is needed: inside the class, the slot checkName hides the namespace's
        // function.
        const NameCheck check = NameCleanup::checkName(text, limit);
        QCOMPARE(check.cleaned, cleaned);
        QCOMPARE(check.tooLong, tooLong);
        // A cleaned name is clean: a second check changes nothing, which stops the user-name box, whose
        // check runs at every change, from going round again.
        QCOMPARE(NameCleanup::checkName(check.cleaned, limit).cleaned, check.cleaned);
    }

    // Tries the two functions that take no limit argument on both sides of their bounds: 8 and 9
    // characters, then 12 and 13.
    void productAndUserLimits()
    {
        QVERIFY(!checkProductName(u"abcdefgh").tooLong);
        QVERIFY(checkProductName(u"abcdefghi").tooLong);
        QVERIFY(!checkUserName(u"abcdefghijkl").tooLong);
        QVERIFY(checkUserName(u"abcdefghijklm").tooLong);
    }
};

QTEST_GUILESS_MAIN(TestNameCleanup)
#include "tst_name_cleanup.moc"
