// Where the real character stands beside the register and the change screen: its figure and its balloon,
// read back from their windows while it speaks, cover nothing the child reads or presses, wherever the
// screen stands on the desktop.

#include "animated_character.h"
#include "app_fixture.h"
#include "balloon_window.h"
#include "change_screen.h"
#include "register_screen.h"
#include "registration_screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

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
    auto* animated = dynamic_cast<AnimatedCharacter*>(character);
    if (animated)
        animated->silenceVoice();
    return animated;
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
                    const QPoint& anchor, bool shortOfRoom = false);

    std::unique_ptr<AppFixture> m_app;
};

void TestCharacterPlacement::init()
{
    m_app = std::make_unique<AppFixture>();
    QVERIFY(m_app->shop.isValid());
    m_app->start(Agent::realCharacters());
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
    // Known short of room: no place at or beside the register (on a desktop it fills), or beside the
    // full-screen change screen for its first, longer phrase, keeps the figure and its balloon off every
    // control yet.
    QTest::addColumn<bool>("registerShort");
    QTest::addColumn<bool>("changeShort");
    QTest::newRow("centred") << u"home"_s << QPointF(0.5, 0.5) << false << false << false;
    QTest::newRow("desktop's top-left corner") << u"home"_s << QPointF(0, 0) << false << false << false;
    QTest::newRow("desktop's right edge") << u"home"_s << QPointF(1, 0.5) << false << false << false;
    QTest::newRow("desktop's bottom-right corner") << u"home"_s << QPointF(1, 1) << false << false << false;
    const QStringList filled{u"1024x600@1"_s,   u"1024x600@1.5"_s, u"1024x600@2"_s,
                             u"1366x768@1.5"_s, u"1366x768@2"_s,   u"1920x1080@2"_s};
    for (const char* size : {"1024x600", "1366x768", "1920x1080", "3840x2160"})
        for (const char* scale : {"0.6", "1", "1.5", "2"}) {
            const QString display = u"%1@%2"_s.arg(size, scale);
            const bool isFilled = filled.contains(display);
            QTest::addRow("%s at %s", size, scale)
                << display << QPointF(0.5, 0.5) << false << isFilled << isFilled;
        }
    // A projector and a 4K display, the screens full screen: the character is drawn as large as they are.
    QTest::newRow("1920x1080 full screen") << u"1920x1080@1"_s << QPointF(0.5, 0.5) << true << false << true;
    QTest::newRow("3840x2160 full screen") << u"3840x2160@1"_s << QPointF(0.5, 0.5) << true << false << true;
}

void TestCharacterPlacement::checkClear(const form::Form& screen, AnimatedCharacter* character,
                                        const QStringList& names, const QPoint& anchor, bool shortOfRoom)
{
    QTRY_VERIFY_WITH_TIMEOUT(character->balloon()->isVisible(), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(character->figure()->scale() == 1.0, kPatience);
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
    QStringList covered;
    for (const auto& [name, rect] : shownControls(screen, names))
        if (figure.intersects(rect) || balloon.intersects(rect))
            covered << name;
    if (shortOfRoom)
        QEXPECT_FAIL("", "no place keeps every control clear on a desktop the screen fills", Abort);
    QVERIFY2(covered.isEmpty(), qPrintable(where + u" covers "_s + covered.join(u", "_s)));
}

void TestCharacterPlacement::besideTheScreen()
{
    QFETCH(QString, display);
    QFETCH(QPointF, place);
    QFETCH(bool, fullScreen);
    QFETCH(bool, registerShort);
    QFETCH(bool, changeShort);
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
    checkClear(till, seller, registerControls(), till.besideTwips(75, 840), registerShort);

    till.controls().checkoutButton->click();
    ChangeScreen& change = m_app->registry->changeScreen();
    AnimatedCharacter* cashier = realCharacter(change.character());
    QVERIFY(cashier);
    standAt(change);
    AppFixture::settle();
    change.controls().moneyButtonFor(1000)->click();
    // The design's place beside the change screen, wherever it stands now.
    checkClear(change, cashier, changeControls(), change.besideTwips(10500, 500), changeShort);
    QVERIFY(!seller->figure()->isVisible());
    // The change laid out as coins.
    change.controls().calculateButton->click();
    QVERIFY(change.controls().coinSlot(1)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(cashier->balloon()->text().startsWith(u"おつり"_s), kPatience);
    checkClear(change, cashier, changeControls(), change.besideTwips(10500, 500), changeShort && !fullScreen);
}

QTEST_MAIN(TestCharacterPlacement)
#include "tst_character_placement.moc"
