#include "catalogue_store.h"

#include <QDataWidgetMapper>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using Kind = Refusal::Kind;

// The 19 columns, spelled out here rather than taken from the code under test.
const QStringList Columns = {
    QStringLiteral("品名１"), QStringLiteral("金額１"), QStringLiteral("画像１"), QStringLiteral("品名２"),
    QStringLiteral("金額２"), QStringLiteral("画像２"), QStringLiteral("品名３"), QStringLiteral("金額３"),
    QStringLiteral("画像３"), QStringLiteral("品名４"), QStringLiteral("金額４"), QStringLiteral("画像４"),
    QStringLiteral("品名５"), QStringLiteral("金額５"), QStringLiteral("画像５"), QStringLiteral("品名６"),
    QStringLiteral("金額６"), QStringLiteral("画像６"), QStringLiteral("使用者"),
};

// Gives one type to all the columns, joined in the exact form "name" TYPE with a comma and one
// space between. refusedFiles_data cuts and replaces pieces of this text to make faulty tables, so
// a change of quoting or spacing here would leave those replacements without a match.
QString columnList(const QString& type = QStringLiteral("TEXT"))
{
    QStringList defs;
    for (const QString& c : Columns)
        defs << QStringLiteral("\"%1\" %2").arg(c, type);
    return defs.join(u", ");
}

// Gives every field a different text, so that a swapped or shifted column shows in a comparison:
// the tag "old" yields old-0 for the first name up to old-18 for the user.
CatalogueRecord recordOf(const QString& tag)
{
    CatalogueRecord r;
    for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
        r.fields.at(f) = QStringLiteral("%1-%2").arg(tag).arg(f);
    return r;
}

// A record of texts that come back unchanged only if they are stored exactly as typed. Products 4
// and 5 and the pictures of 3 and 6 stay empty, so a full record also carries empty fields.
CatalogueRecord shopRecord()
{
    CatalogueRecord r;
    r.name(1) = QStringLiteral("りんご");
    r.price(1) = QStringLiteral("120");
    r.picture(1) = QStringLiteral("/home/hana/絵/りんご.jpg");
    // Both kinds of quote and a statement separator: the text survives when it is bound as a
    // value, not when it is pasted into the SQL.
    r.name(2) = QStringLiteral("ｏ’ｎｅ'\"; DROP TABLE x");
    // A leading zero here and a trailing one in 2.50 below: a trip through a number would give 150
    // and 2.5.
    r.price(2) = QStringLiteral("0150");
    r.picture(2) = QStringLiteral("C:\\pics\\it's.bmp");
    r.name(3) = QStringLiteral("バナナ");
    r.price(3) = QStringLiteral("2.50");
    // Full-width spaces at both ends, which trimming would remove.
    r.name(6) = QStringLiteral("　ぶどう　");
    r.price(6) = QStringLiteral("-5");
    // The emoji lies outside the 16-bit range: two code units in a QString, four bytes in the
    // UTF-8 of the file.
    r.user() = QStringLiteral("やまだ😀はなこ");
    return r; // the rest stays empty
}

// Another program's view of a database file: its own connection, raw SQL.
class RawDb
{
public:
    // Each object gets a connection name of its own, raw-1, raw-2 and so on, so several can be
    // open on one file; addDatabase with a name already in use would replace the earlier
    // connection.
    explicit RawDb(const QString& path) : m_name(QStringLiteral("raw-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // With no waiting time a lock held elsewhere fails the statement at once instead of
        // delaying the test.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.open();
    }
    // The connection may be removed only when no query or QSqlDatabase copy still uses it. The
    // queries of this class are local to their methods and the handle in the close line is a
    // temporary, so both are gone by then. The false keeps the lookup from opening the connection
    // again.
    ~RawDb()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Runs one statement with its values bound in order to the question marks. The SQLite driver
    // refuses several statements in one text, so callers split them. A failure is printed with its
    // SQL and returned as false for QVERIFY to catch.
    bool exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning() << sql << q.lastError().text();
            return false;
        }
        return true;
    }
    // Copies all values out before the query ends, so outside an explicit transaction no read lock
    // outlives the call. A failing query prints a warning and gives an empty list; callers that
    // take at(0) straight away count on the query working.
    QList<QVariantList> rows(const QString& sql)
    {
        QList<QVariantList> out;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            qWarning() << sql << q.lastError().text();
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }
    // Adds a row with the 19 texts. A rowid of 0 is bound as NULL, and SQLite then picks the
    // number itself, one above the largest present; a positive one is stored as given.
    bool insert(const CatalogueRecord& r, qint64 rowid = 0)
    {
        QVariantList values;
        for (const QString& t : r.fields)
            values << t;
        // The separator carries the inner quotes and the pattern the outer two, so each column
        // name ends up quoted. The values are one question mark for the rowid and 19 for the
        // texts, 20 in all.
        QString sql =
            QStringLiteral("INSERT INTO 所属テーブル (rowid, \"%1\") VALUES (?, %2)")
                .arg(Columns.join(u"\", \""), QStringList(Columns.size(), QStringLiteral("?")).join(u", "));
        // In front, because the first question mark belongs to the rowid.
        values.prepend(rowid > 0 ? QVariant(rowid) : QVariant());
        return exec(sql, values);
    }
    // The catalogue's rows in rowid order, each as its 19 texts.
    QList<CatalogueRecord> records()
    {
        QList<CatalogueRecord> out;
        for (const QVariantList& row : rows(QStringLiteral("SELECT \"%1\" FROM 所属テーブル ORDER BY rowid")
                                                .arg(Columns.join(u"\", \"")))) {
            CatalogueRecord r;
            // A NULL turns into an empty text here, so records() cannot tell NULL from ''. Tests
            // that care about the difference ask in SQL.
            for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
                r.fields.at(f) = row.at(f).toString();
            out << r;
        }
        return out;
    }

