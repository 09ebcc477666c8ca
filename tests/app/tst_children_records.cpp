// The children and their records driven through the whole program: a child chosen on the register with the
// picker, added, renamed and removed on the adult's screen from 設定, each counted change saved for the child
// who plays, a save that fails kept from the child, and the report's CSV written.

#include "app_fixture.h"
#include "attempt_saver.h"
#include "change_screen.h"
#include "child_chooser.h"
#include "children_screen.h"
#include "own_home.h"
#include "records_store.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "report_screen.h"
#include "texts.h"

#include <QButtonGroup>
#include <QFile>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Whether Qt Charts is loaded into this process now.
bool chartsMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Charts.so");
}

} // namespace

class TestChildrenRecords : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    ScreenRegistry& screens() { return *m_app->registry; }
    RegisterScreen& till() { return screens().registerScreen(); }
    ChangeScreen& change() { return screens().changeScreen(); }
    RegistrationScreen& settings() { return screens().registrationScreen(); }
    QDir shop() const { return QDir(m_app->path()); }

    // Children laid into the shop's file before the program starts.
    QList<Records::Child> addChildren(const QStringList& names)
    {
        RecordsStore store;
        QList<Records::Child> added;
        if (!store.open(shop()))
            return added;
        for (const QString& name : names)
            if (const Outcome<Records::Child> child = store.addChild(name, 0xFFB3BA, QStringLiteral("cat"));
                child)
                added << *child;
        return added;
    }

    // The attempts saved so far: the screens hand them over to the saving thread, which is waited for.
    QList<Records::Attempt> attempts(std::optional<qint64> child = std::nullopt)
    {
        AttemptSaver::waitForAll();
        RecordsStore store;
        if (!store.open(shop()))
            return {};
        const Outcome<QList<Records::Attempt>> all = store.attempts(child);
        return all ? *all : QList<Records::Attempt>{};
    }

    // The child the file keeps: the choice is handed over to the saving thread too, which is waited for.
    qint64 chosenInFile()
    {
        AttemptSaver::waitForAll();
        RecordsStore store;
        if (!store.open(shop()))
            return -1;
        const Outcome<qint64> id = store.chosenChild();
        return id ? *id : -1;
    }

    // Six products: 120, 150, 350, 252, 1000, 80 yen.
    void registerShop() { QVERIFY(m_app->registerLessonShop()); }

    // Practice on, a sale of the slots pressed ("12"), the money handed over, けいさん, and the child's
    // steps:
    // "+100" a piece from the drawer, "-100" one back out of the tray, "d" できた, "a" こたえ.
    void countChange(const QString& slots, const QList<int>& money, const QString& script)
    {
        till().setCountChange(true);
        for (const QChar k : slots)
            till().controls().slotButton(k.digitValue())->click();
        till().controls().checkoutButton->click();
        for (int yen : money)
            change().controls().moneyButtonFor(yen)->click();
        change().controls().calculateButton->click();
        for (const QString& step : script.split(u' ', Qt::SkipEmptyParts)) {
            const ChangeControls& c = change().controls();
            const int yen = step.mid(1).toInt();
            QWidget* target = step == u"d"            ? c.doneButton
                              : step == u"a"          ? c.answerButton
                              : step.startsWith(u'+') ? c.drawerButtonFor(yen)
                                                      : c.trayButtonFor(yen);
            QVERIFY2(target->isVisible(), qPrintable(step));
            QTest::mouseClick(target, Qt::LeftButton);
        }
    }

    void startApp()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
    }

