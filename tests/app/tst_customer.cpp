// "A customer comes" driven through the whole program: the register's れんしゅう menu turns it on at a level,
// the register's character asks for its products, a product it did not ask for is taken back, かいけい, the
// customer's money on the change screen, the change watched (the first levels) or counted into the tray,
// the answer after two misses, the receipt, the next customer, the goodbye of the fifth, and the level kept
// in the shop's file. The characters record what they are asked to say.

#include "app_fixture.h"
#include "attempt_saver.h"
#include "catalogue_store.h"
#include "change_screen.h"
#include "customer_lesson.h"
#include "receipt_screen.h"
#include "records_store.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "texts.h"

#include <QTest>

class TestCustomer : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    ScreenRegistry& screens() { return *m_app->registry; }
    RegisterScreen& till() { return screens().registerScreen(); }
    ChangeScreen& change() { return screens().changeScreen(); }
    const ChangeControls& controls() { return change().controls(); }
    CustomerLesson::State& customer() { return *m_app->state().Customer; }

    // What a screen's character said, in order.
    QStringList said(const QString& host) const
    {
        QStringList words;
        for (const QString& entry : m_app->characterLog(host))
            if (entry.startsWith(QStringLiteral("Speak ")))
                words << entry.mid(6);
        return words;
    }
    QString lastSaid(const QString& host) const { return said(host).value(said(host).size() - 1); }

    void registerShop() { QVERIFY(m_app->registerLessonShop()); }

    // The lesson turned on from the menu at `level`: the first customer comes and asks.
    void comeAt(int level)
    {
        till().controls().levelCommands.at(1).at(level - 1)->trigger();
        till().controls().customerCommand->trigger();
        QVERIFY(m_app->state().CustomerComes);
        QVERIFY(m_app->state().Customer);
        QCOMPARE(customer().stage, CustomerLesson::Stage::Asking);
        QCOMPARE(customer().progress.level, level);
        QCOMPARE(lastSaid(QStringLiteral("register")),
                 texts::lessons::CustomerHello + customer().task.request);
    }

    // The products the customer asked for, pressed on the register, then かいけい: its money on the change
    // screen.
    void bringProducts()
    {
        const Lessons::Task task = customer().task;
        for (const Lessons::Item& item : task.items)
            till().controls().slotButton(item.slot)->click();
        QCOMPARE(lastSaid(QStringLiteral("register")), texts::lessons::AllThere);
        QCOMPARE(m_app->state().SaleTotal, task.total);
        till().controls().checkoutButton->click();
        QVERIFY(screens().isLoaded(screens::Name::Change));
        QCOMPARE(form::text(controls().tenderedDisplay), task.paid.spaced());
        QCOMPARE(lastSaid(QStringLiteral("change")), task.paySpeech);
        // The money controls are the customer's: they hand nothing more over.
        controls().moneyButtonFor(10)->click();
        QCOMPARE(m_app->state().Tendered, task.paid);
    }

    // The change laid into the tray in the fewest pieces the tray holds, and できた.
    void countChange()
    {
        const Lessons::Level level = CustomerLesson::TrayLevel(CustomerLesson::LevelOf(customer()));
        const std::optional<Lessons::Pieces> fewest =
            Lessons::FewestPieces(customer().task.change.value(), level.money);
        QVERIFY(fewest);
        for (std::size_t i = 0; i < fewest->size(); ++i)
            for (int n = 0; n < fewest->at(i); ++n)
                controls().drawerButtonFor(Lessons::Money.at(i))->click();
        controls().doneButton->click();
    }

    // One customer served: watched or counted, the receipt, the customer leaves.
    void serve(bool watching, int customerNumber)
    {
        QCOMPARE(customer().round.customer, customerNumber);
        bringProducts();
        QCOMPARE(CustomerLesson::Watching(CustomerLesson::LevelOf(customer())), watching);
        const Amount change = customer().task.change;
        controls().calculateButton->click();
        if (watching) {
            QVERIFY(!controls().doneButton->isVisible());
            QVERIFY(said(QStringLiteral("change")).contains(texts::changeScreen::changeIs(change)));
        } else {
            QVERIFY(controls().doneButton->isVisible());
            countChange();
            QVERIFY(said(QStringLiteral("change"))
                        .join(u'|')
                        .contains(texts::changeScreen::countedRight(change)));
        }
        QCOMPARE(form::text(controls().changeDisplay), change.spaced());
        QCOMPARE(form::text(controls().notice), texts::lessons::ThenReceipt);
        controls().receiptButton->click();
        QVERIFY(!screens().isLoaded(screens::Name::Change));
        QVERIFY(screens().receiptScreen().isVisible());
        QCOMPARE(form::text(screens().receiptScreen().controls().changeDisplay), texts::withYen(change));
    }

    int keptLevel()
    {
        const Outcome<PracticeSettings::LessonSettings> kept = PracticeSettings::lessons(QDir(m_app->path()));
        return kept ? kept->levels.at(std::size_t(PracticeSettings::Lesson::Customer)) : -1;
    }

    // Five customers at `level`, the last says goodbye; the next press brings a new round.
    void round(int level, bool wrongProductOnce)
    {
        comeAt(level);
        for (int i = 1; i <= Lessons::RoundLength; ++i) {
            if (wrongProductOnce && i == 1)
                takeBackOnce();
            serve(CustomerLesson::Watching(CustomerLesson::LevelOf(customer())), i);
            const QStringList register_ = said(QStringLiteral("register"));
            if (i < Lessons::RoundLength) {
                QCOMPARE(register_.value(register_.size() - 2), texts::lessons::Thanks);
                QCOMPARE(register_.last(), texts::lessons::CustomerHello + customer().task.request);
                QCOMPARE(customer().stage, CustomerLesson::Stage::Asking);
            } else {
                QCOMPARE(register_.last(), texts::lessons::Goodbye);
                QCOMPARE(customer().stage, CustomerLesson::Stage::Away);
            }
        }
        QVERIFY(customer().round.over);
        till().controls().slotButton(1)->click();
        QCOMPARE(customer().round.customer, 1);
        QCOMPARE(customer().stage, CustomerLesson::Stage::Asking);
        QCOMPARE(m_app->state().SaleTotal, Amount(0)); // the press brought the customer, it sold nothing
    }

    // A product the customer did not ask for: on the sale and back off it, with a kind word and the request.
    void takeBackOnce()
    {
        const Lessons::Task task = customer().task;
        int other = 1;
        while (std::any_of(task.items.begin(), task.items.end(),
                           [other](const Lessons::Item& item) { return item.slot == other; }))
            ++other;
        till().controls().slotButton(other)->click();
        const QStringList words = said(QStringLiteral("register"));
        QCOMPARE(words.value(words.size() - 2),
                 m_app->state().ItemName(other) + texts::withYen(m_app->state().ItemPrice(other)));
        QCOMPARE(words.last(), texts::lessons::NotThisOne + task.request);
        QCOMPARE(m_app->state().SaleTotal, Amount(0));
        QVERIFY(m_app->state().Lines.isEmpty());
        QCOMPARE(form::text(till().controls().totalDisplay), QStringLiteral("0"));
        // かいけい before the products are there says what is still wanted.
        till().controls().checkoutButton->click();
        QVERIFY(!screens().isLoaded(screens::Name::Change));
        QCOMPARE(lastSaid(QStringLiteral("register")), texts::lessons::NotAllThere + task.request);
    }

    static bool noScolding(const QStringList& words)
    {
        for (const QString& w : words)
            for (const char* harsh : {"だめ", "ちがう！", "まちがい", "ざんねん"})
                if (w.contains(QString::fromUtf8(harsh)))
                    return false;
        return true;
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
        m_app->start();
        registerShop();
    }

    void cleanup()
    {
        m_app->stop();
        m_app.reset();
    }

    // At level 1 the child watches: three customers move the lesson up to level 2, kept in the shop's file.
    void roundAtTheFirstLevel()
    {
        round(1, false);
        QCOMPARE(m_app->state().LessonLevels.at(1), 2);
        QCOMPARE(keptLevel(), 2);
        QVERIFY(said(QStringLiteral("change")).contains(texts::lessons::levelUp(2)));
        QVERIFY(noScolding(said(QStringLiteral("register")) + said(QStringLiteral("change"))));
    }

    // At the top level the child counts changes up to 10000円 in the fewest pieces; a wrong product once.
    void roundAtTheTopLevel()
    {
        const int top = int(Lessons::Levels().size());
        round(top, true);
        QCOMPARE(m_app->state().LessonLevels.at(1), top);
        QCOMPARE(keptLevel(), top);
        // Each customer's change is an attempt of the customer lesson, at the level it was served at (the
        // first levels, where the child only watches, record nothing).
        AttemptSaver::waitForAll();
        RecordsStore records;
        QVERIFY(records.open(QDir(m_app->folder)));
        const Outcome<QList<Records::Attempt>> attempts = records.attempts();
        QVERIFY(attempts);
        QCOMPARE(attempts->size(), qsizetype(Lessons::RoundLength));
        for (const Records::Attempt& attempt : *attempts) {
            QCOMPARE(attempt.lesson, Records::CustomerLesson);
            QCOMPARE(attempt.level, top);
        }
        QVERIFY(noScolding(said(QStringLiteral("register")) + said(QStringLiteral("change"))));
    }

    // Two misses show the answer laid out and counted on; the receipt then sends the customer away.
    void answerAfterTwoMisses()
    {
        comeAt(9);
        // A customer whose change is at least 20円, so that one 10-yen coin laid out is too little (tasks are
        // random; an exact payment has no change to count). The level's tray has no 1-yen coin.
        for (int i = 0; i < 100 && customer().task.change.value() < 20; ++i) {
            till().controls().customerCommand->trigger(); // away
            till().controls().customerCommand->trigger(); // and another comes
        }
        QVERIFY(customer().task.change.value() >= 20);
        bringProducts();
        const Lessons::Task task = customer().task;
        controls().calculateButton->click();
        QVERIFY(controls().drawerButtonFor(1)->isHidden());
        controls().drawerButtonFor(10)->click();
        controls().doneButton->click();
        QCOMPARE(lastSaid(QStringLiteral("change")),
                 texts::shopModel::stillMissing(static_cast<qint16>(task.change.value() - 10)));
        QVERIFY(controls().doneButton->isVisible());
        controls().doneButton->click();
        const std::optional<Lessons::CountingOn> on = Lessons::CountOn(
            task.total, task.paid, CustomerLesson::TrayLevel(Lessons::LevelNumbered(9)).money);
        QVERIFY(on);
        QCOMPARE(lastSaid(QStringLiteral("change")), texts::lessons::ChangeCountedOn + on->speech);
        QVERIFY(!controls().doneButton->isVisible());
        QVERIFY(controls().coinSlot(1)->isVisible());
        QCOMPARE(form::text(controls().changeDisplay), task.change.spaced());
        QCOMPARE(customer().progress.missedInRow, 1);
        controls().receiptButton->click();
        QVERIFY(!screens().isLoaded(screens::Name::Change));
        QCOMPARE(customer().round.customer, 2);
        QCOMPARE(lastSaid(QStringLiteral("register")),
                 texts::lessons::CustomerHello + customer().task.request);
    }

    // Where the shop's prices cannot make the level's totals, the customer's products cost the built-in
    // prices: the labels show them while it asks, the sale adds them, and the labels are the shop's again
    // once the lesson is off.
    void builtInPrices()
    {
        RegistrationScreen& list = screens().registrationScreen();
        for (int k = 1; k <= 6; ++k)
            list.controls().priceBox(k)->setText(QStringLiteral("500"));
        QVERIFY(list.confirm());
        AppFixture::settle();
        comeAt(1);
        const Lessons::Task task = customer().task;
        QVERIFY(task.builtInPrices);
        for (const Lessons::Item& item : task.items) {
            QCOMPARE(form::text(till().controls().slotPrice(item.slot)), texts::withYen(item.price));
            till().controls().slotButton(item.slot)->click();
        }
        QCOMPARE(m_app->state().SaleTotal, task.total);
        QVERIFY(task.total.value() <= 100);
        till().controls().customerCommand->trigger();
        for (int k = 1; k <= 6; ++k)
            QCOMPARE(form::text(till().controls().slotPrice(k)), texts::withYen(500));
    }

    // The lesson kept on in the shop's file: the register opens with a customer asking for the shop's own
    // products.
    void openedWithTheLessonOn()
    {
        comeAt(4);
        m_app->stop();
        m_app->start();
        QVERIFY(m_app->state().CustomerComes);
        // The customer comes once the saved products are on the register.
        QTRY_VERIFY(m_app->state().Customer);
        QCOMPARE(customer().progress.level, 4);
        for (const Lessons::Item& item : customer().task.items)
            QCOMPARE(item.name, m_app->state().ItemName(item.slot));
        QCOMPARE(lastSaid(QStringLiteral("register")),
                 texts::lessons::CustomerHello + customer().task.request);
    }

    // Turning the lesson off sends the customer away; the child's own sales are as before.
    void turnedOff()
    {
        comeAt(3);
        till().controls().customerCommand->trigger();
        QVERIFY(!m_app->state().Customer);
        till().controls().slotButton(2)->click();
        QCOMPARE(m_app->state().SaleTotal, Amount(150));
    }
};

QTEST_MAIN(TestCustomer)
#include "tst_customer.moc"
