// Free heap handed back after a sale's screen is gone: one trim for any number of requests before the event
// loop runs, and a screen's unloading asks for one that runs once the screen is deleted.

#include "app_fixture.h"
#include "heap_trim.h"
#include "screens.h"

#include <QPointer>
#include <QTest>

class TestHeapTrim : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void requestsBeforeTheLoopRunsMakeOneTrim();
    void unloadedScreenIsGoneBeforeTheTrim_data();
    void unloadedScreenIsGoneBeforeTheTrim();

private:
    int m_trims = 0;
    std::function<void()> m_atTrim;
    HeapTrim::Trimmer m_previous;
};

void TestHeapTrim::init()
{
    m_trims = 0;
    m_atTrim = {};
    m_previous = HeapTrim::setTrimmer([this] {
        ++m_trims;
        if (m_atTrim)
            m_atTrim();
    });
}

void TestHeapTrim::cleanup()
{
    QCoreApplication::processEvents();
    HeapTrim::setTrimmer(std::move(m_previous));
}

void TestHeapTrim::requestsBeforeTheLoopRunsMakeOneTrim()
{
    HeapTrim::soon();
    HeapTrim::soon();
    HeapTrim::soon();
    QCOMPARE(m_trims, 0); // never inside the caller
    QCoreApplication::processEvents();
    QCOMPARE(m_trims, 1);
    QCoreApplication::processEvents();
    QCOMPARE(m_trims, 1);
    HeapTrim::soon(); // a later request trims again
    QCoreApplication::processEvents();
    QCOMPARE(m_trims, 2);
}

void TestHeapTrim::unloadedScreenIsGoneBeforeTheTrim_data()
{
    QTest::addColumn<screens::Name>("name");
    QTest::newRow("change screen") << screens::Name::Change;
    QTest::newRow("receipt") << screens::Name::Receipt;
}

void TestHeapTrim::unloadedScreenIsGoneBeforeTheTrim()
{
    QFETCH(screens::Name, name);
    AppFixture app;
    app.start();
    AppFixture::settle();
    QPointer<QWidget> screen = &app.registry->screen(name);
    AppFixture::settle();
    m_trims = 0;
    bool goneAtTrim = false;
    m_atTrim = [&] { goneAtTrim = screen.isNull(); };

    app.registry->unload(name);
    QCOMPARE(m_trims, 0);
    AppFixture::settle();
    AppFixture::settle();
    QVERIFY(screen.isNull());
    QCOMPARE(m_trims, 1);
    QVERIFY(goneAtTrim);
    m_atTrim = {};
    app.stop();
}

QTEST_MAIN(TestHeapTrim)
#include "tst_heap_trim.moc"
