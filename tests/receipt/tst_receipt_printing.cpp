// The printed receipt: its PDF read back as text (the amounts, the items, the thank-you line, no text
// cursor), the receipt at its designed size on the page, and a screen left as it was by printing.
//
// No printer is reachable here (the CUPS server is one that does not exist), so every receipt goes to a
// PDF file in the shop's directory, as it does for a family without a printer.

#include "printed_receipt.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

namespace {

void settle()
{
    AppFixture::settle();
}

} // namespace

class TestReceiptPrinting : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(havePdftotext(), "pdftotext (poppler-utils) is needed to read the printed receipt back");
        // A steady text cursor: what the screen shows does not depend on when the test looks.
        QApplication::setCursorFlashTime(0);
    }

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

    // The PDF holds the receipt as text: searchable, with every amount and item, and nothing else.
    void printedText()
    {
        ReceiptScreen& receipt = finishedSale(*m_app);
        QVERIFY(receipt.isVisible());
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        QCOMPARE(QFileInfo(printed->pdfFile).absolutePath(), QFileInfo(m_app->path()).canonicalFilePath());
        QVERIFY2(QFileInfo(printed->pdfFile)
                     .fileName()
                     .contains(QRegularExpression(QStringLiteral("^receipt-\\d{8}-\\d{6}\\.pdf$"))),
                 qPrintable(printed->pdfFile));
        QCOMPARE(m_app->dialogs->messages.size(), 1);
        QVERIFY(m_app->dialogs->messages.first().text.endsWith(u'\n' + printed->pdfFile));

        const QString text = pdfText(printed->pdfFile);
        QString flat = text; // pdftotext parts "領　収　書" at its ideographic spaces
        flat.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char* expected :
             {"領収書", "ピポラのおみせ", "ありがとうございました", "りんご", "バナナ", "120円", "150円",
              "ごうけい", "270円", "あずかり", "500円", "つりせん", "230円"})
            QVERIFY2(flat.contains(QString::fromUtf8(expected)), qPrintable(expected + (" not in: " + text)));
        QVERIFY2(!text.contains(u'|'), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("いんさつ")) && !text.contains(QStringLiteral("とじる")),
                 qPrintable(text));
    }

    // The receipt is 8295 x 5835 twips, 414.75 x 291.75 points: on paper its texts stand as far apart as
    // their places in twips say (20 twips a point), and all of it is on the page.
    void designedSizeOnPage()
    {
        ReceiptScreen& receipt = finishedSale(*m_app);
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        const PdfPage page = readPdf(printed->pdfFile);
        QVERIFY(!page.size.isEmpty());

        const QRectF total = page.find(QStringLiteral("ごうけい"));  // totalHeading at 4320, 4680
        const QRectF handed = page.find(QStringLiteral("あずかり")); // tenderedHeading at 4320, 4920
        const QRectF change = page.find(QStringLiteral("つりせん")); // changeHeading at 4320, 5160
        const QRectF amount = page.find(QStringLiteral("270円")); // totalDisplay, right-aligned, ends at 7320
        const QRectF title =
            page.find(QStringLiteral("収")); // of titleLabel "領　収　書" at 4320, 480, centred in 2895
        QVERIFY(!total.isNull() && !handed.isNull() && !change.isNull() && !amount.isNull() &&
                !title.isNull());

        QCOMPARE(handed.left(), total.left());
        QVERIFY2(qAbs(change.top() - total.top() - 24.0) < 0.25, qPrintable(QString::number(change.top())));
        QVERIFY2(qAbs(handed.top() - total.top() - 12.0) < 0.25, qPrintable(QString::number(handed.top())));
        // Across: the total's right edge 150 points right of "ごうけい", "収" centred 72.4 points right.
        QVERIFY2(qAbs(amount.right() - total.left() - 150.0) < 1.5,
                 qPrintable(QString::number(amount.right())));
        QVERIFY2(qAbs(title.center().x() - total.left() - 72.4) < 1.5,
                 qPrintable(QString::number(title.center().x())));
        // Down: "収" 4200 twips above "ごうけい", its 15.75-point glyphs about as tall as their size.
        QVERIFY2(qAbs(total.top() - title.top() - 210.0) < 3.0, qPrintable(QString::number(title.top())));
        QVERIFY2(title.height() > 12.0 && title.height() < 20.0, qPrintable(QString::number(title.height())));

        const QRectF onPage(QPointF(0, 0), page.size);
        for (const PdfWord& w : page.words)
            QVERIFY2(onPage.contains(w.box), qPrintable(w.text));
    }

    // Wherever the focus is when いんさつ is pressed, the page shows no text cursor or focus frame, and the
    // screen shows afterwards exactly what it showed before: the same focus, buttons and frame.
    void noCaretOrFocusOnPaper_data()
    {
        QTest::addColumn<QByteArray>("focus");
        QTest::newRow("on いんさつ, pressed") << QByteArray("print");
        QTest::newRow("in the prices box") << QByteArray("prices");
        QTest::newRow("in the names box") << QByteArray("names");
        QTest::newRow("on とじる") << QByteArray("close");
        QTest::newRow("nowhere") << QByteArray();
    }

    void noCaretOrFocusOnPaper()
    {
        QFETCH(QByteArray, focus);
        ReceiptScreen& receipt = finishedSale(*m_app);
        receipt.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&receipt));

        // The page as it comes when nothing has the focus.
        if (QWidget* had = receipt.focusWidget())
            had->clearFocus();
        settle();
        const QImage clean = receipt.print()->page;
        QVERIFY(!clean.isNull());

        const ReceiptControls& c = receipt.controls();
        QWidget* const focused = focus == "print"    ? static_cast<QWidget*>(c.printButton)
                                 : focus == "prices" ? static_cast<QWidget*>(c.pricesList)
                                 : focus == "names"  ? static_cast<QWidget*>(c.namesList)
                                 : focus == "close"  ? static_cast<QWidget*>(c.closeButton)
                                                     : nullptr;
        if (focused) {
            focused->setFocus(Qt::TabFocusReason);
            QVERIFY(focused->hasFocus());
        }
        settle();
        const QImage before = receipt.grab().toImage();
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        QVERIFY(printed->page == clean);
        QCOMPARE(QApplication::focusWidget(), focused);
        settle();
        QVERIFY(receipt.controls().printButton->isVisible() && receipt.controls().closeButton->isVisible());
        QVERIFY(receipt.controls().border->isVisible());
        QVERIFY(receipt.grab().toImage() == before);
    }
};

int main(int argc, char** argv)
{
    // No printer: a CUPS server that cannot be reached, whatever this machine runs.
    qputenv("CUPS_SERVER", "/nonexistent/pipora-no-cups.sock");
    QApplication app(argc, argv);
    TestReceiptPrinting test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_receipt_printing.moc"
