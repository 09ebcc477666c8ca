// Faults of the world around the program, met through the whole program: what the adult or the child is
// told, and that nothing is lost. Each screen's and unit's own tests cover the faults that they meet alone;
// these are the ones that show only when the program runs as a whole.

#include "app_fixture.h"
#include "catalogue_store.h"
#include "change_screen.h"
#include "own_home.h"
#include "receipt_screen.h"
#include "register_screen.h"
#include "registration_screen.h"
#include "shop_pictures.h"

#include <QCryptographicHash>
#include <QImage>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Another program that opens pipora.mdb and may hold it.
class OtherProgram
{
public:
    explicit OtherProgram(const QString& file)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(file);
        m_db.open();
    }
    ~OtherProgram()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool exec(const QString& sql)
    {
        QSqlQuery q(m_db);
        return q.exec(sql);
    }

private:
    QString m_name = QStringLiteral("other-program");
    QSqlDatabase m_db;
};

enum class Fault
{
    Damaged,        // a SQLite file whose pages are garbage
    Foreign,        // a file of another kind under the catalogue's name
    ReadOnly,       // write-protected
    ReadOnlyFolder, // the file may be written, its folder (where the journal goes) may not
    OtherDatabase,  // another program's SQLite file: tables, none of them ours
    BinaryValue,    // binary data in a text column of the record
    NulInText,      // a NUL character inside a text of the record
    LockedAtOpen,   // another program holds it while the screen loads
    LockedAtSave,   // another program takes it while the screen is open
};

} // namespace

class TestFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> m_app;

    RegistrationScreen& list() { return m_app->registry->registrationScreen(); }
    RegisterScreen& till() { return m_app->registry->registerScreen(); }
    QList<FakeDialogs::Message>& messages() { return m_app->dialogs->messages; }
    QString catalogue() const { return m_app->path(CatalogueStore::FileName); }

    void writeCatalogue(const CatalogueRecord& record)
    {
        CatalogueStore store;
        QVERIFY(store.open(QDir(m_app->path())));
        QVERIFY(store.saveAndClose(record));
    }

