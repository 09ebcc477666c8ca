// The paying lesson driven through the whole program: the register's れんしゅう menu, the lessons' levels
// kept in the shop's file, and the child paying at the character's shop (too little, enough, the change
// counted on step by step, the answer after two misses, a level reached), each child with levels of her own
// and every task recorded for her. The shop is a copy of the sample shop; the character records what it is
// asked to say.

#include "animated_character.h"
#include "app_fixture.h"
#include "attempt_saver.h"
#include "catalogue_store.h"
#include "character_host.h"
#include "child_chooser.h"
#include "fake_pacing.h"
#include "lessons.h"
#include "paying_screen.h"
#include "register_screen.h"

#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <algorithm>

using Lessons::Pieces;

class TestPaying : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    ScreenRegistry& screens() { return *m_app->registry; }
    RegisterScreen& till() { return screens().registerScreen(); }
    PayingScreen& shop() { return screens().payingScreen(); }
    const PayingControls& controls() { return shop().controls(); }
    const Lessons::Level& level() { return Lessons::LevelNumbered(shop().progress().level); }
    QString notice() { return form::text(controls().notice); }

    // What the paying screen's character said, in order.
    QStringList said() const
    {
        QStringList words;
        for (const QString& entry : m_app->characterLog(QStringLiteral("paying")))
            if (entry.startsWith(QStringLiteral("Speak ")))
                words << entry.mid(6);
        return words;
    }

    void copySampleShop()
    {
        QDirIterator files(QStringLiteral(PIPORA_SAMPLE_SHOP), QDir::Files);
        while (files.hasNext()) {
            const QString from = files.next();
            const QString to = m_app->path(QFileInfo(from).fileName());
            QVERIFY(QFile::copy(from, to));
            QVERIFY(QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
    }

    // Opens the paying lesson at `level` through the register's menu.
    void openAt(int levelNumber)
    {
        till().controls().levelCommands.at(2).at(levelNumber - 1)->trigger();
        till().controls().payingCommand->trigger();
        QVERIFY(screens().isLoaded(screens::Name::Paying));
        QCOMPARE(shop().progress().level, levelNumber);
    }

    // Presses the wallet's money, one piece each.
    void pay(const Pieces& pieces)
    {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            for (int n = 0; n < pieces.at(i); ++n)
                controls().walletButtonFor(Lessons::Money.at(i))->click();
    }

    // The smallest single piece of the level that pays the total with change; else the total exactly.
    Pieces enough()
    {
        const int total = shop().task().total.value();
        Pieces out{};
        for (int yen : level().money)
            if (yen > total) {
                out.at(std::size_t(Lessons::moneyIndex(yen))) = 1;
                return out;
            }
        return *Lessons::FewestPieces(total, level().money);
    }

    // Lets the counting on run to its end: it goes on as the event loop comes round, checked at each turn.
    void waitForCounting()
    {
        QVERIFY(QTest::qWaitFor([this] { return !shop().counting(); }));
    }

    // Pays enough, lets the change be counted on, and goes on to the next task.
    void payRight()
    {
        pay(enough());
        controls().payButton->click();
        waitForCounting();
        controls().nextButton->click();
    }

    // Children laid into the shop's file while the program is stopped.
    QList<Records::Child> addChildren(const QStringList& names)
    {
        RecordsStore store;
        QList<Records::Child> added;
        if (!store.open(QDir(m_app->path())))
            return added;
        for (const QString& name : names)
            if (const Outcome<Records::Child> child = store.addChild(name, 0xB3E5FC, QStringLiteral("dog"));
                child)
                added << *child;
        return added;
    }

    // Who plays, chosen as the child does: the register's button, then her button in the picker.
    void pick(qint64 child)
    {
        QTest::mouseClick(till().controls().childButton, Qt::LeftButton);
        ChildPicker* picker = till().controls().childChooser->picker();
        QVERIFY(picker);
        QToolButton* button = picker->buttonFor(child);
        QVERIFY(button);
        button->click();
        QCOMPARE(till().controls().childChooser->chosen(), child);
    }

    // A child's level of a lesson as kept in her records (0: never set).
    int keptLevel(qint64 child, const QString& lesson)
    {
        RecordsStore store;
        if (!store.open(QDir(m_app->path())))
            return -1;
        const Outcome<int> level = store.level(child, lesson);
        return level ? *level : -1;
    }

    // The attempts saved so far: the screens hand them over to the saving thread, which is waited for.
    QList<Records::Attempt> attempts(std::optional<qint64> child = std::nullopt)
    {
        AttemptSaver::waitForAll();
        RecordsStore store;
        if (!store.open(QDir(m_app->path())))
            return {};
        const Outcome<QList<Records::Attempt>> all = store.attempts(child);
        return all ? *all : QList<Records::Attempt>{};
    }

    // A lesson's level menu as the child sees it when she opens れんしゅう.
    QString menuTitle(int lesson)
    {
        Q_EMIT till().controls().practiceMenu->menu()->aboutToShow();
        return till().controls().levelMenus.at(std::size_t(lesson))->title();
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
        copySampleShop();
        m_app->start();
        AppFixture::settle();
    }

    void cleanup()
    {
        m_app->stop();
        m_app.reset();
    }

    // Too little asks for the rest and changes nothing else; enough has the change counted on aloud, one
    // phrase a Speak, each step's pieces appearing as it is said.
    void tooLittleThenEnough_data()
    {
        QTest::addColumn<int>("level");
        QTest::newRow("first level, 10-yen coins") << 1;
        QTest::newRow("to 500 yen") << 6;
        QTest::newRow("to 1000 yen, odd yen") << 10;
        QTest::newRow("top level") << 15;
    }
    void tooLittleThenEnough()
    {
        QFETCH(int, level);
        openAt(level);
        const Lessons::Task task = shop().task();
        QVERIFY(task.total.value() >= this->level().minTotal && task.total.value() <= this->level().maxTotal);
        QCOMPARE(said(), QStringList({task.totalSpeech}));
        QCOMPARE(form::text(controls().totalLabel), task.totalSpeech);
        // Only the level's money is in the wallet.
        for (std::size_t i = 0; i < Lessons::Money.size(); ++i)
            QCOMPARE(controls().walletButtons.at(i)->isVisible(),
                     this->level().money.contains(Lessons::Money.at(i)));

        // One piece of the smallest kind, or nothing when that alone would pay: too little.
        const int smallest = this->level().money.first();
        Pieces little{};
        if (smallest < task.total.value())
            little.at(std::size_t(Lessons::moneyIndex(smallest))) = 1;
        pay(little);
        controls().payButton->click();
        const QString missing =
            QStringLiteral("あと %1円 ください").arg(task.total.value() - Lessons::sumOf(little));
        QCOMPARE(said().last(), missing);
        QCOMPARE(notice(), missing);
        QVERIFY(!shop().counting());
        QCOMPARE(shop().task().items, task.items);
        QCOMPARE(shop().task().total, task.total);
        QCOMPARE(shop().progress().missesOnTask, 1);

        controls().clearButton->click();
        QCOMPARE(form::text(controls().paidDisplay), "0");
        const Pieces payment = enough();
        pay(payment);
        const qint64 paid = Lessons::sumOf(payment);
        QCOMPARE(form::text(controls().paidDisplay), QString::number(paid));
        const qsizetype before = said().size();
        controls().payButton->click();

        const std::optional<Lessons::CountingOn> expected =
            Lessons::CountOn(task.total, static_cast<qint16>(paid), this->level().money);
        QVERIFY(expected);
        // The first words are said at once; the change's pieces wait for their phrases.
        QVERIFY(shop().counting());
        QCOMPARE(shop().stepsShown(), 0);
        for (QWidget* picture : controls().changePictures)
            QVERIFY(!picture->isVisible());
        waitForCounting();
        QStringList counted;
        for (const Lessons::CountStep& step : expected->steps)
            counted << step.phrase;
        counted << expected->closing;
        const QStringList after = said().mid(before);
        QCOMPARE(after.mid(1), counted);
        QCOMPARE(after.first(),
                 paid == task.total.value()
                     ? QStringLiteral("ぴったり！ ちょうど %1円。すごいね").arg(task.total.value())
                     : QStringLiteral("ありがとう。おつりを どうぞ"));
        QCOMPARE(shop().stepsShown(), expected->steps.size());
        for (const Lessons::CountStep& step : expected->steps) {
            QVERIFY(controls().changePictureFor(step.piece)->isVisible());
            QCOMPARE(form::text(controls().changeCountFor(step.piece)),
                     QStringLiteral("×%1").arg(step.count));
        }
        QVERIFY(controls().nextButton->isVisible());
        // A task right after one miss moves nothing.
        QCOMPARE(shop().progress().level, level);

        controls().nextButton->click();
        QCOMPARE(said().last(), shop().task().totalSpeech);
        QCOMPARE(form::text(controls().paidDisplay), "0");
        QVERIFY(controls().walletHeading->isVisible());
        QVERIFY(m_app->dialogs->messages.isEmpty());
    }

    // Each step's pieces appear with its phrase, not before: the screen goes on only when the character has
    // said the phrase before (here: when the event loop comes round).
    void piecesAppearOneByOne()
    {
        openAt(6);
        pay(enough());
        controls().payButton->click();
        const qsizetype stepCount =
            Lessons::CountOn(shop().task().total, static_cast<qint16>(Lessons::sumOf(shop().paid())),
                             level().money)
                ->steps.size();
        QStringList seen;
        for (int turn = 0; turn < 50 && shop().counting(); ++turn) {
            seen << QString::number(shop().stepsShown());
            QCoreApplication::processEvents();
        }
        seen.removeDuplicates();
        QStringList each;
        for (int n = 0; n <= stepCount; ++n)
            each << QString::number(n);
        QCOMPARE(seen, each);
    }

    // The real character: every phrase of the counting on is said, none dropped from its queue, each begun
    // only once the phrase before has finished. Its pacing is what is checked, not the sound: the program's
    // own characters run on a clock and a voice of the test's, moved on by hand.
    void realCharacterSaysEveryStep()
    {
        FakePacingClock clock;
        FakeVoice::Log voiced;
        m_app->stop();
        m_app->start(Agent::charactersOn(clock, voiced));
        // The clock moved on with the event loop: the screen goes on from the character's signals.
        const auto paced = [&clock](const std::function<bool()>& done) {
            for (int ms = 0; ms < 120000 && !done(); ms += 10) {
                clock.advance(10);
                QCoreApplication::processEvents();
            }
            return done();
        };
        openAt(6);
        auto* character = dynamic_cast<AnimatedCharacter*>(shop().character());
        QVERIFY(character);
        character->silenceVoice();
        QStringList begun;
        connect(character, &AnimatedCharacter::requestStarted, this, [&](const QString& request) {
            if (request.startsWith(QStringLiteral("Speak ")))
                begun << request.mid(6);
        });
        QVERIFY(paced([&] { return !character->isBusy(); }));
        begun.clear();
        const Pieces payment = enough();
        pay(payment);
        QVERIFY(paced([&] { return !character->isBusy(); }));
        begun.clear();
        controls().payButton->click();
        const std::optional<Lessons::CountingOn> expected = Lessons::CountOn(
            shop().task().total, static_cast<qint16>(Lessons::sumOf(payment)), level().money);
        QVERIFY(paced([&] { return !shop().counting(); }));
        QStringList counted;
        for (const Lessons::CountStep& step : expected->steps)
            counted << step.phrase;
        counted << expected->closing;
        QVERIFY(paced([&] { return begun.mid(1) == counted; }));
        QCOMPARE(begun.mid(1), counted);
        // Every phrase reached the voice, in order.
        for (const QString& phrase : counted)
            QVERIFY2(voiced.contains(phrase), qPrintable(phrase));
        // The characters go before the clock and the voices they use.
        m_app->stop();
    }

    // A level chosen on the menu while the lesson is open holds from its next task.
    void levelChosenWhileOpen()
    {
        openAt(2);
        till().controls().levelCommands.at(2).at(11)->trigger();
        QCOMPARE(shop().progress().level, 2);
        pay(enough());
        controls().payButton->click();
        waitForCounting();
        controls().nextButton->click();
        QCOMPARE(shop().progress().level, 12);
        QVERIFY(shop().task().total.value() >= level().minTotal);
    }

    // Two misses on one task: the shopkeeper shows how to pay and counts it; three such tasks in a row go
    // down a level, never said.
    void answerAfterTwoMisses()
    {
        openAt(3);
        for (int task = 1; task <= 3; ++task) {
            const Lessons::Task shown = shop().task();
            controls().payButton->click(); // nothing paid
            QVERIFY(!shop().counting());
            controls().payButton->click();
            QVERIFY(shop().counting());
            QCOMPARE(said().last(), "こうやって はらえるよ");
            QCOMPARE(Lessons::sumOf(shop().paid()), shown.total.value());
            waitForCounting();
            QCOMPARE(said().last(),
                     QStringLiteral("%1円 ちょうど ですね。おつりは ありません").arg(shown.total.value()));
            controls().nextButton->click();
        }
        QCOMPARE(shop().progress().level, 2);
        QCOMPARE(form::text(controls().levelLabel), "レベル 2");
        for (const QString& words : said())
            QVERIFY2(!words.contains("レベル"), qPrintable(words));
        QCOMPARE(PracticeSettings::lessons(m_app->path())->level(PracticeSettings::Lesson::Paying), 2);
    }

    // Three right in a row go up a level, said last; the level is the shop's, kept in its file and shown by
    // the register's menu at the next start.
    void levelKept()
    {
        openAt(4);
        for (int task = 1; task <= 3; ++task) {
            pay(enough());
            controls().payButton->click();
            waitForCounting();
            controls().nextButton->click();
        }
        QCOMPARE(shop().progress().level, 5);
        QVERIFY(said().contains("レベル 5に なったよ！"));
        const Outcome<PracticeSettings::LessonSettings> kept = PracticeSettings::lessons(m_app->path());
        QVERIFY(kept);
        QCOMPARE(kept->level(PracticeSettings::Lesson::Paying), 5);
        QCOMPARE(kept->level(PracticeSettings::Lesson::CountChange), 1);

        m_app->stop();
        m_app->start();
        QCOMPARE(till().controls().levelMenus.at(2)->title(), "おかいもの　レベル 5");
        QVERIFY(till().controls().levelCommands.at(2).at(4)->isChecked());
        QCOMPARE(till().controls().levelMenus.at(0)->title(), "おつりを じぶんで かぞえる　レベル 1");
        till().controls().payingCommand->trigger();
        QCOMPARE(shop().progress().level, 5);
        QCOMPARE(form::text(controls().levelLabel), "レベル 5");
    }

    // The menu: the three lessons and their levels; the two practices that change the register's own sales
    // are one or the other; the choice and the levels are the shop's.
    void menu()
    {
        const RegisterControls& c = till().controls();
        QStringList entries;
        for (QAction* action : c.practiceMenu->menu()->actions())
            entries << action->text();
        QCOMPARE(entries, QStringList({"おつりを じぶんで かぞえる", "おきゃくさんが くるよ", "おかいもの",
                                       "レベル", "おつりを じぶんで かぞえる　レベル 1",
                                       "おきゃくさんが くるよ　レベル 1", "おかいもの　レベル 1"}));
        for (const QList<QAction*>& levels : c.levelCommands)
            QCOMPARE(levels.size(), Lessons::Levels().size());

        c.customerCommand->trigger();
        QVERIFY(m_app->state().CustomerComes);
        QVERIFY(!m_app->state().CountChange);
        c.countChangeCommand->trigger();
        QVERIFY(m_app->state().CountChange);
        QVERIFY(!m_app->state().CustomerComes);
        QVERIFY(!c.customerCommand->isChecked());
        c.customerCommand->trigger();
        c.levelCommands.at(1).at(8)->trigger();
        QCOMPARE(c.levelMenus.at(1)->title(), "おきゃくさんが くるよ　レベル 9");

        m_app->stop();
        m_app->start();
        const RegisterControls& again = till().controls();
        QVERIFY(again.customerCommand->isChecked());
        QVERIFY(!again.countChangeCommand->isChecked());
        QVERIFY(m_app->state().CustomerComes);
        QCOMPARE(m_app->state().LessonLevels, (std::array<int, 3>{1, 9, 1}));
        QVERIFY(m_app->dialogs->messages.isEmpty());
    }

    // A file from before the lessons (the counting switch only) opens as it did: counting on, no customer,
    // every lesson at level 1; opening it writes nothing.
    void olderFile()
    {
        m_app->stop();
        QVERIFY(PracticeSettings::saveCountChange(m_app->path(), true));
        m_app->start();
        const RegisterControls& c = till().controls();
        QVERIFY(c.countChangeCommand->isChecked());
        QVERIFY(!c.customerCommand->isChecked());
        QCOMPARE(m_app->state().LessonLevels, (std::array<int, 3>{1, 1, 1}));
        QCOMPARE(c.levelMenus.at(2)->title(), "おかいもの　レベル 1");
    }

    // Each child's levels are her own: the menu shows, and the paying lesson uses and moves, the levels of
    // the child chosen; another child brings hers; the guest's (the shop's) stay as they were.
    void childrenHaveLevelsOfTheirOwn()
    {
        till().controls().levelCommands.at(2).at(2)->trigger(); // the shop's paying level: 3
        m_app->stop();
        const QList<Records::Child> children =
            addChildren({QStringLiteral("はなこ"), QStringLiteral("たろう")});
        QCOMPARE(children.size(), 2);
        const qint64 hanako = children.at(0).id;
        const qint64 taro = children.at(1).id;
        m_app->start();
        QCOMPARE(menuTitle(2), "おかいもの　レベル 3");

        // はなこ starts every lesson at level 1, whatever the shop's are, and moves her own.
        pick(hanako);
        QCOMPARE(m_app->state().LevelsOf, hanako);
        QCOMPARE(m_app->state().LessonLevels, (std::array<int, 3>{1, 1, 1}));
        QCOMPARE(menuTitle(2), "おかいもの　レベル 1");
        openAt(4);
        QCOMPARE(keptLevel(hanako, Records::PayingLesson), 4);
        for (int task = 1; task <= 3; ++task)
            payRight();
        QCOMPARE(shop().progress().level, 5);
        QCOMPARE(keptLevel(hanako, Records::PayingLesson), 5);
        QCOMPARE(menuTitle(2), "おかいもの　レベル 5");
        // Her tasks are recorded at the level each was made for.
        QList<int> levels;
        for (const Records::Attempt& a : attempts(hanako))
            levels << a.level;
        QCOMPARE(levels, (QList<int>{4, 4, 4}));
        levels.clear();

        // たろう, chosen while the lesson is open: the task under way is still はなこ's, his level comes with
        // the next one; his menu choice is his own.
        pick(taro);
        QCOMPARE(menuTitle(2), "おかいもの　レベル 1");
        QCOMPARE(shop().progress().level, 5);
        payRight();
        QCOMPARE(shop().progress().level, 1);
        payRight();
        QCOMPARE(form::text(controls().levelLabel), "レベル 1");
        till().controls().levelCommands.at(0).at(6)->trigger();
        QCOMPARE(menuTitle(0), "おつりを じぶんで かぞえる　レベル 7");
        QCOMPARE(keptLevel(taro, Records::CountLesson), 7);
        QCOMPARE(keptLevel(taro, Records::PayingLesson), 0);
        QCOMPARE(keptLevel(hanako, Records::CountLesson), 0);
        for (const Records::Attempt& a : attempts(hanako))
            levels << a.level;
        QCOMPARE(levels, (QList<int>{4, 4, 4, 5}));
        QCOMPARE(attempts(taro).size(), 1);
        QCOMPARE(attempts(taro).at(0).level, 1);

        // The guest's levels are the shop's, untouched by either child.
        const Outcome<PracticeSettings::LessonSettings> shopLevels = PracticeSettings::lessons(m_app->path());
        QVERIFY(shopLevels);
        QCOMPARE(shopLevels->levels, (std::array<int, 3>{1, 1, 3}));
        pick(Records::Guest);
        QCOMPARE(m_app->state().LevelsOf, Records::Guest);
        QCOMPARE(menuTitle(2), "おかいもの　レベル 3");
        QCOMPARE(menuTitle(0), "おつりを じぶんで かぞえる　レベル 1");
        controls().nextButton->click();
        QCOMPARE(shop().progress().level, 3);

        // The next start finds the child chosen last with her levels.
        pick(hanako);
        m_app->stop();
        m_app->start();
        QCOMPARE(menuTitle(2), "おかいもの　レベル 5");
        QVERIFY(till().controls().levelCommands.at(2).at(4)->isChecked());
        QVERIFY(m_app->dialogs->messages.isEmpty());
    }

    // Every task is recorded for the child who pays: the task's level and total, what she paid when it
    // ended, the total as what was right, her first try's pieces in the order taken, the try that was
    // right (0 with the answer shown).
    void taskRecorded_data()
    {
        QTest::addColumn<int>("taskLevel");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("tries");
        QTest::newRow("right at once") << 6 << "enough" << 1;
        QTest::newRow("right at once, the top bills") << 13 << "enough" << 1;
        QTest::newRow("too little, then enough") << 6 << "little enough" << 2;
        QTest::newRow("the answer after two misses") << 6 << "little again" << 0;
    }
    void taskRecorded()
    {
        QFETCH(int, taskLevel);
        QFETCH(QString, script);
        QFETCH(int, tries);
        m_app->stop();
        const QList<Records::Child> children =
            addChildren({QStringLiteral("はなこ"), QStringLiteral("たろう")});
        m_app->start();
        pick(children.at(1).id);
        openAt(taskLevel);
        const Lessons::Task task = shop().task();
        QList<int> firstTry;
        for (const QString& step : script.split(u' ')) {
            if (step == u"enough") {
                if (firstTry.isEmpty())
                    for (std::size_t i = 0; i < Lessons::Money.size(); ++i)
                        for (int n = 0; n < enough().at(i); ++n)
                            firstTry << Lessons::Money.at(i);
                pay(enough());
            } else if (step == u"little") {
                firstTry << level().money.first();
                controls().walletButtonFor(level().money.first())->click();
            }
            controls().payButton->click();
            if (step == u"little")
                controls().clearButton->click();
        }
        QVERIFY(shop().counting());
        const int handedOver = int(Lessons::sumOf(shop().paid()));
        waitForCounting();
        QVERIFY(!shop().recorder().lastFailure());

        QVERIFY(attempts(children.at(0).id).isEmpty());
        const QList<Records::Attempt> saved = attempts(children.at(1).id);
        QCOMPARE(saved.size(), 1);
        const Records::Attempt& a = saved.at(0);
        QCOMPARE(a.lesson, Records::PayingLesson);
        QCOMPARE(a.level, taskLevel);
        QCOMPARE(a.total, task.total.value());
        QCOMPARE(a.rightChange, task.total.value());
        QCOMPARE(a.tendered, handedOver);
        QVERIFY(a.tendered >= a.total);
        QCOMPARE(a.laidOut, firstTry);
        QCOMPARE(a.tries, tries);
        QCOMPARE(a.answerShown, tries == 0);
        QVERIFY(a.when.isValid());
        QVERIFY(a.durationMs >= 0);
        QVERIFY(m_app->dialogs->messages.isEmpty());
    }

    // A save that fails never reaches the child: the change is counted on as always, no message; it is
    // logged.
    void failedSaveKeptFromTheChild()
    {
        m_app->stop();
        addChildren({QStringLiteral("はなこ")});
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("block"));
            db.setDatabaseName(m_app->path(QStringLiteral("pipora.mdb")));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(
                q.exec(QStringLiteral("CREATE TRIGGER block BEFORE INSERT ON 記録 BEGIN SELECT RAISE(ABORT, "
                                      "'full'); END")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("block"));
        m_app->start();
        openAt(2);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("an attempt could not be saved")));
        pay(enough());
        controls().payButton->click();
        QVERIFY(shop().counting());
        waitForCounting();
        QVERIFY(shop().recorder().lastFailure());
        QVERIFY(controls().nextButton->isVisible());
        QVERIFY(m_app->dialogs->messages.isEmpty());
        QVERIFY(attempts().isEmpty());
    }

    // The screenshots of the README, written when PIPORA_SCREENSHOT_DIR names a folder: the wallet with money
    // being paid, and the change being counted on.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("PIPORA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            QSKIP("PIPORA_SCREENSHOT_DIR not set");
        openAt(6);
        // A task of the shop's own products whose change takes two steps or more.
        for (int tries = 0; tries < 200; ++tries) {
            const Lessons::Task& task = shop().task();
            const int change = 500 - task.total.value();
            if (!task.builtInPrices && task.items.size() >= 2 && change % 100 != 0 && change > 100)
                break;
            shop().nextTask();
        }
        shop().show();
        Pieces payment{};
        payment.at(std::size_t(Lessons::moneyIndex(500))) = 1;
        pay(payment);
        controls().payButton->click();
        while (shop().counting() && shop().stepsShown() < 2)
            QCoreApplication::processEvents();
        QVERIFY(shop().grab().save(folder + QStringLiteral("/paying-counting-on.png")));
        waitForCounting();

        // The wallet of the top level, every kind of money in it, part of the total paid.
        till().controls().levelCommands.at(2).at(14)->trigger();
        controls().nextButton->click();
        QCOMPARE(shop().progress().level, 15);
        payment = {};
        payment.at(std::size_t(Lessons::moneyIndex(1000))) = 1;
        payment.at(std::size_t(Lessons::moneyIndex(100))) = 2;
        pay(payment);
        QVERIFY(shop().grab().save(folder + QStringLiteral("/paying-wallet.png")));
    }
};

QTEST_MAIN(TestPaying)
#include "tst_paying.moc"
