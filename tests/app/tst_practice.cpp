// Practice driven through the whole program: the register's menu turns it on, a sale is handed over on the
// change screen, the child counts the change out in the tray, the character checks it, and the receipt shows
// the change. The character records what it is asked to say.

#include "app_fixture.h"
#include "catalogue_store.h"
#include "change_screen.h"
#include "counting.h"
#include "lessons.h"
#include "receipt_screen.h"
#include "records_store.h"
#include "register_screen.h"
#include "registration_screen.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

const QString CountFirst = QStringLiteral("おつりを かぞえてから レシートを だしてね");
constexpr int AllCoinsLevel = 10;

} // namespace

class TestPractice : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    // The helpers down to notice() look their screen up on each call instead of keeping a
    // reference. A receipt that goes through unloads the change screen, so a reference held across
    // it would dangle.
    ScreenRegistry& screens() { return *m_app->registry; }
    RegisterScreen& till() { return screens().registerScreen(); }
    ChangeScreen& change() { return screens().changeScreen(); }
    const ChangeControls& controls() { return change().controls(); }
    QString shownChange() { return form::text(controls().changeDisplay); }
    QString notice() { return form::text(controls().notice); }

    // What the change screen's character said, in order.
    QStringList said() const
    {
        QStringList words;
        // Log entries for moving, showing and hiding are dropped. "Speak " is six characters, so
        // mid(6) leaves the phrase with its own leading blank: "Speak  100円" becomes " 100円",
        // which is why the sums in the table start with a blank.
        for (const QString& entry : m_app->characterLog(QStringLiteral("change")))
            if (entry.startsWith(QStringLiteral("Speak ")))
                words << entry.mid(6);
        return words;
    }

    // Six products whose sums make the cases below: 120, 150, 350, 252, 1000, 80 yen.
    void registerShop() { QVERIFY(m_app->registerLessonShop()); }

    // The slots pressed on the register ("123"), checkout, and the money handed over.
    void sell(const QString& slots, const QList<int>& money)
    {
        // Each character is one slot, so "123" sells slots 1, 2 and 3 for 120 + 150 + 350 = 620
        // yen. Checkout comes before the money because the money buttons belong to the change
        // screen. A value listed twice, as in {500, 500}, presses the same button twice, and an
        // empty list hands over nothing.
        for (const QChar k : slots)
            till().controls().slotButton(k.digitValue())->click();
        till().controls().checkoutButton->click();
        for (int yen : money)
            controls().moneyButtonFor(yen)->click();
    }

    // One step of the child at the tray: "+100" a 100-yen piece from the drawer's button, "*100" from its
    // picture; "-100" one back by the tray's count button, "/100" by the tray's picture; "d" できた, "a"
    // こたえ, "c" けいさん.
    void lay(const QString& script)
    {
        // An empty script gives no steps, because empty parts are skipped; the rows that never
        // press けいさん rely on this. For "+100" the first character picks the control and the rest
        // gives yen = 100. For "d", "a" and "c" the rest is empty, yen is 0 and is not used.
        for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
            const ChangeControls& c = controls();
            const int yen = step.mid(1).toInt();
            // Chosen afresh for each step, since one press can show or hide the control that the
            // next needs. An unknown letter gives nullptr, which the check below reports together
            // with the step's text.
            QWidget* const target = [&]() -> QWidget* {
                switch (step.at(0).unicode()) {
                case u'+':
                    return c.drawerButtonFor(yen);
                case u'*':
                    return c.drawerPictureFor(yen);
                case u'-':
                    return c.trayButtonFor(yen);
                case u'/':
                    return c.trayPictureFor(yen);
                case u'd':
                    return c.doneButton;
                case u'a':
                    return c.answerButton;
                case u'c':
                    return c.calculateButton;
                default:
                    return nullptr;
                }
            }();
            // Only what the child can see can be pressed.
            QVERIFY2(target && target->isVisible(), qPrintable(step));
            // A real mouse event is sent to the widget itself, so pictures, which are not push
            // buttons, are pressed in the same way as buttons.
            QTest::mouseClick(target, Qt::LeftButton);
        }
    }

    // The tray as a screen reader reads it: the names of the kinds shown, in the tray's order. A picture
    // that does not go with its count shows up in the list.
    QStringList trayContents()
    {
        // Goes through the kinds by rising index, which runs from 1 yen up to 1000 yen, so
        // expected lists start with the smallest piece. A kind with nothing laid is hidden and
        // left out. isVisible() is also false inside a hidden frame, so a tray that is put away
        // reads as an empty list.
        QStringList groups;
        for (int i = 0; i < ChangeControls::PieceCount; ++i) {
            const QPushButton* group = controls().trayButtons.at(i);
            const form::PictureBox* picture = controls().trayPictures.at(i);
            // A mismatch becomes an extra entry instead of an assertion here. The caller's
            // comparison then fails and prints which kind is wrong beside the rest of the tray.
            if (group->isVisible() != picture->isVisible())
                groups << QStringLiteral("picture apart from its count: ") + group->objectName();
            else if (group->isVisible() && picture->accessibleName() != group->accessibleName())
                groups << QStringLiteral("picture named apart: ") + picture->accessibleName();
            else if (group->isVisible())
                groups << group->accessibleName();
        }
        return groups;
    }

    // The drawer shows the kinds its count offers, all or none of them, and never another kind.
    bool drawerShown()
    {
        bool shown = controls().doneButton->isVisible();
        for (int i = 0; i < ChangeControls::PieceCount; ++i) {
            const bool offered = Counting::Offered(m_app->state().Count, ChangeCount::Pieces.at(i));
            if (controls().drawerButtons.at(i)->isVisible() != (shown && offered))
                return !shown; // a mixture fails the caller's comparison
        }
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
        m_app->start();
        registerShop();
        // The cases below count the changes of the child's own sales in any coin and the 1000-yen bill: the
        // level whose tray offers them all, in the design's two rows, and does not ask for the fewest.
        till().controls().levelCommands.at(0).at(AllCoinsLevel - 1)->trigger();
    }

    void cleanup()
    {
        m_app->stop();
        m_app.reset();
    }

    void scenario_data()
    {
        QTest::addColumn<bool>("practice");
        QTest::addColumn<QString>("slots");
        QTest::addColumn<QList<int>>("money");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("phrases");   // said from けいさん on
        QTest::addColumn<QString>("changeShown");   // the change display before the receipt
        QTest::addColumn<QStringList>("tray");      // the tray before the receipt
        QTest::addColumn<QString>("receiptChange"); // on the receipt; empty: no receipt, the screen says why
        QTest::addColumn<QString>("noticeAfterReceipt");

        const QStringList right = {"１００円 3まい", "５０円 1まい", "１０円 3まい"};
        const QStringList sums380 = {" 100円", " 200円", " 300円", " 350円", " 360円", " 370円", " 380円"};
        QTest::newRow("exact") << true << "123" << QList<int>{1000} << "c +100 +100 +100 +50 +10 +10 +10 d"
                               << QStringList{"おつりを かぞえてね"} + sums380 +
                                      QStringList{"ぴったり！ おつりは 380円。よくできました"}
                               << " 380" << QStringList{"１０円 3まい", "５０円 1まい", "１００円 3まい"}
                               << " 380円"
                               << "";
        QTest::newRow("too little")
            << true << "123" << QList<int>{1000} << "c +100 +100 +100 +50 d"
            << QStringList{"おつりを かぞえてね", " 100円", " 200円", " 300円", " 350円",
                           "あと 30円 たりないよ"}
            << "？" << QStringList{"５０円 1まい", "１００円 3まい"} << "" << CountFirst;
        QTest::newRow("too much") << true << "123" << QList<int>{500, 500}
                                  << "c +100 +100 +100 +100 +10 +10 +10 d"
                                  << QStringList{"おつりを かぞえてね",
                                                 " 100円",
                                                 " 200円",
                                                 " 300円",
                                                 " 400円",
                                                 " 410円",
                                                 " 420円",
                                                 " 430円",
                                                 "50円 おおいよ"}
                                  << "？" << QStringList{"１０円 3まい", "１００円 4まい"} << ""
                                  << CountFirst;
        QTest::newRow("taken back, then right")
            << true << "123" << QList<int>{1000} << "c +500 -500 *100 +100 +100 +100 /100 +50 +10 +10 +10 d"
            << QStringList{"おつりを かぞえてね",
                           " 500円",
                           " 0円",
                           " 100円",
                           " 200円",
                           " 300円",
                           " 400円",
                           " 300円",
                           " 350円",
                           " 360円",
                           " 370円",
                           " 380円",
                           "ぴったり！ おつりは 380円。よくできました"}
            << " 380" << QStringList{"１０円 3まい", "５０円 1まい", "１００円 3まい"} << " 380円"
            << "";
        QTest::newRow("too little, then right")
            << true << "123" << QList<int>{1000} << "c +100 +100 +100 +50 d +10 +10 +10 d"
            << QStringList{"おつりを かぞえてね",
                           " 100円",
                           " 200円",
                           " 300円",
                           " 350円",
                           "あと 30円 たりないよ",
                           " 360円",
                           " 370円",
                           " 380円",
                           "ぴったり！ おつりは 380円。よくできました"}
            << " 380" << QStringList{"１０円 3まい", "５０円 1まい", "１００円 3まい"} << " 380円"
            << "";
        QTest::newRow("1 and 5 yen") << true << "4" << QList<int>{1000}
                                     << "c +500 +100 +100 +10 +10 +10 +10 +5 +1 +1 +1 d"
                                     << QStringList{"おつりを かぞえてね",
                                                    " 500円",
                                                    " 600円",
                                                    " 700円",
                                                    " 710円",
                                                    " 720円",
                                                    " 730円",
                                                    " 740円",
                                                    " 745円",
                                                    " 746円",
                                                    " 747円",
                                                    " 748円",
                                                    "ぴったり！ おつりは 748円。よくできました"}
                                     << " 748"
                                     << QStringList{"１円 3まい", "５円 1まい", "１０円 4まい",
                                                    "１００円 2まい", "５００円 1まい"}
                                     << " 748円"
                                     << "";
        QTest::newRow("answer shown")
            << true << "123" << QList<int>{1000} << "c +100 a"
            << QStringList{"おつりを かぞえてね", " 100円",
                           "おつりは こうやって かぞえるよ。620円に 30円で 650円、50円で 700円、300円で "
                           "1000円。おつりは 380円です"}
            << " 380" << QStringList{} << " 380円"
            << "";
        QTest::newRow("no change to count")
            << true << "5" << QList<int>{1000} << "c d"
            << QStringList{"おつりを かぞえてね", "ぴったり！ おつりは 0円。よくできました"} << " 0"
            << QStringList{} << " 0円"
            << "";
        QTest::newRow("receipt before counting") << true << "123" << QList<int>{1000} << "" << QStringList{}
                                                 << "0" << QStringList{} << "" << CountFirst;
        QTest::newRow("practice off")
            << false << "123" << QList<int>{1000} << "c" << QStringList{"おつりは 380円になります"} << " 380"
            << QStringList{} << " 380円"
            << "";
        QTest::newRow("practice off, no calculate")
            << false << "123" << QList<int>{1000} << "" << QStringList{} << "0" << QStringList{} << " 380円"
            << "";
        QTest::newRow("too little money")
            << true << "123" << QList<int>{500} << "c" << QStringList{"あと 120円 たりないよ"} << "0"
            << QStringList{} << ""
            << "あと 120円 たりないよ";
        QTest::newRow("too little money, practice off")
            << false << "123" << QList<int>{100, 100} << "c" << QStringList{"あと 420円 たりないよ"} << "0"
            << QStringList{} << ""
            << "あと 420円 たりないよ";
    }
    void scenario()
    {
        QFETCH(bool, practice);
        QFETCH(QString, slots);
        QFETCH(QList<int>, money);
        QFETCH(QString, steps);
        QFETCH(QString, receiptChange);
        QFETCH(QString, noticeAfterReceipt);
        if (practice)
            till().controls().countChangeCommand->trigger();
        QCOMPARE(till().controls().countChangeCommand->isChecked(), practice);
        sell(slots, money);
        m_app->characters.clear();

        lay(steps);
        QTEST(said(), "phrases");
        QTEST(shownChange(), "changeShown");
        QTEST(trayContents(), "tray");
        QVERIFY(m_app->dialogs->messages.isEmpty());
        const ShopState before = m_app->state();

        m_app->characters.clear();
        QTest::mouseClick(controls().receiptButton, Qt::LeftButton);
        AppFixture::settle();
        if (receiptChange.isEmpty()) {
            // Nothing written, nothing cleared: the screen says why, and so does the character.
            QVERIFY(screens().isLoaded(screens::Name::Change));
            // Checkout wrote the sale onto the receipt; the payment is not written and it is not shown.
            QVERIFY(!screens().receiptScreen().isVisible());
            QCOMPARE(form::text(screens().receiptScreen().controls().changeDisplay), QString());
            QCOMPARE(notice(), noticeAfterReceipt);
            QCOMPARE(said(), QStringList{noticeAfterReceipt});
            QCOMPARE(m_app->state().Tendered, before.Tendered);
            QCOMPARE(m_app->state().SaleTotal, before.SaleTotal);
            QCOMPARE(m_app->state().Count.traySum, before.Count.traySum);
            QTEST(shownChange(), "changeShown");
            QTEST(trayContents(), "tray");
            QVERIFY(form::text(till().controls().namesList) != QString());
            QVERIFY(m_app->dialogs->messages.isEmpty());
            return;
        }
        QVERIFY(!screens().isLoaded(screens::Name::Change));
        QCOMPARE(form::text(screens().receiptScreen().controls().changeDisplay), receiptChange);
        QCOMPARE(m_app->state().Count.stage, ChangeCount::Stage::None);
        QCOMPARE(form::text(till().controls().totalDisplay), "0");
    }

    // The counting practice at the level chosen in the menu: the drawer offers the level's money (the
    // kinds a change of the child's own sale past the level's amounts takes beside it), the character checks
    // the tray as the level asks (the fewest pieces at the levels that ask for them), and the top levels'
    // tray, with the 5000- and 10000-yen bills, stands in three rows inside the same frame.
    void atTheMenusLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("slots");
        QTest::addColumn<QList<int>>("money");
        QTest::addColumn<QList<int>>("offered");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QStringList>("checks"); // what できた said, in order
        const QString praise = QStringLiteral(" いちばん すくない まいすうだね。すごい！");
        const QString fewer = QStringLiteral("もっと すくない まいすうでも できるよ");
        QTest::newRow("10-yen coins") << 1 << "6" << QList<int>{100} << QList<int>{10} << "+10 +10 d"
                                      << QStringList{"ぴったり！ おつりは 20円。よくできました"};
        QTest::newRow("the fewest asked")
            << 4 << "6" << QList<int>{50, 50} << QList<int>{1, 5, 10, 50} << "+10 +5 +5 d -5 -5 +10 d"
            << QStringList{fewer, QStringLiteral("ぴったり！ おつりは 20円。よくできました") + praise};
        QTest::newRow("own change past the level")
            << 1 << "1" << QList<int>{500} << QList<int>{10, 50, 100} << "+100 +100 +100 +50 +10 +10 +10 d"
            << QStringList{"ぴったり！ おつりは 380円。よくできました"};
        QTest::newRow("top level, 1000-yen bills for the 5000")
            << 15 << "5" << QList<int>(10, 1000)
            << QList<int>(ChangeCount::Pieces.begin(), ChangeCount::Pieces.end())
            << "+1000 +1000 +1000 +1000 +1000 +1000 +1000 +1000 +1000 d -1000 -1000 -1000 -1000 -1000 +5000 d"
            << QStringList{fewer, QStringLiteral("ぴったり！ おつりは 9000円。よくできました") + praise};
        QTest::newRow("top level, the 10000-yen bill")
            << 15 << "6" << QList<int>(10, 1000) + QList<int>{50, 10, 10, 10}
            << QList<int>(ChangeCount::Pieces.begin(), ChangeCount::Pieces.end()) << "+10000 d"
            << QStringList{QStringLiteral("ぴったり！ おつりは 10000円。よくできました") + praise};
    }
    void atTheMenusLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, slots);
        QFETCH(QList<int>, money);
        QFETCH(QList<int>, offered);
        QFETCH(QString, steps);
        till().controls().levelCommands.at(0).at(level - 1)->trigger();
        till().controls().countChangeCommand->trigger();
        sell(slots, money);
        lay(QStringLiteral("c"));
        QVERIFY(drawerShown());
        for (const int yen : ChangeCount::Pieces)
            QCOMPARE(controls().drawerButtonFor(yen)->isVisible(), offered.contains(yen));
        // Everything the child presses stands apart: the drawer above the tray, the tray's pieces in its
        // frame, できた and こたえ below it.
        const QRect frame = controls().trayFrame->geometry();
        for (int i = 0; i < ChangeControls::PieceCount; ++i) {
            for (QWidget* w : {static_cast<QWidget*>(controls().drawerPictures.at(i)),
                               static_cast<QWidget*>(controls().drawerButtons.at(i))})
                if (w->isVisible())
                    QVERIFY2(w->geometry().bottom() < controls().trayHeading->geometry().top(),
                             qPrintable(w->objectName()));
        }
        QVERIFY(controls().trayHeading->geometry().bottom() < frame.top());
        QVERIFY(frame.bottom() < controls().doneButton->geometry().top());

        m_app->characters.clear();
        lay(steps);
        for (int i = 0; i < ChangeControls::PieceCount; ++i)
            for (QWidget* w : {static_cast<QWidget*>(controls().trayPictures.at(i)),
                               static_cast<QWidget*>(controls().trayButtons.at(i))})
                if (w->isVisible())
                    QVERIFY2(frame.contains(w->geometry()), qPrintable(w->objectName()));
        QStringList checks;
        for (const QString& words : said())
            if (!words.startsWith(u' ')) // the tray's running sums
                checks << words;
        QTEST(checks, "checks");
        QCOMPARE(m_app->state().Count.stage, ChangeCount::Stage::Shown);
        QVERIFY(m_app->dialogs->messages.isEmpty());
    }

    // The practice's level grows with the child through the screens. Three changes counted right move the
    // menu's level up, said and kept in the shop's file, and the next sale's tray offers the new level's
    // money; two wrong できた show the answer as こたえ does, counted on; three missed sales move the level
    // back down without a word about it. Each attempt is recorded at the level its sale was counted at.
    void levelGrowsWithTheChild()
    {
        const auto menuLevel = [this] {
            Q_EMIT till().controls().practiceMenu->menu()->aboutToShow();
            return till().controls().levelMenus.at(0)->title();
        };
        const auto keptLevel = [this] {
            const Outcome<PracticeSettings::LessonSettings> kept = PracticeSettings::lessons(m_app->path());
            return kept ? kept->level(PracticeSettings::Lesson::CountChange) : -1;
        };
        // A sale of あめ (80円) paid with 100円, its change of 20円 tried as `steps` say, then the receipt.
        const auto sale = [this](const QString& steps) {
            sell(QStringLiteral("6"), {100});
            m_app->characters.clear();
            lay(QStringLiteral("c ") + steps);
            const QStringList words = said();
            QTest::mouseClick(controls().receiptButton, Qt::LeftButton);
            AppFixture::settle();
            return words;
        };
        // The drawer offers the money of `level` for a change of 20円.
        const auto offersLevel = [this](int level) {
            const QList<int> kinds = Lessons::TrayMoney(Lessons::LevelNumbered(level), 20);
            for (const int yen : ChangeCount::Pieces)
                if (controls().drawerButtonFor(yen)->isVisible() != kinds.contains(yen))
                    return false;
            return true;
        };
        // Levels 8 and 9 offer different money: 1 and 5-yen coins at 8, the 1000-yen bill at 9.
        QVERIFY(Lessons::TrayMoney(Lessons::LevelNumbered(8), 20) !=
                Lessons::TrayMoney(Lessons::LevelNumbered(9), 20));
        till().controls().levelCommands.at(0).at(7)->trigger();
        till().controls().countChangeCommand->trigger();

        const QString right = QStringLiteral(
            "ぴったり！ おつりは 20円。よくできました いちばん すくない まいすうだね。すごい！");
        QCOMPARE(sale(QStringLiteral("+10 +10 d")).last(), right);
        QCOMPARE(sale(QStringLiteral("+10 +10 d")).last(), right);
        QCOMPARE(menuLevel(), "おつりを じぶんで かぞえる　レベル 8");
        QCOMPARE(sale(QStringLiteral("+10 +10 d")).mid(3), (QStringList{right, "レベル 9に なったよ！"}));
        QCOMPARE(menuLevel(), "おつりを じぶんで かぞえる　レベル 9");
        QCOMPARE(keptLevel(), 9);

        // The next sale's tray follows the level; two misses show the answer, laid out and counted on.
        sell(QStringLiteral("6"), {100});
        lay(QStringLiteral("c"));
        QVERIFY(drawerShown());
        QVERIFY(offersLevel(9));
        m_app->characters.clear();
        lay(QStringLiteral("d d"));
        QCOMPARE(said(),
                 (QStringList{"あと 20円 たりないよ",
                              "おつりは こうやって かぞえるよ。80円に 20円で 100円。おつりは 20円です"}));
        QCOMPARE(shownChange(), " 20");
        QVERIFY(!drawerShown());
        QVERIFY(controls().coinSlot(1)->isVisible());
        QCOMPARE(controls().coinSlot(1)->accessibleName(), "１０円");
        QTest::mouseClick(controls().receiptButton, Qt::LeftButton);
        AppFixture::settle();
        QVERIFY(!screens().isLoaded(screens::Name::Change));

        // こたえ is a missed sale too; the third in a row moves the level down, shown, never said.
        sale(QStringLiteral("a"));
        QCOMPARE(menuLevel(), "おつりを じぶんで かぞえる　レベル 9");
        const QStringList third = sale(QStringLiteral("+10 d d"));
        QCOMPARE(third.last(), "おつりは こうやって かぞえるよ。80円に 20円で 100円。おつりは 20円です");
        QVERIFY(!third.join(u'/').contains(QStringLiteral("レベル")));
        QCOMPARE(menuLevel(), "おつりを じぶんで かぞえる　レベル 8");
        QCOMPARE(keptLevel(), 8);
        sell(QStringLiteral("6"), {100});
        lay(QStringLiteral("c"));
        QVERIFY(offersLevel(8));
        QVERIFY(m_app->dialogs->messages.isEmpty());

        RecordsStore store;
        QVERIFY(store.open(QDir(m_app->path())));
        const Outcome<QList<Records::Attempt>> attempts = store.attempts(Records::Guest);
        QVERIFY(attempts);
        QList<int> levels;
        QList<bool> shown;
        for (const Records::Attempt& a : *attempts) {
            QCOMPARE(a.lesson, Records::CountLesson);
            levels << a.level;
            shown << a.answerShown;
        }
        QCOMPARE(levels, (QList<int>{8, 8, 8, 9, 9, 9}));
        QCOMPARE(shown, (QList<bool>{false, false, false, true, true, true}));
    }

    // The drawer and the tray stand as designed below the top levels, and come back there on the same
    // screen after a count in the top level's wide tray (the level chosen anew while the sale is open).
    void designedTrayComesBack()
    {
        const auto geometries = [this] {
            QList<QRect> out;
            for (int i = 0; i < ChangeControls::PieceCount; ++i)
                out << controls().drawerPictures.at(i)->geometry()
                    << controls().drawerButtons.at(i)->geometry() << controls().trayPictures.at(i)->geometry()
                    << controls().trayButtons.at(i)->geometry();
            return out << controls().trayHeading->geometry() << controls().trayFrame->geometry();
        };
        const auto countAt = [this](int level) {
            till().controls().levelCommands.at(0).at(level - 1)->trigger();
            controls().clearButton->click();
            controls().moneyButtonFor(1000)->click();
            lay(QStringLiteral("c"));
        };
        till().controls().countChangeCommand->trigger();
        sell(QStringLiteral("6"), {1000});
        lay(QStringLiteral("c"));
        const QList<QRect> designed = geometries();
        // The 1000-yen bill's controls as the design has them: beside the 100- and 500-yen coins.
        QCOMPARE(controls().drawerButtonFor(1000)->geometry().top(),
                 controls().drawerButtonFor(100)->geometry().top());
        QVERIFY(controls().drawerButtonFor(5000)->isHidden());
        countAt(15);
        QVERIFY(controls().drawerButtonFor(5000)->isVisible());
        QVERIFY(geometries() != designed);
        countAt(AllCoinsLevel);
        QVERIFY(controls().drawerButtonFor(5000)->isHidden());
        QCOMPARE(geometries(), designed);
    }

    // While the child counts, the drawer and the tray stand where the money was, and the coin grid stays
    // away; once counted right only the tray stays; こたえ and クリア put everything back as outside
    // practice.
    void whatShowsWhen()
    {
        till().controls().countChangeCommand->trigger();
        sell(QStringLiteral("123"), {1000});
        lay(QStringLiteral("c"));
        QVERIFY(drawerShown());
        QVERIFY(controls().trayFrame->isVisible());
        QVERIFY(controls().answerButton->isVisible());
        for (QWidget* w : controls().moneyButtons)
            QVERIFY(w->isHidden());
        for (QWidget* w : controls().coinSlots)
            QVERIFY(w->isHidden());
        QCOMPARE(notice(), "おつりを かぞえてね");

        // けいさん again keeps the tray the child laid.
        lay(QStringLiteral("+100 +100 c"));
        QCOMPARE(trayContents(), QStringList{"１００円 2まい"});
        QCOMPARE(m_app->state().Count.traySum, Amount(200));

        lay(QStringLiteral("+100 +50 +10 +10 +10 d"));
        QVERIFY(!drawerShown());
        QVERIFY(controls().trayFrame->isVisible());
        for (QWidget* w : controls().trayButtons)
            QVERIFY(!w->isVisible() || !w->isEnabled()); // the tray counted right takes nothing back
        QVERIFY(!controls().answerButton->isVisible());
        for (QWidget* w : controls().moneyButtons)
            QVERIFY(w->isHidden());
        for (QWidget* w : controls().coinSlots)
            QVERIFY(w->isHidden());

        // けいさん after a count that came out right lays the change out as the till does.
        lay(QStringLiteral("c"));
        QVERIFY(controls().trayFrame->isHidden());
        QCOMPARE(trayContents(), QStringList{});
        QVERIFY(controls().coinSlot(1)->isVisible());
        QCOMPARE(controls().coinSlot(1)->accessibleName(), "１００円");
        for (QWidget* w : controls().moneyButtons)
            QVERIFY(w->isHidden());

        QTest::mouseClick(controls().clearButton, Qt::LeftButton);
        QVERIFY(!drawerShown());
        QVERIFY(controls().trayFrame->isHidden());
        QCOMPARE(trayContents(), QStringList{});
        for (QWidget* w : controls().moneyButtons)
            QVERIFY(w->isVisible());
        QCOMPARE(shownChange(), "0");
        QCOMPARE(notice(), QString());
        QCOMPARE(m_app->state().Count.stage, ChangeCount::Stage::None);

        // こたえ: the coins as the till lays them out.
        for (int yen : {500, 500})
            controls().moneyButtonFor(yen)->click();
        lay(QStringLiteral("c +10 a"));
        QVERIFY(!drawerShown());
        QVERIFY(controls().trayFrame->isHidden());
        QCOMPARE(controls().coinSlot(1)->accessibleName(), "１００円");
        QCOMPARE(controls().coinSlot(7)->accessibleName(), "１０円");
        QVERIFY(controls().coinSlot(1)->isVisible());
    }

    // Items added on the register and a new checkout: a count for the old total is dropped.
    void anotherTotalStartsAgain()
    {
        // Slots 1 and 2 come to 270, so the first count is towards 730 and has reached 600 when
        // slot 3 raises the total to 620. The 1000 yen stays handed over, which makes the new
        // change 380.
        till().controls().countChangeCommand->trigger();
        sell(QStringLiteral("12"), {1000});
        lay(QStringLiteral("c +500 +100"));
        till().controls().slotButton(3)->click();
        till().controls().checkoutButton->click();
        QCOMPARE(m_app->state().Count.stage, ChangeCount::Stage::None);
        QVERIFY(controls().trayFrame->isHidden());
        QCOMPARE(shownChange(), "0");
        m_app->characters.clear();
        // These seven pieces add up to exactly 380, so できた is right only if the 600 yen of the
        // dropped count has left the tray.
        lay(QStringLiteral("c +100 +100 +100 +50 +10 +10 +10 d"));
        QCOMPARE(said().last(), "ぴったり！ おつりは 380円。よくできました");
    }

    // Every new control reached by the keyboard and named for screen readers.
    void keyboardAndNames()
    {
        till().controls().countChangeCommand->trigger();
        sell(QStringLiteral("123"), {1000});
        // Space on けいさん starts the count, then Space and Return each lay one 100-yen piece: 200.
        // Space on the tray's button takes one back: 100. That one piece is why a single tray
        // button appears among the stops below.
        QTest::keyClick(controls().calculateButton, Qt::Key_Space);
        QTest::keyClick(controls().drawerButtonFor(100), Qt::Key_Space);
        QTest::keyClick(controls().drawerButtonFor(100), Qt::Key_Return);
        QCOMPARE(m_app->state().Count.traySum, Amount(200));
        QTest::keyClick(controls().trayButtonFor(100), Qt::Key_Space);
        QCOMPARE(m_app->state().Count.traySum, Amount(100));

        // The focus chain is a ring through the window's widgets, so the walk begins at the first
        // drawer button and ends when it comes round to it. Only widgets that Tab would stop at
        // are listed: those with a Tab focus policy, shown and enabled.
        QStringList stops;
        QWidget* first = controls().drawerButtonFor(1);
        QWidget* w = first;
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&change()) && w->isEnabled())
                stops << w->objectName() + u'=' + w->accessibleName();
            w = w->nextInFocusChain();
        } while (w != first);
        QCOMPARE(stops,
                 QStringList({"drawerButton1=１円", "drawerButton2=５円", "drawerButton3=１０円",
                              "drawerButton4=５０円", "drawerButton5=１００円", "drawerButton6=５００円",
                              "drawerButton7=１０００円", "trayButton5=１００円 1まい", "doneButton=できた",
                              "answerButton=こたえ", "calculateButton=けいさん", "clearButton=クリア",
                              "receiptButton=レシート"}));
        // The pictures are not Tab stops, so their names are checked here against the text on the
        // matching buttons.
        for (int i = 0; i < ChangeControls::PieceCount; ++i)
            QCOMPARE(controls().drawerPictures.at(i)->accessibleName(),
                     controls().drawerButtons.at(i)->text());
        QCOMPARE(form::text(controls().trayButtonFor(100)), "×1");
        QCOMPARE(controls().trayHeading->text(), "おつり");

        // The menu: れんしゅう(R) between 設定(S) and 終了(E), with its one check item.
        QCOMPARE(till().controls().practiceMenu->text(), "れんしゅう(&R)");
        QCOMPARE(till().controls().countChangeCommand->text(), "おつりを じぶんで かぞえる");
        QVERIFY(till().controls().countChangeCommand->isCheckable());
        QStringList bar;
        for (QAction* action : till().findChild<QMenuBar*>()->actions())
            bar << action->text();
        QCOMPARE(bar, QStringList({"設定(&S)", "れんしゅう(&R)", "終了(&E)"}));
    }

    // The tray never runs out of room: the largest change the till allows, counted out in pieces.
    void largestChange()
    {
        // 32 presses of 1000 and 765 yen in smaller money make 32765. Less the 80-yen product,
        // 32685 is left: 32 of 1000, one of 500, one of 100, one of 50, three of 10 and one of 5,
        // exactly what is laid below.
        till().controls().countChangeCommand->trigger();
        sell(QStringLiteral("6"), {}); // 80 yen
        for (int press = 0; press < 32; ++press)
            controls().moneyButtonFor(1000)->click();
        for (int yen : {500, 100, 100, 50, 10, 5})
            controls().moneyButtonFor(yen)->click();
        QCOMPARE(m_app->state().Tendered, Amount(32765));
        lay(QStringLiteral("c"));
        for (int press = 0; press < 32; ++press)
            controls().drawerButtonFor(1000)->click();
        lay(QStringLiteral("+500 +100 +50 +10 +10 +10 +5 d"));
        QCOMPARE(said().last(), "ぴったり！ おつりは 32685円。よくできました");
        QCOMPARE(trayContents(), QStringList({"５円 1まい", "１０円 3まい", "５０円 1まい", "１００円 1まい",
                                              "５００円 1まい", "１０００円 32まい"}));
        QCOMPARE(form::text(controls().trayButtonFor(1000)), "×32");
    }

    // The choice is the shop's: kept in its pipora.mdb beside the catalogue and read at the next start.
    void choiceKeptPerShop()
    {
        QVERIFY(!m_app->state().CountChange);
        till().controls().countChangeCommand->trigger();
        QVERIFY(m_app->state().CountChange);
        QCOMPARE(*PracticeSettings::countChange(m_app->path()), true);

        m_app->stop();
        m_app->start();
        QVERIFY(till().controls().countChangeCommand->isChecked());
        QVERIFY(m_app->state().CountChange);
        // The catalogue is as the registration left it.
        CatalogueStore store;
        QVERIFY(store.open(QDir(m_app->path())));
        QCOMPARE(store.record().name(1), "りんご");
        store.close();

        till().controls().countChangeCommand->trigger();
        QVERIFY(!m_app->state().CountChange);
        QCOMPARE(*PracticeSettings::countChange(m_app->path()), false);
        QVERIFY(m_app->dialogs->messages.isEmpty());
    }

    // A file that cannot keep the choice is left as it was and says so; the switch holds for this run.
    void fileThatCannotKeepTheChoice()
    {
        // The bytes are read while the file can still be written, to compare with afterwards. The
        // test needs a user who is bound by file permissions; on Unix a superuser could write to
        // the file regardless.
        QFile file(m_app->path(CatalogueStore::FileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        QVERIFY(
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));

        till().controls().countChangeCommand->trigger();
        QCOMPARE(m_app->dialogs->messages.size(), 1);
        QCOMPARE(m_app->dialogs->messages.first().title, "商品データベース");
        QVERIFY(m_app->dialogs->messages.first().text.contains("読み取り専用"));
        QVERIFY(m_app->dialogs->messages.first().text.contains("ファイルはそのままにしてあります。"));
        QVERIFY(m_app->state().CountChange);
        QVERIFY(till().controls().countChangeCommand->isChecked());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        file.close();
        // Writing is allowed again before the sale goes on and before cleanup() stops the program
        // and does away with the fixture.
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        // "？" shows that けいさん began a count. Had the failed write switched practice off, the
        // display would read " 380".
        sell(QStringLiteral("123"), {1000});
        lay(QStringLiteral("c"));
        QCOMPARE(shownChange(), "？");
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots. The
// class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestPractice)
#include "tst_practice.moc"
