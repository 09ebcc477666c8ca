#pragma once

// The catalogue: the six products of the register and the shop's user name, kept from one run to the next.
//
// catalogue_core holds everything of the catalogue that needs no widgets:
//  - NameCleanup (name_cleanup.h): the full-width clean-up and length check of the names;
//  - PriceParse (price_parse.h): the price box's text as an Amount;
//  - CatalogueStore (this file): pipora.mdb, a SQLite file in the shop folder, table 所属テーブル with the
//    19 TEXT columns 品名１, 金額１, 画像１ … 品名６, 金額６, 画像６, 使用者.
//
// How the registration screen uses the store: its load handler calls open(), which opens pipora.mdb in the
// shop folder through CatalogueConnection and the table through CatalogueTable, a QSqlTableModel with
// manual submit whose row 0 is the catalogue record (the first row of the table by rowid, or one blank new
// row when the table is empty). The screen fills its 19 boxes (names, prices, pictures, user name) from
// record(); the boxes alone hold what is typed. Its confirm hands the 19 texts to save(), which writes them
// into the table's first row (or adds the row) in one transaction, and then closes the store.
//
// The file is only ever written by that transaction. A file that is not a SQLite database, another
// program's database (tables, none of them ours), a table without the 19 text columns, a record holding a
// value that is no text, a read-only or busy file: each is refused (Refusal::Kind::Catalogue…) with a
// message that names the file, titled CatalogueStore::Title; the file stays byte for byte as it was and the
// program goes on without the store. A file or folder that is read-only is said at open (writable()), before
// anything is typed, and again when a save is refused.

#include "outcome.h"

#include <QDir>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <memory>
#include <optional>

class QSqlError;
class QSqlTableModel;

// What the store was doing when it refused, which the message's first and last lines tell: opening the file,
// saving into it, or finding at open that a save cannot succeed.
enum class CatalogueStep
{
    Open,
    Save,
    Check,
};

// The 19 texts of the catalogue record, in the order of the registration screen's boxes: row by row the
// name, price and picture, then the user's name.
struct CatalogueRecord
{
    static constexpr int SlotCount = 6;
    static constexpr int FieldCount = 19;
    static constexpr int UserField = 18;
    // Fields of slot k (1..6).
    static constexpr int nameField(int k) { return (k - 1) * 3; }
    static constexpr int priceField(int k) { return (k - 1) * 3 + 1; }
    static constexpr int pictureField(int k) { return (k - 1) * 3 + 2; }
    // The column name of a field: 品名１ … 使用者, with full-width digits.
    static QString fieldName(int field);

    std::array<QString, FieldCount> fields;

    QString& name(int k) { return fields.at(nameField(k)); }
    const QString& name(int k) const { return fields.at(nameField(k)); }
    QString& price(int k) { return fields.at(priceField(k)); }
    const QString& price(int k) const { return fields.at(priceField(k)); }
    QString& picture(int k) { return fields.at(pictureField(k)); }
    const QString& picture(int k) const { return fields.at(pictureField(k)); }
    QString& user() { return fields.at(UserField); }
    const QString& user() const { return fields.at(UserField); }

    friend bool operator==(const CatalogueRecord&, const CatalogueRecord&) = default;
};

// The connection to the catalogue file, under a connection name of its own.
class CatalogueConnection
{
public:
    CatalogueConnection();
    ~CatalogueConnection();
    CatalogueConnection(const CatalogueConnection&) = delete;
    CatalogueConnection& operator=(const CatalogueConnection&) = delete;

    // Opens filePath after checking, before SQLite touches the file, that it is a SQLite database, an empty
    // file or no file at all. A write-protected file is opened read-only. A refusal is told as one of `step`.
    Outcome<void> open(const QString& filePath, CatalogueStep step = CatalogueStep::Open);
    // Closes and removes the connection. Everything using database() must be gone by then.
    void close();

    bool isOpen() const { return m_db.isOpen(); }
    bool isReadOnly() const { return m_readOnly; }
    QSqlDatabase database() const { return m_db; }
    QString filePath() const { return m_filePath; }
    QString connectionName() const { return m_name; }

