// Where the real character stands beside the register and the change screen: its figure and its balloon,
// read back from their windows while it speaks, cover nothing the child reads or presses, wherever the
// screen stands on the desktop.

#include "animated_character.h"
#include "app_fixture.h"
#include "balloon_window.h"
#include "change_screen.h"
#include "fake_pacing.h"
#include "register_screen.h"
#include "registration_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// In milliseconds of the characters' clock.
constexpr int kPatience = 20000;

// What the child reads or presses, named here as a child sees it rather than taken from the screens.
QStringList registerControls()
{
    QStringList names{u"shopSign"_s,    u"userNameBanner"_s, u"totalHeading"_s,  u"totalDisplay"_s,
                      u"totalYen"_s,    u"listsHeading"_s,   u"namesList"_s,     u"pricesList"_s,
                      u"resetButton"_s, u"backButton"_s,     u"checkoutButton"_s};
    for (int k = 1; k <= 6; ++k)
        names << u"slotPicture%1"_s.arg(k) << u"slotButton%1"_s.arg(k) << u"slotPrice%1"_s.arg(k);
    return names;
}

QStringList changeControls()
{
    QStringList names{u"titleLabel"_s,      u"totalHeading"_s,    u"totalDisplay"_s,    u"totalYen"_s,
                      u"tenderedHeading"_s, u"tenderedDisplay"_s, u"tenderedYen"_s,     u"changeHeading"_s,
                      u"changeDisplay"_s,   u"changeYen"_s,       u"calculateButton"_s, u"clearButton"_s,
                      u"receiptButton"_s};
    for (int i = 1; i <= 6; ++i)
        names << u"moneyPicture%1"_s.arg(i) << u"moneyButton%1"_s.arg(i);
    for (int i = 1; i <= 9; ++i)
        names << u"coinSlot%1"_s.arg(i);
    return names;
}

// The amounts among them, with their headings and the notice that says what is missing or how a count
// went: never covered, even where the screen leaves no room for the character beside it.
QStringList registerAmounts()
{
    return {u"totalHeading"_s, u"totalDisplay"_s, u"totalYen"_s};
}

QStringList changeAmounts()
{
    return {u"totalHeading"_s,    u"totalDisplay"_s, u"totalYen"_s,      u"tenderedHeading"_s,
            u"tenderedDisplay"_s, u"tenderedYen"_s,  u"changeHeading"_s, u"changeDisplay"_s,
            u"changeYen"_s,       u"notice"_s};
}

// In practice the drawer and the tray stand in the money's place; the tray's counts are amounts.
QStringList practiceControls()
{
    QStringList names = changeControls();
    names << u"trayHeading"_s << u"doneButton"_s << u"answerButton"_s;
    for (int i = 1; i <= 9; ++i)
        names << u"drawerPicture%1"_s.arg(i) << u"drawerButton%1"_s.arg(i) << u"trayPicture%1"_s.arg(i);
    return names;
}

QStringList practiceAmounts()
{
    QStringList names = changeAmounts();
    for (int i = 1; i <= 9; ++i)
        names << u"trayButton%1"_s.arg(i);
    return names;
}

// The global rectangle of every named control shown on `screen`.
QList<std::pair<QString, QRect>> shownControls(const QWidget& screen, const QStringList& names)
{
    QList<std::pair<QString, QRect>> shown;
    for (const QString& name : names) {
        const auto* control = screen.findChild<QWidget*>(name);
        if (control && control->isVisible())
            shown.append({name, QRect(control->mapToGlobal(QPoint(0, 0)), control->size())});
    }
    return shown;
}

AnimatedCharacter* realCharacter(Character* character)
{
    return dynamic_cast<AnimatedCharacter*>(character);
}

} // namespace

class TestCharacterPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void besideTheScreen_data();
    void besideTheScreen();

private:
    // Checks, while `character` speaks beside `screen`, that neither of its windows covers a control of
    // `names` and that the figure stands at `anchor` or just outside the screen.
    void checkClear(const form::Form& screen, AnimatedCharacter* character, const QStringList& names,
                    const QStringList& amounts, const QPoint& anchor, bool shortOfRoom = false);

    // The characters' windows are the real ones, paced by a clock of the test's own: the pop-up and the
    // phrases play out without being waited for.
    FakePacingClock m_clock;
    FakeVoice::Log m_said;
    std::unique_ptr<AppFixture> m_app;
};

void TestCharacterPlacement::init()
{
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->shop.isValid());
    m_app->start(Agent::charactersOn(m_clock, m_said));
    RegistrationScreen& list = m_app->registry->registrationScreen();
    list.controls().nameBox(1)->setText(u"ぎゅうにゅう"_s);
    list.controls().priceBox(1)->setText(u"200"_s);
    list.controls().userNameBox->setText(u"ピポラのおみせやさん"_s);
    QVERIFY(list.confirm());
    m_app->registry->unload(screens::Name::Registration);
    AppFixture::settle();
}

