// Every amount shows whole: the total on the register, the total, the money handed over and the change on
// the change screen, and the receipt's amounts and prices. A text that fits its box keeps the designed font;
// one that does not gets the largest font (in steps of half a point) at which it does.

#include "amount.h"
#include "app_fixture.h"
#include "change_screen.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "text_fit.h"

#include <QLineEdit>
#include <QStyle>
#include <QTest>
#include <QTextDocument>

namespace {

// The room one line has in the control, worked out from Qt's own drawing of each kind of box: a line edit
// keeps 2 pixels free on each side inside its frame and a pixel for its cursor; a list keeps its document
// margin on each side.
qreal room(const QWidget* control)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
        const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
        return edit->contentsRect().width() - 2 * frame - 4 - 1;
    }
    if (auto* list = qobject_cast<const form::MultiLineBox*>(control))
        return list->contentsRect().width() - 2 * list->document()->documentMargin() - 1;
    return control->contentsRect().width();
}

bool wholeAt(const QWidget* control, const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    for (const QString& line : text.split(QStringLiteral("\r\n")))
        if (metrics.horizontalAdvance(line) > room(control))
            return false;
    return true;
}

} // namespace

class TestAmountsFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    // The control showing the amount, with the text the program writes for it.
    QWidget* show(const QString& box, qint16 yen, QString& text)
    {
        ScreenRegistry& screens = *m_app->registry;
        const Amount amount(yen);
        const QString yenText = amount.spaced() + QStringLiteral("円");
        if (box.startsWith(QStringLiteral("change "))) {
            m_app->state().SaleTotal = amount;
            ChangeScreen& change = screens.changeScreen(); // its load shows the total
            const ChangeControls& c = change.controls();
            QWidget* control = box == QStringLiteral("change total")      ? c.totalDisplay
                               : box == QStringLiteral("change tendered") ? c.tenderedDisplay
                                                                          : c.changeDisplay;
            if (box != QStringLiteral("change total"))
                form::setText(control, amount.spaced());
            text = form::text(control);
            return control;
        }
        if (box == QStringLiteral("register total")) {
            form::setText(screens.registerScreen().controls().totalDisplay, amount.spaced());
            text = amount.spaced();
            return screens.registerScreen().controls().totalDisplay;
        }
        if (box == QStringLiteral("register prices")) {
            text = QStringLiteral("120円\r\n") + amount.plain() + QStringLiteral("円\r\n");
            form::setText(screens.registerScreen().controls().pricesList, text);
            return screens.registerScreen().controls().pricesList;
        }
        ReceiptScreen& receipt = screens.receiptScreen();
        if (box == QStringLiteral("receipt prices")) {
            text = amount.plain() + QStringLiteral("円\r\n");
            receipt.setSale(QStringLiteral("りんご\r\n"), text, yenText);
            return receipt.controls().pricesList;
        }
        if (box == QStringLiteral("receipt total"))
            receipt.setSale({}, {}, yenText);
        else
            receipt.setPayment(yenText, yenText);
        text = yenText;
        const ReceiptControls& c = receipt.controls();
        return box == QStringLiteral("receipt total")      ? c.totalDisplay
               : box == QStringLiteral("receipt tendered") ? c.tenderedDisplay
                                                           : c.changeDisplay;
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
        m_app->start();
    }

    void cleanup()
    {
        m_app->stop();
        m_app.reset();
    }

    void amountShowsWhole_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("yen");
        const char* boxes[] = {"change total",   "change tendered",  "change change",
                               "register total", "register prices",  "receipt prices",
                               "receipt total",  "receipt tendered", "receipt change"};
        const int amounts[] = {0, 5, 270, 1000, 9999, 11000, 32767, -5, -1000, -32768};
        for (const char* box : boxes)
            for (int yen : amounts)
                QTest::addRow("%s %d", box, yen) << QString::fromLatin1(box) << yen;
    }
    void amountShowsWhole()
    {
        QFETCH(QString, box);
        QFETCH(int, yen);
        QString text;
        QWidget* control = show(box, qint16(yen), text);
        QVERIFY(control);
        const auto* fit = control->findChild<form::TextFit*>();
        QVERIFY2(fit, "the box keeps its amounts fitted");
        const QFont designed = fit->designedFont();
        const QFont font = control->font();

        QVERIFY2(wholeAt(control, text, font), qPrintable(text));
        if (wholeAt(control, text, designed)) {
            QCOMPARE(font, designed);
        } else {
            QVERIFY(font.pointSizeF() < designed.pointSizeF());
            QCOMPARE(font.family(), designed.family());
            QCOMPARE(font.bold(), designed.bold());
            QFont larger = font;
            larger.setPointSizeF(font.pointSizeF() + 0.5);
            QVERIFY2(!wholeAt(control, text, larger), "no smaller than it needs to be");
        }
    }

    // The lists of names keep the font of their prices, so the two stay line for line; a smaller amount
    // afterwards brings the designed font back.
    void listsKeepOneFont()
    {
        RegisterScreen& till = m_app->registry->registerScreen();
        QWidget* names = till.controls().namesList;
        QWidget* prices = till.controls().pricesList;
        const QFont designed = prices->font();
        form::setText(names, QStringLiteral("りんご\r\nバナナ\r\n"));
        form::setText(prices, QStringLiteral("120円\r\n-32768円\r\n"));
        QVERIFY(prices->font().pointSizeF() < designed.pointSizeF());
        QCOMPARE(names->font(), prices->font());
        form::setText(prices, QStringLiteral("120円\r\n"));
        QCOMPARE(prices->font(), designed);
        QCOMPARE(names->font(), designed);

        ReceiptScreen& receipt = m_app->registry->receiptScreen();
        receipt.setSale(QStringLiteral("りんご\r\n"), QStringLiteral("-32768円\r\n"),
                        QStringLiteral("-32768円"));
        QCOMPARE(receipt.controls().namesList->font(), receipt.controls().pricesList->font());
    }
};

QTEST_MAIN(TestAmountsFit)
#include "tst_amounts_fit.moc"
