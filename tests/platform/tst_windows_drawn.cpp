// whenEveryWindowDrawn: the work runs once, after every visible window has been drawn, from the event loop,
// and never after its context is gone.

#include "windows_drawn.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>
#include <QWindow>

class TestWindowsDrawn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnceEveryShownWindowIsExposed();
    void runsAtOnceWithNothingShown();
    void nothingRunsWhenTheContextGoesFirst();
};

void TestWindowsDrawn::runsOnceEveryShownWindowIsExposed()
{
    QWidget first;
    QWidget second;
    first.resize(200, 100);
    second.resize(200, 100);
    first.show();
    second.show();
    QObject context;
    int runs = 0;
    bool allExposed = false;
    whenEveryWindowDrawn(&context, [&] {
        ++runs;
        allExposed = first.windowHandle()->isExposed() && second.windowHandle()->isExposed();
    });
    QCOMPARE(runs, 0); // never inside the call
    QTRY_COMPARE(runs, 1);
    QVERIFY(allExposed);
    // Later windows and their exposures run nothing again.
    QWidget third;
    third.show();
    QVERIFY(QTest::qWaitForWindowExposed(&third));
    QTest::qWait(50);
    QCOMPARE(runs, 1);
}

void TestWindowsDrawn::runsAtOnceWithNothingShown()
{
    QObject context;
    int runs = 0;
    whenEveryWindowDrawn(&context, [&] { ++runs; });
    QCOMPARE(runs, 0);
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
}

void TestWindowsDrawn::nothingRunsWhenTheContextGoesFirst()
{
    QWidget window;
    int runs = 0;
    {
        QObject context;
        window.show();
        whenEveryWindowDrawn(&context, [&] { ++runs; });
    }
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    QCOMPARE(runs, 0);
}

QTEST_MAIN(TestWindowsDrawn)
#include "tst_windows_drawn.moc"
