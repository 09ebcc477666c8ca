// Where the figure and its balloon go, from rectangles alone: the amounts are never covered, the other
// controls only where nothing keeps them clear, and the balloon's text is drawn smaller before a control is
// covered.

#include "placement.h"

#include <QTest>

using placement::Choice;
using placement::Request;

Q_DECLARE_METATYPE(QList<QRect>)

namespace {

// A balloon as wide as its text scale allows, whatever its side and line width.
QSize balloonOf(double textScale)
{
    return QSize(int(300 * textScale), int(60 * textScale));
}

bool coversAny(const QRect& rect, const QList<QRect>& controls)
{
    return std::any_of(controls.begin(), controls.end(),
                       [&rect](const QRect& c) { return rect.intersects(c); });
}

} // namespace

class TestPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QRect>("desktop");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QList<QRect>>("keepClear");
        QTest::addColumn<QList<QRect>>("neverCover");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<bool>("amountsClear");
        QTest::addColumn<bool>("shrunk");

        const QRect desktop(0, 0, 1000, 600);
        QTest::newRow("room everywhere") << desktop << QRect(100, 100, 600, 400) << QPoint(600, 120)
                                         << QList<QRect>{} << QList<QRect>{} << true << true << false;
        // Where the balloon would stand on the right stands an amount: it goes to the other side.
        QTest::newRow("an amount beside the figure")
            << desktop << QRect(100, 100, 600, 400) << QPoint(600, 120) << QList<QRect>{}
            << QList<QRect>{QRect(700, 150, 300, 80)} << true << true << false;
        // No figure size leaves room for the whole text beside it: it is drawn smaller rather than cover.
        QTest::newRow("text drawn smaller")
            << desktop << QRect() << QPoint(0, 0) << QList<QRect>{}
            << QList<QRect>{QRect(250, 0, 750, 600), QRect(0, 150, 250, 450)} << true << true << true;
        // A screen that fills the desktop, amounts on both sides of the anchor and a lesser control between
        // them: the lesser control is covered (as little as the smaller text allows), never an amount.
        QTest::newRow("short of room")
            << QRect(0, 0, 800, 300) << QRect(0, 0, 800, 300) << QPoint(300, 0)
            << QList<QRect>{QRect(250, 0, 220, 300)}
            << QList<QRect>{QRect(0, 0, 250, 300), QRect(470, 0, 330, 300)} << false << true << true;
        // Amounts wherever the character could stand: at the anchor at full size, as designed.
        QTest::newRow("no room for the amounts")
            << desktop << QRect(0, 0, 1000, 600) << QPoint(300, 0) << QList<QRect>{}
            << QList<QRect>{QRect(0, 0, 1000, 600)} << false << false << false;
    }

    void choose()
    {
        QFETCH(QRect, desktop);
        QFETCH(QRect, screen);
        QFETCH(QPoint, anchor);
        QFETCH(QList<QRect>, keepClear);
        QFETCH(QList<QRect>, neverCover);
        QFETCH(bool, clear);
        QFETCH(bool, amountsClear);
        QFETCH(bool, shrunk);
        Request request;
        request.anchor = anchor;
        request.screen = screen;
        request.desktop = desktop;
        request.keepClear = keepClear;
        request.neverCover = neverCover;
        request.balloonSize = [](int, placement::Side, double textScale) { return balloonOf(textScale); };
        const Choice choice = placement::choose(request);
        QCOMPARE(choice.clear, clear);
        QCOMPARE(choice.amountsClear, amountsClear);
        QCOMPARE(choice.textScale < 1.0, shrunk);
        QCOMPARE(choice.balloon.size(), balloonOf(choice.textScale));
        if (amountsClear) {
            QVERIFY(!coversAny(choice.figure, neverCover));
            QVERIFY(!coversAny(choice.balloon, neverCover));
            QVERIFY(desktop.contains(choice.balloon));
        } else {
            QCOMPARE(choice.figure, QRect(anchor, QSize(placement::kFullFigure, placement::kFullFigure)));
        }
        if (clear) {
            QVERIFY(!coversAny(choice.figure, keepClear));
            QVERIFY(!coversAny(choice.balloon, keepClear));
        }
        // The figure stands at the anchor or just outside the screen.
        QVERIFY(choice.figure.topLeft() == anchor || screen.isEmpty() || !choice.figure.intersects(screen));
    }
};

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
