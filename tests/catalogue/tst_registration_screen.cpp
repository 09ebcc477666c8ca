// The registration screen inside the running program: name checks, confirm, browse, and what reaches the
// register, the receipt and pipora.mdb.

#include "app_fixture.h"
#include "catalogue_store.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "shop_pictures.h"

#include <QApplication>
#include <QBuffer>
#include <QCryptographicHash>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

namespace {

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void leave(QWidget* box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(box, &out);
}

// The first record of pipora.mdb in `dir`, read through the store.
CatalogueRecord storedRecord(const QString& dir)
{
    CatalogueStore store;
    const Outcome<void> opened = store.open(QDir(dir));
    const CatalogueRecord record = opened ? store.record() : CatalogueRecord();
    store.close();
    return record;
}

void writeCatalogue(const QString& dir, const CatalogueRecord& record)
{
    CatalogueStore store;
    QVERIFY(store.open(QDir(dir)));
    QVERIFY(store.saveAndClose(record));
}

// The box has the focus and all of its text selected: typing replaces what was refused.
bool refusedAndSelected(QLineEdit* box)
{
    return box->window()->focusWidget() == box && !box->text().isEmpty() &&
           box->selectedText() == box->text();
}

QImage sampleImage()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    return image;
}

} // namespace

class TestRegistrationScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    RegistrationScreen& list() { return m_app->registry->registrationScreen(); }
    RegisterScreen& till() { return m_app->registry->registerScreen(); }
    // The shop's name the shared record holds, which the register's banner must show.
    QString userName()
    {
        const QString banner = form::text(till().controls().userNameBanner);
        return banner == m_app->state().UserName
                   ? banner
                   : QStringLiteral("banner %1, record %2").arg(banner, m_app->state().UserName);
    }
    QList<FakeDialogs::Message>& messages() { return m_app->dialogs->messages; }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
    }

    void cleanup()
    {
        if (m_app->registry)
            m_app->stop();
        m_app.reset();
    }

    void nameCheckOnLeavingTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("refused");
        QTest::newRow("half-width letters") << "apple"
                                            << "ａｐｐｌｅ" << false;
        QTest::newRow("half-width katakana") << "ｱｲｽ"
                                             << "アイス" << false;
        QTest::newRow("voiced marks") << "ｶﾞﾑ"
                                      << "ガム" << false;
        QTest::newRow("leading ideographic spaces") << "　　りんご"
                                                    << "りんご" << false;
        QTest::newRow("spaces only") << "   "
                                     << "" << false;
        QTest::newRow("inner space stays") << "a b"
                                           << "ａ　ｂ" << false;
        QTest::newRow("8 characters") << "おにぎりおにぎり"
                                      << "おにぎりおにぎり" << false;
        QTest::newRow("9 characters") << "おにぎりおにぎりだ"
                                      << "おにぎりおにぎりだ" << true;
        QTest::newRow("9 half-width letters") << "abcdefghi"
                                              << "ａｂｃｄｅｆｇｈｉ" << true;
    }
    void nameCheckOnLeavingTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        m_app->start();
        QLineEdit* box = list().controls().nameBox(2);
        box->setText(typed);
        QCOMPARE(box->text(), typed); // nothing happens while typing
        leave(box);
        QTEST(box->text(), "kept");
        QCOMPARE(messages().size(), refused ? 1 : 0);
        if (refused) {
            QCOMPARE(messages().first().text, "品名は８文字以内で入力してください");
            QCOMPARE(messages().first().title, "入力エラー");
            QVERIFY(messages().first().stop);
            // The name waits in its box to be mended, not typed all over again.
            QTRY_VERIFY(refusedAndSelected(box));
        }
    }

    // Leaving for another control of the screen checks the name; the window stopping being active (the
    // register or another program clicked) or a menu opening over the box does not, and the box keeps both
    // its text and the focus for when the adult comes back.
    void nameCheckOnlyWhenTheFocusMovesOn_data()
    {
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<bool>("checked");
        QTest::newRow("tab") << Qt::TabFocusReason << true;
        QTest::newRow("back tab") << Qt::BacktabFocusReason << true;
        QTest::newRow("mouse") << Qt::MouseFocusReason << true;
        QTest::newRow("shortcut") << Qt::ShortcutFocusReason << true;
        QTest::newRow("other") << Qt::OtherFocusReason << true;
        QTest::newRow("window no longer active") << Qt::ActiveWindowFocusReason << false;
        QTest::newRow("context menu") << Qt::PopupFocusReason << false;
    }
    void nameCheckOnlyWhenTheFocusMovesOn()
    {
        QFETCH(Qt::FocusReason, reason);
        QFETCH(bool, checked);
        m_app->start();
        QLineEdit* box = list().controls().nameBox(3);
        box->setFocus();
        box->setText(QStringLiteral("abcdefghi")); // too long once made full-width
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(box, &out);
        QCOMPARE(messages().size(), checked ? 1 : 0);
        QCOMPARE(box->text(), checked ? QStringLiteral("ａｂｃｄｅｆｇｈｉ") : QStringLiteral("abcdefghi"));
        if (!checked)
            QCOMPARE(list().focusWidget(), box);
    }

    // A refused name takes the focus back from the box it was leaving for; when that box holds a name too
    // long as well, handing the focus over checks nothing, so the two never pass it back and forth.
    void twoRefusedNamesDoNotPassTheFocusBackAndForth()
    {
        m_app->start();
        list().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list()));
        QLineEdit* first = list().controls().nameBox(1);
        QLineEdit* second = list().controls().nameBox(2);
        second->setText(QStringLiteral("おにぎりおにぎりだ")); // stored that way, never checked
        first->setFocus(Qt::MouseFocusReason);
        first->setText(QStringLiteral("abcdefghi"));
        second->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(refusedAndSelected(first));
        QTest::qWait(50);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(list().focusWidget(), first);
        QCOMPARE(second->text(), "おにぎりおにぎりだ");
    }

    // Pressing the screen's own button with the mouse takes the focus from the name box: the name is checked.
    void confirmButtonChecksTheNameLeft()
    {
        m_app->start();
        list().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list()));
        QLineEdit* box = list().controls().nameBox(2);
        box->setFocus();
        box->insert(QStringLiteral("ｹｰｷ"));
        QTest::mouseClick(list().controls().confirmButton, Qt::LeftButton);
        QVERIFY(messages().isEmpty());
        QCOMPARE(m_app->state().ItemName(2), "ケーキ");
    }

    // Escape in any box leaves the box as typed; the stored value never comes back over an edit.
    void escapeKeepsWhatWasTyped_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("name") << CatalogueRecord::nameField(1) << "cake";
        QTest::newRow("price") << CatalogueRecord::priceField(2) << "250";
        QTest::newRow("picture") << CatalogueRecord::pictureField(6) << "cake.jpg";
        QTest::newRow("user") << CatalogueRecord::UserField << "cakes";
    }
    void escapeKeepsWhatWasTyped()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        CatalogueRecord stored;
        for (QString& text : stored.fields)
            text = QStringLiteral("1");
        writeCatalogue(m_app->path(), stored);
        m_app->start();
        QLineEdit* box = list().controls().fieldBox(field);
        QVERIFY(box);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        const QString shown = box->text(); // the user's box is cleaned up at every keystroke
        QVERIFY(shown != QStringLiteral("1"));
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(box->text(), shown);
        QCOMPARE(list().focusWidget(), box);
        QVERIFY(messages().isEmpty());
    }

    void userNameCheckAtEveryChange()
    {
        m_app->start();
        QLineEdit* box = list().controls().userNameBox;
        QTest::keyClicks(box, QStringLiteral("abc"));
        QCOMPARE(box->text(), "ａｂｃ");
        box->setText(QStringLiteral("ピポラのおみせピポラのおみ")); // 13 characters
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, "使用者名は12文字以内で入力してください");
        QCOMPARE(box->text(), "ピポラのおみせピポラのおみ");
        QTRY_VERIFY(refusedAndSelected(box));
        box->insert(QStringLiteral("ピポラ")); // typing over the selection mends it
        QCOMPARE(box->text(), "ピポラ");
        QCOMPARE(messages().size(), 1);
    }

    // A stored user's name too long is refused as the screen opens and waits in its box; the confirm takes
    // nothing until it is mended.
    void storedLongUserNameIsRefusedAtLoad()
    {
        CatalogueRecord record;
        record.name(1) = QStringLiteral("ｱｲｽ"); // never checked while its box keeps no focus
        record.user() = QStringLiteral("１２３４５６７８９０１２３");
        writeCatalogue(m_app->path(), record);
        const QByteArray hash = fileHash(m_app->path(QStringLiteral("pipora.mdb")));
        m_app->start();
        QLineEdit* box = list().controls().userNameBox;
        QCOMPARE(messages().size(), 1);
        QCOMPARE(box->text(), "１２３４５６７８９０１２３");
        QTRY_VERIFY(refusedAndSelected(box));

        // The register behind shows the saved product at start, but not a name its confirm refuses.
        QCOMPARE(form::text(till().controls().slotButton(1)), "ｱｲｽ");
        QCOMPARE(userName(), QString());
        list().controls().nameBox(1)->setText(QStringLiteral("ﾊﾟﾝ"));

        QVERIFY(!list().confirm());
        QCOMPARE(messages().size(), 2);
        QCOMPARE(messages().last().text, "使用者名は12文字以内で入力してください");
        QCOMPARE(fileHash(m_app->path(QStringLiteral("pipora.mdb"))), hash);
        QCOMPARE(m_app->state().ItemName(1), "ｱｲｽ");
        QCOMPARE(userName(), QString());

        box->setText(QStringLiteral("１２３"));
        QVERIFY(list().confirm());
        QCOMPARE(storedRecord(m_app->path()).user(), "１２３");
        QCOMPARE(m_app->state().ItemName(1), "ﾊﾟﾝ");
        QCOMPARE(form::text(till().controls().slotButton(1)), "ﾊﾟﾝ");
        QCOMPARE(userName(), "１２３");
    }

    // Start-up fills the register from the saved catalogue while the registration screen stands in front: a
    // child who starts the shop alone can sell at once. A slot whose name or price a confirm would refuse
    // stays empty; a picture that cannot be read leaves only the picture out. Nothing is written or asked.
    void startShowsTheSavedShop_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("hasPicture");
        QTest::addColumn<int>("sold"); // the total once the child has pressed the slot
        QTest::newRow("product") << "りんご"
                                 << "120"
                                 << "ringo.jpg"
                                 << "りんご"
                                 << " 120円" << true << 120;
        QTest::newRow("price read as a confirm reads it") << "パン"
                                                          << "１５０"
                                                          << ""
                                                          << "パン"
                                                          << " 150円" << false << 150;
        QTest::newRow("empty price counts 0") << "ガム"
                                              << ""
                                              << ""
                                              << "ガム"
                                              << " 0円" << false << 0;
        QTest::newRow("missing picture") << "りんご"
                                         << "120"
                                         << "none.jpg"
                                         << "りんご"
                                         << " 120円" << false << 120;
        QTest::newRow("price not a number") << "りんご"
                                            << "abc"
                                            << "ringo.jpg"
                                            << ""
                                            << "" << false << 0;
        QTest::newRow("name too long") << "おにぎりおにぎりだ"
                                       << "100"
                                       << ""
                                       << ""
                                       << "" << false << 0;
    }
    void startShowsTheSavedShop()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, picture);
        QFETCH(int, sold);
        QVERIFY(sampleImage().save(m_app->path(QStringLiteral("ringo.jpg"))));
        CatalogueRecord record;
        record.name(2) = name;
        record.price(2) = price;
        record.picture(2) = picture;
        record.user() = QStringLiteral("ピポラのおみせ");
        writeCatalogue(m_app->path(), record);
        const QByteArray hash = fileHash(m_app->path(QStringLiteral("pipora.mdb")));

        m_app->start();
        QVERIFY(list().isVisible()); // still in front, for an adult to change the shop
        const RegisterControls& c = till().controls();
        QTEST(form::text(c.slotButton(2)), "button");
        QTEST(form::text(c.slotPrice(2)), "label");
        QTEST(c.slotPicture(2)->hasPicture(), "hasPicture");
        QCOMPARE(form::text(c.slotButton(1)), QString()); // nothing was saved there
        QCOMPARE(form::text(c.slotPrice(1)), QString());
        QCOMPARE(userName(), "ピポラのおみせ");
        QCOMPARE(form::text(m_app->registry->receiptScreen().controls().userNameLabel), "ピポラのおみせ");

        c.slotButton(2)->click();
        QCOMPARE(m_app->state().SaleTotal, Amount(sold));
        QVERIFY(messages().isEmpty());
        AppFixture::settle();
        QCOMPARE(fileHash(m_app->path(QStringLiteral("pipora.mdb"))), hash);
        QVERIFY(m_app->registry->isLoaded(screens::Name::Registration));
    }

    // The window's close button leaves the registration screen and saves nothing. Only when a box was edited
    // does it ask first; いいえ keeps the screen with the edits.
    void closeButton_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        QTest::newRow("nothing edited") << false << false << false << true;
        QTest::newRow("edited, はい") << true << true << true << true;
        QTest::newRow("edited, いいえ") << true << false << true << false;
    }
    void closeButton()
    {
        QFETCH(bool, edit);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        CatalogueRecord record;
        record.name(1) = QStringLiteral("りんご");
        record.price(1) = QStringLiteral("120");
        record.user() = QStringLiteral("ピポラ");
        writeCatalogue(m_app->path(), record);
        const QByteArray hash = fileHash(m_app->path(QStringLiteral("pipora.mdb")));
        m_app->start();
        RegistrationScreen* screen = &list();
        if (edit)
            screen->controls().priceBox(1)->setText(QStringLiteral("150"));
        m_app->dialogs->questionAnswers = {answer};

        screen->close(); // what the window manager asks when × is pressed
        AppFixture::settle();
        QCOMPARE(messages().size(), asked ? 1 : 0);
        if (asked) {
            const FakeDialogs::Message& asking = messages().first();
            QVERIFY(asking.question);
            QCOMPARE(asking.title, "商品の登録");
            QCOMPARE(asking.text, "変更した内容は保存されません。閉じてもよいですか？");
        }
        QCOMPARE(m_app->registry->isLoaded(screens::Name::Registration), !closed);
        QCOMPARE(fileHash(m_app->path(QStringLiteral("pipora.mdb"))), hash);
        // The register keeps what was saved.
        QCOMPARE(form::text(till().controls().slotPrice(1)), " 120円");
        QCOMPARE(m_app->state().ItemPrice(1), Amount(120));
        if (closed) {
            // 設定 opens the screen anew, on what is saved.
            till().controls().settingsCommand->trigger();
            QCOMPARE(list().controls().priceBox(1)->text(), "120");
        } else {
            QVERIFY(screen->isVisible());
            QCOMPARE(screen->controls().priceBox(1)->text(), "150");
        }
    }

    // After a refusal the adult types on in the refused box: the message was about that box (it stands beside
    // it), and the box's window is made active again, also where the window manager hands the activation to
    // the register as the message closes. The register's total takes none of the keys.
    void typingGoesOnInTheRefusedBox_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusedBy"); // "confirm", "Tab" or "typing"
        QTest::addColumn<QString>("mended");    // the box once "10" was typed over the refused text
        QTest::newRow("price at confirm") << CatalogueRecord::priceField(1) << "abc"
                                          << "confirm"
                                          << "10";
        QTest::newRow("name on leaving its box") << CatalogueRecord::nameField(2) << "おにぎりおにぎりだ"
                                                 << "Tab"
                                                 << "10";
        QTest::newRow("user's name as it is typed")
            << CatalogueRecord::UserField << "ピポラのおみせピポラのおみ"
            << "typing"
            << "１０";
    }
    void typingGoesOnInTheRefusedBox()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, refusedBy);
        m_app->start();
        RegistrationScreen& screen = list();
        RegisterScreen& reg = till();
        screen.showActive();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        const QString total = form::text(reg.controls().totalDisplay);
        // As the message closes, the window manager makes the register active.
        m_app->dialogs->onClose = [&reg] {
            reg.activateWindow();
            QCoreApplication::processEvents();
        };

        QLineEdit* box = screen.controls().fieldBox(field);
        box->setFocus(Qt::TabFocusReason);
        box->insert(typed);
        if (refusedBy == QLatin1String("confirm"))
            screen.controls().confirmButton->click();
        else if (refusedBy == QLatin1String("Tab"))
            QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().parent.data(), box);

        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&screen));
        QTRY_COMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
        QTEST(box->text(), "mended");
        QCOMPARE(form::text(reg.controls().totalDisplay), total);
        QCOMPARE(messages().size(), 1);
    }

    void confirmFillsEverything_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "150" << 150 << " 150円"
                               << "150";
        QTest::newRow("negative") << "-5" << -5 << "-5円"
                                  << "-5";
        QTest::newRow("empty") << "" << 0 << " 0円"
                               << "0";
        QTest::newRow("half down to even") << "2.5" << 2 << " 2円"
                                           << "2.5";
        QTest::newRow("half up to even") << "3.5" << 4 << " 4円"
                                         << "3.5";
        QTest::newRow("full-width digits") << "１２０" << 120 << " 120円"
                                           << "１２０";
    }
    // A photograph larger than the register's picture box is kept only at the box's size, and the register
    // shows exactly what it would make of the full photograph.
    void confirmShowsALargePictureAsTheFullOne()
    {
        QImage photo(640, 480, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        const QString path = m_app->path(QStringLiteral("ringo.jpg"));
        QVERIFY(photo.save(path));
        m_app->start();
        list().controls().nameBox(1)->setText(QStringLiteral("りんご"));
        list().controls().pictureBox(1)->setText(QStringLiteral("ringo.jpg"));
        list().controls().userNameBox->setText(QStringLiteral("ピポラ"));
        QVERIFY(list().confirm());
        AppFixture::settle();

        const form::PictureBox* box = till().controls().slotPicture(1);
        const std::optional<Picture> full = LoadPicture(path);
        QVERIFY(full);
        QVERIFY(box->fitSize().width() < 640);
        // Kept inside the box's size with the photograph's own proportions.
        const QSize kept = box->picture().image().size();
        QVERIFY(kept.width() <= box->fitSize().width() && kept.height() <= box->fitSize().height());
        QCOMPARE(box->picture().image(), full->fittedTo(box->fitSize()).image());
    }

    void confirmFillsEverything()
    {
        QFETCH(QString, price);
        QFETCH(int, amount);
        QVERIFY(sampleImage().save(m_app->path(QStringLiteral("pan.jpg"))));
        m_app->start();
        list().controls().nameBox(5)->setText(QStringLiteral("パン"));
        list().controls().priceBox(5)->setText(price);
        list().controls().pictureBox(5)->setText(QStringLiteral("pan.jpg"));
        list().controls().userNameBox->setText(QStringLiteral("ピポラ"));
        QVERIFY(list().confirm());
        AppFixture::settle();

        const ShopState& m = m_app->state();
        QCOMPARE(m.ItemName(5), "パン");
        QCOMPARE(int(m.ItemPrice(5).value()), amount);
        QCOMPARE(m.ItemPicture(5), "pan.jpg");
        QCOMPARE(m.ItemPrice(1), Amount(0)); // an empty row counts 0
        QCOMPARE(form::text(till().controls().slotButton(5)), "パン");
        QTEST(form::text(till().controls().slotPrice(5)), "label");
        QCOMPARE(form::text(till().controls().slotPrice(1)), " 0円");
        QVERIFY(till().controls().slotPicture(5)->hasPicture());
        QCOMPARE(till().controls().slotPicture(5)->accessibleName(), "パン");
        QCOMPARE(form::text(till().controls().userNameBanner), "ピポラ");
        QCOMPARE(form::text(m_app->registry->receiptScreen().controls().userNameLabel), "ピポラ");
        QVERIFY(!m_app->registry->receiptScreen().isVisible());
        QVERIFY(!m_app->registry->isLoaded(screens::Name::Registration));
        QVERIFY(messages().isEmpty());

        const CatalogueRecord stored = storedRecord(m_app->path());
        QCOMPARE(stored.name(5), "パン");
        QTEST(stored.price(5), "stored");
        QCOMPARE(stored.price(1), "0");
        QCOMPARE(stored.picture(5), "pan.jpg");
        QCOMPARE(stored.user(), "ピポラ");
    }

    // Each refusal of the confirm, on row 4: the message, and the refused box keeps what was typed,
    // selected, for the adult to mend; nothing was written anywhere.
    void refusedConfirmWritesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("picture"); // "{elsewhere}": a good picture outside the shop folder
        QTest::addColumn<int>("refusedField");
        QTest::addColumn<QString>("messageStart");
        const int price = CatalogueRecord::priceField(4);
        const int picture = CatalogueRecord::pictureField(4);
        QTest::newRow("not a number") << ""
                                      << "abc"
                                      << "" << price << "４ばんの 金額";
        QTest::newRow("out of range") << ""
                                      << "40000"
                                      << "" << price << "４ばんの 金額";
        QTest::newRow("unreadable picture") << ""
                                            << "100"
                                            << "broken.jpg" << picture << "４ばんの 画像ファイル";
        QTest::newRow("missing picture") << ""
                                         << "100"
                                         << "none.jpg" << picture << "４ばんの 画像ファイル";
        // It decodes, its missing part grey.
        QTest::newRow("JPEG cut short") << ""
                                        << "100"
                                        << "cut.jpg" << picture << "４ばんの 画像ファイル";
        // The shop's pictures/ is a file here, so nothing can be copied into it.
        QTest::newRow("picture not copied") << ""
                                            << "100"
                                            << "{elsewhere}" << picture << "４ばんの 画像を";
        QTest::newRow("name left too long") << "おにぎりおにぎりだ"
                                            << "100"
                                            << "" << CatalogueRecord::nameField(4) << "品名は８文字以内";
    }
    void refusedConfirmWritesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, picture);
        QFETCH(int, refusedField);
        QFETCH(QString, messageStart);
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("MIKAN.JPG"));
        QVERIFY(sampleImage().save(outside, "JPG"));
        picture.replace(QStringLiteral("{elsewhere}"), outside);
        QFile notAFolder(m_app->path(ShopPictures::FolderName));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        CatalogueRecord before;
        before.name(1) = QStringLiteral("りんご");
        before.price(1) = QStringLiteral("120");
        writeCatalogue(m_app->path(), before);
        QFile broken(m_app->path(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("no picture here");
        broken.close();
        QImage photo(64, 48, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
        QBuffer jpeg;
        QVERIFY(jpeg.open(QIODevice::WriteOnly) && photo.save(&jpeg, "JPG"));
        QFile cut(m_app->path(QStringLiteral("cut.jpg")));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(jpeg.data().left(jpeg.data().size() * 2 / 3));
        cut.close();
        QVERIFY(LoadPicture(cut.fileName())); // it decodes all the same
        const QByteArray hash = fileHash(m_app->path(QStringLiteral("pipora.mdb")));
        m_app->start();

        list().controls().nameBox(1)->setText(QStringLiteral("ごはん"));
        list().controls().nameBox(4)->setText(name);
        list().controls().priceBox(4)->setText(price);
        list().controls().pictureBox(4)->setText(picture);
        QVERIFY(!list().confirm());
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().title, "入力エラー");
        QVERIFY2(messages().first().text.startsWith(messageStart), qPrintable(messages().first().text));
        QLineEdit* refused = list().controls().fieldBox(refusedField);
        QTRY_VERIFY(refusedAndSelected(refused));
        const QString typed = refusedField == CatalogueRecord::nameField(4)    ? name
                              : refusedField == CatalogueRecord::priceField(4) ? price
                                                                               : picture;
        QCOMPARE(refused->text(), typed);
        QCOMPARE(QFileInfo(m_app->path(ShopPictures::FolderName)).isFile(), true);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"MIKAN.JPG"});

        // The register keeps what start-up put on it from the saved catalogue.
        QVERIFY(m_app->registry->isLoaded(screens::Name::Registration));
        QCOMPARE(m_app->state().ItemName(1), "りんご");
        QCOMPARE(m_app->state().ItemPrice(1), Amount(120));
        QCOMPARE(form::text(till().controls().slotButton(1)), "りんご");
        QVERIFY(!m_app->registry->isLoaded(screens::Name::Receipt));
        QCOMPARE(fileHash(m_app->path(QStringLiteral("pipora.mdb"))), hash);
        QCOMPARE(list().controls().nameBox(1)->text(), "ごはん"); // the edits stay for the adult to mend
    }

    // A reading a parent gives a product: typed into the box its よみ button opens, kept in the shop's file
    // beside the catalogue, and said by the character when the product is pressed, the balloon still
    // showing the name; the next start says it too.
    void readingTaughtByAParent()
    {
        CatalogueRecord before;
        before.name(1) = QStringLiteral("特売品");
        before.price(1) = QStringLiteral("120");
        before.name(2) = QStringLiteral("バナナ");
        before.price(2) = QStringLiteral("150");
        writeCatalogue(m_app->path(), before);
        m_app->start();
        const RegistrationControls& c = list().controls();
        QVERIFY(!c.readingFrame(1)->isVisible());
        c.readingButton(1)->click();
        QVERIFY(c.readingFrame(1)->isVisible());
        QCOMPARE(list().focusWidget(), c.readingBox(1));
        // Open below its row, it covers none of its own row's controls.
        const QRect frame = c.readingFrame(1)->geometry();
        for (QWidget* w : std::initializer_list<QWidget*>{c.nameBox(1), c.priceBox(1), c.pictureBox(1),
                                                          c.browseButton(1), c.readingButton(1)})
            QVERIFY(!frame.intersects(w->geometry()));
        c.readingBox(1)->setText(QStringLiteral(" とくばいひん "));
        QTest::keyClick(c.readingBox(1), Qt::Key_Return);
        QVERIFY(!c.readingFrame(1)->isVisible());
        QCOMPARE(c.readingBox(1)->text(), "とくばいひん");
        QVERIFY(c.readingButton(1)->toolTip().contains(QStringLiteral("とくばいひん")));
        QVERIFY(list().confirm());
        QVERIFY(messages().isEmpty());

        m_app->characters.clear();
        till().controls().slotButton(1)->click();
        till().controls().slotButton(2)->click();
        QCOMPARE(m_app->characterLog(QStringLiteral("register")).filter(QStringLiteral("Speak")),
                 QStringList({"Speak 特売品 120円 (say トクバイヒン 120円)", "Speak バナナ 150円"}));
        // The lists show the name as written.
        QCOMPARE(form::text(till().controls().namesList), "特売品\r\nバナナ\r\n");

        CatalogueStore store;
        QVERIFY(store.open(QDir(m_app->path())));
        ProductReadings::Readings expected;
        expected.at(0) = QStringLiteral("とくばいひん");
        QCOMPARE(*ProductReadings::read(store.connection()), expected);
        QCOMPARE(store.record().name(1), "特売品");
        store.close();

        m_app->stop();
        m_app->start();
        QCOMPARE(list().controls().readingBox(1)->text(), "とくばいひん");
        m_app->characters.clear();
        till().controls().slotButton(1)->click();
        QCOMPARE(m_app->characterLog(QStringLiteral("register")).filter(QStringLiteral("Speak")),
                 QStringList{"Speak 特売品 120円 (say トクバイヒン 120円)"});
    }

    // A reading with anything but kana is refused in its box, which stays open with the reading selected;
    // nothing is written and the register keeps what it had.
    void badReadingRefused_data()
    {
        QTest::addColumn<QString>("reading");
        QTest::addColumn<QString>("message");
        QTest::newRow("kanji") << "林檎"
                               << "よみはひらがなかカタカナで入力してください";
        QTest::newRow("latin letters") << "apple"
                                       << "よみはひらがなかカタカナで入力してください";
        QTest::newRow("digits") << "りんご2"
                                << "よみはひらがなかカタカナで入力してください";
        QTest::newRow("too long") << QString(21, QChar(u'ア')) << "よみは20文字以内で入力してください";
    }
    void badReadingRefused()
    {
        QFETCH(QString, reading);
        QFETCH(QString, message);
        CatalogueRecord before;
        before.name(1) = QStringLiteral("りんご");
        before.price(1) = QStringLiteral("120");
        writeCatalogue(m_app->path(), before);
        const QByteArray hash = fileHash(m_app->path(QStringLiteral("pipora.mdb")));
        m_app->start();
        const RegistrationControls& c = list().controls();

        // Left for another control, the box refuses it at once.
        c.readingButton(3)->click();
        c.readingBox(3)->setText(reading);
        leave(c.readingBox(3));
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().title, "入力エラー");
        QCOMPARE(messages().first().text, message);
        QTRY_VERIFY(refusedAndSelected(c.readingBox(3)));
        QVERIFY(c.readingFrame(3)->isVisible());

        // Confirmed all the same, it is refused again and nothing is written.
        messages().clear();
        c.nameBox(1)->setText(QStringLiteral("ごはん"));
        QVERIFY(!list().confirm());
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().text, message);
        QTRY_VERIFY(refusedAndSelected(c.readingBox(3)));
        QCOMPARE(fileHash(m_app->path(QStringLiteral("pipora.mdb"))), hash);
        QCOMPARE(m_app->state().ItemName(1), "りんご");
        QCOMPARE(m_app->state().ItemReading(3), QString());
        QVERIFY(m_app->registry->isLoaded(screens::Name::Registration));

        // Escape closes the box with the reading it was opened with, and the confirm goes through.
        QTest::keyClick(c.readingBox(3), Qt::Key_Escape);
        QVERIFY(!c.readingFrame(3)->isVisible());
        QCOMPARE(c.readingBox(3)->text(), QString());
        messages().clear();
        QVERIFY(list().confirm());
        QVERIFY(messages().isEmpty());
        QCOMPARE(m_app->state().ItemName(1), "ごはん");
    }

    // The catalogue keeps each picture by its name in the shop folder; a picture from elsewhere is copied in
    // first, so the shop still shows it after the original is gone.
    void picturesKeptByTheShop_data()
    {
        QTest::addColumn<QString>("chosen"); // {shop}, {elsewhere}: the two folders
        QTest::addColumn<QString>("kept");
        QTest::newRow("in the shop, by name") << "ringo.jpg"
                                              << "ringo.jpg";
        QTest::newRow("in the shop, full path") << "{shop}/ringo.jpg"
                                                << "ringo.jpg";
        QTest::newRow("from elsewhere") << "{elsewhere}/MIKAN.JPG"
                                        << "pictures/MIKAN.JPG";
        QTest::newRow("from elsewhere, name taken") << "{elsewhere}/pan.jpg"
                                                    << "pictures/pan-2.jpg";
    }
    void picturesKeptByTheShop()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, kept);
        QTemporaryDir elsewhere;
        QVERIFY(sampleImage().save(m_app->path(QStringLiteral("ringo.jpg"))));
        QVERIFY(QDir(m_app->path()).mkpath(ShopPictures::FolderName));
        QVERIFY(sampleImage().save(m_app->path(QStringLiteral("pictures/pan.jpg"))));
        QImage tall(10, 40, QImage::Format_RGB32);
        tall.fill(Qt::red);
        for (const char* name : {"MIKAN.JPG", "pan.jpg"})
            QVERIFY(tall.save(elsewhere.filePath(QString::fromUtf8(name)), "JPG"));
        chosen.replace(QStringLiteral("{shop}"), m_app->path())
            .replace(QStringLiteral("{elsewhere}"), elsewhere.path());
        const QString chosenFile = QDir(m_app->path()).absoluteFilePath(chosen);
        const QByteArray original = fileHash(chosenFile);
        QVERIFY(!original.isEmpty());

        m_app->start();
        list().controls().nameBox(2)->setText(QStringLiteral("みかん"));
        list().controls().pictureBox(2)->setText(QDir::toNativeSeparators(chosen));
        QVERIFY(list().confirm());
        QVERIFY(messages().isEmpty());
        QCOMPARE(m_app->state().ItemPicture(2), kept);
        QCOMPARE(storedRecord(m_app->path()).picture(2), kept);
        QCOMPARE(fileHash(m_app->path(kept)), original);
        QCOMPARE(fileHash(chosenFile), original); // the original is only read
        QCOMPARE(fileHash(m_app->path(QStringLiteral("pictures/pan.jpg"))),
                 fileHash(m_app->path("ringo.jpg")));

        // Another day, the original moved away: the shop still has its picture.
        QVERIFY(elsewhere.remove());
        m_app->stop();
        m_app->start();
        QCOMPARE(list().controls().pictureBox(2)->text(), kept);
        QVERIFY(list().confirm());
        QVERIFY(messages().isEmpty());
        QVERIFY(till().controls().slotPicture(2)->hasPicture());
    }

    void emptyPictureClearsTheSlot()
    {
        QVERIFY(sampleImage().save(m_app->path(QStringLiteral("a.bmp"))));
        m_app->start();
        list().controls().pictureBox(2)->setText(QStringLiteral("a.bmp"));
        QVERIFY(list().confirm());
        AppFixture::settle();
        QVERIFY(till().controls().slotPicture(2)->hasPicture());

        m_app->registry->show(screens::Name::Registration);
        QCOMPARE(list().controls().pictureBox(2)->text(), "a.bmp");
        list().controls().pictureBox(2)->clear();
        QVERIFY(list().confirm());
        QVERIFY(!till().controls().slotPicture(2)->hasPicture());
    }

    void browse()
    {
        QVERIFY(sampleImage().save(m_app->path(QStringLiteral("juice.jpg"))));
        m_app->start();
        list().controls().pictureBox(4)->setText(QStringLiteral("before.jpg"));
        m_app->dialogs->fileAnswers = {std::nullopt, m_app->path(QStringLiteral("juice.jpg"))};
        list().controls().browseButton(4)->click(); // slot 4, cancelled
        QCOMPARE(list().controls().pictureBox(4)->text(), "before.jpg");
        list().controls().browseButton(4)->click();
        QCOMPARE(list().controls().pictureBox(4)->text(), m_app->path(QStringLiteral("juice.jpg")));
        QCOMPARE(m_app->dialogs->fileFilters.first(), PictureFileFilter);
        // The dialog opens in the family's pictures folder, not in the shop folder the program keeps.
        QCOMPARE(m_app->dialogs->fileStartFolders, QStringList(2, PicturesFolder().absolutePath()));
        QVERIFY(PicturesFolder() != QDir(m_app->path()));

        // A relative picture comes from the shop folder, not from the process's current directory (which the
        // test's own run leaves elsewhere).
        QVERIFY(QDir::current() != QDir(m_app->path()));
        list().controls().pictureBox(4)->setText(QStringLiteral("juice.jpg"));
        QVERIFY(list().confirm());
        QVERIFY(till().controls().slotPicture(4)->hasPicture());
    }

    void unusableCatalogueIsLeftAlone()
    {
        QFile junk(m_app->path(QStringLiteral("pipora.mdb")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray("Standard Jet DB").leftJustified(4096, '\0'));
        junk.close();
        const QByteArray hash = fileHash(junk.fileName());

        m_app->start();
        QCOMPARE(messages().size(), 1);
        QVERIFY(messages().first().text.contains("pipora.mdb"));
        list().controls().nameBox(1)->setText(QStringLiteral("りんご"));
        QVERIFY(list().confirm()); // the register is still filled ...
        QCOMPARE(form::text(till().controls().slotButton(1)), "りんご");
        QCOMPARE(messages().size(), 2); // ... and the adult is told nothing was saved
        QCOMPARE(fileHash(junk.fileName()), hash);
    }
};

QTEST_MAIN(TestRegistrationScreen)
#include "tst_registration_screen.moc"
