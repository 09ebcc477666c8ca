// The receipt on the screen: a sale longer than its item boxes scrolls in them, names and prices together,
// line for line, by the wheel on either box or by the scroll bar that shows beside the prices only then.

#include "printed_receipt.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QWheelEvent>

class TestReceiptScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    // The line at the top of a list's view.
    static int topLine(form::MultiLineBox* list)
    {
        return list->cursorForPosition(QPoint(1, 1)).blockNumber();
    }

    static void wheel(form::MultiLineBox* list, int notches)
    {
        const QPointF at = list->viewport()->rect().center();
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &event);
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

    void listsScrollTogether_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("two items") << 2 << false;
        QTest::newRow("nine items") << 9 << false;
        QTest::newRow("twelve items") << 12 << true;
        QTest::newRow("sixty items") << 60 << true;
    }

    void listsScrollTogether()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        ReceiptScreen& receipt = finishedSale(*m_app);
        setNumberedLines(receipt, lines);
        AppFixture::settle();
        const ReceiptControls& c = receipt.controls();
        QCOMPARE(c.listsBar->isVisible(), scrolls);
        QCOMPARE(topLine(c.namesList), 0);
        // The bar stands against the prices' right edge, as tall as the boxes, inside the receipt.
        QCOMPARE(c.listsBar->geometry().left(), c.pricesList->geometry().right() + 1);
        QCOMPARE(c.listsBar->geometry().top(), c.pricesList->geometry().top());
        QCOMPARE(c.listsBar->geometry().height(), c.pricesList->geometry().height());
        QVERIFY(c.border->geometry().contains(c.listsBar->geometry()));
        if (!scrolls)
            return;

        const auto inStep = [&] {
            return topLine(c.namesList) == topLine(c.pricesList) &&
                   c.listsBar->value() == c.namesList->verticalScrollBar()->value();
        };
        wheel(c.pricesList, -2); // down, on the prices
        QVERIFY(topLine(c.namesList) > 0);
        QVERIFY(inStep());
        wheel(c.namesList, 1); // up, on the names
        QVERIFY(inStep());
        c.listsBar->setValue(c.listsBar->maximum()); // the bar, to the end: the last item in view
        QVERIFY(inStep());
        const QTextBlock last = c.pricesList->document()->findBlockByNumber(lines - 1);
        QVERIFY(c.pricesList->viewport()->rect().contains(c.pricesList->cursorRect(QTextCursor(last))));
        QVERIFY(c.namesList->viewport()->rect().contains(
            c.namesList->cursorRect(QTextCursor(c.namesList->document()->findBlockByNumber(lines - 1)))));
        c.listsBar->setValue(0);
        QCOMPARE(topLine(c.pricesList), 0);
        QVERIFY(inStep());
    }
};

QTEST_MAIN(TestReceiptScreen)
#include "tst_receipt_screen.moc"
