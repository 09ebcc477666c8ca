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
                    const QPoint& anchor);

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
    // Where the screens stand, as a share of the room the desktop leaves around them.
    QTest::addColumn<QPointF>("place");
    QTest::newRow("centred") << QPointF(0.5, 0.5);
    QTest::newRow("desktop's top-left corner") << QPointF(0, 0);
    QTest::newRow("desktop's right edge") << QPointF(1, 0.5);
    QTest::newRow("desktop's bottom-right corner") << QPointF(1, 1);
}

void TestCharacterPlacement::checkClear(const form::Form& screen, AnimatedCharacter* character,
                                        const QStringList& names, const QPoint& anchor)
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
    for (const auto& [name, rect] : shownControls(screen, names)) {
        QVERIFY2(!figure.intersects(rect), qPrintable(where + u" covers "_s + name));
        QVERIFY2(!balloon.intersects(rect), qPrintable(where + u" covers "_s + name));
    }
    const QRect frame = screen.frameGeometry();
    // At the anchor (to the pixel its twips round to), or outside the screen.
    QVERIFY2((figure.topLeft() - anchor).manhattanLength() <= 1 || !figure.intersects(frame),
             qPrintable(where + u", anchor %1,%2, screen %3,%4 %5x%6"_s.arg(anchor.x())
                                    .arg(anchor.y())
                                    .arg(frame.x())
                                    .arg(frame.y())
                                    .arg(frame.width())
                                    .arg(frame.height())));
    QVERIFY2(figure.width() >= 48, qPrintable(where));
}

void TestCharacterPlacement::besideTheScreen()
{
    QFETCH(QPointF, place);
    RegisterScreen& till = m_app->registry->registerScreen();
    AnimatedCharacter* seller = realCharacter(till.character());
    QVERIFY(seller);
    const QRect desktop = till.screen()->availableGeometry();
    const auto standAt = [&](form::Form& screen) {
        // Once shown and framed: a screen shown for the first time is centred again when its frame is known.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        AppFixture::settle();
        const QSize room = desktop.size() - screen.frameGeometry().size();
        screen.move(desktop.topLeft() + QPoint(int(std::max(0, room.width()) * place.x()),
                                               int(std::max(0, room.height()) * place.y())));
    };
    standAt(till);
    AppFixture::settle();

    till.controls().slotButton(1)->click();
    checkClear(till, seller, registerControls(), till.besideTwips(75, 840));

    till.controls().checkoutButton->click();
    ChangeScreen& change = m_app->registry->changeScreen();
    AnimatedCharacter* cashier = realCharacter(change.character());
    QVERIFY(cashier);
    standAt(change);
    AppFixture::settle();
    change.controls().moneyButtonFor(1000)->click();
    // The design's place beside the change screen, wherever it stands now.
    checkClear(change, cashier, changeControls(), change.besideTwips(10500, 500));
    QVERIFY(!seller->figure()->isVisible());
    // The change laid out as coins.
    change.controls().calculateButton->click();
    QVERIFY(change.controls().coinSlot(1)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(cashier->balloon()->text().startsWith(u"おつり"_s), kPatience);
    checkClear(change, cashier, changeControls(), change.besideTwips(10500, 500));
}

QTEST_MAIN(TestCharacterPlacement)
#include "tst_character_placement.moc"
