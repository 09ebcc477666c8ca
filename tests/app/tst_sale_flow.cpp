// The whole program's screens driven as a child and an adult would, with a recording character.

#include "app_fixture.h"
#include "change_screen.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

namespace {

void settle()
{
    AppFixture::settle();
}

QStringList logOf(const QString& host)
{
    return AppFixture::characterLog(host);
}

} // namespace

class TestSaleFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    ScreenRegistry* m_registry = nullptr;
    FakeDialogs* m_dialogs = nullptr;

    RegisterScreen& till() { return m_registry->registerScreen(); }
    QString shown(const char* name) { return form::text(till().control(name)); }

    // Registers two products on the open registration screen and confirms.
    void registerShop()
    {
        RegistrationScreen& list = m_registry->registrationScreen();
        list.nameBox(1)->setText(QStringLiteral("りんご"));
        list.priceBox(1)->setText(QStringLiteral("120"));
        list.nameBox(2)->setText(QStringLiteral("バナナ"));
        list.priceBox(2)->setText(QStringLiteral("150"));
        list.userBox()->setText(QStringLiteral("ピポラのおみせ"));
        QVERIFY(list.confirm());
        settle();
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
        m_app->start();
        m_registry = m_app->registry.get();
        m_dialogs = m_app->dialogs;
    }

    void cleanup()
    {
        m_app->stop();
        m_app.reset();
    }

    void startUp()
    {
        QVERIFY(till().isVisible());
        QVERIFY(m_registry->isLoaded(screens::Name::frmList));
        QVERIFY(m_registry->registrationScreen().isVisible());
        QCOMPARE(Module1::global().StartDir, QDir::toNativeSeparators(m_app->path()));
        QCOMPARE(logOf(QStringLiteral("moruka")),
                 QStringList({"Load " + Agent::ShopCharacterId + " " + Agent::ShopCharacterFile,
                              "TTSModeID " + Agent::JapaneseSpeechMode}));

        // Before the first confirm a product adds an empty name and a price of 0.
        till().button("Command3")->click();
        QCOMPARE(shown("Text1"), " 0");
        QCOMPARE(shown("Text2"), "\r\n");
        QCOMPARE(shown("Text3"), "0円\r\n");
    }

    void announcementsFollowTheWindow()
    {
        registerShop();
        till().moveTwips(3000, 1500);
        RecordingCharacters::clearLog();
        till().button("Command3")->click();
        QCOMPARE(logOf(QStringLiteral("moruka")),
                 QStringList({"MoveTo 205 156", "Show", "Speak りんご 120円", "Hide"}));

        // The picture of a slot does what its button does.
        RecordingCharacters::clearLog();
        Q_EMIT till().image("Image2")->clicked();
        QCOMPARE(logOf(QStringLiteral("moruka")).value(2), "Speak バナナ 150円");
        QCOMPARE(shown("Text1"), " 270");
        QCOMPARE(shown("Text2"), "りんご\r\nバナナ\r\n");
        QCOMPARE(shown("Text3"), "120円\r\n150円\r\n");

        RecordingCharacters::clearLog();
        till().button("Command1")->click();
        QCOMPARE(logOf(QStringLiteral("moruka")).value(2), "Speak ひとつもどります");
        QCOMPARE(shown("Text1"), "120");
        RecordingCharacters::clearLog();
        till().button("Command1")->click(); // only one step back
        QVERIFY(RecordingCharacters::log().isEmpty());

        till().button("Command4")->click();
        QCOMPARE(shown("Text1"), "0");
        QCOMPARE(shown("Text2"), QString());
        QCOMPARE(RecordingCharacters::log().last(), "moruka: Hide");
    }

    void wholeSale()
    {
        registerShop();
        QCOMPARE(form::text(till().control("Label11")), "ピポラのおみせ");
        QCOMPARE(form::text(till().control("Label5")), " 120円");
        till().button("Command3")->click();
        till().button("Command5")->click();

        RecordingCharacters::clearLog();
        till().button("Command2")->click(); // かいけい
        QVERIFY(m_registry->isLoaded(screens::Name::oturi));
        ChangeScreen& change = m_registry->changeScreen();
        QVERIFY(change.isVisible());
        QCOMPARE(form::text(change.control("Text1")), " 270");
        QVERIFY(logOf(QStringLiteral("oturi")).contains("Speak 代金は 270円です"));
        ReceiptScreen& receipt = m_registry->receiptScreen();
        QVERIFY(!receipt.isVisible()); // written onto, hidden
        QCOMPARE(form::text(receipt.control("Text1")), "りんご\r\nバナナ\r\n");
        QCOMPARE(form::text(receipt.control("Label3")), " 270円");
        QCOMPARE(form::text(receipt.control("Label1")), "ピポラのおみせ");
        // The register keeps showing the sale until the receipt.
        QCOMPARE(shown("Text1"), " 270");

        change.button("Command7")->click(); // 100
        change.button("Command8")->click(); // 500
        QCOMPARE(form::text(change.control("Text2")), " 600");
        change.button("Command3")->click(); // けいさん
        QCOMPARE(form::text(change.control("Text3")), " 330");

        change.button("Command2")->click(); // レシート
        settle();
        QVERIFY(!m_registry->isLoaded(screens::Name::oturi));
        QVERIFY(receipt.isVisible());
        QCOMPARE(form::text(receipt.control("Label4")), " 600円");
        QCOMPARE(form::text(receipt.control("Label5")), " 330円");
        QCOMPARE(shown("Text1"), "0");
        QCOMPARE(shown("Text2"), QString());
        QCOMPARE(shown("Text3"), QString());
        const Module1& m = Module1::global();
        QCOMPARE(m.SaleTotal, Amount(0));
        QCOMPARE(m.Tendered, Amount(0));
        QCOMPARE(m.UndoReady, 0);

        // Printing leaves out the buttons and the magenta frame, and changes nothing on the receipt.
        const PrintResult printed = receipt.print();
        QVERIFY(printed.ok);
        QVERIFY(QFileInfo::exists(printed.pdfFile));
        QVERIFY(!m_dialogs->messages.isEmpty() && m_dialogs->messages.last().text.contains(printed.pdfFile));
        QVERIFY(receipt.button("Command1")->isVisible() && receipt.button("Command2")->isVisible());
        QVERIFY(receipt.control("Shape1")->isVisible());
        QCOMPARE(form::text(receipt.control("Label5")), " 330円");
        int magenta = 0, pink = 0;
        for (int y = 0; y < printed.page.height(); ++y)
            for (int x = 0; x < printed.page.width(); ++x) {
                const QRgb c = printed.page.pixel(x, y) & 0xFFFFFF;
                magenta += c == 0xFF00FF;
                pink += c == 0xFFC0C0;
            }
        QCOMPARE(magenta, 0);
        QCOMPARE(pink, 0);

        // A receipt closed and made anew keeps the shop's name.
        receipt.button("Command2")->click();
        settle();
        QVERIFY(!m_registry->isLoaded(screens::Name::insatu));
        QCOMPARE(form::text(m_registry->receiptScreen().control("Label1")), "ピポラのおみせ");
    }

    void checkoutGuards()
    {
        registerShop();
        till().button("Command2")->click(); // total 0: nothing
        QVERIFY(!m_registry->isLoaded(screens::Name::oturi));
        QVERIFY(!m_registry->receiptScreen().isVisible());
        QCOMPARE(form::text(m_registry->receiptScreen().control("Label3")), QString());

        till().button("Command3")->click();
        till().button("Command1")->click(); // back to 0
        till().button("Command2")->click();
        QVERIFY(!m_registry->isLoaded(screens::Name::oturi));

        till().button("Command3")->click();
        till().button("Command2")->click();
        ChangeScreen* first = &m_registry->changeScreen();
        till().button("Command5")->click();
        RecordingCharacters::clearLog();
        till().button("Command2")->click(); // again while it is open: brought forward, not loaded again
        QCOMPARE(&m_registry->changeScreen(), first);
        QCOMPARE(logOf(QStringLiteral("oturi")), QStringList({"Show", "Speak 代金は 270円です", "Hide"}));
        QCOMPARE(form::text(first->control("Text1")), " 270");
        QCOMPARE(form::text(m_registry->receiptScreen().control("Label3")), " 270円");
    }

    // A later checkout brings the open change screen forward with the total as it is now: "だいきん", what
    // the character says, "けいさん", "レシート" and the receipt all use the same total. A change worked out
    // for the earlier total is taken back; the money handed over stays.
    void laterCheckoutShowsTheCurrentTotal()
    {
        registerShop();
        till().button("Command3")->click(); // 120
        till().button("Command2")->click();
        ChangeScreen& change = m_registry->changeScreen();
        change.button("Command8")->click(); // 500
        change.button("Command3")->click(); // けいさん
        QCOMPARE(form::text(change.control("Text3")), " 380");
        QVERIFY(change.control("Command8")->isHidden());

        till().button("Command5")->click(); // 150: 270
        RecordingCharacters::clearLog();
        till().button("Command2")->click();
        QCOMPARE(&m_registry->changeScreen(), &change);
        QVERIFY(change.isVisible());
        QCOMPARE(form::text(change.control("Text1")), " 270");
        QCOMPARE(logOf(QStringLiteral("oturi")), QStringList({"Show", "Speak 代金は 270円です", "Hide"}));
        QCOMPARE(form::text(change.control("Text2")), " 500");
        QCOMPARE(form::text(change.control("Text3")), "0");
        QVERIFY(change.control("Command8")->isVisible());
        QVERIFY(change.control("Image7")->isHidden());
        QCOMPARE(form::text(m_registry->receiptScreen().control("Label3")), " 270円");

        RecordingCharacters::clearLog();
        change.button("Command3")->click();
        QCOMPARE(form::text(change.control("Text3")), " 230");
        QCOMPARE(logOf(QStringLiteral("oturi")).value(1), "Speak おつりは 230円になります");

        // The same total again: brought forward and said again, the change already shown stays.
        till().button("Command2")->click();
        QCOMPARE(form::text(change.control("Text1")), " 270");
        QCOMPARE(form::text(change.control("Text3")), " 230");
        QVERIFY(change.control("Image7")->isVisible());

        change.button("Command2")->click(); // レシート
        settle();
        const ReceiptScreen& receipt = m_registry->receiptScreen();
        QCOMPARE(form::text(receipt.control("Label3")), " 270円");
        QCOMPARE(form::text(receipt.control("Label4")), " 500円");
        QCOMPARE(form::text(receipt.control("Label5")), " 230円");
        QCOMPARE(form::text(receipt.control("Text1")), "りんご\r\nバナナ\r\n");
    }

    // The names and the prices scroll as one list: the newest line is in view after every add, and
    // whatever scrolls one list scrolls the other to the same line.
    void listsScrollTogether()
    {
        registerShop();
        auto* names = till().control<form::MultiLineBox>("Text2");
        auto* prices = till().control<form::MultiLineBox>("Text3");
        const auto newestLineInView = [](form::MultiLineBox* list) {
            const QTextBlock newest = list->document()->findBlockByNumber(list->document()->blockCount() - 2);
            const QRect line = list->cursorRect(QTextCursor(newest));
            return list->viewport()->rect().contains(line);
        };
        for (int n = 1; n <= 30; ++n) {
            till().button(n % 2 ? "Command3" : "Command5")->click();
            QVERIFY2(newestLineInView(names), qPrintable(QString::number(n)));
            QVERIFY2(newestLineInView(prices), qPrintable(QString::number(n)));
            QCOMPARE(names->verticalScrollBar()->value(), prices->verticalScrollBar()->value());
        }
        QVERIFY(names->verticalScrollBar()->value() > 0);

        // The line at the top of the list's view.
        const auto topLine = [](form::MultiLineBox* list) {
            return list->cursorForPosition(QPoint(1, 1)).blockNumber();
        };
        const auto inStep = [&] {
            return names->verticalScrollBar()->value() == prices->verticalScrollBar()->value() &&
                   topLine(names) == topLine(prices);
        };
        const auto wheel = [](form::MultiLineBox* list, int notches) {
            const QPointF at = list->viewport()->rect().center();
            QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list->viewport(), &event);
        };
        const int bottom = names->verticalScrollBar()->value();
        wheel(prices, 2); // up
        QVERIFY(names->verticalScrollBar()->value() < bottom);
        QVERIFY(inStep());
        wheel(names, -1); // down
        QVERIFY(inStep());
        names->verticalScrollBar()->setValue(0); // the scroll bar (hidden, but there)
        QCOMPARE(topLine(prices), 0);
        QVERIFY(inStep());
        prices->setFocus();
        QTest::keyClick(prices, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(prices, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(names->verticalScrollBar()->value(), bottom);
        QVERIFY(inStep());
        QTest::keyClick(names, Qt::Key_PageUp);
        QVERIFY(names->verticalScrollBar()->value() < bottom);
        QVERIFY(inStep());
    }

    void stepBackAfterCheckoutKeepsListsAndTotalTogether()
    {
        registerShop();
        till().button("Command3")->click();
        till().button("Command5")->click();
        till().button("Command2")->click();
        till().button("Command1")->click();
        QCOMPARE(shown("Text1"), "120");
        QCOMPARE(shown("Text2"), "りんご\r\n");
        QCOMPARE(shown("Text3"), "120円\r\n");
    }

    void refusedAddChangesNothing()
    {
        registerShop();
        Module1& m = Module1::global();
        m.SaleTotal = 32700;
        m.ItemPrice(1) = 68;
        RecordingCharacters::clearLog();
        till().button("Command3")->click();
        QCOMPARE(m.SaleTotal, Amount(32700));
        QCOMPARE(shown("Text1"), "0");
        QCOMPARE(shown("Text2"), QString());
        QVERIFY(RecordingCharacters::log().isEmpty());
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.first().title, "入力エラー");
    }

    void settingsMenu()
    {
        RegistrationScreen* open = &m_registry->registrationScreen();
        open->nameBox(3)->setText(QStringLiteral("おにぎり"));
        QAction* settings = till().findChild<QAction*>(QStringLiteral("ItemSet"));
        QVERIFY(settings);
        settings->trigger(); // the open screen comes forward with its edits
        QCOMPARE(&m_registry->registrationScreen(), open);
        QCOMPARE(open->nameBox(3)->text(), "おにぎり");

        QVERIFY(open->confirm());
        settle();
        QVERIFY(!m_registry->isLoaded(screens::Name::frmList));
        settings->trigger(); // a new screen, loaded from the saved catalogue
        QVERIFY(m_registry->isLoaded(screens::Name::frmList));
        QCOMPARE(m_registry->registrationScreen().nameBox(3)->text(), "おにぎり");
        QCOMPARE(Module1::global().ItemName(3), "おにぎり");
    }
};

QTEST_MAIN(TestSaleFlow)
#include "tst_sale_flow.moc"