private:
    // Shared by all objects and only counted up, so a name is not used twice in a run.
    inline static int s_count = 0;
    QString m_name;
};

// A file that is missing or cannot be opened gives empty bytes. practiceTable relies on this for
// its case without a file, where the bytes before and after are both empty.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// A failing QVERIFY returns from this helper only: the test is marked as failed, but its caller
// goes on. The bytes are on file when the function returns, since the QFile closes at its end.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The same seed gives the same bytes on every run, so a failure with a spoilt file can be
// repeated.
QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(gen.bounded(256));
    return b;
}

} // namespace

// The first line of a refusal of opening, or of saving, `file`.
QString cannotOpen(const QString& file)
{
    return QStringLiteral("商品データベース「%1」を開けません。\n").arg(file);
}
QString cannotSave(const QString& file)
{
    return QStringLiteral("商品データベース「%1」に保存できません。\n").arg(file);
}

// Readable failures: the 19 texts of a record.
char* toString(const CatalogueRecord& r)
{
    // QCOMPARE picks this overload when two records differ; the test library frees the array it
    // returns.
    return QTest::toString(QStringList(r.fields.cbegin(), r.fields.cend()).join(u'|'));
}

// A step of the store that must succeed; on a failure the test shows the store's message.
#define VERIFY_OK(step)                                                                                      \
    do {                                                                                                     \
        const Outcome<void> done_ = (step);                                                                  \
        QVERIFY2(done_, done_ ? "" : qPrintable(done_.refusal().message));                                   \
    } while (false)

class TestCatalogueStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QDir shop() const { return QDir(m_dir->path()); }
    QString file() const { return m_dir->filePath(QStringLiteral("pipora.mdb")); }
    void makeCatalogue(const QList<CatalogueRecord>& records = {})
    {
        RawDb raw(file());
        QVERIFY(raw.exec(QStringLiteral("CREATE TABLE 所属テーブル (%1)").arg(columnList())));
        for (const CatalogueRecord& r : records)
            QVERIFY(raw.insert(r));
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
        m_dir.reset();
        // Every store and every raw connection has gone with its connection.
        QCOMPARE(QSqlDatabase::connectionNames(), QStringList());
    }

    // Pins the field numbers to the column order: three per product, name, price and picture.
    // Product 2 starts at 3, the price of product 6 is 5 * 3 + 1 = 16, and the picture of product
    // 1 is 2.
    void fieldNames()
    {
        for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
            QCOMPARE(CatalogueRecord::fieldName(f), Columns.at(f));
        QCOMPARE(CatalogueRecord::nameField(2), 3);
        QCOMPARE(CatalogueRecord::priceField(6), 16);
        QCOMPARE(CatalogueRecord::pictureField(1), 2);
    }

    // A missing file, an empty file and an older shop's file with only the practice table all give an empty
    // 所属テーブル, a blank record on show that is not yet stored, and after a save exactly one record with
    // the texts.
    void newCatalogue_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("no file") << "none";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("only the practice table") << "practice table";
        QTest::newRow("empty table") << "empty table";
    }
    void newCatalogue()
    {
        QFETCH(QString, start);
        if (start == u"empty")
            writeBytes(file(), {});
        if (start == u"practice table")
            VERIFY_OK(PracticeSettings::saveCountChange(m_dir->path(), true));
        if (start == u"empty table")
            makeCatalogue();

        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        QVERIFY(store.isOpen());
        QCOMPARE(store.filePath(), QDir(m_dir->path()).absoluteFilePath(QStringLiteral("pipora.mdb")));
        QVERIFY(QFile::exists(file()));
        QCOMPARE(store.table().recordCount(), 0);
        QCOMPARE(store.model()->rowCount(), 1);
        QCOMPARE(store.record(), CatalogueRecord());
        QCOMPARE(RawDb(file()).records().size(), 0); // the blank record is only on show

        VERIFY_OK(store.saveAndClose(shopRecord()));
        QVERIFY(!store.isOpen());
        QCOMPARE(RawDb(file()).records(), QList<CatalogueRecord>{shopRecord()});
        if (start == u"practice table")
            QCOMPARE(*PracticeSettings::countChange(m_dir->path()), true);

        VERIFY_OK(store.open(shop()));
        QCOMPARE(store.record(), shopRecord());
    }

    void oneRecordRewrittenInPlace()
    {
        makeCatalogue({recordOf(QStringLiteral("old"))});
        const qint64 rowid =
            RawDb(file()).rows(QStringLiteral("SELECT rowid FROM 所属テーブル")).at(0).at(0).toLongLong();

        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        QCOMPARE(store.table().recordCount(), 1);
        QCOMPARE(store.record(), recordOf(QStringLiteral("old")));
        VERIFY_OK(store.saveAndClose(shopRecord()));

        RawDb raw(file());
        QCOMPARE(raw.records(), QList<CatalogueRecord>{shopRecord()});
        QCOMPARE(raw.rows(QStringLiteral("SELECT rowid FROM 所属テーブル")).at(0).at(0).toLongLong(), rowid);
    }

    // Rows stored out of rowid order: the one with the lowest rowid is the catalogue record.
    void severalRecordsOnlyFirstRewritten()
    {
        makeCatalogue();
        {
            RawDb raw(file());
            QVERIFY(raw.insert(recordOf(QStringLiteral("third")), 9));
            QVERIFY(raw.insert(recordOf(QStringLiteral("first")), 2));
            QVERIFY(raw.insert(recordOf(QStringLiteral("second")), 5));
        }
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        QCOMPARE(store.table().recordCount(), 3);
        QCOMPARE(store.record(), recordOf(QStringLiteral("first")));
        VERIFY_OK(store.saveAndClose(shopRecord()));

        QCOMPARE(RawDb(file()).records(),
                 (QList<CatalogueRecord>{shopRecord(), recordOf(QStringLiteral("second")),
                                         recordOf(QStringLiteral("third"))}));
    }

    // Identical records must not all change with the first: the save addresses one row, not its values.
    void identicalRecordsStayApart()
    {
        makeCatalogue({recordOf(QStringLiteral("same")), recordOf(QStringLiteral("same"))});
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        VERIFY_OK(store.saveAndClose(shopRecord()));
        QCOMPARE(RawDb(file()).records(),
                 (QList<CatalogueRecord>{shopRecord(), recordOf(QStringLiteral("same"))}));
    }

    // Fields stored as NULL or as numbers read as texts; a save without edits keeps every value, the NULLs
    // becoming empty texts.
    void saveWithoutEditsKeepsValues()
    {
        makeCatalogue();
        {
            RawDb raw(file());
            QVERIFY(raw.exec(
                QStringLiteral("INSERT INTO 所属テーブル (品名１, 金額１, 使用者) VALUES (?, ?, NULL)"),
                {QStringLiteral("りんご"), QStringLiteral("120")}));
        }
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        CatalogueRecord expected;
        expected.name(1) = QStringLiteral("りんご");
        expected.price(1) = QStringLiteral("120");
        QCOMPARE(store.record(), expected);
        VERIFY_OK(store.save());
        store.close();

        RawDb raw(file());
        QCOMPARE(raw.records(), QList<CatalogueRecord>{expected});
        QCOMPARE(raw.rows(QStringLiteral(
                              "SELECT count(*) FROM 所属テーブル WHERE 使用者 IS NULL OR 金額６ IS NULL"))
                     .at(0)
                     .at(0)
                     .toInt(),
                 0);
    }

    // Empty texts go in as '' whether they come as null or as empty strings, into a new row and an old one.
    void emptyTextsAreNotNull_data()
    {
        QTest::addColumn<bool>("existingRow");
        QTest::newRow("added record") << false;
        QTest::newRow("rewritten record") << true;
    }
    void emptyTextsAreNotNull()
    {
        QFETCH(bool, existingRow);
        makeCatalogue(existingRow ? QList<CatalogueRecord>{recordOf(QStringLiteral("old"))}
                                  : QList<CatalogueRecord>{});
        CatalogueRecord empties;
        for (int f = 0; f < CatalogueRecord::FieldCount; f += 2)
            empties.fields.at(f) = QStringLiteral(""); // the others stay null QStrings
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        VERIFY_OK(store.saveAndClose(empties));

        RawDb raw(file());
        QStringList types;
        for (const QString& c : Columns)
            types << QStringLiteral("typeof(\"%1\") || length(\"%1\")").arg(c);
        const QList<QVariantList> rows =
            raw.rows(QStringLiteral("SELECT %1 FROM 所属テーブル").arg(types.join(u", ")));
        QCOMPARE(rows.size(), 1);
        for (const QVariant& v : rows.at(0))
            QCOMPARE(v.toString(), QStringLiteral("text0"));
    }

    // The screen's way: 19 line edits bound to row 0 with a mapper, edits submitted to the model, then saved.
    void boundBoxes_data()
    {
        QTest::addColumn<bool>("emptyTable");
        QTest::newRow("empty table") << true;
        QTest::newRow("stored record") << false;
    }
    void boundBoxes()
    {
        QFETCH(bool, emptyTable);
        makeCatalogue(emptyTable ? QList<CatalogueRecord>{} : QList<CatalogueRecord>{shopRecord()});

        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        std::vector<std::unique_ptr<QLineEdit>> boxes;
        QDataWidgetMapper mapper;
        mapper.setModel(store.model());
        mapper.setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
        for (int f = 0; f < CatalogueRecord::FieldCount; ++f) {
            boxes.push_back(std::make_unique<QLineEdit>());
            mapper.addMapping(boxes.back().get(), store.column(f));
        }
        mapper.toFirst();
        const CatalogueRecord shown = emptyTable ? CatalogueRecord() : shopRecord();
        for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
            QCOMPARE(boxes.at(f)->text(), shown.fields.at(f));

        boxes.at(CatalogueRecord::nameField(4))->setText(QStringLiteral("メロン"));
        boxes.at(CatalogueRecord::priceField(1))->setText(QStringLiteral("0"));
        boxes.at(CatalogueRecord::UserField)->clear();
        QCOMPARE(store.record(), shown); // nothing reaches the model before the submit
        QVERIFY(mapper.submit());

        CatalogueRecord expected = shown;
        expected.name(4) = QStringLiteral("メロン");
        expected.price(1) = QStringLiteral("0");
        expected.user().clear();
        QCOMPARE(store.record(), expected);
        VERIFY_OK(store.save());
        store.close();
        QCOMPARE(RawDb(file()).records(), QList<CatalogueRecord>{expected});
    }

    // Only the 19 columns are read and written; their order and other columns play no part.
    void otherColumnsUntouched()
    {
        {
            RawDb raw(file());
            QStringList defs;
            for (auto it = Columns.crbegin(); it != Columns.crend(); ++it)
                defs << QStringLiteral("\"%1\" VARCHAR(50)").arg(*it);
            defs.insert(5, QStringLiteral("備考 TEXT NOT NULL DEFAULT 'なし'"));
            defs << QStringLiteral("番号 INTEGER");
            QVERIFY(raw.exec(QStringLiteral("CREATE TABLE 所属テーブル (%1)").arg(defs.join(u", "))));
            QVERIFY(raw.insert(recordOf(QStringLiteral("old"))));
            QVERIFY(raw.exec(QStringLiteral("UPDATE 所属テーブル SET 備考 = 'メモ', 番号 = 42")));
        }
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        QCOMPARE(store.record(), recordOf(QStringLiteral("old")));
        VERIFY_OK(store.saveAndClose(shopRecord()));

        RawDb raw(file());
        QCOMPARE(raw.records(), QList<CatalogueRecord>{shopRecord()});
        QCOMPARE(raw.rows(QStringLiteral("SELECT 備考, 番号 FROM 所属テーブル")).at(0),
                 (QVariantList{QStringLiteral("メモ"), 42}));
    }

    // The file is the one in the shop folder the store is opened for, wherever the process stands: nothing
    // is made in the process's current directory.
    void fileInTheShopFolder()
    {
        QVERIFY(QDir::current() != shop());
        const bool besideTheProcess = QFile::exists(QDir::current().filePath(QStringLiteral("pipora.mdb")));
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        QCOMPARE(store.filePath(), file());
        VERIFY_OK(store.saveAndClose(shopRecord()));
        QCOMPARE(QFile::exists(QDir::current().filePath(QStringLiteral("pipora.mdb"))), besideTheProcess);
        QCOMPARE(RawDb(file()).records(), QList<CatalogueRecord>{shopRecord()});
    }

    // Files that are not a usable catalogue: reported, left byte for byte as they were, nothing added
    // beside them, and the store stays closed so that a save only reports again.
    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // the file, or empty to build a SQLite file with sql
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");

        QByteArray damaged = QByteArray("SQLite format 3", 16) + randomBytes(4080, 1);
        damaged[16] = 0x10; // a plausible page size, so that SQLite gets past the header
        damaged[17] = 0x00;
        QTest::newRow("damaged SQLite file") << damaged << "" << int(Kind::CatalogueDamaged) << "";
        QByteArray jet = QByteArray::fromHex("00010000") + "Standard Jet DB" + QByteArray(1, '\0');
        QTest::newRow("Access file") << jet + randomBytes(4096 - jet.size(), 2) << ""
                                     << int(Kind::CatalogueAccessFile) << "";
        QByteArray ace = QByteArray::fromHex("00010000") + "Standard ACE DB" + QByteArray(1, '\0');
        QTest::newRow("Access 2007 file")
            << ace + randomBytes(2000, 3) << "" << int(Kind::CatalogueAccessFile) << "";
        QTest::newRow("random bytes") << randomBytes(3000, 4) << "" << int(Kind::CatalogueNotADatabase) << "";
        QTest::newRow("text file") << QByteArray("品名１,金額１\nりんご,120\n") << ""
                                   << int(Kind::CatalogueNotADatabase) << "";
        QTest::newRow("one byte") << QByteArray("S") << "" << int(Kind::CatalogueNotADatabase) << "";

        QString missing = columnList();
        missing.replace(QStringLiteral("\"画像４\" TEXT, "), QString());
        QTest::newRow("missing column") << QByteArray() << "CREATE TABLE 所属テーブル (" + missing + ")"
                                        << int(Kind::CatalogueMissingColumn) << "画像４";
        QString ascii = columnList();
        ascii.replace(QStringLiteral("使用者"), QStringLiteral("使用者1"));
        QTest::newRow("misspelt column") << QByteArray() << "CREATE TABLE 所属テーブル (" + ascii + ")"
                                         << int(Kind::CatalogueMissingColumn) << "使用者";
        QString numeric = columnList();
        numeric.replace(QStringLiteral("\"金額３\" TEXT"), QStringLiteral("\"金額３\" INTEGER"));
        QTest::newRow("number column") << QByteArray() << "CREATE TABLE 所属テーブル (" + numeric + ")"
                                       << int(Kind::CatalogueColumnNotText) << "金額３";
        QTest::newRow("all columns numeric")
            << QByteArray() << "CREATE TABLE 所属テーブル (" + columnList("NUMERIC") + ")"
            << int(Kind::CatalogueColumnNotText) << "品名１";
        QTest::newRow("a view") << QByteArray()
                                << "CREATE TABLE t (" + columnList() +
                                       "); CREATE VIEW 所属テーブル AS SELECT * FROM t"
                                << int(Kind::CatalogueNotATable) << "";

        // Another program's database: it holds things, none of them ours, and gets no table of ours.
        QTest::newRow("another program's table") << QByteArray() << "CREATE TABLE 顧客 (名前 TEXT, 住所 TEXT)"
                                                 << int(Kind::CatalogueForeign) << "";
        QTest::newRow("another program's view only")
            << QByteArray() << "CREATE VIEW 一覧 AS SELECT 1 AS a" << int(Kind::CatalogueForeign) << "";

        // A value of the record that no box can show as it is.
        const QString catalogue = "CREATE TABLE 所属テーブル (" + columnList() + "); ";
        QTest::newRow("binary value") << QByteArray()
                                      << catalogue + "INSERT INTO 所属テーブル (品名１, 使用者) VALUES "
                                                     "('りんご', x'00ff10')"
                                      << int(Kind::CatalogueValueNotText) << "使用者";
        QTest::newRow("NUL inside a text") << QByteArray()
                                           << catalogue + "INSERT INTO 所属テーブル (品名２) VALUES "
                                                          "('りん' || char(0) || 'ご')"
                                           << int(Kind::CatalogueValueNotText) << "品名２";
        QTest::newRow("empty binary value")
            << QByteArray() << catalogue + "INSERT INTO 所属テーブル (画像３) VALUES (x'')"
            << int(Kind::CatalogueValueNotText) << "画像３";
        QTest::newRow("binary value in an untyped column")
            << QByteArray()
            << "CREATE TABLE 所属テーブル (" + columnList("") +
                   "); INSERT INTO 所属テーブル (金額１) VALUES (x'3132')"
            << int(Kind::CatalogueValueNotText) << "金額１";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, sql);
        QFETCH(int, kind);
        QFETCH(QString, detail);

        if (sql.isEmpty()) {
            writeBytes(file(), bytes);
        } else {
            RawDb raw(file());
            for (const QString& statement : sql.split(QStringLiteral("; ")))
                QVERIFY(raw.exec(statement));
        }
        const QByteArray before = bytesOf(file());
        const QStringList filesBefore = QDir(m_dir->path()).entryList(QDir::Files);

        CatalogueStore store;
        const Outcome<void> e = store.open(shop());
        QVERIFY(!e);
        QCOMPARE(int(e.refusal().kind), kind);
        QVERIFY(e.refusal().message.startsWith(cannotOpen(file())));
        if (!detail.isEmpty())
            QVERIFY(e.refusal().message.contains(QStringLiteral("項目「%1」").arg(detail)));
        QCOMPARE(e.refusal().title, CatalogueStore::Title);
        QVERIFY(!store.isOpen());
        QCOMPARE(store.model(), nullptr);

        const Outcome<void> save = store.saveAndClose(shopRecord());
        QVERIFY(!save);
        QCOMPARE(save.refusal().kind, Kind::CatalogueNotOpen);
        QCOMPARE(bytesOf(file()), before);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), filesBefore);
    }

    // A write-protected file is shown but never written, whether it was protected before the store opened
    // it or while the screen was open. The protection is taken from the file's mode, so it holds for an
    // administrator too.
    void readOnlyFile_data()
    {
        QTest::addColumn<bool>("beforeOpen");
        QTest::newRow("protected before open") << true;
        QTest::newRow("protected while open") << false;
    }
    void readOnlyFile()
    {
        QFETCH(bool, beforeOpen);
        makeCatalogue({recordOf(QStringLiteral("old"))});
        const QByteArray before = bytesOf(file());
        const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

        CatalogueStore store;
        if (beforeOpen)
            QVERIFY(QFile::setPermissions(file(), readOnly));
        VERIFY_OK(store.open(shop()));
        QCOMPARE(store.record(), recordOf(QStringLiteral("old")));
        if (!beforeOpen)
            QVERIFY(QFile::setPermissions(file(), readOnly));

        const Outcome<void> e = store.saveAndClose(shopRecord());
        QVERIFY(!e);
        QCOMPARE(e.refusal().kind, Kind::CatalogueReadOnly);
        QVERIFY(e.refusal().message.startsWith(cannotSave(file())));
        QCOMPARE(bytesOf(file()), before);
    }

    // A protected file without the table cannot get one: reported at open, the file unchanged. Another
    // program's file is told as that, whatever its protection.
    void readOnlyFileWithoutTable_data()
    {
        QTest::addColumn<QString>("sql"); // what the file holds; "" an empty file
        QTest::addColumn<int>("kind");
        QTest::newRow("empty file") << "" << int(Kind::CatalogueReadOnly);
        QTest::newRow("only the practice table")
            << "CREATE TABLE 練習 (項目 TEXT PRIMARY KEY, 値 TEXT)" << int(Kind::CatalogueReadOnly);
        QTest::newRow("another program's table")
            << "CREATE TABLE 別の表 (a TEXT)" << int(Kind::CatalogueForeign);
    }
    void readOnlyFileWithoutTable()
    {
        QFETCH(QString, sql);
        QFETCH(int, kind);
        if (sql.isEmpty())
            writeBytes(file(), {});
        else
            QVERIFY(RawDb(file()).exec(sql));
        const QByteArray before = bytesOf(file());
        QVERIFY(QFile::setPermissions(file(), QFile::ReadOwner));

        CatalogueStore store;
        const Outcome<void> e = store.open(shop());
        QVERIFY(!e);
        QCOMPARE(int(e.refusal().kind), kind);
        QCOMPARE(bytesOf(file()), before);
    }

    // A file or folder that takes no save is said at open, before anything is typed, as what it is; the
    // record is still shown, and a save is refused for the same reason with nothing written.
    void writableAtOpen_data()
    {
        QTest::addColumn<QString>("protect"); // "", "file", "folder"
        QTest::addColumn<int>("kind");        // -1: writable
        QTest::addColumn<QString>("reason");
        QTest::newRow("writable") << "" << -1 << "";
        QTest::newRow("read-only file")
            << "file" << int(Kind::CatalogueReadOnly) << "ファイルが読み取り専用です。";
        QTest::newRow("read-only folder") << "folder" << int(Kind::CatalogueFolderReadOnly)
                                          << "ファイルのあるフォルダー「%1」が読み取り専用です";
    }
    void writableAtOpen()
    {
        QFETCH(QString, protect);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        makeCatalogue({recordOf(QStringLiteral("old"))});
        const QByteArray before = bytesOf(file());
        const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ReadOther;
        if (protect == u"file")
            QVERIFY(QFile::setPermissions(file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (protect == u"folder")
            QVERIFY(QFile::setPermissions(m_dir->path(), readOnly));

        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        QCOMPARE(store.record(), recordOf(QStringLiteral("old")));
        const Outcome<void> writable = store.writable();
        const Outcome<void> saved = store.saveAndClose(shopRecord());
        QVERIFY(QFile::setPermissions(m_dir->path(), readOnly | QFile::WriteOwner));
        if (kind < 0) {
            VERIFY_OK(writable);
            VERIFY_OK(saved);
            return;
        }
        QVERIFY(!writable);
        QCOMPARE(int(writable.refusal().kind), kind);
        QCOMPARE(writable.refusal().title, CatalogueStore::Title);
        const QString message = writable.refusal().message;
        QVERIFY2(message.startsWith(cannotSave(file())), qPrintable(message));
        QVERIFY2(message.contains(reason.arg(m_dir->path())), qPrintable(message));
        QVERIFY2(message.endsWith(QStringLiteral("登録した内容は保存されません。")), qPrintable(message));
        QVERIFY(!saved);
        QCOMPARE(int(saved.refusal().kind), kind);
        QVERIFY(saved.refusal().message.contains(reason.arg(m_dir->path())));
        QCOMPARE(bytesOf(file()), before);
        QVERIFY(!QFile::exists(file() + QStringLiteral("-journal")));
    }

    // Another program holding the database at the save: reported, nothing written, the edits kept, so the
    // same save succeeds once the other program lets go.
    void lockedAtSave_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::newRow("another writer") << "BEGIN IMMEDIATE";
        QTest::newRow("another writer, exclusive") << "BEGIN EXCLUSIVE";
        QTest::newRow("another reader") << "BEGIN";
    }
    void lockedAtSave()
    {
        QFETCH(QString, hold);
        makeCatalogue({recordOf(QStringLiteral("old"))});

        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        {
            RawDb other(file());
            QVERIFY(other.exec(hold));
            QCOMPARE(other.rows(QStringLiteral("SELECT count(*) FROM 所属テーブル")).at(0).at(0).toInt(), 1);
            const QByteArray before = bytesOf(file());

            const Outcome<void> e = store.save(shopRecord());
            QVERIFY(!e);
            QCOMPARE(e.refusal().kind, Kind::CatalogueLocked);
            QVERIFY(e.refusal().message.startsWith(cannotSave(file())));
            QCOMPARE(bytesOf(file()), before);
            QCOMPARE(other.records(), QList<CatalogueRecord>{recordOf(QStringLiteral("old"))});
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        QCOMPARE(store.record(), shopRecord());
        VERIFY_OK(store.saveAndClose(store.record()));
        QCOMPARE(RawDb(file()).records(), QList<CatalogueRecord>{shopRecord()});
    }

    // A file held from the start cannot even be read: reported at open.
    void lockedAtOpen()
    {
        makeCatalogue({recordOf(QStringLiteral("old"))});
        RawDb other(file());
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(other.exec(QStringLiteral("UPDATE 所属テーブル SET 使用者 = 'x'")));

        CatalogueStore store;
        const Outcome<void> e = store.open(shop());
        QVERIFY(!e);
        QCOMPARE(e.refusal().kind, Kind::CatalogueLocked);
        QVERIFY(e.refusal().message.startsWith(cannotOpen(file())));

        // Opened again for a save, while it is still held: told as the save refused.
        const Outcome<void> again = store.open(m_dir->path(), CatalogueStore::Step::Save);
        QVERIFY(!again);
        QCOMPARE(again.refusal().kind, Kind::CatalogueLocked);
        QVERIFY2(again.refusal().message.startsWith(cannotSave(file())), qPrintable(again.refusal().message));
        QVERIFY(!store.isOpen());
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

        // Let go of: the same open succeeds and reads the record.
        VERIFY_OK(store.open(m_dir->path(), CatalogueStore::Step::Save));
        QCOMPARE(store.record(), recordOf(QStringLiteral("old")));
    }

    // The practice choice lives in a table of its own beside the catalogue: an older file without it reads
    // as off and is not written by reading; saving adds the table and leaves 所属テーブル, its 19 columns and
    // its record exactly as they were.
    void practiceTable_data()
    {
        QTest::addColumn<QString>("before"); // what the file holds: "none" no file, "catalogue", "empty file"
        QTest::newRow("no file") << "none";
        QTest::newRow("empty file") << "empty file";
        QTest::newRow("older catalogue") << "catalogue";
    }
    void practiceTable()
    {
        QFETCH(QString, before);
        if (before == u"catalogue")
            makeCatalogue({recordOf(QStringLiteral("old"))});
        else if (before == u"empty file")
            writeBytes(file(), {});
        const QByteArray bytes = bytesOf(file());
        const QString folder = m_dir->path();

        const Outcome<bool> read = PracticeSettings::countChange(folder);
        QVERIFY(read);
        QCOMPARE(*read, false);
        QCOMPARE(QFile::exists(file()), before != u"none"); // reading never makes the file
        QCOMPARE(bytesOf(file()), bytes);

        for (const bool on : {true, false, true}) {
            VERIFY_OK(PracticeSettings::saveCountChange(folder, on));
            QCOMPARE(*PracticeSettings::countChange(folder), on);
        }
        RawDb raw(file());
        QCOMPARE(raw.rows(QStringLiteral("SELECT 項目, 値 FROM 練習")),
                 (QList<QVariantList>{{QStringLiteral("おつりを じぶんで かぞえる"), QStringLiteral("1")}}));
        if (before == u"catalogue") {
            QCOMPARE(raw.records(), QList<CatalogueRecord>{recordOf(QStringLiteral("old"))});
            QCOMPARE(raw.rows(QStringLiteral("SELECT count(*) FROM pragma_table_info('所属テーブル')"))
                         .at(0)
                         .at(0),
                     QVariant(19));
        }
        // The catalogue opens over it as before.
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
    }

    // The lessons' rows beside the counting switch: a file from before them (no table, or the switch only)
    // reads as today, nothing written by reading; each row is kept on its own, the others and 所属テーブル
    // untouched; a level that is no number, or below 1, reads as level 1.
    void lessonRows_data()
    {
        QTest::addColumn<QString>(
            "before"); // "none", "catalogue", or "switch": a catalogue and the switch on
        QTest::newRow("no file") << "none";
        QTest::newRow("catalogue without the table") << "catalogue";
        QTest::newRow("the counting switch only") << "switch";
    }
    void lessonRows()
    {
        QFETCH(QString, before);
        const QString folder = m_dir->path();
        if (before != u"none")
            makeCatalogue({recordOf(QStringLiteral("old"))});
        if (before == u"switch")
            VERIFY_OK(PracticeSettings::saveCountChange(folder, true));
        const QByteArray bytes = QFile::exists(file()) ? bytesOf(file()) : QByteArray();

        const Outcome<PracticeSettings::LessonSettings> read = PracticeSettings::lessons(folder);
        QVERIFY(read);
        QCOMPARE(read->countChange, before == u"switch");
        QVERIFY(!read->customer);
        QCOMPARE(read->levels, (std::array<int, 3>{1, 1, 1}));
        QCOMPARE(QFile::exists(file()), before != u"none");
        if (before != u"none")
            QCOMPARE(bytesOf(file()), bytes);

        VERIFY_OK(PracticeSettings::saveLevel(folder, PracticeSettings::Lesson::Paying, 7));
        VERIFY_OK(PracticeSettings::saveCustomer(folder, true));
        VERIFY_OK(PracticeSettings::saveLevel(folder, PracticeSettings::Lesson::Customer, 15));
        const Outcome<PracticeSettings::LessonSettings> kept = PracticeSettings::lessons(folder);
        QVERIFY(kept);
        QCOMPARE(kept->countChange, before == u"switch");
        QVERIFY(kept->customer);
        QCOMPARE(kept->levels, (std::array<int, 3>{1, 15, 7}));
        QCOMPARE(*PracticeSettings::countChange(folder), before == u"switch");

        RawDb raw(file());
        QVERIFY(raw.exec(QStringLiteral("UPDATE 練習 SET 値 = 'x' WHERE 項目 = 'おかいもの レベル'")));
        QVERIFY(raw.exec(
            QStringLiteral("UPDATE 練習 SET 値 = '-3' WHERE 項目 = 'おきゃくさんが くるよ レベル'")));
        QCOMPARE(PracticeSettings::lessons(folder)->levels, (std::array<int, 3>{1, 1, 1}));
        if (before != u"none")
            QCOMPARE(raw.records(), QList<CatalogueRecord>{recordOf(QStringLiteral("old"))});
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
    }

    // A file that cannot take the choice refuses it as a catalogue save is refused, and stays as it was.
    void practiceRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::newRow("read-only") << "read-only" << int(Kind::CatalogueReadOnly);
        QTest::newRow("held by another program") << "locked" << int(Kind::CatalogueLocked);
        QTest::newRow("not a database") << "text" << int(Kind::CatalogueNotADatabase);
        QTest::newRow("a view named like the table") << "view" << int(Kind::CatalogueWriteFailed);
        QTest::newRow("another program's database") << "foreign" << int(Kind::CatalogueForeign);
    }
    void practiceRefused()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        makeCatalogue({recordOf(QStringLiteral("old"))});
        std::unique_ptr<RawDb> other;
        if (fault == u"text")
            writeBytes(file(), QByteArray("品名１,金額１\nりんご,120\n"));
        if (fault == u"view")
            QVERIFY(RawDb(file()).exec(QStringLiteral("CREATE VIEW 練習 AS SELECT 1 AS 項目, 2 AS 値")));
        if (fault == u"foreign") {
            QVERIFY(QFile::remove(file()));
            QVERIFY(RawDb(file()).exec(QStringLiteral("CREATE TABLE 顧客 (名前 TEXT)")));
        }
        const QByteArray bytes = bytesOf(file());
        if (fault == u"read-only")
            QVERIFY(QFile::setPermissions(file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        if (fault == u"locked") {
            other = std::make_unique<RawDb>(file());
            QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
        }

        const Outcome<void> e = PracticeSettings::saveCountChange(m_dir->path(), true);
        QVERIFY(!e);
        QCOMPARE(int(e.refusal().kind), kind);
        QCOMPARE(e.refusal().title, CatalogueStore::Title);
        QVERIFY(e.refusal().message.contains(QStringLiteral("ファイルはそのままにしてあります。")));
        if (other)
            QVERIFY(other->exec(QStringLiteral("ROLLBACK")));
        other.reset();
        QCOMPARE(bytesOf(file()), bytes);
        if (fault != u"text" && fault != u"view" && fault != u"foreign")
            QCOMPARE(*PracticeSettings::countChange(m_dir->path()), false);
    }

    // The readings a parent gives: kept in a table of their own and read back; an older file, and a shop
    // that never gives one, keep their file without the table, and 所属テーブル keeps its 19 columns.
    void readingsTable_data()
    {
        QTest::addColumn<QString>("before");  // "catalogue": an older file; "empty file"
        QTest::addColumn<bool>("withRecord"); // the catalogue is saved through the store first
        QTest::newRow("older catalogue") << "catalogue" << false;
        QTest::newRow("older catalogue, saved again") << "catalogue" << true;
        QTest::newRow("empty file") << "empty file" << true;
    }
    void readingsTable()
    {
        QFETCH(QString, before);
        QFETCH(bool, withRecord);
        if (before == u"catalogue")
            makeCatalogue({recordOf(QStringLiteral("old"))});
        else
            writeBytes(file(), {});
        const QByteArray bytes = bytesOf(file());

        ProductReadings::Readings none;
        ProductReadings::Readings taught;
        taught.at(0) = QStringLiteral("アップル");
        taught.at(4) = QStringLiteral("とくばいひん");
        {
            CatalogueStore store;
            VERIFY_OK(store.open(shop()));
            const Outcome<ProductReadings::Readings> read = ProductReadings::read(store.connection());
            QVERIFY(read);
            QCOMPARE(*read, none);
            // No reading to keep: the file stays as it was, without the table.
            VERIFY_OK(ProductReadings::save(store.connection(), none));
        }
        if (before == u"catalogue")
            QCOMPARE(bytesOf(file()), bytes);

        {
            CatalogueStore store;
            VERIFY_OK(store.open(shop()));
            if (withRecord)
                VERIFY_OK(store.save(recordOf(QStringLiteral("new"))));
            VERIFY_OK(ProductReadings::save(store.connection(), taught));
        }
        {
            CatalogueStore store;
            VERIFY_OK(store.open(shop()));
            QCOMPARE(*ProductReadings::read(store.connection()), taught);
            // Taken back: the rows go, the table stays.
            VERIFY_OK(ProductReadings::save(store.connection(), none));
            QCOMPARE(*ProductReadings::read(store.connection()), none);
        }
        RawDb raw(file());
        QCOMPARE(raw.rows(QStringLiteral("SELECT count(*) FROM よみ")).at(0).at(0), QVariant(0));
        QCOMPARE(
            raw.rows(QStringLiteral("SELECT count(*) FROM pragma_table_info('所属テーブル')")).at(0).at(0),
            QVariant(19));
        QCOMPARE(raw.records(), QList<CatalogueRecord>{
                                    recordOf(withRecord ? QStringLiteral("new") : QStringLiteral("old"))});
    }

    // A file with the readings' table alone is a shop's, whose catalogue the store then adds; a row of the
    // table that is no product's, or holds no text, is no reading.
    void readingsTableAlone()
    {
        QVERIFY(
            RawDb(file()).exec(QStringLiteral("CREATE TABLE よみ (商品 INTEGER PRIMARY KEY, よみ TEXT)")));
        QVERIFY(RawDb(file()).exec(
            QStringLiteral("INSERT INTO よみ VALUES (2, 'ミルク'), (7, 'ナナ'), (3, x'00ff')")));
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        ProductReadings::Readings expected;
        expected.at(1) = QStringLiteral("ミルク");
        QCOMPARE(*ProductReadings::read(store.connection()), expected);
    }

    // A file that cannot take the readings refuses them as a catalogue save is refused, and stays as it was.
    void readingsRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::newRow("read-only") << "read-only" << int(Kind::CatalogueReadOnly);
        QTest::newRow("held by another program") << "locked" << int(Kind::CatalogueLocked);
        QTest::newRow("a view named like the table") << "view" << int(Kind::CatalogueWriteFailed);
    }
    void readingsRefused()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        makeCatalogue({recordOf(QStringLiteral("old"))});
        if (fault == u"view")
            QVERIFY(RawDb(file()).exec(QStringLiteral("CREATE VIEW よみ AS SELECT 1 AS 商品, 'ア' AS よみ")));
        const QByteArray bytes = bytesOf(file());
        if (fault == u"read-only")
            QVERIFY(QFile::setPermissions(file(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        std::unique_ptr<RawDb> other;
        if (fault == u"locked") {
            other = std::make_unique<RawDb>(file());
            QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));
        }
        ProductReadings::Readings taught;
        taught.at(0) = QStringLiteral("アップル");
        const Outcome<void> e = ProductReadings::save(store.connection(), taught);
        QVERIFY(!e);
        QCOMPARE(int(e.refusal().kind), kind);
        QCOMPARE(e.refusal().title, CatalogueStore::Title);
        QVERIFY(e.refusal().message.startsWith(cannotSave(file())));
        if (other)
            QVERIFY(other->exec(QStringLiteral("ROLLBACK")));
        other.reset();
        store.close();
        QCOMPARE(bytesOf(file()), bytes);
    }

    // Commits wait for the disk, and the file keeps a rollback journal (or a write-ahead log), so a killed
    // program leaves the old record or the new one.
    void crashSafeSettings()
    {
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        QSqlQuery q(store.connection().database());
        QVERIFY(q.exec(QStringLiteral("PRAGMA synchronous")) && q.next());
        QCOMPARE(q.value(0).toInt(), 2); // FULL
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        QVERIFY2(QStringList({"delete", "truncate", "persist", "wal"}).contains(q.value(0).toString()),
                 qPrintable(q.value(0).toString()));
        q = QSqlQuery();
        store.close();
    }

    // What the program saved is an ordinary SQLite database that the sqlite3 tool reads.
    void readableOutsideTheProgram()
    {
        const QString tool = QStringLiteral("/usr/bin/sqlite3");
        if (!QFile::exists(tool))
            QSKIP("no sqlite3 command-line tool");
        CatalogueStore store;
        VERIFY_OK(store.open(shop()));
        VERIFY_OK(store.saveAndClose(shopRecord()));

        QStringList select;
        for (const QString& c : Columns)
            select << QStringLiteral("\"%1\"").arg(c) << QStringLiteral("typeof(\"%1\") AS \"t%1\"").arg(c);
        QProcess sqlite;
        sqlite.start(tool, {QStringLiteral("-json"), QStringLiteral("-readonly"), file(),
                            QStringLiteral("SELECT %1 FROM 所属テーブル").arg(select.join(u", "))});
        QVERIFY(sqlite.waitForFinished());
        QCOMPARE(sqlite.exitCode(), 0);
        const QJsonArray rows = QJsonDocument::fromJson(sqlite.readAllStandardOutput()).array();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.at(0).toObject();
        const CatalogueRecord expected = shopRecord();
        for (int f = 0; f < CatalogueRecord::FieldCount; ++f) {
            QCOMPARE(row.value(Columns.at(f)).toString(), expected.fields.at(f));
            QCOMPARE(row.value(u't' + Columns.at(f)).toString(), QStringLiteral("text"));
        }
    }

    // The texts are made from the arguments alone, so the path need not exist. The detail is
    // placed by kind: a missing column goes inside the sentence, the database's own words follow
    // in brackets. Only the refusal to open adds that what is registered will not be saved.
    void messagesNameFileAndReason()
    {
        const Refusal open =
            CatalogueStore::refusal(CatalogueStore::Step::Open, Kind::CatalogueMissingColumn,
                                    QStringLiteral("/shop/pipora.mdb"), QStringLiteral("画像４"));
        QCOMPARE(open.title, QStringLiteral("商品データベース"));
        QCOMPARE(open.message,
                 QStringLiteral("商品データベース「/shop/pipora.mdb」を開けません。\n"
                                "表「所属テーブル」に項目「画像４」がありません。\n"
                                "ファイルはそのままにしてあります。登録した内容は保存されません。"));
        const Refusal save =
            CatalogueStore::refusal(CatalogueStore::Step::Save, Kind::CatalogueLocked,
                                    QStringLiteral("/shop/pipora.mdb"), QStringLiteral("database is locked"));
        QCOMPARE(save.message,
                 QStringLiteral("商品データベース「/shop/pipora.mdb」に保存できません。\n"
                                "ほかのプログラムがファイルを使っています。（database is locked）\n"
                                "ファイルはそのままにしてあります。"));
    }
};

// Starts a full widget application, which the line edits of boundBoxes need.
QTEST_MAIN(TestCatalogueStore)
#include "tst_catalogue_store.moc"
