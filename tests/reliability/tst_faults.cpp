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

#include <QCryptographicHash>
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
    Damaged,      // a SQLite file whose pages are garbage
    Foreign,      // a file of another kind under the catalogue's name
    ReadOnly,     // write-protected
    LockedAtOpen, // another program holds it while the screen loads
    LockedAtSave, // another program takes it while the screen is open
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
        m_app->stop();
        m_app.reset();
    }

    // A catalogue that cannot be read or written: the adult is told, under the title 商品データベース, which
    // file and why; the register is still filled by the confirm, so the shop opens; the file stays byte for
    // byte as it was.
    void unusableCatalogue_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("reason");         // in the message at load, or at confirm when it loaded
        QTest::addColumn<bool>("showsStoredRecord"); // the screen could read the record
        QTest::newRow("damaged") << Fault::Damaged << "ファイルが壊れています" << false;
        QTest::newRow("not a database") << Fault::Foreign << "SQLite のデータベースではありません" << false;
        QTest::newRow("read-only") << Fault::ReadOnly << "ファイルが読み取り専用です" << true;
        QTest::newRow("locked at open")
            << Fault::LockedAtOpen << "ほかのプログラムがファイルを使っています" << false;
        QTest::newRow("locked at save")
            << Fault::LockedAtSave << "ほかのプログラムがファイルを使っています" << true;
    }
    void unusableCatalogue()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, reason);
        QFETCH(bool, showsStoredRecord);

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
        }
        const QByteArray before = fileBytes(catalogue());

        std::optional<OtherProgram> other;
        if (fault == Fault::LockedAtOpen) {
            other.emplace(catalogue());
            QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(other->exec(QStringLiteral("UPDATE 所属テーブル SET 使用者 = 'x'")));
        }
        m_app->start();
        if (fault == Fault::LockedAtSave) {
            other.emplace(catalogue());
            QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
        }

        if (showsStoredRecord) {
            QVERIFY(messages().isEmpty());
            QCOMPARE(list().controls().nameBox(1)->text(), "りんご");
        } else {
            QCOMPARE(messages().size(), 1);
            QCOMPARE(messages().first().title, CatalogueStore::Title);
            QVERIFY(messages().first().stop);
            QVERIFY2(messages().first().text.contains(catalogue()), qPrintable(messages().first().text));
            QVERIFY2(messages().first().text.contains(reason), qPrintable(messages().first().text));
            QCOMPARE(list().controls().nameBox(1)->text(), QString());
        }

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
        if (showsStoredRecord)
            QVERIFY2(saved.text.contains(reason), qPrintable(saved.text));

        other.reset();
        QCOMPARE(fileBytes(catalogue()), before);
        QVERIFY(!QFileInfo::exists(catalogue() + QStringLiteral("-journal")));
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