void TestCharacterPlacement::cleanup()
{
    m_app->stop();
    m_app.reset();
}

void TestCharacterPlacement::besideTheScreen_data()
{
    // The display (desktops.json; the first is where the program starts), where the screens stand on it, as
    // a share of the room the desktop leaves around them, and whether they fill it (full screen).
    QTest::addColumn<QString>("display");
    QTest::addColumn<QPointF>("place");
    QTest::addColumn<bool>("fullScreen");
    // Known short of room: on the smallest desktops the screens fill (683x400, 512x300, 683x384), no place at
    // or beside the register or the change screen keeps the figure and its balloon, shrunk as far as they go,
    // off every control; they stand over the lesser ones (the money, the lists, the shop's name), never over
    // an amount. The change screen's phrases, by their number: the total (1), the money handed over (2),
    // the change (4), the practice's check (8).
    QTest::addColumn<bool>("registerShort");
    QTest::addColumn<int>("changeShort");
    QTest::newRow("centred") << u"home"_s << QPointF(0.5, 0.5) << false << false << 0;
    QTest::newRow("desktop's top-left corner") << u"home"_s << QPointF(0, 0) << false << false << 0;
    QTest::newRow("desktop's right edge") << u"home"_s << QPointF(1, 0.5) << false << false << 0;
    QTest::newRow("desktop's bottom-right corner") << u"home"_s << QPointF(1, 1) << false << false << 0;
    const std::map<QString, int> filled{
        {u"1024x600@1.5"_s, 1 | 2 | 4}, {u"1024x600@2"_s, 1 | 2 | 4}, {u"1366x768@2"_s, 1 | 4}};
    for (const char* size : {"1024x600", "1366x768", "1920x1080", "3840x2160"})
        for (const char* scale : {"0.6", "1", "1.5", "2"}) {
            const QString display = u"%1@%2"_s.arg(size, scale);
            const auto short_ = filled.find(display);
            const int changeShort = short_ == filled.end() ? 0 : short_->second;
            QTest::addRow("%s at %s", size, scale)
                << display << QPointF(0.5, 0.5) << false << (changeShort != 0) << changeShort;
        }
    // A projector and a 4K display, the screens full screen: the character is drawn as large as they are.
    QTest::newRow("1920x1080 full screen") << u"1920x1080@1"_s << QPointF(0.5, 0.5) << true << false << 0;
    QTest::newRow("3840x2160 full screen") << u"3840x2160@1"_s << QPointF(0.5, 0.5) << true << false << 0;
}

void TestCharacterPlacement::checkClear(const form::Form& screen, AnimatedCharacter* character,
                                        const QStringList& names, const QStringList& amounts,
                                        const QPoint& anchor, bool shortOfRoom)
{
    QVERIFY(m_clock.advanceUntil([&] { return character->balloon()->isVisible(); }, kPatience));
    QVERIFY(m_clock.advanceUntil([&] { return character->figure()->scale() == 1.0; }, kPatience));
    AppFixture::settle();
    const QRect figure = character->figure()->frameGeometry();
    const QRect balloon = character->balloon()->frameGeometry();
    const QString where = u"figure %1,%2 %3x%4, balloon %5,%6 %7x%8"_s.arg(figure.x())
                              .arg(figure.y())
                              .arg(figure.width())
                              .arg(figure.height())
                              .arg(balloon.x())
                              .arg(balloon.y())
                              .arg(balloon.width())
                              .arg(balloon.height());
    // As large as its screen is drawn: never below the smallest size at the screen's scale.
    const double scale = form::scaleOf(&screen);
    QVERIFY2(figure.width() >=
                 std::lround(placement::kFigureSizes[std::size(placement::kFigureSizes) - 1] * scale),
             qPrintable(where + u", scale %1"_s.arg(scale)));
    const QRect frame = screen.frameGeometry();
    // At the anchor (to the pixel its twips round to), or outside the screen. Full screen, the anchor is
    // worked out without the window's frame, which its place at the normal size counted (a few pixels, at the
    // screen's scale).
    const int slack = screen.isFullScreen() ? int(std::ceil(6 * scale)) : 1;
    QVERIFY2((figure.topLeft() - anchor).manhattanLength() <= slack || !figure.intersects(frame),
             qPrintable(where + u", anchor %1,%2, screen %3,%4 %5x%6"_s.arg(anchor.x())
                                    .arg(anchor.y())
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())));
    // Balloon and figure on the desktop, where the child sees them whole.
    const QRect desktop = screen.screen()->geometry();
    QVERIFY2(screen.isFullScreen() || (desktop.contains(figure) && desktop.contains(balloon)),
             qPrintable(where));
    QStringList all = names;
    for (const QString& name : amounts)
        if (!all.contains(name))
            all << name;
    QStringList covered;
    for (const auto& [name, rect] : shownControls(screen, all))
        if (figure.intersects(rect) || balloon.intersects(rect))
            covered << name;
    QStringList amountsCovered;
    for (const QString& name : covered)
        if (amounts.contains(name))
            amountsCovered << name;
    QVERIFY2(amountsCovered.isEmpty(), qPrintable(where + u" covers "_s + amountsCovered.join(u", "_s)));
    if (shortOfRoom)
        QEXPECT_FAIL("",
                     "a screen that fills the desktop leaves the character no place clear of every "
                     "control: it covers a lesser one, never an amount",
                     Abort);
    QVERIFY2(covered.isEmpty(), qPrintable(where + u" covers "_s + covered.join(u", "_s)));
}