private Q_SLOTS:
    void init() { startApp(); }
    void cleanup()
    {
        // What the screens handed over is saved before the shop's folder goes: a save into a folder gone
        // would be refused, and the log tells a refusal once a run only.
        AttemptSaver::waitForAll();
        if (m_app)
            m_app->stop();
        m_app.reset();
    }

    // The register shows who plays; one press in the picker chooses, and the next start finds the same child.
    void childChosenOnTheRegister()
    {
        const QList<Records::Child> children =
            addChildren({QStringLiteral("はなこ"), QStringLiteral("たろう")});
        QCOMPARE(children.size(), 2);
        m_app->start();
        QPushButton* button = till().controls().childButton;
        QVERIFY(button->isVisible());
        QCOMPARE(button->text(), Records::GuestName);

        QTest::mouseClick(button, Qt::LeftButton);
        ChildPicker* picker = till().controls().childChooser->picker();
        QVERIFY(picker && picker->isVisible());
        QVERIFY(picker->buttonFor(Records::Guest));
        QTest::mouseClick(picker->buttonFor(children.at(1).id), Qt::LeftButton);
        AppFixture::settle();
        QVERIFY(!till().controls().childChooser->picker());
        QCOMPARE(button->text(), QStringLiteral("たろう"));
        QCOMPARE(chosenInFile(), children.at(1).id);
        QVERIFY(m_app->dialogs->messages.isEmpty());

        m_app->stop();
        m_app->start();
        QCOMPARE(till().controls().childButton->text(), QStringLiteral("たろう"));

        // Back to the guest: nobody chosen.
        QTest::mouseClick(till().controls().childButton, Qt::LeftButton);
        QTest::mouseClick(till().controls().childChooser->picker()->buttonFor(Records::Guest),
                          Qt::LeftButton);
        QCOMPARE(till().controls().childButton->text(), Records::GuestName);
        QCOMPARE(chosenInFile(), Records::Guest);
    }

    // One press on a child's sticker on the register chooses her: she stands pressed in, the strip under the
    // sign and the lessons' levels follow, the file keeps her for the next start; the guest's sticker
    // chooses nobody.
    void childChosenWithOnePress()
    {
        const QList<Records::Child> children =
            addChildren({QStringLiteral("はなこ"), QStringLiteral("たろう")});
        m_app->start();
        registerShop();
        const RegisterControls& c = till().controls();
        QCOMPARE(till().controls().childChooser->shown(),
                 (QList<qint64>{Records::Guest, children.at(0).id, children.at(1).id}));
        QVERIFY(c.childStickers.at(2)->isVisible());
        QVERIFY(!c.childStickers.at(3)->isVisible());
        QVERIFY(!c.childNames.at(3)->isVisible());
        QCOMPARE(c.childNames.at(2)->text(), QStringLiteral("たろう"));
        QVERIFY(c.childStickers.at(0)->isChecked());

        QTest::mouseClick(c.childStickers.at(2), Qt::LeftButton);
        QVERIFY(!till().controls().childChooser->picker());
        QCOMPARE(chosenInFile(), children.at(1).id);
        QCOMPARE(c.childButton->text(), QStringLiteral("たろう"));
        QCOMPARE(m_app->state().LevelsOf, children.at(1).id);
        QVERIFY(c.childStickers.at(2)->isChecked());
        QVERIFY(!c.childStickers.at(0)->isChecked());
        // A second press on the one who plays keeps her.
        QTest::mouseClick(c.childStickers.at(2), Qt::LeftButton);
        QVERIFY(c.childStickers.at(2)->isChecked());
        QCOMPARE(chosenInFile(), children.at(1).id);
        QVERIFY(m_app->dialogs->messages.isEmpty());

        m_app->stop();
        m_app->start();
        QVERIFY(till().controls().childStickers.at(2)->isChecked());
        QTest::mouseClick(till().controls().childStickers.at(0), Qt::LeftButton);
        QCOMPARE(chosenInFile(), Records::Guest);
        QCOMPARE(till().controls().childButton->text(), Records::GuestName);
    }

    // Which stickers the register's row shows: none without children, the guest and every child of a family,
    // the first four of a class with the chosen child always among them; the strip under the sign says how
    // many are left off the row.
    void stickersOnTheRow_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<int>("chosen");       // index of the child chosen, -1: the guest
        QTest::addColumn<QList<int>>("shown"); // indexes of the children shown, -1: the guest
        QTest::addColumn<int>("more");         // children not on the row
        QTest::newRow("no children") << 0 << -1 << QList<int>{} << 0;
        QTest::newRow("one child") << 1 << 0 << QList<int>{-1, 0} << 0;
        QTest::newRow("a family of four") << 4 << 3 << QList<int>{-1, 0, 1, 2, 3} << 0;
        QTest::newRow("a family of five") << 5 << 0 << QList<int>{-1, 0, 1, 2, 3} << 1;
        QTest::newRow("a class, one of the first chosen") << 30 << 1 << QList<int>{-1, 0, 1, 2, 3} << 26;
        QTest::newRow("a class, a later one chosen") << 30 << 17 << QList<int>{-1, 0, 1, 2, 17} << 26;
        QTest::newRow("a class, the guest") << 40 << -1 << QList<int>{-1, 0, 1, 2, 3} << 36;
    }
    void stickersOnTheRow()
    {
        QFETCH(int, children);
        QFETCH(int, chosen);
        QFETCH(QList<int>, shown);
        QFETCH(int, more);
        QStringList names;
        for (int i = 0; i < children; ++i)
            names << QStringLiteral("こ%1").arg(i + 1);
        const QList<Records::Child> added = addChildren(names);
        QCOMPARE(added.size(), children);
        if (chosen >= 0) {
            RecordsStore store;
            QVERIFY(store.open(shop()));
            QVERIFY(store.choose(added.at(chosen).id));
        }
        m_app->start();
        const RegisterControls& c = till().controls();
        QList<qint64> ids;
        for (int i : shown)
            ids << (i < 0 ? Records::Guest : added.at(i).id);
        QCOMPARE(c.childChooser->shown(), ids);
        for (std::size_t k = 0; k < ChildStickerCount; ++k) {
            QCOMPARE(c.childStickers.at(k)->isVisible(), qsizetype(k) < ids.size());
            QCOMPARE(c.childNames.at(k)->isVisible(), qsizetype(k) < ids.size());
            if (qsizetype(k) < ids.size())
                QCOMPARE(c.childStickers.at(k)->isChecked(),
                         ids.at(qsizetype(k)) == c.childChooser->chosen());
        }
        const QString name = chosen < 0 ? Records::GuestName : added.at(chosen).name;
        if (more == 0)
            QCOMPARE(c.childButton->text(), name);
        else
            QCOMPARE(c.childButton->text(), QStringLiteral("%1　　ほかの子 %2人 ▸").arg(name).arg(more));
        // The rest of a class through the picker: two presses, and she takes the row's last place.
        if (children > int(ChildStickerCount)) {
            QTest::mouseClick(c.childButton, Qt::LeftButton);
            QTest::mouseClick(c.childChooser->picker()->buttonFor(added.last().id), Qt::LeftButton);
            QCOMPARE(c.childChooser->shown().last(), added.last().id);
            QVERIFY(c.childStickers.back()->isChecked());
            QCOMPARE(c.childNames.back()->text(), added.last().name);
        }
    }

    // The chooser keeps off the register's own controls: none of its buttons and names overlaps them.
    void chooserCoversNothing()
    {
        m_app->start();
        const RegisterControls& c = till().controls();
        QList<QWidget*> chooser = {c.childButton};
        for (std::size_t k = 0; k < ChildStickerCount; ++k)
            chooser << c.childStickers.at(k) << c.childNames.at(k);
        for (QWidget* mine : chooser)
            for (QWidget* w : c.inSight)
                if (w != mine)
                    QVERIFY2(!mine->geometry().intersects(w->geometry()),
                             qPrintable(mine->objectName() + u' ' + w->objectName()));
    }

    // 設定 → 子ども: adding, a refused name that changes nothing, renaming, and removing after asking.
    void childrenAddedRenamedRemoved()
    {
        m_app->start();
        QTest::mouseClick(settings().controls().childrenButton, Qt::LeftButton);
        ChildrenScreen* adult = settings().childrenScreen();
        QVERIFY(adult && adult->isVisible());
        const ChildrenScreen::Controls& c = adult->controls();

        c.nameBox->setText(QStringLiteral("はなこ"));
        c.stickers->button(2)->click(); // うさぎ
        QTest::mouseClick(c.addButton, Qt::LeftButton);
        QCOMPARE(adult->children().size(), 1);
        QCOMPARE(adult->children().at(0).sticker, QStringLiteral("rabbit"));
        const qint64 hanako = adult->children().at(0).id;

        // A name taken: refused with a message, nothing added.
        adult->select(Records::Guest);
        c.nameBox->setText(QStringLiteral("はなこ"));
        QTest::mouseClick(c.addButton, Qt::LeftButton);
        QCOMPARE(m_app->dialogs->messages.size(), 1);
        QVERIFY(m_app->dialogs->messages.at(0).stop);
        QCOMPARE(adult->children().size(), 1);

        adult->select(hanako);
        c.nameBox->setText(QStringLiteral("はな"));
        QTest::mouseClick(c.renameButton, Qt::LeftButton);
        QCOMPARE(adult->children().at(0).name, QStringLiteral("はな"));
        QCOMPARE(c.list->item(0)->text(), QStringLiteral("はな"));

        // A counted change for her, so that removing has records to take.
        {
            RecordsStore store;
            QVERIFY(store.open(shop()));
            Records::Attempt a;
            a.child = hanako;
            a.when = QDateTime::currentDateTimeUtc();
            a.lesson = QStringLiteral("count");
            QVERIFY(store.record(a));
        }
        // いいえ keeps her; はい removes her with her records, and the question said so.
        m_app->dialogs->questionAnswers = {false, true};
        adult->select(hanako);
        QTest::mouseClick(c.removeButton, Qt::LeftButton);
        QCOMPARE(adult->children().size(), 1);
        QVERIFY(m_app->dialogs->messages.last().question);
        QVERIFY(m_app->dialogs->messages.last().text.contains(QStringLiteral("記録")));
        QCOMPARE(attempts(hanako).size(), 1);
        QTest::mouseClick(c.removeButton, Qt::LeftButton);
        QVERIFY(adult->children().isEmpty());
        QVERIFY(attempts().isEmpty());
    }

    // A press hands the choice over to the saving thread, in line with the attempts: a change counted
    // straight after it is the new child's, at her own level (held since the children were read, not read
    // at the press), and the file has the choice by the time it has that attempt. Levels moved while a
    // child played are hers again when she is chosen back; the next start finds the last one chosen.
    void choiceInLineWithTheAttempts()
    {
        const QList<Records::Child> children =
            addChildren({QStringLiteral("はなこ"), QStringLiteral("たろう")});
        {
            RecordsStore store;
            QVERIFY(store.open(shop()));
            QVERIFY(store.setLevel(children.at(1).id, Records::CountLesson, 4));
        }
        m_app->start();
        registerShop();
        const qint64 hanako = children.at(0).id;
        const qint64 taro = children.at(1).id;
        const auto press = [&](std::size_t sticker) { till().controls().childStickers.at(sticker)->click(); };
        const auto countLevel = [&] { return m_app->state().LessonLevels.at(0); };

        press(2); // たろう
        QCOMPARE(m_app->state().LevelsOf, taro);
        QCOMPARE(countLevel(), 4);
        countChange(QStringLiteral("12"), {500}, QStringLiteral("+100 +100 +10 +10 +10 d"));
        QVERIFY(!change().recorder().lastFailure()); // waits for the attempt only, not for what follows
        {
            RecordsStore store;
            QVERIFY(store.open(shop()));
            QCOMPARE(*store.chosenChild(), taro);
            const Outcome<QList<Records::Attempt>> saved = store.attempts();
            QVERIFY(saved);
            QCOMPARE(saved->size(), 1);
            QCOMPARE(saved->at(0).child, taro);
            QCOMPARE(saved->at(0).level, 4);
        }

        press(1); // はなこ, who never had a level, moved to 3 on the menu
        QCOMPARE(countLevel(), 1);
        till().controls().levelCommands.at(0).at(2)->trigger();
        press(2);
        QCOMPARE(countLevel(), 4);
        press(1);
        QCOMPARE(countLevel(), 3);
        QCOMPARE(till().controls().childButton->text(), QStringLiteral("はなこ"));
        QVERIFY(m_app->dialogs->messages.isEmpty());

        // Restarted without waiting for the saving thread: the choice is there all the same.
        m_app->stop();
        m_app->start();
        QCOMPARE(till().controls().childChooser->chosen(), hanako);
        QCOMPARE(till().controls().childButton->text(), QStringLiteral("はなこ"));
        QCOMPARE(m_app->state().LessonLevels.at(0), 3);
        QCOMPARE(chosenInFile(), hanako);
    }

    // A choice the file refuses (here: the child removed meanwhile by another program) never reaches the
    // child: no message; it is logged, and the file's choice shows when the window comes forward again.
    void refusedChoiceLogged()
    {
        const QList<Records::Child> children =
            addChildren({QStringLiteral("はなこ"), QStringLiteral("たろう")});
        m_app->start();
        registerShop();
        {
            RecordsStore store;
            QVERIFY(store.open(shop()));
            QVERIFY(store.removeChild(children.at(1).id));
        }
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("the child chosen could not be kept")));
        till().controls().childStickers.at(2)->click();
        QCOMPARE(chosenInFile(), Records::Guest);
        QVERIFY(m_app->dialogs->messages.isEmpty());
        till().controls().childChooser->refresh();
        QCOMPARE(till().controls().childChooser->chosen(), Records::Guest);
        QCOMPARE(till().controls().childChooser->shown(), (QList<qint64>{Records::Guest, children.at(0).id}));
    }

    // A class child with the longest name: the strip still says that more children are there, her name cut
    // short to leave room for it; the full name is the strip's accessible name.
    void longNameGivesWayToTheSign()
    {
        QStringList names;
        for (int i = 0; i < 7; ++i)
            names << QStringLiteral("こ%1").arg(i + 1);
        const QString longest = QStringLiteral("ながいなまえのおんなのこ");
        QCOMPARE(longest.size(), RecordsStore::ChildNameLimit);
        names << longest;
        const QList<Records::Child> added = addChildren(names);
        QCOMPARE(added.size(), 8);
        m_app->start();
        const RegisterControls& c = till().controls();
        c.childChooser->choose(added.last().id);
        const QString text = c.childButton->text();
        QVERIFY2(text.endsWith(QStringLiteral("ほかの子 4人 ▸")), qPrintable(text));
        QVERIFY2(text.contains(u'…'), qPrintable(text));
        QVERIFY(QFontMetrics(c.childButton->font()).horizontalAdvance(text) +
                    c.childButton->iconSize().width() <=
                c.childButton->width());
        QVERIFY(c.childButton->accessibleName().contains(longest));
    }

    // A class is forty: the 41st is refused on the screen, and the add button is off at forty.
    void fortyChildren()
    {
        QStringList names;
        for (int i = 1; i <= RecordsStore::ChildLimit - 1; ++i)
            names << QStringLiteral("こ%1").arg(i);
        QCOMPARE(addChildren(names).size(), RecordsStore::ChildLimit - 1);
        m_app->start();
        settings().openChildren();
        ChildrenScreen* adult = settings().childrenScreen();
        adult->controls().nameBox->setText(QStringLiteral("さいご"));
        QTest::mouseClick(adult->controls().addButton, Qt::LeftButton);
        QCOMPARE(adult->children().size(), RecordsStore::ChildLimit);
        QVERIFY(!adult->controls().addButton->isEnabled());
        adult->select(Records::Guest);
        adult->controls().nameBox->setText(QStringLiteral("もうひとり"));
        QVERIFY(!adult->add());
        QCOMPARE(adult->children().size(), RecordsStore::ChildLimit);
    }

    // Each counted change is saved for the child who plays: what she laid on the first try, the try that
    // was right (0 when the answer was shown), and the sale's amounts.
    void countedChangeRecorded_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("laidOut");
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("answerShown");
        // 120 + 150 = 270 yen, 500 handed over: 230 yen change, past the first level's amounts, so its tray
        // offers the 100-yen coin beside its 10-yen coins.
        QTest::newRow("right at once")
            << "+100 +100 +10 +10 +10 d" << QList<int>{100, 100, 10, 10, 10} << 1 << false;
        QTest::newRow("a piece taken back before the check")
            << "+100 +100 +100 -100 +10 +10 +10 d" << QList<int>{100, 100, 10, 10, 10} << 1 << false;
        QTest::newRow("right on the second try")
            << "+100 +100 +10 d +10 +10 d" << QList<int>{100, 100, 10} << 2 << false;
        QTest::newRow("answer shown") << "+100 d a" << QList<int>{100} << 0 << true;
    }
    void countedChangeRecorded()
    {
        QFETCH(QString, script);
        QFETCH(QList<int>, laidOut);
        QFETCH(int, tries);
        QFETCH(bool, answerShown);
        const QList<Records::Child> children =
            addChildren({QStringLiteral("はなこ"), QStringLiteral("たろう")});
        m_app->start();
        registerShop();
        till().controls().childChooser->choose(children.at(1).id);

        countChange(QStringLiteral("12"), {500}, script);
        QVERIFY(!change().recorder().lastFailure());
        QCOMPARE(attempts(children.at(0).id).size(), 0);
        const QList<Records::Attempt> saved = attempts(children.at(1).id);
        QCOMPARE(saved.size(), 1);
        const Records::Attempt& a = saved.at(0);
        QCOMPARE(a.lesson, QStringLiteral("count"));
        QCOMPARE(a.total, 270);
        QCOMPARE(a.tendered, 500);
        QCOMPARE(a.rightChange, 230);
        QCOMPARE(a.laidOut, laidOut);
        QCOMPARE(a.tries, tries);
        QCOMPARE(a.answerShown, answerShown);
        QVERIFY(a.when.isValid());
        QVERIFY(a.durationMs >= 0);
        // The child's screen shows no score: nothing but the change and what the character says.
        QVERIFY(m_app->dialogs->messages.isEmpty());
    }

    // A counted change is recorded at the level the menu shows for counting the change: the chosen child's
    // own (1 until she has one), or the shop's with the guest.
    void countedChangeAtTheMenusLevel_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<int>("menuLevel"); // 0: none chosen on the menu
        QTest::addColumn<int>("recorded");
        QTest::newRow("a child at her level") << true << 5 << 5;
        QTest::newRow("a child who never chose one") << true << 0 << 1;
        QTest::newRow("the guest at the shop's level") << false << 3 << 3;
    }
    void countedChangeAtTheMenusLevel()
    {
        QFETCH(bool, child);
        QFETCH(int, menuLevel);
        QFETCH(int, recorded);
        const QList<Records::Child> children = addChildren({QStringLiteral("はなこ")});
        m_app->start();
        registerShop();
        // The shop's level is 2 before anyone is chosen: a child's level never comes from it.
        till().controls().levelCommands.at(0).at(1)->trigger();
        const qint64 who = child ? children.at(0).id : Records::Guest;
        till().controls().childChooser->choose(who);
        if (menuLevel > 0)
            till().controls().levelCommands.at(0).at(menuLevel - 1)->trigger();
        countChange(QStringLiteral("12"), {500}, QStringLiteral("+100 +100 +10 +10 +10 d"));
        const QList<Records::Attempt> saved = attempts(who);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0).lesson, Records::CountLesson);
        QCOMPARE(saved.at(0).level, recorded);
    }

    // Nobody chosen: the attempt is the guest's. クリア before the check saves nothing.
    void guestAndDroppedAttempts()
    {
        m_app->start();
        registerShop();
        countChange(QStringLiteral("1"), {500}, QStringLiteral("+100"));
        change().controls().clearButton->click();
        QVERIFY(attempts().isEmpty());
        change().controls().moneyButtonFor(500)->click();
        change().controls().calculateButton->click();
        for (int yen : {100, 100, 100, 50, 10, 10, 10})
            QTest::mouseClick(change().controls().drawerButtonFor(yen), Qt::LeftButton);
        QTest::mouseClick(change().controls().doneButton, Qt::LeftButton);
        const QList<Records::Attempt> saved = attempts(Records::Guest);
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.at(0).rightChange, 380);
        QCOMPARE(saved.at(0).tries, 1);
    }

    // A save that fails never reaches the child: no message, the change shown as always; it is logged.
    void failedSaveKeptFromTheChild()
    {
        addChildren({QStringLiteral("はなこ")});
        {
            // The records' table takes no row (a trigger refuses it), whoever runs the test.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("block"));
            db.setDatabaseName(shop().filePath(QStringLiteral("pipora.mdb")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(
                q.exec(QStringLiteral("CREATE TRIGGER block BEFORE INSERT ON 記録 BEGIN SELECT RAISE(ABORT, "
                                      "'full'); END")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("block"));
        m_app->start();
        registerShop();
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("an attempt could not be saved")));
        countChange(QStringLiteral("12"), {500}, QStringLiteral("+100 +100 +10 +10 +10 d"));
        QVERIFY(change().recorder().lastFailure());
        QVERIFY(m_app->dialogs->messages.isEmpty());
        QCOMPARE(form::text(change().controls().changeDisplay).remove(u' '), QStringLiteral("230"));
        QVERIFY(attempts().isEmpty());
    }

    // 設定 → きろく: the report shows the chosen child; the CSV goes into the documents folder, with a BOM
    // and the Japanese header, one line an attempt.
    void reportAndCsv()
    {
        OwnHome home;
        QVERIFY(home.isValid());
        QVERIFY(QDir().mkpath(home.path(QStringLiteral("書類"))));
        QVERIFY(home.setDocuments(QStringLiteral("$HOME/書類")));
        const QList<Records::Child> children = addChildren({QStringLiteral("はなこ")});
        m_app->start();
        registerShop();
        till().controls().childChooser->choose(children.at(0).id);
        countChange(QStringLiteral("12"), {500}, QStringLiteral("+100 +100 +10 d +10 +10 d"));

        // Qt Charts is the report's alone: loaded with its module when the report first opens.
        QVERIFY(!chartsMapped());
        QTest::mouseClick(settings().controls().reportButton, Qt::LeftButton);
        ReportScreen* report = settings().reportScreen();
        QVERIFY(report && report->isVisible());
        QVERIFY(chartsMapped());
        QVERIFY(report->controls().charts);
        for (const char* chart : {"attemptsChart", "shareChart", "levelChart"})
            QVERIFY2(report->controls().charts->findChild<QWidget*>(QLatin1String(chart)), chart);
        QCOMPARE(report->data().child.child.id, children.at(0).id);
        QCOMPARE(report->data().child.recent.size(), 1);
        QCOMPARE(report->controls().recent->rowCount(), 1);
        QCOMPARE(report->controls().recent->item(0, 1)->text(), QStringLiteral("おつり"));
        QCOMPARE(report->data().child.mistakes.tooLittle, 1);
        QCOMPARE(report->controls().overview->rowCount(), 1);

        QTest::mouseClick(report->controls().csvButton, Qt::LeftButton);
        QCOMPARE(m_app->dialogs->messages.size(), 1);
        QVERIFY(!m_app->dialogs->messages.at(0).stop);
        const QStringList files =
            QDir(home.path(QStringLiteral("書類"))).entryList({QStringLiteral("*.csv")});
        QCOMPARE(files.size(), 1);
        QFile csv(home.path(QStringLiteral("書類/") + files.at(0)));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines =
            QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), RecordsStore::csvHeader().join(u','));
        QVERIFY(lines.at(1).contains(QStringLiteral("はなこ")));
        // The lesson as the menu names it, never its id.
        QVERIFY(lines.at(1).contains(u',' + texts::registerScreen::CountChangeCommand + u','));

        // A second export never overwrites the first.
        QTest::mouseClick(report->controls().csvButton, Qt::LeftButton);
        QCOMPARE(QDir(home.path(QStringLiteral("書類"))).entryList({QStringLiteral("*.csv")}).size(), 2);
        // A folder that cannot take it: refused with a message, no file left.
        const Outcome<QString> refused = report->exportCsv(home.path(QStringLiteral("ない")));
        QVERIFY(!refused);
    }
};

QTEST_MAIN(TestChildrenRecords)
#include "tst_children_records.moc"
