// The whole program's screens driven as a child and an adult would, with a recording character.

#include "app_fixture.h"
#include "change_screen.h"
#include "own_home.h"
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

} // namespace

class TestSaleFlow : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;
    // Taken from the fixture by init() as shortcuts, not owned here. cleanup() destroys the
    // fixture without clearing them, so they may be used only between the two.
    ScreenRegistry* m_registry = nullptr;
    FakeDialogs* m_dialogs = nullptr;

    RegisterScreen& till() { return m_registry->registerScreen(); }
    // The text of one of the register's displays, e.g. shown(&RegisterControls::totalDisplay).
    template <class T> QString shown(T* RegisterControls::*display)
    {
        // The pointer to member names a control, and T is deduced from it, so the one helper reads
        // single displays and the multi-line lists alike.
        return form::text(till().controls().*display);
    }

    // Registers two products on the open registration screen and confirms.
    void registerShop()
    {
        // Only slots 1 (120 yen) and 2 (150 yen) become products, which gives the sums 120 and 270
        // used below. The shop's name is set too, because the register's banner and the receipt
        // repeat it.
        RegistrationScreen& list = m_registry->registrationScreen();
        list.controls().nameBox(1)->setText(QStringLiteral("りんご"));
        list.controls().priceBox(1)->setText(QStringLiteral("120"));
        list.controls().nameBox(2)->setText(QStringLiteral("バナナ"));
        list.controls().priceBox(2)->setText(QStringLiteral("150"));
        list.controls().userNameBox->setText(QStringLiteral("ピポラのおみせ"));
        QVERIFY(list.confirm());
        // Once the events have run, the registration screen is unloaded and the register is ready
        // to sell; settingsMenu() checks the unloading.
        settle();
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
        m_app->start();
        m_registry = m_app->registry;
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
        QVERIFY(m_registry->isLoaded(screens::Name::Registration));
        QVERIFY(m_registry->registrationScreen().isVisible());
        QCOMPARE(m_app->state().StartDir, QDir(m_app->path()));
        QCOMPARE(m_app->characterLog(QStringLiteral("register")),
                 QStringList({"Load " + Agent::ShopCharacterId + " " + Agent::ShopCharacterFile,
                              "TTSModeID " + Agent::JapaneseSpeechMode}));

        // Before the first confirm every slot is empty: pressing one sells and says nothing.
        m_app->characters.clear();
        till().controls().slotButton(1)->click();
        QCOMPARE(shown(&RegisterControls::totalDisplay), "0");
        QCOMPARE(shown(&RegisterControls::namesList), QString());
        QCOMPARE(shown(&RegisterControls::pricesList), QString());
        QVERIFY(m_app->characters.entries().isEmpty());
    }

    // A slot is empty when it was registered with no name and a price of 0 (a picture alone is no
    // product): its button and its picture sell nothing and say nothing. A name or a price makes a product.
    void emptySlotSellsNothing_data()
    {
        // An empty price box and a typed 0 count as the same price. What decides is the name or
        // the price; the last row has a picture as well, but it is the 30 yen that makes it a
        // product.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<bool>("sells");
        QTest::newRow("nothing registered") << ""
                                            << "" << false << false;
        QTest::newRow("price 0 typed") << ""
                                       << "0" << false << false;
        QTest::newRow("a picture alone") << ""
                                         << "" << true << false;
        QTest::newRow("a name, free") << "おまけ"
                                      << "0" << false << true;
        QTest::newRow("a price, no name") << ""
                                          << "30" << true << true;
    }
    void emptySlotSellsNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(bool, withPicture);
        QFETCH(bool, sells);
        // Saved into the shop's folder in every row, so that the rows that name a.png point at a
        // picture that can be loaded.
        QImage picture(20, 20, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(m_app->path(QStringLiteral("a.png"))));
        RegistrationScreen& list = m_registry->registrationScreen();
        list.controls().nameBox(3)->setText(name);
        list.controls().priceBox(3)->setText(price);
        list.controls().pictureBox(3)->setText(withPicture ? QStringLiteral("a.png") : QString());
        QVERIFY(list.confirm());
        settle();
        m_app->characters.clear();

        // Two presses, one on the button and one on the picture, so a product gives two sale lines
        // and an empty slot none. The picture's signal is emitted directly, without a mouse event.
        till().controls().slotButton(3)->click();
        Q_EMIT till().controls().slotPicture(3)->clicked();
        QCOMPARE(m_app->state().Lines.size(), sells ? 2 : 0);
        QCOMPARE(m_app->characters.entries().isEmpty(), !sells);
        QCOMPARE(shown(&RegisterControls::namesList).isEmpty(), !sells);
        QCOMPARE(shown(&RegisterControls::totalDisplay) == "0", !sells);
        // Nothing to step back to after presses that sold nothing.
        QCOMPARE(m_app->state().UndoReady, qint16(sells ? 1 : 0));
    }

    void announcementsFollowTheWindow()
    {
        registerShop();
        // At 15 twips to the pixel, as on a 96 dpi screen, this is 200, 100. The expected MoveTo
        // 205 156 therefore lies 5 to the right and 56 down from there; the character is placed
        // from the window's position at the moment of the sale.
        till().moveTwips(3000, 1500);
        m_app->characters.clear();
        till().controls().slotButton(1)->click();
        QCOMPARE(m_app->characterLog(QStringLiteral("register")),
                 QStringList({"MoveTo 205 156", "Show", "Speak りんご 120円", "Hide"}));

        // The picture of a slot does what its button does.
        m_app->characters.clear();
        Q_EMIT till().controls().slotPicture(2)->clicked();
        // Index 2 is the phrase, after MoveTo and Show. value() gives an empty string when the log
        // is shorter, so a missing announcement fails the comparison instead of reading past the
        // end.
        QCOMPARE(m_app->characterLog(QStringLiteral("register")).value(2), "Speak バナナ 150円");
        QCOMPARE(shown(&RegisterControls::totalDisplay), " 270");
        // Each sold item ends with its own line break, in both lists, so line n of the names
        // belongs to line n of the prices.
        QCOMPARE(shown(&RegisterControls::namesList), "りんご\r\nバナナ\r\n");
        QCOMPARE(shown(&RegisterControls::pricesList), "120円\r\n150円\r\n");

        m_app->characters.clear();
        // Takes back the 150-yen item: 270 - 150 = 120. The second press below finds no step left
        // and must not even make the character appear.
        till().controls().backButton->click();
        QCOMPARE(m_app->characterLog(QStringLiteral("register")).value(2), "Speak ひとつもどります");
        QCOMPARE(shown(&RegisterControls::totalDisplay), "120");
        m_app->characters.clear();
        till().controls().backButton->click(); // only one step back
        QVERIFY(m_app->characters.entries().isEmpty());

        till().controls().resetButton->click();
        QCOMPARE(shown(&RegisterControls::totalDisplay), "0");
        QCOMPARE(shown(&RegisterControls::namesList), QString());
        // entries() keeps the name of the screen in front of each entry, unlike characterLog(),
        // which picks one screen and leaves the name off.
        QCOMPARE(m_app->characters.entries().last(), "register: Hide");
    }

    void wholeSale()
    {
        // Follows one sale of 120 + 150 = 270 yen through all its screens. Checkout copies the
        // lists and the total to the hidden receipt, the receipt button adds the payment and shows
        // it, and only then is the register cleared.
        registerShop();
        QCOMPARE(form::text(till().controls().userNameBanner), "ピポラのおみせ");
        QCOMPARE(form::text(till().controls().slotPrice(1)), " 120円");
        till().controls().slotButton(1)->click();
        till().controls().slotButton(2)->click();

        m_app->characters.clear();
        till().controls().checkoutButton->click(); // かいけい
        QVERIFY(m_registry->isLoaded(screens::Name::Change));
        ChangeScreen& change = m_registry->changeScreen();
        QVERIFY(change.isVisible());
        QCOMPARE(form::text(change.controls().totalDisplay), " 270");
        QVERIFY(m_app->characterLog(QStringLiteral("change")).contains("Speak 代金は 270円です"));
        ReceiptScreen& receipt = m_registry->receiptScreen();
        QVERIFY(!receipt.isVisible()); // written onto, hidden
        QCOMPARE(form::text(receipt.controls().namesList), "りんご\r\nバナナ\r\n");
        QCOMPARE(form::text(receipt.controls().totalDisplay), " 270円");
        QCOMPARE(form::text(receipt.controls().userNameLabel), "ピポラのおみせ");
        // The register keeps showing the sale until the receipt.
        QCOMPARE(shown(&RegisterControls::totalDisplay), " 270");

        // 100 + 500 = 600 handed over, and 600 - 270 = 330 is the change expected on the change
        // screen and again on the receipt.
        change.controls().moneyButtonFor(100)->click(); // 100
        change.controls().moneyButtonFor(500)->click(); // 500
        QCOMPARE(form::text(change.controls().tenderedDisplay), " 600");
        change.controls().calculateButton->click(); // けいさん
        QCOMPARE(form::text(change.controls().changeDisplay), " 330");

        change.controls().receiptButton->click(); // レシート
        // The change screen is unloaded by the very button that was pressed, so events are run
        // before asking whether it is gone.
        settle();
        QVERIFY(!m_registry->isLoaded(screens::Name::Change));
        QVERIFY(receipt.isVisible());
        QCOMPARE(form::text(receipt.controls().tenderedDisplay), " 600円");
        QCOMPARE(form::text(receipt.controls().changeDisplay), " 330円");
        QCOMPARE(shown(&RegisterControls::totalDisplay), "0");
        QCOMPARE(shown(&RegisterControls::namesList), QString());
        QCOMPARE(shown(&RegisterControls::pricesList), QString());
        const ShopState& m = m_app->state();
        QCOMPARE(m.SaleTotal, Amount(0));
        QCOMPARE(m.Tendered, Amount(0));
        QCOMPARE(m.UndoReady, 0);

        // Printing (with no printer: into the documents folder, here of a home of the test's own) changes
        // nothing on the receipt.
        const OwnHome home;
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        QVERIFY(QFileInfo::exists(printed->pdfFile));
        QVERIFY(printed->pdfFile.startsWith(home.path()));
        // The dialog must name the file, so that whoever printed can find it. After printing, the
        // buttons and the border have to be on view on the screen.
        QVERIFY(!m_dialogs->messages.isEmpty() && m_dialogs->messages.last().text.contains(printed->pdfFile));
        QVERIFY(receipt.controls().printButton->isVisible() && receipt.controls().closeButton->isVisible());
        QVERIFY(receipt.controls().border->isVisible());
        QCOMPARE(form::text(receipt.controls().changeDisplay), " 330円");

        // A receipt closed and made anew keeps the shop's name.
        receipt.controls().closeButton->click();
        settle();
        QVERIFY(!m_registry->isLoaded(screens::Name::Receipt));
        // isLoaded() was false just before, so the accessor itself makes a new receipt. The name
        // therefore comes from what the shop keeps, not from the old screen.
        QCOMPARE(form::text(m_registry->receiptScreen().controls().userNameLabel), "ピポラのおみせ");
    }

    // What a child types into the register's lists is part of the sale as shown and goes onto the receipt;
    // the sale's lines and its total count only what the products added.
    void typedListsGoToTheReceipt()
    {
        registerShop();
        // The typed text has no line break, so the sale's first line continues it: "omake" +
        // "りんご", and "10" + "120円" reads as 10120円. The total must stay 120, which shows that sums
        // come from the sale's lines and not from the text of the lists.
        QTest::keyClicks(till().controls().namesList, "omake");
        QTest::keyClicks(till().controls().pricesList, "10");
        till().controls().slotButton(1)->click();
        QCOMPARE(shown(&RegisterControls::namesList), "omakeりんご\r\n");
        QCOMPARE(shown(&RegisterControls::pricesList), "10120円\r\n");
        // A reference to the live state, which is why the same m shows the lines emptied once the
        // receipt is out.
        const ShopState& m = m_app->state();
        QCOMPARE(m.SaleTotal, Amount(120));
        QCOMPARE(m.Lines, (QList<SaleLine>{{QStringLiteral("りんご"), 120}}));

        till().controls().checkoutButton->click();
        settle();
        ReceiptScreen& receipt = m_registry->receiptScreen();
        QCOMPARE(form::text(receipt.controls().namesList), "omakeりんご\r\n");
        QCOMPARE(form::text(receipt.controls().pricesList), "10120円\r\n");
        QCOMPARE(form::text(receipt.controls().totalDisplay), " 120円");

        ChangeScreen& change = m_registry->changeScreen();
        change.controls().moneyButtonFor(500)->click();
        // Pressed without けいさん: the receipt works out 500 - 120 = 380 itself.
        change.controls().receiptButton->click();
        settle();
        QCOMPARE(form::text(receipt.controls().namesList), "omakeりんご\r\n");
        QCOMPARE(form::text(receipt.controls().changeDisplay), " 380円");
        QVERIFY(m.Lines.isEmpty());
        QCOMPARE(shown(&RegisterControls::namesList), QString());
        QCOMPARE(shown(&RegisterControls::pricesList), QString());
    }

    // The shared record keeps the lists as typed at every key, not only at the next press: typing after the
    // last add reaches the receipt, and a step back brings the lists back as they stood before that add.
    void typingAfterTheLastAddIsKept()
    {
        registerShop();
        QTest::keyClicks(till().controls().namesList, "a");
        till().controls().slotButton(1)->click();
        till().controls().namesList->moveCursor(QTextCursor::End);
        QTest::keyClicks(till().controls().namesList, "b");
        const ShopState& m = m_app->state();
        QCOMPARE(m.Lists, (SaleLists{QStringLiteral("aりんご\r\nb"), QStringLiteral("120円\r\n")}));

        till().controls().checkoutButton->click();
        settle();
        QCOMPARE(form::text(m_registry->receiptScreen().controls().namesList), "aりんご\r\nb");

        till().controls().backButton->click();
        QCOMPARE(shown(&RegisterControls::namesList), "a");
        QCOMPARE(m.Lists, (SaleLists{QStringLiteral("a"), QString()}));
    }

    void checkoutGuards()
    {
        registerShop();
        // An empty sale is turned away before anything is written: the change screen is not loaded
        // and the total on the receipt stays blank, not 0.
        till().controls().checkoutButton->click(); // total 0: nothing
        QVERIFY(!m_registry->isLoaded(screens::Name::Change));
        QVERIFY(!m_registry->receiptScreen().isVisible());
        QCOMPARE(form::text(m_registry->receiptScreen().controls().totalDisplay), QString());

        till().controls().slotButton(1)->click();
        // A total brought back to 0 by a step back counts as an empty sale, just like one with
        // nothing sold.
        till().controls().backButton->click(); // back to 0
        till().controls().checkoutButton->click();
        QVERIFY(!m_registry->isLoaded(screens::Name::Change));

        till().controls().slotButton(1)->click();
        till().controls().checkoutButton->click();
        // The address is kept to show that the second checkout reuses the same screen object
        // instead of replacing it.
        ChangeScreen* first = &m_registry->changeScreen();
        till().controls().slotButton(2)->click();
        m_app->characters.clear();
        till()
            .controls()
            .checkoutButton->click(); // again while it is open: brought forward, not loaded again
        QCOMPARE(&m_registry->changeScreen(), first);
        // The whole log of the second checkout: the character is shown, says the new total of 120
        // + 150 = 270 and is hidden again.
        QCOMPARE(m_app->characterLog(QStringLiteral("change")),
                 QStringList({"Show", "Speak 代金は 270円です", "Hide"}));
        QCOMPARE(form::text(first->controls().totalDisplay), " 270");
        QCOMPARE(form::text(m_registry->receiptScreen().controls().totalDisplay), " 270円");
    }

    // A later checkout brings the open change screen forward with the total as it is now: "だいきん", what
    // the character says, "けいさん", "レシート" and the receipt all use the same total. A change worked out
    // for the earlier total is taken back; the money handed over stays.
    void laterCheckoutShowsTheCurrentTotal()
    {
        registerShop();
        till().controls().slotButton(1)->click(); // 120
        till().controls().checkoutButton->click();
        ChangeScreen& change = m_registry->changeScreen();
        change.controls().moneyButtonFor(500)->click(); // 500
        // 500 - 120 = 380. Once the change is worked out, its coins take the place of the money
        // buttons, so whether those buttons are hidden tells which of the two states the screen is
        // in.
        change.controls().calculateButton->click();     // けいさん
        QCOMPARE(form::text(change.controls().changeDisplay), " 380");
        QVERIFY(change.controls().moneyButtonFor(500)->isHidden());

        till().controls().slotButton(2)->click(); // 150: 270
        m_app->characters.clear();
        till().controls().checkoutButton->click();
        QCOMPARE(&m_registry->changeScreen(), &change);
        QVERIFY(change.isVisible());
        QCOMPARE(form::text(change.controls().totalDisplay), " 270");
        QCOMPARE(m_app->characterLog(QStringLiteral("change")),
                 QStringList({"Show", "Speak 代金は 270円です", "Hide"}));
        QCOMPARE(form::text(change.controls().tenderedDisplay), " 500");
        // The change of 380 belonged to the old total. It goes back to "0", the money buttons
        // return and the coins are hidden, while the 500 yen stays, so that けいさん can be pressed
        // again at once.
        QCOMPARE(form::text(change.controls().changeDisplay), "0");
        QVERIFY(change.controls().moneyButtonFor(500)->isVisible());
        QVERIFY(change.controls().coinSlot(1)->isHidden());
        QCOMPARE(form::text(m_registry->receiptScreen().controls().totalDisplay), " 270円");

        m_app->characters.clear();
        change.controls().calculateButton->click();
        // 500 - 270 = 230. The money was not handed over a second time, so this also proves that
        // the 500 was kept.
        QCOMPARE(form::text(change.controls().changeDisplay), " 230");
        QCOMPARE(m_app->characterLog(QStringLiteral("change")).value(1), "Speak おつりは 230円になります");

        // The same total again: brought forward and said again, the change already shown stays.
        till().controls().checkoutButton->click();
        QCOMPARE(form::text(change.controls().totalDisplay), " 270");
        QCOMPARE(form::text(change.controls().changeDisplay), " 230");
        QVERIFY(change.controls().coinSlot(1)->isVisible());

        change.controls().receiptButton->click(); // レシート
        settle();
        const ReceiptScreen& receipt = m_registry->receiptScreen();
        QCOMPARE(form::text(receipt.controls().totalDisplay), " 270円");
        QCOMPARE(form::text(receipt.controls().tenderedDisplay), " 500円");
        QCOMPARE(form::text(receipt.controls().changeDisplay), " 230円");
        QCOMPARE(form::text(receipt.controls().namesList), "りんご\r\nバナナ\r\n");
    }

    // The names and the prices scroll as one list: the newest line is in view after every add, and
    // whatever scrolls one list scrolls the other to the same line.
    void listsScrollTogether()
    {
        registerShop();
        auto* names = till().controls().namesList;
        auto* prices = till().controls().pricesList;
        // Every add ends with a line break, so the last block is always empty and the newest item
        // is the one before it. After 30 adds there are 31 blocks, numbered 0 to 30, and the
        // newest is 31 - 2 = 29.
        const auto newestLineInView = [](form::MultiLineBox* list) {
            const QTextBlock newest = list->document()->findBlockByNumber(list->document()->blockCount() - 2);
            const QRect line = list->cursorRect(QTextCursor(newest));
            return list->viewport()->rect().contains(line);
        };
        for (int n = 1; n <= 30; ++n) {
            till().controls().slotButton(n % 2 ? 1 : 2)->click();
            QVERIFY2(newestLineInView(names), qPrintable(QString::number(n)));
            QVERIFY2(newestLineInView(prices), qPrintable(QString::number(n)));
            QCOMPARE(names->verticalScrollBar()->value(), prices->verticalScrollBar()->value());
        }
        // Proves that 30 lines do not fit in the view. If they did, nothing would scroll and the
        // checks below would hold without testing anything.
        QVERIFY(names->verticalScrollBar()->value() > 0);

        // The line at the top of the list's view.
        const auto topLine = [](form::MultiLineBox* list) {
            return list->cursorForPosition(QPoint(1, 1)).blockNumber();
        };
        // Compares the bars' values and the lines actually at the top, so that equal numbers over
        // different lines would not pass.
        const auto inStep = [&] {
            return names->verticalScrollBar()->value() == prices->verticalScrollBar()->value() &&
                   topLine(names) == topLine(prices);
        };
        // Qt measures a wheel in eighths of a degree, so one notch of 15 degrees is 120. A
        // positive number scrolls up. The event goes straight to the viewport and is handled
        // before sendEvent() returns, so no settling is needed.
        const auto wheel = [](form::MultiLineBox* list, int notches) {
            const QPointF at = list->viewport()->rect().center();
            QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list->viewport(), &event);
        };
        // The adds left both lists at their end. That is why the first wheel goes up, as down
        // would not move, and this value later shows that Ctrl+End came all the way back.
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
        // Home first, so that End has the full way to travel. The keys go to the prices and the
        // result is read from the names, to show that the second list follows.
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
        till().controls().slotButton(1)->click();
        till().controls().slotButton(2)->click();
        till().controls().checkoutButton->click();
        // Checkout does not use up the step back. Slot 2's 150 yen leaves the total and both lists
        // together: 270 becomes 120, with one line in each list.
        till().controls().backButton->click();
        QCOMPARE(shown(&RegisterControls::totalDisplay), "120");
        QCOMPARE(shown(&RegisterControls::namesList), "りんご\r\n");
        QCOMPARE(shown(&RegisterControls::pricesList), "120円\r\n");
    }

    void refusedAddChangesNothing()
    {
        registerShop();
        ShopState& m = m_app->state();
        // Set directly in the state, so the display still reads "0". With the price below, the sum
        // would be 32700 + 68 = 32768, one more than a signed 16-bit number holds. A refused add
        // leaves the total, the display, the names and the character untouched and shows one
        // message.
        m.SaleTotal = 32700;
        m.ItemPrice(1) = 68;
        m_app->characters.clear();
        till().controls().slotButton(1)->click();
        QCOMPARE(m.SaleTotal, Amount(32700));
        QCOMPARE(shown(&RegisterControls::totalDisplay), "0");
        QCOMPARE(shown(&RegisterControls::namesList), QString());
        QVERIFY(m_app->characters.entries().isEmpty());
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.first().title, "入力エラー");
    }

    void settingsMenu()
    {
        // The registration screen is still open from the start. The name typed below is not
        // confirmed, so it would be lost if the menu loaded a new screen in place of this one.
        RegistrationScreen* open = &m_registry->registrationScreen();
        open->controls().nameBox(3)->setText(QStringLiteral("おにぎり"));
        QAction* settings = till().controls().settingsCommand;
        QVERIFY(settings);
        settings->trigger(); // the open screen comes forward with its edits
        QCOMPARE(&m_registry->registrationScreen(), open);
        QCOMPARE(open->controls().nameBox(3)->text(), "おにぎり");

        // Confirming saves the name and unloads the screen, so open must not be used after the
        // events have run.
        QVERIFY(open->confirm());
        settle();
        QVERIFY(!m_registry->isLoaded(screens::Name::Registration));
        settings->trigger(); // a new screen, loaded from the saved catalogue
        QVERIFY(m_registry->isLoaded(screens::Name::Registration));
        QCOMPARE(m_registry->registrationScreen().controls().nameBox(3)->text(), "おにぎり");
        QCOMPARE(m_app->state().ItemName(3), "おにぎり");
    }
};

// Gives the tests a main() with a QApplication and runs each private slot between init() and
// cleanup().
QTEST_MAIN(TestSaleFlow)
#include "tst_sale_flow.moc"