void TestCharacterPlacement::besideTheScreen()
{
    QFETCH(QString, display);
    QFETCH(QPointF, place);
    QFETCH(bool, fullScreen);
    QFETCH(bool, registerShort);
    QFETCH(int, changeShort);
    QScreen* target = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == display)
            target = s;
    QVERIFY2(target, "the offscreen platform was not given desktops.json");
    RegisterScreen& till = m_app->registry->registerScreen();
    AnimatedCharacter* seller = realCharacter(till.character());
    QVERIFY(seller);
    till.setScreen(target);
    till.centreOnScreen();
    AppFixture::settle();
    const QRect desktop = target->availableGeometry();
    const auto standAt = [&](form::Form& screen) {
        // Once shown and framed: a screen shown for the first time is centred again when its frame is known.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        AppFixture::settle();
        QVERIFY2(target->geometry().contains(screen.frameGeometry()),
                 qPrintable(screen.objectName() + u" %1,%2 %3x%4 scale %5"_s.arg(screen.frameGeometry().x())
                                                      .arg(screen.frameGeometry().y())
                                                      .arg(screen.frameGeometry().width())
                                                      .arg(screen.frameGeometry().height())
                                                      .arg(screen.scale())));
        if (fullScreen) {
            screen.toggleFullScreen();
            QTRY_COMPARE(screen.geometry(), target->geometry());
            AppFixture::settle();
            return;
        }
        const QSize room = desktop.size() - screen.frameGeometry().size();
        screen.move(desktop.topLeft() + QPoint(int(std::max(0, room.width()) * place.x()),
                                               int(std::max(0, room.height()) * place.y())));
    };
    standAt(till);
    AppFixture::settle();

    till.controls().slotButton(1)->click();
    checkClear(till, seller, registerControls(), registerAmounts(), till.besideTwips(75, 840), registerShort);

    till.controls().checkoutButton->click();
    ChangeScreen& change = m_app->registry->changeScreen();
    AnimatedCharacter* cashier = realCharacter(change.character());
    QVERIFY(cashier);
    standAt(change);
    AppFixture::settle();
    // The design's place beside the change screen, wherever it stands now: for the total, said as the screen
    // opens, and for the money handed over.
    checkClear(change, cashier, changeControls(), changeAmounts(), change.besideTwips(10500, 500),
               changeShort & 1);
    const QString total = cashier->balloon()->text();
    change.controls().moneyButtonFor(1000)->click();
    QVERIFY(m_clock.advanceUntil([&] { return cashier->balloon()->text() != total; }, kPatience));
    checkClear(change, cashier, changeControls(), changeAmounts(), change.besideTwips(10500, 500),
               changeShort & 2);
    QVERIFY(!seller->figure()->isVisible());
    // The change laid out as coins.
    change.controls().calculateButton->click();
    QVERIFY(change.controls().coinSlot(1)->isVisible());
    QVERIFY(
        m_clock.advanceUntil([&] { return cashier->balloon()->text().startsWith(u"おつり"_s); }, kPatience));
    checkClear(change, cashier, changeControls(), changeAmounts(), change.besideTwips(10500, 500),
               changeShort & 4);

    // The next sale counted out in practice: the character checks the tray, and neither the tray's counts nor
    // the notice that says how the count went are covered.
    change.controls().receiptButton->click();
    AppFixture::settle();
    till.controls().countChangeCommand->trigger();
    QVERIFY(m_app->state().CountChange);
    till.controls().slotButton(1)->click();
    till.controls().checkoutButton->click();
    ChangeScreen& practice = m_app->registry->changeScreen();
    AnimatedCharacter* checker = realCharacter(practice.character());
    QVERIFY(checker);
    standAt(practice);
    AppFixture::settle();
    const ChangeControls& c = practice.controls();
    c.moneyButtonFor(1000)->click();
    c.calculateButton->click();
    for (const int yen : {500, 100, 100, 100})
        c.drawerButtonFor(yen)->click();
    c.doneButton->click();
    QVERIFY(m_clock.advanceUntil([&] { return checker->balloon()->text().startsWith(u"ぴったり"_s); },
                                 kPatience));
    checkClear(practice, checker, practiceControls(), practiceAmounts(), practice.besideTwips(10500, 500),
               changeShort & 8);
}

QTEST_MAIN(TestCharacterPlacement)
#include "tst_character_placement.moc"
