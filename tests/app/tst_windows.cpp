// The program's windows as a window manager and a keyboard meet them: titles, which window belongs to the
// register, Enter and Space on the focused button, and where Tab takes the focus.

#include "app_fixture.h"
#include "change_screen.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

namespace {

void settle()
{
    AppFixture::settle();
}

// Whether a control shows that it has the focus: a button draws its focus frame, a box that takes typing
// its caret. A read-only box shows nothing.
bool showsFocus(const QWidget* w)
{
    if (qobject_cast<const QAbstractButton*>(w))
        return true;
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return !edit->isReadOnly();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(w))
        return !edit->isReadOnly();
    return false;
}

} // namespace

// Buttons of every screen, each pressed from the keyboard once it has the focus.
const struct
{
    const char* screen;
    const char* button;
    QAbstractButton* (*get)(ScreenRegistry&);
} FocusedButtons[] = {
    {"register", "slotButton1",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.registerScreen().controls().slotButton(1); }},
    {"register", "resetButton",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.registerScreen().controls().resetButton; }},
    {"register", "backButton",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.registerScreen().controls().backButton; }},
    {"register", "checkoutButton",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.registerScreen().controls().checkoutButton; }},
    {"registration", "browseButton1",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.registrationScreen().controls().browseButton(1); }},
    {"registration", "confirmButton",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.registrationScreen().controls().confirmButton; }},
    {"change", "moneyButton 5",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.changeScreen().controls().moneyButtonFor(5); }},
    {"change", "moneyButton 1000",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.changeScreen().controls().moneyButtonFor(1000); }},
    {"change", "calculateButton",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.changeScreen().controls().calculateButton; }},
    {"change", "clearButton",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.changeScreen().controls().clearButton; }},
    {"change", "receiptButton",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.changeScreen().controls().receiptButton; }},
    {"receipt", "printButton",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.receiptScreen().controls().printButton; }},
    {"receipt", "closeButton",
     [](ScreenRegistry& r) -> QAbstractButton* { return r.receiptScreen().controls().closeButton; }},
};

class TestWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    ScreenRegistry* m_registry = nullptr;

    RegisterScreen& till() { return m_registry->registerScreen(); }

    void registerShop()
    {
        RegistrationScreen& list = m_registry->registrationScreen();
        list.controls().nameBox(1)->setText(QStringLiteral("りんご"));
        list.controls().priceBox(1)->setText(QStringLiteral("120"));
        list.controls().userNameBox->setText(QStringLiteral("ピポラのおみせ"));
        QVERIFY(list.confirm());
        settle();
    }

    // Brings the program to the screen named, shown: "register", "registration", "change", "change after
    // calculate" or "receipt".
    form::Form* open(const QString& screen)
    {
        if (screen == QLatin1String("registration"))
            return &m_registry->registrationScreen();
        registerShop();
        if (screen == QLatin1String("register"))
            return &till();
        till().controls().slotButton(1)->click();
        till().controls().checkoutButton->click();
        ChangeScreen& change = m_registry->changeScreen();
        if (screen == QLatin1String("change"))
            return &change;
        if (screen == QLatin1String("change while counting")) {
            till().controls().countChangeCommand->trigger(); // practice: the child counts the change
            change.controls().moneyButtonFor(500)->click();
            change.controls().calculateButton->click();
            change.controls().drawerButtonFor(100)->click(); // a piece in the tray, to be taken back
            return &change;
        }
        change.controls().moneyButtonFor(500)->click(); // 500
        change.controls().calculateButton->click();     // けいさん
        if (screen == QLatin1String("change after calculate"))
            return &change;
        change.controls().receiptButton->click(); // レシート
        settle();
        return &m_registry->receiptScreen();
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
        m_app->start();
        m_registry = m_app->registry;
    }

    void cleanup()
    {
        m_app->stop();
        m_app.reset();
    }

    void titlesAsDesigned()
    {
        QCOMPARE(till().windowTitle(), "ピポラ");
        QCOMPARE(m_registry->registrationScreen().windowTitle(), "商品の登録");
        QCOMPARE(m_registry->changeScreen().windowTitle(), "おつりのけいさん");
        QCOMPARE(m_registry->receiptScreen().windowTitle(), "レシート");
    }

    // The register, change and registration screens have a title bar with no minimise or maximise button in
    // their flags, and the toolbar window type, by which openbox takes those buttons away. Only the
    // registration screen keeps a close button, which leaves it without saving.
    void titleBarsWithoutButtons()
    {
        for (form::Form* screen : std::initializer_list<form::Form*>{
                 &till(), &m_registry->registrationScreen(), &m_registry->changeScreen()}) {
            screen->show();
            const Qt::WindowFlags flags = screen->windowFlags();
            QVERIFY(flags & Qt::WindowTitleHint);
            QVERIFY(!(flags & Qt::WindowMinMaxButtonsHint));
            QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), screen == &m_registry->registrationScreen());
            // The screens that belong to the register also lose the buttons under window managers that
            // read only the window type; the register keeps the normal type and with it its taskbar entry.
            QCOMPARE(screen->testAttribute(Qt::WA_X11NetWmWindowTypeToolBar), screen != &till());
        }
    }

    // The other screens stand in front of the register while they are open, and none of them blocks it.
    void otherScreensBelongToTheRegister()
    {
        for (form::Form* screen :
             std::initializer_list<form::Form*>{&m_registry->registrationScreen(),
                                                &m_registry->changeScreen(), &m_registry->receiptScreen()}) {
            QVERIFY(screen->isWindow());
            QCOMPARE(screen->parentWidget(), &till());
            QCOMPARE(screen->windowModality(), Qt::NonModal);
            // The X11 window system marks a window transient only when it is a dialog or a tool window.
            QVERIFY(screen->windowType() == Qt::Dialog || screen->windowType() == Qt::Tool);
            screen->show();
            QVERIFY(screen->windowHandle());
            QCOMPARE(screen->windowHandle()->transientParent(), till().windowHandle());
        }
        QVERIFY(!QApplication::activeModalWidget());
        // The register stays usable beside them.
        registerShop();
        till().controls().slotButton(1)->click();
        QCOMPARE(form::text(till().controls().totalDisplay), " 120");
    }

    void enterAndSpacePressTheFocusedButton_data()
    {
        QTest::addColumn<int>("button"); // a row of FocusedButtons
        QTest::addColumn<int>("key");
        const struct
        {
            const char* name;
            Qt::Key key;
        } keys[] = {{"Space", Qt::Key_Space}, {"Enter", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};
        for (int i = 0; i < int(std::size(FocusedButtons)); ++i)
            for (const auto& k : keys)
                QTest::addRow("%s %s %s", FocusedButtons[i].screen, FocusedButtons[i].button, k.name)
                    << i << int(k.key);
    }
    void enterAndSpacePressTheFocusedButton()
    {
        QFETCH(int, button);
        QFETCH(int, key);
        form::Form* form = open(QString::fromUtf8(FocusedButtons[button].screen));
        QVERIFY(form);
        form->showActive();
        QAbstractButton* b = FocusedButtons[button].get(*m_registry);
        QVERIFY(b && b->isVisible());
        b->setFocus(Qt::TabFocusReason);
        QSignalSpy clicks(b, &QAbstractButton::clicked);
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // Held down, the key repeats: the button is still pressed once, when the key is let go.
        QTest::keyEvent(QTest::Press, b, Qt::Key(key), modifiers);
        QKeyEvent repeat(QEvent::KeyPress, key, modifiers, QString(), true);
        QApplication::sendEvent(b, &repeat);
        QCOMPARE(clicks.size(), 0);
        QTest::keyEvent(QTest::Release, b, Qt::Key(key), modifiers);
        QCOMPARE(clicks.size(), 1);
        settle();
    }

    void tabStopsAreSeen_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char* screen : {"register", "registration", "change", "change after calculate",
                                   "change while counting", "receipt"})
            QTest::newRow(screen) << QString::fromUtf8(screen);
    }
    void tabStopsAreSeen()
    {
        QFETCH(QString, screen);
        form::Form* form = open(screen);
        QVERIFY(form);
        form->showActive();
        QVERIFY(QTest::qWaitForWindowActive(form));
        QWidget* first = QApplication::focusWidget();
        QStringList stops;
        QWidget* w = first;
        for (int i = 0; i < 60 && w; ++i) {
            QVERIFY2(w->window() == form, qPrintable(w->objectName()));
            QVERIFY2(w->isVisible() && w->isEnabled(), qPrintable(w->objectName()));
            QVERIFY2(form->client()->rect().intersects(w->geometry()), qPrintable(w->objectName()));
            QVERIFY2(
                showsFocus(w),
                qPrintable(QStringLiteral("%1 takes the focus but cannot show it").arg(w->objectName())));
            stops << w->objectName();
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
            if (w == first)
                break;
        }
        QCOMPARE(w, first); // round the whole chain
        QVERIFY(!stops.isEmpty());
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