    // Whether the file carries no write permission at all. Checked on the permission bits as well as on
    // the process's access, so that a read-only mark holds even for an administrator.
    static bool isWriteProtected(const QString& filePath);
    // Whether the folder of filePath takes no new file: SQLite writes its journal beside the database, so a
    // save into a writable file in such a folder fails. Checked as isWriteProtected checks a file.
    static bool isFolderWriteProtected(const QString& filePath);

private:
    QString m_name;
    QString m_filePath;
    QSqlDatabase m_db;
    bool m_readOnly = false;
};

// The cursor over 所属テーブル: a QSqlTableModel (manual submit) whose row 0 is the catalogue record.
class CatalogueTable
{
public:
    CatalogueTable();
    ~CatalogueTable();
    CatalogueTable(const CatalogueTable&) = delete;
    CatalogueTable& operator=(const CatalogueTable&) = delete;

    // Creates 所属テーブル when it is missing (only in a file with nothing of another program's in it),
    // checks its 19 columns and that the first record holds texts only, reads it in rowid order and, when it
    // has no row, adds a blank one (not yet stored). A refusal is told as one of `step`.
    Outcome<void> open(CatalogueConnection& connection, CatalogueStep step = CatalogueStep::Open);
    void close();
    bool isOpen() const { return m_model != nullptr; }

    // The model and the column of each field, for binding boxes to row 0.
    QSqlTableModel* model() const { return m_model.get(); }
    int column(int field) const { return m_columns.at(field); }
    // Records in the table when it was read; 0 means row 0 is the blank new one.
    int recordCount() const { return m_recordCount; }

    // Row 0 as texts (pending edits included; an empty or null field is the empty text), and as edits.
    CatalogueRecord record() const;
    void setRecord(const CatalogueRecord& record);

    // Writes row 0's 19 texts into the first row of the table, or adds that row to an empty table, in one
    // transaction; then reads the table again. On an error nothing in the file changed and the pending
    // edits stay.
    Outcome<void> update();

private:
    CatalogueConnection* m_connection = nullptr;
    std::unique_ptr<QSqlTableModel> m_model;
    std::array<int, CatalogueRecord::FieldCount> m_columns{};
    int m_recordCount = 0;
};

// The store as the registration screen holds it: one connection and one table, reused from one load of
// the screen to the next.
class CatalogueStore
{
public:
    inline static const QString FileName = QStringLiteral("pipora.mdb");
    inline static const QString TableName = QStringLiteral("所属テーブル");

    // The title of the message boxes of the store's refusals.
    inline static const QString Title = QStringLiteral("商品データベース");

    using Step = CatalogueStep;
    // The store's refusal of `step` on `file` for the reason `kind` (one of the Catalogue… kinds): what
    // failed, why, and that the file was left alone. `detail` is the column a MissingColumn or ColumnNotText
    // names, or the database's own words, added in brackets.
    static Refusal refusal(Step step, Refusal::Kind kind, const QString& file, const QString& detail = {});

    CatalogueStore() = default;
    ~CatalogueStore();
    CatalogueStore(const CatalogueStore&) = delete;
    CatalogueStore& operator=(const CatalogueStore&) = delete;

    // Opens pipora.mdb in the shop folder `folder`; a store left open is closed first. On an error the store
    // stays closed. A refusal is told as one of `step`: a save that opens the file again (its open had
    // failed: another program held it, say) is refused as a save.
    Outcome<void> open(const QDir& folder, Step step = Step::Open);
    bool isOpen() const { return m_table.isOpen(); }
    // Whether a save can succeed, told at open so that nothing is typed in vain: refused (Step::Check) when
    // the file, or else its folder, is write-protected.
    Outcome<void> writable() const;
    // The picture paths that the table's rows hold, as stored (every row's, not only the record's); none
    // when the table cannot be read.
    std::optional<QStringList> storedPictures() const;
    QString filePath() const { return m_connection.filePath(); }

    QSqlTableModel* model() const { return m_table.model(); }
    int column(int field) const { return m_table.column(field); }
    CatalogueRecord record() const { return m_table.record(); }
    void setRecord(const CatalogueRecord& record) { m_table.setRecord(record); }

    // Saves row 0 as it stands (after a mapper's submit, say), or the given texts.
    Outcome<void> save();
    Outcome<void> save(const CatalogueRecord& record);
    // The confirm's last store step: save the texts, then close whatever the outcome.
    Outcome<void> saveAndClose(const CatalogueRecord& record);
    void close();

