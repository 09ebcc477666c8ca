// Every refusal of the widget-free core carries the words the user reads, exactly as the screens have always
// shown them (the README, the soak and the screen tests look for these texts), with the title of its box.

#include "counting.h"
#include "price_parse.h"
#include "sale_tally.h"
#include "shop_model.h"
#include "tendering.h"

#include <QTest>

#include <functional>

namespace {

// A sale whose next step of each kind leaves the amount range.
ShopState atTheEdges()
{
    // Each amount sits close to an end of the 16-bit range -32768 to 32767, so one more step
    // crosses it: 32700 + 68 = 32768 is one too many.
    ShopState m;
    m.ItemPrice(1) = 68;
    m.SaleTotal = 32700;
    m.LastPrice = -100; // taking it back would need 32800
    // Without this flag StepBack has nothing to take back and answers an empty output instead of a
    // refusal.
    m.UndoReady = 1;
    m.Tendered = -32000; // less than the total, and a change below the range
    return m;
}

// Keyed by the data row names of exactWords_data. Each entry gets the state from atTheEdges,
// changes only what its case needs, and returns the refusal of a single step.
const QMap<QString, std::function<Refusal(ShopState&)>> Steps = {
    {"AddItem", [](ShopState& m) { return SaleTally::AddItem(m, 1).refusal(); }},
    {"StepBack", [](ShopState& m) { return SaleTally::StepBack(m).refusal(); }},
    {"AddTendered",
     [](ShopState& m) {
         // 32000 + 1000 = 33000, past 32767.
         m.Tendered = 32000;
         return Tendering::AddTendered(m, 1000).refusal();
     }},
    {"ComputeChange, too little",
     [](ShopState& m) {
         // The shortage, 270 - 100 = 170, fits the range, so the message can name it. In the
         // untouched state it would be 32700 + 32000 = 64700, and the message goes without a
         // number.
         m.SaleTotal = 270;
         m.Tendered = 100;
         return Tendering::ComputeChange(m).refusal();
     }},
    {"ComputeChange, too little past the range",
     [](ShopState& m) { return Tendering::ComputeChange(m).refusal(); }},
    {"ComputeChange, out of range",
     [](ShopState& m) {
         // The money covers the total here, so the shortage refusal does not come first; the
         // change, 32000 + 1000 = 33000, is what leaves the range.
         m.SaleTotal = -1000;
         m.Tendered = 32000;
         return Tendering::ComputeChange(m).refusal();
     }},
    {"ReceiptChange", [](ShopState& m) { return Tendering::ReceiptChange(m).refusal(); }},
    {"FinishSale",
     [](ShopState& m) {
         m.SaleTotal = -1000;
         m.Tendered = 32000;
         return ShopModel::FinishSale(m).refusal();
     }},
    {"FinishSale, too little", [](ShopState& m) { return ShopModel::FinishSale(m).refusal(); }},
    {"FinishSale, not counted",
     [](ShopState& m) {
         // The change is 32767 - 32700 = 67, enough and in range, which leaves the uncounted
         // change as the reason to refuse.
         m.Tendered = 32767;
         m.CountChange = true;
         return ShopModel::FinishSale(m).refusal();
     }},
    {"Put, tray full",
     [](ShopState& m) {
         // With a total of 0 the whole 32767 is change.
         m.Tendered = 32767;
         m.SaleTotal = 0;
         m.CountChange = true;
         (void)Counting::Calculate(m);
         // Set after Calculate, so nothing that call does to the count can replace it. One more
         // yen would make 32768.
         m.Count.traySum = 32767;
         return Counting::Put(m, 1).refusal();
     }},
    {"price, empty", [](ShopState&) { return PriceParse::parse(u" \u3000").refusal(); }},
    {"price, not a number", [](ShopState&) { return PriceParse::parse(u"1e3").refusal(); }},
    {"price, out of range", [](ShopState&) { return PriceParse::parse(u"32767.5").refusal(); }},
};

} // namespace

class TestRefusals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exactWords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");

        using Kind = Refusal::Kind;
        QTest::newRow("AddItem") << int(Kind::TotalOutOfRange)
                                 << "ごうけいが おおきすぎて、これいじょう たせません。";
        QTest::newRow("StepBack") << int(Kind::StepBackOutOfRange)
                                  << "ごうけいが けいさんできないので、もどれません。";
        QTest::newRow("AddTendered") << int(Kind::TenderedOutOfRange)
                                     << "これいじょう おかねを うけとれません";
        QTest::newRow("ComputeChange, too little") << int(Kind::NotEnoughTendered) << "あと 170円 たりないよ";
        QTest::newRow("ComputeChange, too little past the range")
            << int(Kind::NotEnoughTendered) << "おかねが たりないよ";
        QTest::newRow("ComputeChange, out of range")
            << int(Kind::ChangeOutOfRange) << "おつりが おおきすぎて けいさんできません";
        // The same untouched state that ComputeChange refuses as too little: here the change of
        // -32000 - 32700 = -64700 is refused for its range.
        QTest::newRow("ReceiptChange")
            << int(Kind::ChangeOutOfRange) << "おつりが おおきすぎて けいさんできません";
        QTest::newRow("FinishSale") << int(Kind::ChangeOutOfRange)
                                    << "おつりが おおきすぎて けいさんできません";
        QTest::newRow("FinishSale, too little") << int(Kind::NotEnoughTendered) << "おかねが たりないよ";
        QTest::newRow("FinishSale, not counted")
            << int(Kind::ChangeNotCounted) << "おつりを かぞえてから レシートを だしてね";
        QTest::newRow("Put, tray full")
            << int(Kind::TrayOutOfRange) << "これいじょう おつりに いれられません";
        // The input is a plain space and a full-width one, so blanks alone count as empty.
        QTest::newRow("price, empty") << int(Kind::PriceEmpty) << "金額を入力してください";
        QTest::newRow("price, not a number") << int(Kind::PriceNotANumber) << "金額は数字で入力してください";
        // 32767.5 is refused, not cut down to 32767.
        QTest::newRow("price, out of range")
            << int(Kind::PriceOutOfRange) << "金額は-32768から32767までの数で入力してください";
    }
    // Each refused step answers its kind and its message, for a box titled 入力エラー.
    void exactWords()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        ShopState m = atTheEdges();
        // A row name without an entry in Steps yields an empty function, and calling that throws
        // std::bad_function_call; add rows and entries together.
        const Refusal refusal = Steps.value(QString::fromUtf8(QTest::currentDataTag()))(m);
        QCOMPARE(int(refusal.kind), kind);
        QCOMPARE(refusal.message, message);
        QCOMPARE(refusal.title, QStringLiteral("入力エラー"));
    }
};

QTEST_GUILESS_MAIN(TestRefusals)
#include "tst_refusals.moc"
