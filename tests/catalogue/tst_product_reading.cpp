// The readings a parent gives the products: what is taken as a reading, what is refused, and the form the
// voice is handed.

#include "product_reading.h"

#include <QTest>

using ProductReading::Problem;

// Each row of check_data() is one typed text; check() runs it through ProductReading::check() and
// then, for a reading taken, through spokenForm(). Another kind of input needs another row and no
// new code.
class TestProductReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The cleaned text is given for refused rows too, since check() compares it whatever the
    // problem is: いち2 comes back as いち２ along with NotKana. The spoken column is left empty there
    // and is not compared.
    void check_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("spoken"); // the voice's form, for a reading taken
        const int none = int(Problem::None);
        const int notKana = int(Problem::NotKana);
        const int tooLong = int(Problem::TooLong);
        QTest::newRow("empty") << ""
                               << "" << none << "";
        QTest::newRow("hiragana") << "とくばいひん"
                                  << "とくばいひん" << none << "トクバイヒン";
        QTest::newRow("katakana") << "アップル"
                                  << "アップル" << none << "アップル";
        QTest::newRow("long-vowel mark") << "じゅーす"
                                         << "じゅーす" << none << "ジュース";
        QTest::newRow("small kana and ゔ") << "ゔぁいおりん"
                                           << "ゔぁいおりん" << none << "ヴァイオリン";
        QTest::newRow("iteration mark") << "いすゞ"
                                        << "いすゞ" << none << "イスヾ";
        QTest::newRow("blank inside") << "おおきい りんご"
                                      << "おおきい　りんご" << none << "オオキイ　リンゴ";
        QTest::newRow("blanks at the ends go") << "　 りんご "
                                               << "りんご" << none << "リンゴ";
        // Five typed characters become four: ﾌ and its separate mark ﾟ join into プ, so a cleaned
        // text can be shorter than the typed one.
        QTest::newRow("half-width katakana") << "ｱｯﾌﾟﾙ"
                                             << "アップル" << none << "アップル";
        QTest::newRow("only blanks") << "　 "
                                     << "" << none << "";
        QTest::newRow("kanji") << "林檎"
                               << "林檎" << notKana << "";
        QTest::newRow("kana and kanji") << "りん語"
                                        << "りん語" << notKana << "";
        QTest::newRow("latin letters") << "apple"
                                       << "ａｐｐｌｅ" << notKana << "";
        QTest::newRow("digits") << "いち2"
                                << "いち２" << notKana << "";
        QTest::newRow("middle dot") << "ジャム・パン"
                                    << "ジャム・パン" << notKana << "";
        QTest::newRow("a sign") << "りんご！"
                                << "りんご！" << notKana << "";
        // Twenty characters is the longest reading taken. Both rows at the limit are pure kana, so
        // that length alone can refuse the one with twenty-one.
        QTest::newRow("twenty") << QString(20, QChar(u'あ')) << QString(20, QChar(u'あ')) << none
                                << QString(20, QChar(u'ア'));
        QTest::newRow("twenty-one") << QString(21, QChar(u'ア')) << QString(21, QChar(u'ア')) << tooLong
                                    << "";
    }
    void check()
    {
        QFETCH(QString, typed);
        QFETCH(QString, cleaned);
        QFETCH(int, problem);
        QFETCH(QString, spoken);
        const ProductReading::ReadingCheck result = ProductReading::check(typed);
        QCOMPARE(result.cleaned, cleaned);
        QCOMPARE(int(result.problem), problem);
        // The spoken form is made from the cleaned text, not from the typed one.
        if (problem == int(Problem::None))
            QCOMPARE(ProductReading::spokenForm(result.cleaned), spoken);
    }
};

// These checks need no application object, so none is made. The .moc include follows because the
// Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TestProductReading)
#include "tst_product_reading.moc"