    CatalogueConnection& connection() { return m_connection; }
    CatalogueTable& table() { return m_table; }

private:
    CatalogueConnection m_connection;
    CatalogueTable m_table;
};

// The shop's practice settings: kept in pipora.mdb beside the catalogue, in a table of their own (練習, one
// row a setting: 項目 TEXT PRIMARY KEY, 値 TEXT), so 所属テーブル and its 19 columns stay exactly as they
// are. A file without the table is a shop that never turned practice on.
namespace PracticeSettings {

inline const QString TableName = QStringLiteral("練習");
inline const QString CountChangeKey = QStringLiteral("おつりを じぶんで かぞえる");

// Whether the shop in `folder` has the child count the change out. A missing file, a file without the table
// or without the row reads as off; nothing is ever written. A file the store cannot open is refused as
// CatalogueStore::open refuses it.
Outcome<bool> countChange(const QDir& folder);
// Keeps the choice in the shop's file, the table made when missing, in one transaction. Refused as the
// store's saves are (a Catalogue… kind, titled CatalogueStore::Title), the file left as it was.
Outcome<void> saveCountChange(const QDir& folder, bool on);

// The lessons of the register's れんしゅう menu, kept as rows of the same table beside the counting switch:
// whether a customer comes, and the level (1..) each lesson has reached. A file from before the lessons has
// none of these rows: no customer comes and every lesson starts at level 1, as the register did then.
enum class Lesson
{
    CountChange, // the child counts the change of her own sale
    Customer,    // a customer comes
    Paying,      // the child pays at the character's shop
};
inline constexpr int LessonCount = 3;
inline const QString CustomerKey = QStringLiteral("おきゃくさんが くるよ");
// The row of a lesson's level: "おかいもの レベル".
QString levelKey(Lesson lesson);

struct LessonSettings
{
    bool countChange = false;
    bool customer = false;
    std::array<int, LessonCount> levels{1, 1, 1}; // in the order of Lesson; a stored level below 1 reads as 1

    int level(Lesson lesson) const { return levels.at(std::size_t(lesson)); }
};
// The shop's lessons as countChange() reads the switch: nothing is ever written, a missing file, table or
// row reads as the default.
Outcome<LessonSettings> lessons(const QDir& folder);
// Keep one of them, as saveCountChange() keeps the switch.
Outcome<void> saveCustomer(const QDir& folder, bool on);
Outcome<void> saveLevel(const QDir& folder, Lesson lesson, int level);

} // namespace PracticeSettings

// The readings a parent gave the products (product_reading.h): kept in pipora.mdb beside the catalogue, in a
// table of their own (よみ, one row a product that has a reading: 商品 INTEGER PRIMARY KEY, 1..6, よみ TEXT),
// so 所属テーブル and its 19 columns stay exactly as they are. A file without the table is a shop that never
// gave a reading; reading the file never makes the table.
namespace ProductReadings {

inline const QString TableName = QStringLiteral("よみ");

// Slot k's reading at k - 1, as stored; an empty text is no reading.
using Readings = std::array<QString, CatalogueRecord::SlotCount>;

// The readings in the file `connection` has open; none when the file has no such table. Nothing is written.
// Refused as the store refuses an open.
Outcome<Readings> read(const CatalogueConnection& connection);
// Keeps `readings` in the file, in one transaction: the table made when missing, unless there is no reading
// to keep. Refused as the store's saves are, the file left as it was.
Outcome<void> save(CatalogueConnection& connection, const Readings& readings);

} // namespace ProductReadings

// For the stores that keep tables of their own in the same file (records_store.h): the catalogue's sorting
// of the database's failures and its test for another program's file.
namespace CatalogueFile {

// A failure of the database while doing `step` on `file`, refused as the catalogue store refuses it.
Refusal sqlRefusal(CatalogueStep step, const QSqlError& failure, const QString& file);
// The first object in the file that is neither SQLite's own nor of one of the tables of this program
// (the catalogue's, the practice settings', the readings', the records'), or "" when there is none or the
// file holds one of ours; `failure` is set when the file could not be read.
QString foreignObject(const QSqlDatabase& db, QSqlError& failure);

} // namespace CatalogueFile