private Q_SLOTS:
    void init()
    {
        m_app = std::make_unique<AppFixture>();
        QVERIFY(m_app->shop.isValid());
    }

    void cleanup()
    {
        QFile::setPermissions(m_app->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_app->stop();
        m_app.reset();
    }

    // A catalogue that cannot be read or written: the adult is told, under the title 商品データベース, which
    // file and why, as the screen opens, before anything is typed; the register is still filled by the
    // confirm, so the shop opens; the file stays byte for byte as it was.
    void unusableCatalogue_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");         // in the message at load, and at confirm when it loaded
        QTest::addColumn<bool>("showsStoredRecord"); // the screen could read the record
        QTest::newRow("damaged") << Fault::Damaged << "ファイルが壊れています" << false;
        QTest::newRow("not a database") << Fault::Foreign << "SQLite のデータベースではありません" << false;
        QTest::newRow("read-only") << Fault::ReadOnly << "ファイルが読み取り専用です" << true;
        QTest::newRow("read-only folder")
            << Fault::ReadOnlyFolder << "フォルダー「{shop}」が読み取り専用です" << true;
        QTest::newRow("another program's database")
            << Fault::OtherDatabase
            << "ほかのプログラムのデータベースです（表「所属テーブル」がなく、「顧客」があります）" << false;
        QTest::newRow("binary value") << Fault::BinaryValue << "項目「使用者」に、文字でない値" << false;
        QTest::newRow("NUL inside a text") << Fault::NulInText << "項目「品名１」に、文字でない値" << false;
    }
    void unusableCatalogue()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        QFETCH(bool, showsStoredRecord);
        reason.replace(QStringLiteral("{shop}"), m_app->path());

        CatalogueRecord stored;
        stored.name(1) = QStringLiteral("りんご");
        stored.price(1) = QStringLiteral("120");
        stored.user() = QStringLiteral("ピポラ");
        writeCatalogue(stored);
        if (fault == Fault::Damaged) {
            QByteArray bytes = fileBytes(catalogue());
            for (qsizetype i = 100; i < bytes.size(); ++i)
                bytes[i] = char(i * 37 + 11);
            QFile f(catalogue());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (fault == Fault::Foreign) {
            QFile f(catalogue());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("品名１,金額１\nりんご,120\n");
        } else if (fault == Fault::ReadOnly) {
            QVERIFY(
                QFile::setPermissions(catalogue(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        } else if (fault == Fault::ReadOnlyFolder) {
            QVERIFY(QFile::setPermissions(m_app->path(), QFile::ReadOwner | QFile::ExeOwner));
        } else if (fault == Fault::OtherDatabase) {
            QVERIFY(QFile::remove(catalogue()));
            QVERIFY(
                OtherProgram(catalogue()).exec(QStringLiteral("CREATE TABLE 顧客 (名前 TEXT, 住所 TEXT)")));
        } else if (fault == Fault::BinaryValue) {
            QVERIFY(
                OtherProgram(catalogue()).exec(QStringLiteral("UPDATE 所属テーブル SET 使用者 = x'0102'")));
        } else if (fault == Fault::NulInText) {
            QVERIFY(OtherProgram(catalogue())
                        .exec(QStringLiteral("UPDATE 所属テーブル SET 品名１ = 'りん' || char(0) || 'ご'")));
        }
        const QByteArray before = fileBytes(catalogue());

        m_app->start();
        // One message, as the screen opens.
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().title, CatalogueStore::Title);
        QVERIFY(messages().first().stop);
        QVERIFY2(messages().first().text.contains(catalogue()), qPrintable(messages().first().text));
        QVERIFY2(messages().first().text.contains(reason), qPrintable(messages().first().text));
        if (fault == Fault::ReadOnlyFolder)
            QVERIFY(!messages().first().text.contains(QStringLiteral("ファイルが読み取り専用")));
        QCOMPARE(list().controls().nameBox(1)->text(),
                 showsStoredRecord ? QStringLiteral("りんご") : QString());
        QCOMPARE(list().controls().userNameBox->text(),
                 showsStoredRecord ? QStringLiteral("ピポラ") : QString());

        list().controls().nameBox(2)->setText(QStringLiteral("バナナ"));
        list().controls().priceBox(2)->setText(QStringLiteral("150"));
        QVERIFY(list().confirm());
        AppFixture::settle();
        // The shop opens with what was typed, and the adult is told that it was not kept.
        QCOMPARE(form::text(till().controls().slotButton(2)), "バナナ");
        QCOMPARE(m_app->state().ItemPrice(2), Amount(150));
        QVERIFY(!m_app->registry->isLoaded(screens::Name::Registration));
        const FakeDialogs::Message& saved = messages().last();
        QCOMPARE(saved.title, CatalogueStore::Title);
        QVERIFY2(saved.text.contains(QStringLiteral("保存できません")), qPrintable(saved.text));
        QVERIFY2(saved.text.contains(reason), qPrintable(saved.text));

        QCOMPARE(fileBytes(catalogue()), before);
        QVERIFY(!QFileInfo::exists(catalogue() + QStringLiteral("-journal")));
    }

    // Another program holding the catalogue, from the start or from while the screen is open: the confirm
    // tries the file again, and while it is held says so and keeps every box as typed, writing nothing
    // anywhere; once it is let go of, the same confirm saves what was typed.
    void heldCatalogueKeepsTheBoxes_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::newRow("held at open") << Fault::LockedAtOpen;
        QTest::newRow("held at save") << Fault::LockedAtSave;
    }
    void heldCatalogueKeepsTheBoxes()
    {
        QFETCH(Fault, fault);
        CatalogueRecord stored;
        stored.name(1) = QStringLiteral("りんご");
        stored.price(1) = QStringLiteral("120");
        writeCatalogue(stored);
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QTemporaryDir elsewhere;
        QVERIFY(picture.save(elsewhere.filePath(QStringLiteral("pan.png"))));
        const QByteArray before = fileBytes(catalogue());
        const QString held = QStringLiteral("ほかのプログラムがファイルを使っています");

        std::optional<OtherProgram> other;
        if (fault == Fault::LockedAtOpen) {
            other.emplace(catalogue());
            QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(other->exec(QStringLiteral("UPDATE 所属テーブル SET 使用者 = 'x'")));
        }
        m_app->start();
        if (fault == Fault::LockedAtSave) {
            QVERIFY(messages().isEmpty());
            other.emplace(catalogue());
            QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
        } else {
            QCOMPARE(messages().size(), 1);
            QVERIFY(messages().first().text.contains(held));
        }
        messages().clear();
        const RegistrationControls& c = list().controls();
        c.nameBox(2)->setText(QStringLiteral("パン"));
        c.priceBox(2)->setText(QString());
        c.pictureBox(2)->setText(elsewhere.filePath(QStringLiteral("pan.png")));
        c.userNameBox->setText(QStringLiteral("ピポラ"));

        for (int attempt = 0; attempt < 2; ++attempt) {
            QVERIFY(!list().confirm());
            AppFixture::settle();
            QCOMPARE(messages().size(), 1);
            const FakeDialogs::Message& told = messages().takeFirst();
            QCOMPARE(told.title, CatalogueStore::Title);
            QVERIFY2(told.text.startsWith(
                         QStringLiteral("商品データベース「%1」に保存できません。").arg(catalogue())),
                     qPrintable(told.text));
            QVERIFY2(told.text.contains(held) && told.text.contains(QStringLiteral("もう一度「これでよし」")),
                     qPrintable(told.text));
            // Nothing was written anywhere, and every box keeps what was typed.
            QVERIFY(m_app->registry->isLoaded(screens::Name::Registration));
            QCOMPARE(c.nameBox(2)->text(), "パン");
            QCOMPARE(c.priceBox(2)->text(), QString());
            QCOMPARE(c.pictureBox(2)->text(), elsewhere.filePath(QStringLiteral("pan.png")));
            QCOMPARE(c.userNameBox->text(), "ピポラ");
            QCOMPARE(m_app->state().ItemName(2), QString());
            QCOMPARE(form::text(till().controls().slotButton(2)), QString());
            QVERIFY(!QFileInfo::exists(m_app->path(ShopPictures::FolderName)));
            QCOMPARE(fileBytes(catalogue()), before);
        }

        QVERIFY(other->exec(QStringLiteral("ROLLBACK")));
        other.reset();
        QVERIFY(list().confirm());
        AppFixture::settle();
        QVERIFY(messages().isEmpty());
        QCOMPARE(form::text(till().controls().slotButton(2)), "パン");
        QVERIFY(!m_app->registry->isLoaded(screens::Name::Registration));
        m_app->registry->show(screens::Name::Registration);
        // The record is the boxes as they were confirmed: held from the start, the screen never showed
        // the stored one.
        QCOMPARE(list().controls().nameBox(1)->text(),
                 fault == Fault::LockedAtSave ? QStringLiteral("りんご") : QString());
        QCOMPARE(list().controls().nameBox(2)->text(), "パン");
        QCOMPARE(list().controls().priceBox(2)->text(), "0");
        QCOMPARE(list().controls().pictureBox(2)->text(), "pictures/pan.png");
    }

    // Saves killed before their commit left copies of a picture in the shop's pictures/ that no catalogue
    // names: the next confirm removes them, and only them.
    void copiesOfKilledSavesGoAtTheNextConfirm()
    {
        QTemporaryDir elsewhere;
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(elsewhere.filePath(QStringLiteral("mikan.png"))));
        QVERIFY(picture.save(elsewhere.filePath(QStringLiteral("pan.png"))));
        for (int kill = 0; kill < 60; ++kill)
            QVERIFY(ShopPictures(m_app->path()).keep(elsewhere.filePath(QStringLiteral("mikan.png"))));
        QVERIFY(picture.save(m_app->path(QStringLiteral("pictures/mine.png")))); // the user's own
        const QDir pictures(m_app->path(ShopPictures::FolderName));
        QCOMPARE(pictures.entryList(QDir::Files).size(), 61);

        m_app->start();
        list().controls().pictureBox(1)->setText(elsewhere.filePath(QStringLiteral("pan.png")));
        list().controls().pictureBox(2)->setText(QStringLiteral("pictures/mine.png"));
        list().controls().pictureBox(3)->setText(QStringLiteral("pictures/mikan-7.png"));
        QVERIFY(list().confirm());
        AppFixture::settle();
        QVERIFY(messages().isEmpty());
        QCOMPARE(pictures.entryList(QDir::Files), QStringList({"mikan-7.png", "mine.png", "pan.png"}));
        QVERIFY(till().controls().slotPicture(3)->hasPicture());
    }

    // The program started in a folder where no file can be made (read-only media): the adult is told that the
    // catalogue cannot be made there, the shop still opens with what was typed, and the confirm says that it
    // was not kept.
    void folderTakesNoCatalogue()
    {
#ifdef Q_OS_LINUX
        m_app->folder = QStringLiteral("/proc"); // no file can be made there, not even by root
        m_app->start();
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().title, CatalogueStore::Title);
        QVERIFY2(messages().first().text.contains(QStringLiteral("/proc/pipora.mdb")) &&
                     messages().first().text.contains(
                         QStringLiteral("このフォルダーに新しいファイルを作れません")),
                 qPrintable(messages().first().text));

        list().controls().nameBox(1)->setText(QStringLiteral("りんご"));
        const bool confirmed = list().confirm();
        AppFixture::settle();
        QVERIFY(confirmed);
        QCOMPARE(form::text(till().controls().slotButton(1)), "りんご");
        QCOMPARE(messages().size(), 2);
        QVERIFY2(messages().last().text.contains(QStringLiteral("保存できません")),
                 qPrintable(messages().last().text));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/pipora.mdb")));
