// How the screens are wired: each screen reaches only what its owner handed it in its constructor (the
// shop state, the navigator, the dialogs, the character factory), and two owners in one process share
// nothing.

#include "app_fixture.h"
#include "fake_dialogs.h"
#include "recording_characters.h"
#include "register_screen.h"
#include "screens.h"
#include "shop_state.h"
#include "texts.h"

#include <QPushButton>
#include <QTest>

namespace {

// A navigator that records what a screen asks of the others, and stands in for the other screens.
class FakeNavigator final : public screens::Navigator,
                            public screens::Register,
                            public screens::Receipt,
                            public screens::Change
{
public:
    QStringList calls;

    QWidget& screen(screens::Name name) override
    {
        calls << QStringLiteral("screen %1").arg(int(name));
        return m_widget;
    }
    Register& registerScreen() override { return *this; }
    Receipt& receiptScreen() override { return *this; }
    Change& changeScreen() override { return *this; }
    bool isLoaded(screens::Name name) const override { return name == screens::Name::Register; }
    void show(screens::Name name) override { calls << QStringLiteral("show %1").arg(int(name)); }
    void unload(screens::Name name) override { calls << QStringLiteral("unload %1").arg(int(name)); }
    void end() override { calls << QStringLiteral("end"); }

    void setProduct(int k, const QString& name, const QString&, const Picture&) override
    {
        calls << QStringLiteral("register product %1 %2").arg(k).arg(name);
    }
    void setUserName(const QString& name) override { calls << QStringLiteral("user name ") + name; }
    void clearSale() override { calls << QStringLiteral("register cleared"); }
    QSize pictureSize(int) const override { return {}; }
    void setSale(const QString& names, const QString&, const QString& totalCaption) override
    {
        calls << QStringLiteral("receipt sale ") + names + u' ' + totalCaption;
    }
    void setPayment(const QString&, const QString&) override { calls << QStringLiteral("receipt payment"); }
    void showCurrentTotal() override { calls << QStringLiteral("change current total"); }

private:
    QWidget m_widget;
};

QString showCall(screens::Name name)
{
    return QStringLiteral("show %1").arg(int(name));
}

bool saysSomething(const QStringList& log)
{
    return std::any_of(log.begin(), log.end(), [](const QString& e) { return e.startsWith(u"Speak "); });
}

} // namespace

class TestWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { form::installFontSubstitutions(); }

    // The register opens on an empty sale, asks the navigator for the other screens, speaks through the
    // characters it was given and refuses through its own dialogs: nothing else is reached.
    void registerReachesOnlyWhatItWasGiven()
    {
        ShopState state;
        state.ItemName(1) = QStringLiteral("りんご");
        state.ItemPrice(1) = 120;
        state.ItemPrice(2) = 32767;
        // A sale left in the record: a register opening anew starts without it.
        state.Lines = {{QStringLiteral("パン"), Amount(100)}};
        state.SaleTotal = 100;
        state.UndoReady = 1;
        FakeNavigator navigator;
        FakeDialogs dialogs;
        RecordingCharacters::Log log;

        RegisterScreen till(state, navigator, dialogs, RecordingCharacters::factory(log));
        QVERIFY(log.entries().isEmpty()); // the character is made when the register loads
        till.load();
        QCOMPARE(navigator.calls,
                 QStringList({showCall(screens::Name::Register), showCall(screens::Name::Registration)}));
        QCOMPARE(state.UndoReady, qint16(0));
        QVERIFY(state.Lines.isEmpty());
        QCOMPARE(state.SaleTotal, Amount(0));
        QCOMPARE(log.entries().size(), 2); // Load and TTSModeID of the register's character
        QVERIFY(log.entries().first().startsWith(QStringLiteral("register: Load ")));

        QTest::mouseClick(till.controls().slotButton(1), Qt::LeftButton);
        QCOMPARE(state.SaleTotal, Amount(120));
        QVERIFY(log.entries().contains(QStringLiteral("register: Speak りんご 120円")));

        navigator.calls.clear();
        QTest::mouseClick(till.controls().checkoutButton, Qt::LeftButton);
        QCOMPARE(navigator.calls,
                 QStringList({QStringLiteral("receipt sale りんご\r\n ") + texts::withYen(Amount(120)),
                              showCall(screens::Name::Change)}));

        QVERIFY(dialogs.messages.isEmpty());
        QTest::mouseClick(till.controls().slotButton(2), Qt::LeftButton);
        QCOMPARE(state.SaleTotal, Amount(120));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().title, texts::InputError);

        navigator.calls.clear();
        till.controls().endCommand->trigger();
        QCOMPARE(navigator.calls, QStringList({QStringLiteral("end")}));
    }

    // Two programs in one process: each has its own state, screens, dialogs and characters.
    void programsShareNothing()
    {
        AppFixture first, second;
        QVERIFY(first.shop.isValid() && second.shop.isValid());
        first.start();
        second.start();
        QVERIFY(&first.state() != &second.state());
        QVERIFY(&first.registry->registerScreen() != &second.registry->registerScreen());

        for (AppFixture* app : {&first, &second}) {
            app->state().ItemName(1) = QStringLiteral("りんご");
            app->state().ItemPrice(1) = 120;
            app->state().ItemPrice(2) = 32767;
            app->characters.clear();
        }
        QTest::mouseClick(first.registry->registerScreen().controls().slotButton(1), Qt::LeftButton);
        QCOMPARE(first.state().SaleTotal, Amount(120));
        QCOMPARE(second.state().SaleTotal, Amount(0));
        QVERIFY(saysSomething(first.characterLog(QStringLiteral("register"))));
        QVERIFY(second.characters.entries().isEmpty());

        RegisterScreen& other = second.registry->registerScreen();
        QTest::mouseClick(other.controls().slotButton(2), Qt::LeftButton);
        QTest::mouseClick(other.controls().slotButton(2), Qt::LeftButton); // past 32767: refused
        QCOMPARE(second.dialogs->messages.size(), 1);
        QVERIFY(first.dialogs->messages.isEmpty());
        QCOMPARE(first.state().SaleTotal, Amount(120));

        // One program ending leaves the other working.
        first.stop();
        second.characters.clear();
        QTest::mouseClick(other.controls().resetButton, Qt::LeftButton);
        QTest::mouseClick(other.controls().slotButton(1), Qt::LeftButton);
        QCOMPARE(second.state().SaleTotal, Amount(120));
        QVERIFY(saysSomething(second.characterLog(QStringLiteral("register"))));
        second.stop();
    }
};

QTEST_MAIN(TestWiring)
#include "tst_wiring.moc"
