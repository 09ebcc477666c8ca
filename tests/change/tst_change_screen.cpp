// The change screen driven as a child would: money handed over, the change shown, said and laid out as coins,
// the receipt written and the register made ready for the next sale. The character records instead of
// speaking; every test runs in a start directory of its own.

#include "change_screen.h"
#include "fake_dialogs.h"
#include "receipt_screen.h"
#include "recording_characters.h"
#include "register_screen.h"
#include "screen_registry.h"
#include "shop_state.h"
#include "tendering.h"
#include "twips.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <array>

namespace {

// Title of the message box shown when an amount would go out of range; outOfRangeIsRefused()
// compares it.
const QString InputError = QStringLiteral("入力エラー");

// The test's own coin files, each of a size of its own so a slot tells which picture it shows.
const QMap<int, QString> CoinFiles = {{500, QStringLiteral("500e.gif")},
                                      {100, QStringLiteral("100e.gif")},
                                      {50, QStringLiteral("50e.gif")},
                                      {10, QStringLiteral("10e.gif")}};
// The keys also decide how verifyPlaces() checks a place: money listed here must show a picture of
// exactly this size, anything else must show the drawer's picture. CoinFiles, CoinNames and this
// map therefore need the same four keys.
const QMap<int, QSize> CoinFileSizes = {{500, {70, 70}}, {100, {66, 66}}, {50, {62, 62}}, {10, {58, 58}}};
const QMap<int, QString> CoinNames = {{500, QStringLiteral("５００円")},
                                      {100, QStringLiteral("１００円")},
                                      {50, QStringLiteral("５０円")},
                                      {10, QStringLiteral("１０円")}};
// Every kind of money the change is laid out in, by the name its picture reads, and the drawer's pictures of
// those without a coin file.
const QMap<int, QString> PieceNames = {
    {1000, QStringLiteral("１０００円")}, {500, QStringLiteral("５００円")},
    {100, QStringLiteral("１００円")},    {50, QStringLiteral("５０円")},
    {10, QStringLiteral("１０円")},       {5, QStringLiteral("５円")},
    {1, QStringLiteral("１円")}};
// Holds just the kinds of PieceNames that CoinFileSizes lacks. A kind in neither map would make
// verifyPlaces() ask for a picture with an empty resource name.
const QMap<int, QString> PieceArt = {{1000, QStringLiteral(":/money/1000yen.svg")},
                                     {5, QStringLiteral(":/money/5yen.svg")},
                                     {1, QStringLiteral(":/money/1yen.svg")}};

// Lets the effects of a click finish. processEvents() called outside an event loop does not carry
// out deleteLater(), so the deferred deletes are sent by hand first; without that a screen that
// was put away would still exist when a test checks that it is gone.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// The log of one spoken message: the character comes up, speaks and goes away again. The words are
// compared exactly, so the space in front of an amount (" 100円") has to be passed along.
QStringList announcement(const QString& words)
{
    return {QStringLiteral("Show"), QStringLiteral("Speak ") + words, QStringLiteral("Hide")};
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each row of
// data. The helpers above the slots use QVERIFY and QCOMPARE too; a failure there marks the test
// as failed but returns from the helper only, so the calling test goes on.
class TestChangeScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_shop;
    // What the screens are given: a shop state, dialogs and characters of this test's own.
    ShopState m_state;
    // Replaced for each test, so its messages start empty; a test that expects no message box
    // checks that they still are.
    std::unique_ptr<FakeDialogs> m_dialogs;
    RecordingCharacters::Log m_log;
    // Works on the state, the dialogs and the log above, so it has to be made after them and go
    // before them. Being declared last gives the same order if the object is destroyed without
    // cleanup().
    std::unique_ptr<ScreenRegistry> m_registry;

    // The log is shared by the characters of all screens, each entry starting with its host. For
    // "change" the entry "change: Hide" matches the prefix of 6 + 2 characters and comes back as
    // "Hide"; the order of the entries is kept.
    QStringList logOf(const QString& host) const
    {
        QStringList entries;
        for (const QString& entry : m_log.entries())
            if (entry.startsWith(host + QStringLiteral(": ")))
                entries << entry.mid(host.size() + 2);
        return entries;
    }

    // Looks at the change screen's character alone, so entries logged under another host never
    // disturb a comparison.
    QStringList said() const { return logOf(QStringLiteral("change")); }

    // Checkout of a sale of `total`: the change screen shown and loaded.
    ChangeScreen& open(int total)
    {
        // Set before show(), because the screen shows and says the total while it loads. The cast
        // means `total` has to fit in 16 signed bits; the rows use values down to -1000.
        m_state.SaleTotal = static_cast<qint16>(total);
        m_registry->show(screens::Name::Change);
        return m_registry->changeScreen();
    }
    // Asks the registry on each call instead of keeping a reference, since a receipt deletes the
    // screen and the next checkout makes another one.
    ChangeScreen& screen() { return m_registry->changeScreen(); }
    // The text of one of the screen's displays, e.g. shown(&ChangeControls::tenderedDisplay).
    QString shown(QLineEdit* ChangeControls::*display) { return form::text(screen().controls().*display); }
    // Clicks the button, not the picture. けいさん hides the money buttons, so money has to be pressed
    // before it or after クリア.
    void press(int yen) { QTest::mouseClick(screen().controls().moneyButtonFor(yen), Qt::LeftButton); }
    // One click for each entry, in order: {100, 100, 50} hands over 250 yen in three steps. An
    // empty list hands over nothing.
    void press(const QList<int>& money)
    {
        for (int yen : money)
            press(yen);
    }

    // Puts the test's coins into the start directory. QFile::copy() does not overwrite, which
    // works here because init() makes a new, empty directory for each run.
    void copyCoinFiles()
    {
        for (const QString& file : CoinFiles)
            QVERIFY(QFile::copy(QStringLiteral(":/testdata/") + file, m_shop->filePath(file)));
    }

    // Each slot shows the coin of `coins` at its place, from the test's coin files; the others show nothing.
    void verifySlots(const QList<int>& coins)
    {
        // Knows just the four coins that have a file. Another value would give an empty name,
        // which verifyPlaces() then reports as unknown money.
        QStringList names;
        for (int yen : coins)
            names << CoinNames.value(yen);
        verifyPlaces(names);
    }

    // The money that places named `names` ("１００円", or "１００円 ×4" for a place of four) stand for.
    static int sumOf(const QStringList& names)
    {
        // For "１００円 ×4" the part before the space gives 100 and the part after it, less its "×",
        // gives 4, so 400 is added. A name without a space counts once. An unknown name has key 0
        // and adds nothing, which shows up as a wrong sum.
        int sum = 0;
        for (const QString& name : names) {
            const QString times = name.section(u' ', 1);
            sum += PieceNames.key(name.section(u' ', 0, 0)) * (times.isEmpty() ? 1 : times.mid(1).toInt());
        }
        return sum;
    }

    // The slots read, in order, as `names` and show the money named: the test's coin files for 500 to 10
    // yen, the drawer's pictures for the bill and 5 and 1 yen, a count "×N" on a place of several; the other
    // slots show nothing.
    void verifyPlaces(const QStringList& names)
    {
        // Goes through all nine places even when fewer names are given, so that coins left over
        // from an earlier change are found. `names` may hold nine entries at most.
        for (int n = 0; n < 9; ++n) {
            const form::PictureBox* slot = screen().controls().coinSlots.at(n);
            const QLabel* count = screen().controls().coinCounts.at(n);
            const QString where = slot->objectName();
            // Places after the last name must be bare: no picture, no name for a screen reader, no
            // count. The slot itself may still be visible, as it is right after loading.
            if (n >= names.size()) {
                QVERIFY2(!slot->hasPicture(), qPrintable(where));
                QCOMPARE(slot->accessibleName(), QString());
                QVERIFY2(count->isHidden(), qPrintable(where));
                continue;
            }
            const QString name = names.at(n);
            const QString times = name.section(u' ', 1);
            // QMap::key() gives 0 for a name it does not hold, and no money is worth 0, so the
            // check below catches a misspelt name in a data row.
            const int yen = PieceNames.key(name.section(u' ', 0, 0));
            QVERIFY2(yen != 0, qPrintable(name));
            QCOMPARE(slot->accessibleName(), name);
            // The count is on view exactly when the name carries one; a single piece must not read
            // "×1".
            QCOMPARE(count->isVisible(), !times.isEmpty());
            if (!times.isEmpty())
                QCOMPARE(count->text(), times);
            // Pictures cannot be told apart by their names alone, so a coin file is recognised by
            // its size: a 100-yen slot must hold an image of 66 by 66, which none of the other
            // files has.
            if (CoinFileSizes.contains(yen)) {
                QCOMPARE(slot->picture().image().size(), CoinFileSizes.value(yen));
            } else {
                // The drawer's pictures are drawings without a pixel image. A slot showing one has
                // a picture whose image() is null, and is matched by the size of the resource
                // instead.
                const std::optional<Picture> drawer = Picture::fromResource(PieceArt.value(yen));
                QVERIFY(drawer);
                QVERIFY2(slot->hasPicture() && slot->picture().image().isNull(), qPrintable(where)); // drawn
                QCOMPARE(slot->picture().size(), drawer->size());
            }
        }
    }

    // The state in which money can be handed over. Tests use it after loading and クリア, and after a
    // refused けいさん or レシート to show that the child can simply go on.
    void verifyHandingOver()
    {
        for (QWidget* control : screen().controls().moneyButtons)
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
        for (QWidget* control : screen().controls().moneyPictures)
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
    }

    // The state after a successful けいさん: the money controls make way for the coins, whose slots
    // lie over them.
    void verifyCalculated()
    {
        // isHidden() asks whether the control itself was hidden. !isVisible() would also be true
        // if just the window were out of sight.
        for (QWidget* control : screen().controls().moneyButtons)
            QVERIFY2(control->isHidden(), qPrintable(control->objectName()));
        for (QWidget* control : screen().controls().moneyPictures)
            QVERIFY2(control->isHidden(), qPrintable(control->objectName()));
        for (QWidget* control : screen().controls().coinSlots)
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
    }

private Q_SLOTS:
    // Runs once before all tests, so the font substitutions are in place before any screen is
    // built.
    void initTestCase() { form::installFontSubstitutions(); }

    // Builds everything anew, so no money, message or file passes from one test or data row to the
    // next. The state is reset before the registry is made, because the screens work directly on
    // m_state.
    void init()
    {
        m_shop = std::make_unique<QTemporaryDir>();
        QVERIFY(m_shop->isValid());
        m_state = ShopState();
        m_state.StartDir = QDir(m_shop->path()); // the coin files are the shop folder's
        m_dialogs = std::make_unique<FakeDialogs>();
        m_registry =
            std::make_unique<ScreenRegistry>(m_state, *m_dialogs, RecordingCharacters::factory(m_log));
        // m_log lives as long as the test object, so it still holds what the previous test logged.
        // Cleared last, it also drops whatever was logged while the registry was being set up.
        m_log.clear();
    }

    // The screens go first, and settle() carries out their deferred deletes while the dialogs and
    // the start directory still exist. Resetting the dialogs earlier would leave screens alive
    // that refer to them.
    void cleanup()
    {
        m_registry.reset();
        settle();
        m_dialogs.reset();
        m_shop.reset();
    }

    void loadShowsAndSaysTheTotal()
    {
        ChangeScreen& change = open(270);
        QVERIFY(change.isVisible());
        QCOMPARE(change.windowTitle(), "おつりのけいさん");
        QCOMPARE(change.client()->size(), QSize(792, 573)); // 11880 x 8595 twips
        // The window must offer no close, system menu, minimize or maximize button;
        // closeRequestIsIgnored() covers a close request that arrives some other way.
        QVERIFY(!(change.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // An amount worked out by the program has a space in front (" 270"), while a display
        // nobody has filled yet reads "0". The tests rely on the difference: a change of " 0" was
        // calculated, a change of "0" was not.
        QCOMPARE(shown(&ChangeControls::totalDisplay), " 270");
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), "0");
        QCOMPARE(shown(&ChangeControls::changeDisplay), "0");
        verifyHandingOver();
        // The slots are empty after loading but not hidden, unlike after クリア, where
        // clearStartsAgain() expects them hidden.
        verifySlots({});
        for (QWidget* control : change.controls().coinSlots)
            QVERIFY2(control->isVisible(), qPrintable(control->objectName()));

        // The character stands 10500 twips right of and 500 below the window's corner, at 15 twips a pixel.
        const QPoint corner = change.frameGeometry().topLeft();
        // The expected place is 10500 / 15 = 700 pixels right and 500 / 15 = 33 (rounded down)
        // below the corner. Three entries of setting up come before the announcement; a later test
        // skips them with mid(3).
        QCOMPARE(said(),
                 QStringList({"Load " + Agent::ShopCharacterId + " " + Agent::ShopCharacterFile,
                              QStringLiteral("MoveTo %1 %2").arg(corner.x() + 700).arg(corner.y() + 33),
                              "TTSModeID " + Agent::JapaneseSpeechMode}) +
                     announcement("代金は 270円です"));
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    void coinGrid()
    {
        // Three columns from left 1080, 2640, 4200 and three rows from top 1920, 3480, 5040, 1335 twips
        // square.
        ChangeScreen& change = open(100);
        for (int n = 0; n < 9; ++n) {
            // n % 3 picks the column and n / 3 the row. For n = 5 that is left 4200 and top 3480,
            // which at 15 twips a pixel is a square of 89 pixels at (280, 232).
            const QRect expected = twips::toPixels(std::array{1080, 2640, 4200}[n % 3],
                                                   std::array{1920, 3480, 5040}[n / 3], 1335, 1335);
            QCOMPARE(change.controls().coinSlots.at(n)->geometry(), expected);
        }
    }

    void moneyAddsUpAndIsSaid()
    {
        ChangeScreen& change = open(270);
        auto* handedOver = change.controls().tenderedDisplay;
        // Stays at -1 if the display never changes, so the comparison with 0 below proves both
        // that the text changed and that the log was still empty at that moment.
        qsizetype logWhenShown = -1;
        connect(handedOver, &QLineEdit::textChanged, this,
                [this, &logWhenShown] { logWhenShown = m_log.entries().size(); });
        // Drops the entries from loading; otherwise the count taken in the lambda would not start
        // from 0.
        m_log.clear();

        press(100);
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), " 100");
        QCOMPARE(logWhenShown, 0); // the display changes before anything is said
        press(500);
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), " 600");
        // The amount is kept in the shared state as well as on the display, because the change and
        // the receipt are worked out from it.
        QCOMPARE(m_state.Tendered, Amount(600));
        QCOMPARE(said(),
                 announcement(" 100円") + announcement(" 600円")); // the running amount, not the piece
        QCOMPARE(shown(&ChangeControls::totalDisplay), " 270");
        QCOMPARE(shown(&ChangeControls::changeDisplay), "0");
    }

    void pictureAndButtonAreTheSame_data()
    {
        // The controls are numbered from 1 by rising value, so both ways of finding one, by number
        // and by yen, can be checked against each other.
        QTest::addColumn<int>("yen");
        QTest::addColumn<int>("index"); // of the money controls, 1..6
        QTest::addColumn<QString>("name");
        QTest::newRow("5") << 5 << 1 << "５円";
        QTest::newRow("10") << 10 << 2 << "１０円";
        QTest::newRow("50") << 50 << 3 << "５０円";
        QTest::newRow("100") << 100 << 4 << "１００円";
        QTest::newRow("500") << 500 << 5 << "５００円";
        QTest::newRow("1000") << 1000 << 6 << "１０００円";
    }
    void pictureAndButtonAreTheSame()
    {
        QFETCH(int, yen);
        QFETCH(int, index);
        QFETCH(QString, name);
        ChangeScreen& change = open(20);
        // Looked up by number here and by value below; both must lead to the same control, or a
        // picture could stand for other money than the button with its name.
        form::PictureBox* image = change.controls().moneyPicture(index);
        QAbstractButton* command = change.controls().moneyButton(index);
        QCOMPARE(image, change.controls().moneyPictureFor(yen));
        QCOMPARE(command, change.controls().moneyButtonFor(yen));
        QCOMPARE(image->accessibleName(), name);
        QCOMPARE(command->text(), name);
        QCOMPARE(command->accessibleName(), name);
        QVERIFY(image->hasPicture()); // drawn into the design

        const QString amount = QStringLiteral(" %1").arg(yen);
        m_log.clear();
        // The picture is clicked first and the button second, without clearing in between. For 50
        // yen the display goes from " 50" to " 100", so both add the same amount to one running
        // sum.
        QTest::mouseClick(image, Qt::LeftButton);
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), amount);
        QCOMPARE(said(), announcement(amount + "円"));

        m_log.clear();
        QTest::mouseClick(command, Qt::LeftButton);
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), QStringLiteral(" %1").arg(2 * yen));
        QCOMPARE(said(), announcement(QStringLiteral(" %1円").arg(2 * yen)));
        QCOMPARE(m_state.Tendered, Amount(static_cast<qint16>(2 * yen)));
    }

    // The change laid out whole: a picture a piece while nine places hold them, otherwise a picture a kind
    // with its count.
    void calculateLaysOutTheChange_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("money");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("places");
        // 600 handed over less 270 is 330: three coins of 100 and three of 10, six pieces, so each
        // has a place of its own.
        QTest::newRow("330") << 270 << QList<int>{100, 500} << " 330"
                             << QStringList{"１００円", "１００円", "１００円", "１０円", "１０円", "１０円"};
        // 270 less 270 leaves a calculated change of " 0" and no coins at all; it must not be
        // taken for too little money.
        QTest::newRow("exactly enough") << 270 << QList<int>{100, 100, 50, 10, 10} << " 0" << QStringList{};
        QTest::newRow("5") << 270 << QList<int>{100, 100, 50, 10, 10, 5} << " 5" << QStringList{"５円"};
        QTest::newRow("1") << 999 << QList<int>{1000} << " 1" << QStringList{"１円"};
        QTest::newRow("2975 paid with 3000")
            << 2975 << QList<int>{1000, 1000, 1000} << " 25" << QStringList{"１０円", "１０円", "５円"};
        QTest::newRow("366") << 634 << QList<int>{1000} << " 366"
                             << QStringList{"１００円", "１００円", "１００円", "５０円",
                                            "１０円",   "５円",     "１円"};
        QTest::newRow("380") << 270 << QList<int>{500, 100, 50} << " 380"
                             << QStringList{"１００円", "１００円", "１００円", "５０円",
                                            "１０円",   "１０円",   "１０円"};
        QTest::newRow("500") << 500 << QList<int>{1000} << " 500" << QStringList{"５００円"};
        // 1000 - 5 = 995 takes 1 + 4 + 1 + 4 + 1 = 11 pieces, more than the nine places. Grouping
        // brings them down to five places, one for each kind.
        QTest::newRow("995 grouped") << 5 << QList<int>{1000} << " 995"
                                     << QStringList{"５００円", "１００円 ×4", "５０円", "１０円 ×4", "５円"};
        QTest::newRow("1000") << 500 << QList<int>{1000, 500} << " 1000" << QStringList{"１０００円"};
        QTest::newRow("1500") << 500 << QList<int>{1000, 1000} << " 1500"
                              << QStringList{"１０００円", "５００円"};
        // The largest change in this table: 2 + 1 + 4 + 1 + 4 + 1 + 4 = 17 pieces, grouped into
        // seven places, one for each kind of money.
        QTest::newRow("2999 grouped") << 1 << QList<int>{1000, 1000, 1000} << " 2999"
                                      << QStringList{"１０００円 ×2", "５００円", "１００円 ×4", "５０円",
                                                     "１０円 ×4",     "５円",     "１円 ×4"};
    }
    void calculateLaysOutTheChange()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, money);
        QFETCH(QString, change);
        QFETCH(QStringList, places);
        copyCoinFiles();
        ChangeScreen& screen = open(total);
        press(money);
        // Cleared after the money is handed over, so what remains is the one announcement made by
        // けいさん.
        m_log.clear();

        QTest::mouseClick(screen.controls().calculateButton, Qt::LeftButton);
        QCOMPARE(shown(&ChangeControls::changeDisplay), change);
        QCOMPARE(said(), announcement("おつりは" + change + "円になります"));
        verifyCalculated();
        verifyPlaces(places);
        QCOMPARE(sumOf(places), change.trimmed().toInt()); // the pictures add up to the change
        // けいさん stays in view when the money controls go, so it can be pressed again;
        // calculateTwiceRepeats() depends on that.
        QVERIFY(screen.controls().calculateButton->isVisible());
        QVERIFY(m_dialogs->messages.isEmpty());

        // クリア takes the counts away with the coins.
        QTest::mouseClick(screen.controls().clearButton, Qt::LeftButton);
        // Checked after each row, so places filled singly and places with a count are both seen to
        // be emptied.
        verifyPlaces({});
    }

    // A count stands on its place, over the coin's corner, and lets clicks through to the money beneath
    // once hidden; it is something the child reads, which the character keeps clear of.
    void countsStandOnTheirPlaces()
    {
        ChangeScreen& change = open(5);
        for (int n = 0; n < 9; ++n) {
            const QRect slot = change.controls().coinSlots.at(n)->geometry();
            const QRect count = change.controls().coinCounts.at(n)->geometry();
            // The count has to touch its own slot and reach past its centre to the right and
            // downwards, which puts it at the lower right corner. The loop below makes sure it
            // touches no neighbouring slot, where it would seem to belong to another coin.
            QVERIFY2(slot.intersects(count), qPrintable(QString::number(n)));
            QVERIFY(count.right() > slot.center().x() && count.bottom() > slot.center().y());
            for (int other = 0; other < 9; ++other)
                if (other != n)
                    QVERIFY(!change.controls().coinSlots.at(other)->geometry().intersects(count));
            QVERIFY(change.controls().inSight.contains(change.controls().coinCounts.at(n)));
        }
        // The change is 995, which is grouped, so place 1 holds "１００円 ×4". That gives a count that
        // is really shown for the checks on stacking and visibility.
        press(1000);
        QTest::mouseClick(change.controls().calculateButton, Qt::LeftButton);
        const QObjectList stacking = change.client()->children(); // bottom first
        // A later child lies on top, so a count with a lower index than its slot would be covered
        // by the coin.
        QVERIFY(stacking.indexOf(change.controls().coinCounts.at(1)) >
                stacking.indexOf(change.controls().coinSlots.at(1)));
        QVERIFY(change.controls().coinCounts.at(1)->isVisible());
    }

    // Too little handed over: けいさん shows nothing of a change; the notice line and the character say how
    // much is still missing, without a message box.
    void tooLittleSaysWhatIsMissing()
    {
        copyCoinFiles();
        ChangeScreen& change = open(270);
        // 100 + 100 + 50 + 10 + 5 = 265, which is 5 yen short of 270.
        press({100, 100, 50, 10, 5});
        m_log.clear();
        QTest::mouseClick(change.controls().calculateButton, Qt::LeftButton);
        // Still the unfilled "0" without a space: a change that cannot be given is not shown,
        // neither as " 0" nor as a negative amount.
        QCOMPARE(shown(&ChangeControls::changeDisplay), "0");
        QCOMPARE(form::text(change.controls().notice), "あと 5円 たりないよ");
        QCOMPARE(said(), announcement("あと 5円 たりないよ"));
        verifyHandingOver();
        verifySlots({});
        QVERIFY(m_dialogs->messages.isEmpty());

        press(10); // handing over goes on from where it was
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), " 275");
        // Handing over more money takes the notice away at once, before けいさん is pressed again;
        // otherwise it would name an amount that is no longer right.
        QCOMPARE(form::text(change.controls().notice), QString());
        QTest::mouseClick(change.controls().calculateButton, Qt::LeftButton);
        QCOMPARE(shown(&ChangeControls::changeDisplay), " 5");
        QCOMPARE(form::text(change.controls().notice), QString());
    }

    void calculateTwiceRepeats()
    {
        copyCoinFiles();
        ChangeScreen& change = open(270);
        press({100, 500});
        m_log.clear();
        QTest::mouseClick(change.controls().calculateButton, Qt::LeftButton);
        // The second press must start over from the same 600 and 270. It says the same words again
        // and fills the same six places instead of adding six more coins.
        QTest::mouseClick(change.controls().calculateButton, Qt::LeftButton);
        QCOMPARE(said(), announcement("おつりは 330円になります") + announcement("おつりは 330円になります"));
        verifyCalculated();
        verifySlots({100, 100, 100, 10, 10, 10});
    }

    void clearStartsAgain()
    {
        copyCoinFiles();
        ChangeScreen& change = open(270);
        press({100, 500});
        QTest::mouseClick(change.controls().calculateButton, Qt::LeftButton);
        m_log.clear();

        QTest::mouseClick(change.controls().clearButton, Qt::LeftButton);
        // Back to the plain "0" of a freshly loaded screen. The total stays, since the child is
        // still paying for the same sale.
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), "0");
        QCOMPARE(shown(&ChangeControls::changeDisplay), "0");
        QCOMPARE(shown(&ChangeControls::totalDisplay), " 270");
        const ShopState& m = m_state;
        QCOMPARE(m.Tendered, Amount(0));
        QCOMPARE(m.SaleTotal, Amount(270));
        QCOMPARE(m.Count, ChangeCount{}); // the change worked out is forgotten
        QVERIFY(said().isEmpty());
        verifyHandingOver();
        // After クリア the slots are hidden as well as emptied; the next けいさん has to show them again,
        // which verifyCalculated() checks below.
        for (form::PictureBox* slot : change.controls().coinSlots) {
            QVERIFY2(slot->isHidden(), qPrintable(slot->objectName()));
            QVERIFY2(!slot->hasPicture(), qPrintable(slot->objectName()));
        }

        // A smaller change next time fills fewer slots; the ones after it stay empty.
        press({100, 100, 100});
        QTest::mouseClick(change.controls().calculateButton, Qt::LeftButton);
        // 300 - 270 = 30. Had the 600 from before クリア still counted, this would read 900 - 270 =
        // 630. Three places are filled where six were before, so places 4 to 6 show whether old
        // coins are left.
        QCOMPARE(shown(&ChangeControls::changeDisplay), " 30");
        verifyCalculated();
        verifySlots({10, 10, 10});
    }

    void receiptPaysAndReadiesTheRegister_data()
    {
        QTest::addColumn<QList<int>>("money");
        QTest::addColumn<bool>("calculated");
        QTest::addColumn<QString>("tendered");
        QTest::addColumn<QString>("change");
        QTest::newRow("after calculating") << QList<int>{100, 500} << true << " 600円"
                                           << " 330円";
        // レシート has to work out the change by itself here: 1000 - 270 = 730, with けいさん never
        // pressed.
        QTest::newRow("without calculating") << QList<int>{1000} << false << " 1000円"
                                             << " 730円";
        QTest::newRow("exact money") << QList<int>{100, 100, 50, 10, 10} << true << " 270円"
                                     << " 0円";
    }
    void receiptPaysAndReadiesTheRegister()
    {
        QFETCH(QList<int>, money);
        QFETCH(bool, calculated);
        QFETCH(QString, tendered);
        QFETCH(QString, change);
        // A sale standing on the register and on the receipt, as checkout leaves them.
        RegisterScreen& till = m_registry->registerScreen();
        form::setText(till.controls().totalDisplay, QStringLiteral(" 270"));
        form::setText(till.controls().namesList, QStringLiteral("りんご\r\nバナナ\r\n"));
        form::setText(till.controls().pricesList, QStringLiteral("120円\r\n150円\r\n"));
        // The receipt has its goods and total before the change screen opens; paying adds just the
        // money handed over and the change. Its amounts end in 円, while the register's total is a
        // bare number.
        m_registry->receiptScreen().setSale(QStringLiteral("りんご\r\nバナナ\r\n"),
                                            QStringLiteral("120円\r\n150円\r\n"), QStringLiteral(" 270円"));
        ShopState& m = m_state;
        // Both are set to values that can be told from a reset: paying must put UndoReady back to
        // 0 but leave LastPrice at 150.
        m.UndoReady = 1;
        m.LastPrice = 150;

        ChangeScreen& screen = open(270);
        press(money);
        if (calculated)
            QTest::mouseClick(screen.controls().calculateButton, Qt::LeftButton);
        // Turns null when the screen is deleted. `screen` itself must not be used once settle()
        // has run after the receipt.
        const QPointer<ChangeScreen> gone(&screen);
        m_log.clear();

        QTest::mouseClick(screen.controls().receiptButton, Qt::LeftButton);
        // The registry must give the screen up at once, while the object may live until deferred
        // deletes are carried out. That is why `gone` is looked at after settle().
        QVERIFY(!m_registry->isLoaded(screens::Name::Change));
        settle();
        QVERIFY(gone.isNull());

        ReceiptScreen& receipt = m_registry->receiptScreen();
        QVERIFY(receipt.isVisible());
        QVERIFY(till.isVisible());
        QCOMPARE(form::text(receipt.controls().tenderedDisplay), tendered);
        QCOMPARE(form::text(receipt.controls().changeDisplay), change);
        QCOMPARE(form::text(receipt.controls().totalDisplay), " 270円");
        QCOMPARE(form::text(receipt.controls().namesList), "りんご\r\nバナナ\r\n");
        QCOMPARE(form::text(till.controls().totalDisplay), "0");
        QCOMPARE(form::text(till.controls().namesList), QString());
        QCOMPARE(form::text(till.controls().pricesList), QString());
        // The state is cleared after the receipt was written, so the receipt keeps " 600円" while
        // the state is back at 0.
        QCOMPARE(m.Tendered, Amount(0));
        QCOMPARE(m.SaleTotal, Amount(0));
        QCOMPARE(m.UndoReady, 0);
        QCOMPARE(m.LastPrice, Amount(150));
        QCOMPARE(m.Count, ChangeCount{});
        QVERIFY(said().isEmpty());
        QVERIFY(m_dialogs->messages.isEmpty());

        // The next checkout loads the screen afresh.
        ChangeScreen& next = open(150);
        QCOMPARE(shown(&ChangeControls::totalDisplay), " 150");
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), "0");
        QCOMPARE(shown(&ChangeControls::changeDisplay), "0");
        verifyHandingOver();
        for (form::PictureBox* slot : next.controls().coinSlots)
            QVERIFY2(!slot->hasPicture(), qPrintable(slot->objectName()));
        // A screen loaded afresh sets its character up again. mid(3) leaves out those entries
        // (Load, MoveTo, TTSModeID) and keeps the announcement.
        QCOMPARE(said().mid(3), announcement("代金は 150円です"));
    }

    // A receipt never shows a change below 0: with too little handed over, レシート writes nothing and clears
    // nothing, and the screen and the character say how much is missing.
    void receiptWithTooLittleChangesNothing_data()
    {
        QTest::addColumn<QList<int>>("money");
        QTest::addColumn<bool>("calculated");
        QTest::addColumn<QString>("missing");
        QTest::newRow("before any money") << QList<int>{} << false << "あと 270円 たりないよ";
        // 270 - 100 = 170. けいさん has already refused once in this row, and レシート must give the same
        // answer after it.
        QTest::newRow("too little, calculated") << QList<int>{100} << true << "あと 170円 たりないよ";
        QTest::newRow("one yen short") << QList<int>{100, 100, 50, 10, 5} << false << "あと 5円 たりないよ";
    }
    void receiptWithTooLittleChangesNothing()
    {
        QFETCH(QList<int>, money);
        QFETCH(bool, calculated);
        QFETCH(QString, missing);
        RegisterScreen& till = m_registry->registerScreen();
        form::setText(till.controls().totalDisplay, QStringLiteral(" 270"));
        form::setText(till.controls().namesList, QStringLiteral("りんご\r\nバナナ\r\n"));
        ShopState& m = m_state;
        m.UndoReady = 1;
        ChangeScreen& screen = open(270);
        press(money);
        if (calculated)
            QTest::mouseClick(screen.controls().calculateButton, Qt::LeftButton);
        // Taken before the click, since the rows hand over different amounts; after the refusal
        // both must be as they were.
        const QString tendered = shown(&ChangeControls::tenderedDisplay);
        const Amount handedOver = m.Tendered;
        m_log.clear();

        QTest::mouseClick(screen.controls().receiptButton, Qt::LeftButton);
        settle();
        // Checked after settle(), so an unloading that was merely put off would be noticed too.
        QVERIFY(m_registry->isLoaded(screens::Name::Change));
        QVERIFY(!m_registry->isLoaded(screens::Name::Receipt));
        QCOMPARE(form::text(screen.controls().notice), missing);
        QCOMPARE(said(), announcement(missing));
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(m.Tendered, handedOver);
        QCOMPARE(m.SaleTotal, Amount(270));
        QCOMPARE(m.UndoReady, 1);
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), tendered);
        QCOMPARE(shown(&ChangeControls::changeDisplay), "0");
        QCOMPARE(form::text(till.controls().totalDisplay), " 270");
        QCOMPARE(form::text(till.controls().namesList), "りんご\r\nバナナ\r\n");
        verifyHandingOver();

        // Enough money, and the receipt is made.
        press(1000);
        // The money from before the refusal still counts: in the last row 265 + 1000 - 270 gives a
        // change of 995. A minus sign on the receipt would mean that a shortage had been written
        // as change.
        QTest::mouseClick(screen.controls().receiptButton, Qt::LeftButton);
        settle();
        QVERIFY(!m_registry->isLoaded(screens::Name::Change));
        QVERIFY(!form::text(m_registry->receiptScreen().controls().changeDisplay).contains(u'-'));
    }

    void coinFileMissingOrUnreadable_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content"); // of 100e.gif
        // Three ways a coin file can fail: not there, there with a content that is no picture, and
        // there with nothing in it. The outcome must be the same for all three.
        QTest::newRow("missing") << false << QByteArray();
        QTest::newRow("unreadable") << true << QByteArray("GIF89a, but not really");
        QTest::newRow("empty file") << true << QByteArray();
    }
    void coinFileMissingOrUnreadable()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        copyCoinFiles();
        QFile file(m_shop->filePath(QStringLiteral("100e.gif")));
        // Just the 100-yen file is taken away; the other three stay. The rows that need a broken
        // file then write a new one under the same name.
        QVERIFY(file.remove());
        if (present) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(content), content.size());
            file.close();
        }
        ChangeScreen& change = open(270);
        press({100, 500});
        QTest::mouseClick(change.controls().calculateButton, Qt::LeftButton);

        const QImage builtIn(QStringLiteral(":/coins/100e.gif"));
        QVERIFY(!builtIn.isNull());
        // The change is 600 - 270 = 330, so places 0 to 2 hold 100 yen and places 3 to 5 hold 10
        // yen.
        for (int n = 0; n < 3; ++n) {
            const form::PictureBox* slot = change.controls().coinSlots.at(n);
            QCOMPARE(slot->accessibleName(), "１００円");
            // The built-in coin, as a slot keeps it: at the largest size the slot shows.
            QCOMPARE(slot->picture().image(), Picture(builtIn).fittedTo(slot->fitSize()).image());
        }
        // The built-in coin stands in for the one bad file alone; a good file beside it must still
        // be used, which its size of 58 by 58 shows.
        for (int n = 3; n < 6; ++n) // the 10-yen file is there and is used
            QCOMPARE(change.controls().coinSlots.at(n)->picture().image().size(), CoinFileSizes.value(10));
        QCOMPARE(shown(&ChangeControls::changeDisplay), " 330");
        QVERIFY(m_dialogs->messages.isEmpty());
    }

    void outOfRangeIsRefused_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("action"); // the control pressed after 32 presses of 1000 yen
        QTest::addColumn<QString>("message");
        // Amounts are signed 16-bit numbers, 32767 at most. After 32 presses the sum is 32000, and
        // one more would make 33000.
        QTest::newRow("33rd 1000-yen press") << 270 << "1000-yen button"
                                             << "これいじょう おかねを うけとれません";
        QTest::newRow("33rd 1000-yen picture") << 270 << "1000-yen picture"
                                               << "これいじょう おかねを うけとれません";
        // A total below 0 is needed to get here: with 32000 handed over, a total of 0 or more can
        // never give a change above 32000. With -1000 it would be 32000 + 1000 = 33000.
        QTest::newRow("change too big") << -1000 << "calculate"
                                        << "おつりが おおきすぎて けいさんできません";
        QTest::newRow("receipt change too big") << -1000 << "receipt"
                                                << "おつりが おおきすぎて けいさんできません";
    }
    void outOfRangeIsRefused()
    {
        QFETCH(int, total);
        QFETCH(QString, action);
        QFETCH(QString, message);
        ChangeScreen& change = open(total);
        // The loop variable hides the method of the same name, hence this->press().
        for (int press = 1; press <= 32; ++press)
            this->press(1000);
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), " 32000");
        ShopState& m = m_state;
        // Compared after the refusal, to show that no part of a new count was stored before the
        // amount was found to be too large.
        const ChangeCount countBefore = m.Count;
        m_log.clear();

        const ChangeControls& c = change.controls();
        // The casts give the branches one common pointer type. Whatever matches none of the first
        // three names presses レシート, so a new action in the table needs a branch here.
        QWidget* const pressed =
            action == QStringLiteral("1000-yen button")    ? static_cast<QWidget*>(c.moneyButtonFor(1000))
            : action == QStringLiteral("1000-yen picture") ? static_cast<QWidget*>(c.moneyPictureFor(1000))
            : action == QStringLiteral("calculate")        ? c.calculateButton
                                                           : c.receiptButton;
        QTest::mouseClick(pressed, Qt::LeftButton);
        // One box and no more, and the character stays silent, as checked at the end. Too little
        // money is handled the other way round: spoken, without a box.
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.first().text, message);
        QCOMPARE(m_dialogs->messages.first().title, InputError);
        QVERIFY(m_dialogs->messages.first().stop);

        settle();
        QVERIFY(m_registry->isLoaded(screens::Name::Change));
        QVERIFY(!m_registry->isLoaded(screens::Name::Receipt));
        // The register was never opened in this test, so it would be loaded here only if a refused
        // receipt had gone on to make the next sale ready.
        QVERIFY(!m_registry->isLoaded(screens::Name::Register));
        QCOMPARE(m.Tendered, Amount(32000));
        QCOMPARE(m.SaleTotal, Amount(static_cast<qint16>(total)));
        QVERIFY(m.Count == countBefore);
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), " 32000");
        QCOMPARE(shown(&ChangeControls::changeDisplay), "0");
        verifyHandingOver();
        QVERIFY(said().isEmpty());
    }

    void emptySlotsLetClicksThrough()
    {
        ChangeScreen& change = open(270);
        // The grid lies over the money pictures.
        const QObjectList stacking = change.client()->children(); // bottom first
        for (QWidget* slot : change.controls().coinSlots)
            for (QWidget* picture : change.controls().moneyPictures)
                QVERIFY(stacking.indexOf(slot) > stacking.indexOf(picture));

        // Every point of every money control reaches it, also where an empty slot lies over it.
        QList<QWidget*> money;
        for (QWidget* control : change.controls().moneyPictures)
            money << control;
        for (QWidget* control : change.controls().moneyButtons)
            money << control;
        for (QWidget* control : money) {
            // Tries every second pixel in both directions. childAt() names the child that lies
            // under a point for the mouse, so an empty slot that caught clicks would be returned
            // in place of the money control.
            const QRect area = control->geometry();
            for (int y = area.top(); y <= area.bottom(); y += 2)
                for (int x = area.left(); x <= area.right(); x += 2)
                    QCOMPARE(change.client()->childAt(x, y), control);
        }

        // A real click where slot 1 lies over the 5-yen picture.
        QVERIFY(QTest::qWaitForWindowExposed(&change));
        // Slot 1 covers 1080 to 2415 twips across and 1920 to 3255 down, so (1450, 2170) lies
        // inside it. The two checks below make sure the point is in the overlap, as the click
        // would prove nothing elsewhere.
        const QPoint overlap = twips::toPixels(1450, 2170, 0, 0).topLeft();
        QVERIFY(change.controls().coinSlot(1)->geometry().contains(overlap));
        QVERIFY(change.controls().moneyPictureFor(5)->geometry().contains(overlap));
        // Sent to the window, not to a widget: a click sent to the picture itself would reach it
        // whatever lies on top. This way Qt has to find the receiver, which needs the window to be
        // exposed and the point in window coordinates.
        QTest::mouseClick(change.windowHandle(), Qt::LeftButton, {},
                          change.client()->mapTo(&change, overlap));
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), " 5");
    }

    void keyboardReachesEveryButton()
    {
        ChangeScreen& change = open(270);
        // Follows the focus chain once round and keeps what the Tab key would stop at: focusable
        // by Tab, visible and enabled. The chain is a ring, so the walk ends when it is back at
        // its start; the start has to be a visible button for the list to begin with it.
        const auto tabOrder = [&change] {
            QStringList names;
            QWidget* first = change.controls().moneyButtonFor(5)->isVisible()
                                 ? change.controls().moneyButtonFor(5)
                                 : change.controls().calculateButton;
            QWidget* w = first;
            do {
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&change) && w->isEnabled())
                    names << w->objectName();
                w = w->nextInFocusChain();
            } while (w != first);
            return names;
        };
        QCOMPARE(tabOrder(),
                 QStringList({"moneyButton1", "moneyButton2", "moneyButton3", "moneyButton4", "moneyButton5",
                              "moneyButton6", "calculateButton", "clearButton", "receiptButton"}));

        // A focused button takes the space bar.
        QTest::keyClick(change.controls().moneyButtonFor(1000), Qt::Key_Space);
        QCOMPARE(shown(&ChangeControls::tenderedDisplay), " 1000");
        // 1000 - 270 = 730. The successful けいさん hides the money buttons, so the next walk starts
        // at けいさん and must find three stops.
        QTest::keyClick(change.controls().calculateButton, Qt::Key_Space);
        QCOMPARE(shown(&ChangeControls::changeDisplay), " 730");
        QCOMPARE(tabOrder(), QStringList({"calculateButton", "clearButton", "receiptButton"}));

        // The displays and buttons need names a screen reader can say; the money controls have
        // theirs checked in pictureAndButtonAreTheSame().
        QCOMPARE(change.controls().totalDisplay->accessibleName(), "だいきん");
        QCOMPARE(change.controls().tenderedDisplay->accessibleName(), "あずかりきん");
        QCOMPARE(change.controls().changeDisplay->accessibleName(), "おつり");
        QCOMPARE(change.controls().calculateButton->accessibleName(), "けいさん");
        QCOMPARE(change.controls().clearButton->accessibleName(), "クリア");
        QCOMPARE(change.controls().receiptButton->accessibleName(), "レシート");
    }

    void closeRequestIsIgnored()
    {
        ChangeScreen& change = open(270);
        // close() returns false when the close event is ignored. settle() then gives a wrongly
        // deferred delete the chance to happen before the screen is looked for.
        QVERIFY(!change.close());
        settle();
        QVERIFY(m_registry->isLoaded(screens::Name::Change));
        QVERIFY(change.isVisible());
    }
};

// Supplies main() with an application object and runs the test class. The .moc file has to be
// included after the class, because a class with Q_OBJECT defined in a .cpp file gets its
// meta-object code that way.
QTEST_MAIN(TestChangeScreen)
#include "tst_change_screen.moc"