#else
        QSKIP("needs a folder where no file can be made");
#endif
    }

    // Half of a character in a box (a broken paste can leave a lone surrogate) is kept in the file as U+FFFD,
    // and every other character comes back as it was typed: the file never pairs the half with its neighbour.
    void brokenCharacterIsStoredWithoutLosingTheRest()
    {
        m_app->start();
        const QChar lowHalf(char16_t(0xDF4E)), highHalf(char16_t(0xD83C));
        list().controls().nameBox(1)->setText(lowHalf + QStringLiteral("乳　ご"));
        list().controls().nameBox(2)->setText(QStringLiteral("パン") + highHalf);
        list().controls().userNameBox->setText(QStringLiteral("🍎") + highHalf + QStringLiteral("や"));
        QVERIFY(list().confirm());
        AppFixture::settle();
        QVERIFY(messages().isEmpty());

        m_app->registry->show(screens::Name::Registration); // loads the saved record again
        const QChar replacement = QChar::ReplacementCharacter;
        QCOMPARE(list().controls().nameBox(1)->text(), replacement + QStringLiteral("乳　ご"));
        QCOMPARE(list().controls().nameBox(2)->text(), QStringLiteral("パン") + replacement);
        QCOMPARE(list().controls().userNameBox->text(),
                 QStringLiteral("🍎") + replacement + QStringLiteral("や"));
    }

    // No printer, and the documents folder cannot take the receipt's PDF either (read-only media): the
    // family is told it could not be saved and where, the receipt stays as it was, nothing is left in the
    // folder, and printing works once it can.
    void printingNowhere()
    {
#ifdef Q_OS_LINUX
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("a printer is installed here, so the receipt would go to it");
        m_app->start();
        RegistrationScreen& shop = list();
        shop.controls().nameBox(1)->setText(QStringLiteral("りんご"));
        shop.controls().priceBox(1)->setText(QStringLiteral("120"));
        QVERIFY(shop.confirm());
        AppFixture::settle();
        till().controls().slotButton(1)->click();
        till().controls().checkoutButton->click();
        m_app->registry->changeScreen().controls().moneyButtonFor(500)->click(); // 500
        m_app->registry->changeScreen().controls().receiptButton->click();       // レシート
        AppFixture::settle();
        ReceiptScreen& receipt = m_app->registry->receiptScreen();
        QVERIFY(receipt.isVisible());
        const auto texts = [&receipt] {
            QStringList t;
            const ReceiptControls& c = receipt.controls();
            for (const QWidget* control :
                 std::initializer_list<const QWidget*>{c.userNameLabel, c.namesList, c.pricesList,
                                                       c.totalDisplay, c.tenderedDisplay, c.changeDisplay})
                t << form::text(control);
            return t;
        };
        const QStringList before = texts();
        messages().clear();

        const OwnHome home;
        QVERIFY(home.setDocuments(QStringLiteral("/proc"))); // no file can be made there, not even by root
        const QStringList inProc = QDir(QStringLiteral("/proc")).entryList(QDir::Files | QDir::Hidden);
        const Outcome<Printed> failed = receipt.print();
        QVERIFY(!failed);
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().title, "いんさつ");
        QVERIFY(messages().first().stop);
        QCOMPARE(messages().first().text, "ファイルに ほぞんできませんでした。\n/proc");
        QCOMPARE(QDir(QStringLiteral("/proc")).entryList(QDir::Files | QDir::Hidden), inProc);
        QCOMPARE(texts(), before);
        QVERIFY(receipt.isVisible());
        QVERIFY(receipt.controls().printButton->isVisible() && receipt.controls().closeButton->isVisible());
        QVERIFY(receipt.controls().border->isVisible());

        QVERIFY(home.setDocuments(QStringLiteral("$HOME")));
        const Outcome<Printed> printed = receipt.print();
        QVERIFY(printed);
        QCOMPARE(QFileInfo(printed->pdfFile).absolutePath(), home.path());
        QVERIFY(QFileInfo(printed->pdfFile).size() > 0);
#else
        QSKIP("needs a folder where no file can be made");
#endif
    }
};

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
