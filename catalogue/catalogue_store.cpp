#include "catalogue_store.h"

#include "records_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

using Kind = Refusal::Kind;
using Step = CatalogueStore::Step;

// How long a statement waits for another program's lock before it gives up and reports the file busy.
constexpr int BusyTimeoutMs = 250;

constexpr char SqliteMagic[] = "SQLite format 3"; // followed by a NUL byte: 16 bytes in all

// A failure of the store, kept in its parts until it is answered as a refusal, so that open() can still turn
// a CannotRead of a file that did not exist into a CannotCreate.
struct Failure
{
    Step step;
    Kind kind;
    QString file;
    QString detail;

    operator Outcome<void>() const { return CatalogueStore::refusal(step, kind, file, detail); }
};

Failure error(Step step, Kind kind, const QString& file, const QString& detail = {})
{
    return Failure{step, kind, file, detail};
}

Refusal refusalOf(const Failure& f)
{
    return CatalogueStore::refusal(f.step, f.kind, f.file, f.detail);
}

// Sorts a failure of the database into the kinds the user is told about. The driver keeps SQLite's result
// code as the native error code; the low byte is the primary code.
Failure fromSql(Step step, const QSqlError& e, const QString& file)
{
    const int code = e.nativeErrorCode().toInt() & 0xFF;
    const QString detail = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    switch (code) {
    case 3: // SQLITE_PERM
    case 8: // SQLITE_READONLY
        return error(step, Kind::CatalogueReadOnly, file, detail);
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return error(step, Kind::CatalogueLocked, file, detail);
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return error(step, Kind::CatalogueDamaged, file, detail);
    default:
        return error(step, step == Step::Open ? Kind::CatalogueCannotRead : Kind::CatalogueWriteFailed, file,
                     detail);
    }
}

// A failure of the database while the file is opened, told as one of `step`: an open that a save makes
// again is refused as the save, for the same reasons as an open.
Failure opening(Step step, const QSqlError& e, const QString& file)
{
    Failure f = fromSql(Step::Open, e, file);
    f.step = step;
    return f;
}

// Runs `work` as one write transaction on `db`, a save into `file`. BEGIN IMMEDIATE takes the write lock at
// once, so a busy file is found before anything is written; a failure that `work` answers, or a commit that
// fails, rolls back everything `work` did, and the file stays as it was.
Outcome<void> inOneTransaction(const QSqlDatabase& db, const QString& file,
                               const std::function<std::optional<Failure>(QSqlQuery&)>& work)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fromSql(Step::Save, q.lastError(), file);
    std::optional<Failure> failed = work(q);
    if (!failed) {
        q.finish();
        if (q.exec(QStringLiteral("COMMIT")))
            return {};
        failed = fromSql(Step::Save, q.lastError(), file);
    }
    q.finish();
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
    return *failed;
}

QString quoted(const QSqlDatabase& db, const QString& identifier)
{
    return db.driver()->escapeIdentifier(identifier, QSqlDriver::FieldName);
}

// SQLite's type affinity of a declared column type. Only TEXT keeps a price such as "0150" or "2.50" as it
// was typed; a column without a type (BLOB affinity) stores texts unchanged as well.
bool keepsTexts(const QString& declaredType)
{
    const QString t = declaredType.toUpper();
    if (t.contains(u"INT"))
        return false;
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT"))
        return true;
    return t.isEmpty() || t.contains(u"BLOB");
}

// Empty texts go into the file as '', never as NULL: the driver binds a null QString as NULL. Half of a
// character (a lone surrogate, which a broken paste can leave in a box) goes in as U+FFFD: SQLite would pair
// it with its neighbour and the text would come back with a character lost.
QString storable(const QString& text)
{
    if (text.isNull())
        return QStringLiteral("");
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i).isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate())
            ++i;
        else if (out.at(i).isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// The tables of ours that a file may hold: a file holding tables, but none of these, belongs to another
// program. A file with only the practice table, the readings' or the records' tables is a shop's whose
// catalogue was never saved (practice turned on, or children added, first).
const QStringList& ourTables()
{
    static const QStringList tables =
        QStringList{CatalogueStore::TableName, PracticeSettings::TableName, ProductReadings::TableName} +
        Records::tableNames();
    return tables;
}

// The first thing in the file (table, view, index, trigger) that is neither SQLite's own nor ours nor part of
// one of ours, or "" when there is none. A file holding any of ours is ours, whatever else it holds: a shop
// may have added a table of its own beside the catalogue.
QString foreignObject(const QSqlDatabase& db, QSqlError& failure)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' "
                             "ESCAPE '\\' ORDER BY rowid"));
    if (!q.exec()) {
        failure = q.lastError();
        return {};
    }
    QString first;
    while (q.next()) {
        if (ourTables().contains(q.value(1).toString()))
            return {};
        if (first.isEmpty())
            first = q.value(0).toString();
    }
    return first;
}

// The first column of the table's first record (by rowid) whose value is no text: binary data, or a text
// with a NUL character in it, which a box cuts short and the name checks then miscount. "" when every value
// is a text, a number or empty.
QString columnNotText(const QSqlDatabase& db, QSqlError& failure)
{
    QStringList select;
    for (int f = 0; f < CatalogueRecord::FieldCount; ++f) {
        const QString column = quoted(db, CatalogueRecord::fieldName(f));
        select << QStringLiteral("typeof(%1)").arg(column) << column;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1")
                    .arg(select.join(u", "), quoted(db, CatalogueStore::TableName)))) {
        failure = q.lastError();
        return {};
    }
    if (!q.next())
        return {};
    for (int f = 0; f < CatalogueRecord::FieldCount; ++f) {
        const bool binary = q.value(2 * f).toString() == u"blob";
        if (binary || q.value(2 * f + 1).toString().contains(QChar(u'\0')))
            return CatalogueRecord::fieldName(f);
    }
    return {};
}

// The model over 所属テーブル, read in rowid order: the order in which the table yields its rows, made
// explicit so that row 0 is always the same record.
class RowidOrderedModel : public QSqlTableModel
{
public:
    using QSqlTableModel::QSqlTableModel;

protected:
    QString orderByClause() const override { return QStringLiteral("ORDER BY rowid"); }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------

QString CatalogueRecord::fieldName(int field)
{
    if (field == UserField)
        return QStringLiteral("使用者");
    static const QString kinds[3] = {QStringLiteral("品名"), QStringLiteral("金額"), QStringLiteral("画像")};
    const QChar digit(char16_t(0xFF11 + field / 3)); // １ … ６
    return kinds[field % 3] + digit;
}

Refusal CatalogueStore::refusal(Step step, Refusal::Kind kind, const QString& file, const QString& detail)
{
    // A check at open finds that no save can succeed: told as a save refused, with the open's last line.
    const QString headline = step == Step::Open
                                 ? QStringLiteral("商品データベース「%1」を開けません。").arg(file)
                                 : QStringLiteral("商品データベース「%1」に保存できません。").arg(file);
    QString reason;
    switch (kind) {
    case Kind::CatalogueNotOpen:
        reason = QStringLiteral("データベースが開かれていません。");
        break;
    case Kind::CatalogueCannotRead:
        reason = QStringLiteral("ファイルを読み込めません。");
        break;
    case Kind::CatalogueCannotCreate:
        reason = QStringLiteral("このフォルダーに新しいファイルを作れません。");
        break;
    case Kind::CatalogueAccessFile:
        reason = QStringLiteral(
            "古い形式（Microsoft Access）のデータベースです。このプログラムが読み書きできるのは "
            "SQLite のデータベースだけです。");
        break;
    case Kind::CatalogueNotADatabase:
        reason = QStringLiteral("SQLite のデータベースではありません。");
        break;
    case Kind::CatalogueDamaged:
        reason = QStringLiteral("ファイルが壊れています。");
        break;
    case Kind::CatalogueNotATable:
        reason = QStringLiteral("「%1」が表ではありません。").arg(CatalogueStore::TableName);
        break;
    case Kind::CatalogueMissingColumn:
        reason = QStringLiteral("表「%1」に項目「%2」がありません。").arg(CatalogueStore::TableName, detail);
        break;
    case Kind::CatalogueColumnNotText:
        reason = QStringLiteral("表「%1」の項目「%2」が文字の項目ではありません。")
                     .arg(CatalogueStore::TableName, detail);
        break;
    case Kind::CatalogueReadOnly:
        reason = QStringLiteral("ファイルが読み取り専用です。");
        break;
    case Kind::CatalogueFolderReadOnly:
        reason =
            QStringLiteral("ファイルのあるフォルダー「%1」が読み取り専用です（ファイルは書き込めます）。")
                .arg(QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
        break;
    case Kind::CatalogueForeign:
        reason = QStringLiteral("ほかのプログラムのデータベースです（表「%1」がなく、「%2」があります）。")
                     .arg(CatalogueStore::TableName, detail);
        break;
    case Kind::CatalogueValueNotText:
        reason = QStringLiteral(
                     "表「%1」の項目「%2」に、文字でない値（バイナリーデータや NUL 文字）が入っています。")
                     .arg(CatalogueStore::TableName, detail);
        break;
    case Kind::CatalogueLocked:
        reason = QStringLiteral("ほかのプログラムがファイルを使っています。");
        break;
    case Kind::CatalogueWriteFailed:
        reason = QStringLiteral("書き込みに失敗しました。");
        break;
    default: // not a refusal of the store
        break;
    }
    // The database's own words help whoever looks after the file; the kinds above that carry a column name
    // have said everything already.
    if (!detail.isEmpty() && kind != Kind::CatalogueMissingColumn && kind != Kind::CatalogueColumnNotText &&
        kind != Kind::CatalogueForeign && kind != Kind::CatalogueValueNotText)
        reason += QStringLiteral("（%1）").arg(detail);
    const QString footer =
        step != Step::Save
            ? QStringLiteral("ファイルはそのままにしてあります。登録した内容は保存されません。")
            : QStringLiteral("ファイルはそのままにしてあります。");
    return Refusal{kind, headline + u'\n' + reason + u'\n' + footer, Title};
}

// ---------------------------------------------------------------------------------------------------------

CatalogueConnection::CatalogueConnection()
{
    // One name per living object (Qt's connection names are the process's), so that several stores (the
    // screen's and a test's, say) never share a connection; the name goes with the object (close()).
    m_name = QStringLiteral("CatalogueConnection-%1").arg(quintptr(this), 0, 16);
}

CatalogueConnection::~CatalogueConnection()
{
    close();
}

bool CatalogueConnection::isWriteProtected(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (!info.exists())
        return false;
    constexpr QFileDevice::Permissions anyWrite =
        QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !(info.permissions() & anyWrite) || !info.isWritable();
}

bool CatalogueConnection::isFolderWriteProtected(const QString& filePath)
{
    return isWriteProtected(QFileInfo(filePath).absolutePath());
}

Outcome<void> CatalogueConnection::open(const QString& filePath, CatalogueStep step)
{
    close();
    m_filePath = filePath;
    const QFileInfo info(filePath);
    const bool existed = info.exists();

    // Look at the file before SQLite does: SQLite would take any file as its own and might write to it.
    if (existed) {
        if (!info.isFile())
            return error(step, Kind::CatalogueCannotRead, filePath);
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return error(step, Kind::CatalogueCannotRead, filePath, file.errorString());
        const QByteArray head = file.read(100);
        if (!head.isEmpty() && !head.startsWith(QByteArray(SqliteMagic, sizeof SqliteMagic))) {
            const QByteArray jet = head.mid(4, 15);
            const bool access = jet == "Standard Jet DB" || jet == "Standard ACE DB";
            return error(step, access ? Kind::CatalogueAccessFile : Kind::CatalogueNotADatabase, filePath);
        }
        // An empty file is a database without anything in it yet, for SQLite as for us.
    }

    m_readOnly = isWriteProtected(filePath);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(filePath);
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs)};
    if (m_readOnly)
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options.join(u';'));
    if (!m_db.open()) {
        Failure e = opening(step, m_db.lastError(), filePath);
        if (!existed && e.kind == Kind::CatalogueCannotRead)
            e.kind = Kind::CatalogueCannotCreate;
        close();
        return e;
    }

    // SQLite reads nothing until the first statement: read the schema now, so that a damaged file is told
    // apart here rather than halfway through.
    QSqlQuery probe(m_db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        Failure e = opening(step, probe.lastError(), filePath);
        if (!existed && e.kind == Kind::CatalogueCannotRead)
            e.kind = Kind::CatalogueCannotCreate;
        probe = QSqlQuery();
        close();
        return e;
    }
    // A commit reaches the disk before it counts; with the rollback journal a killed program leaves the old
    // record or the new one, never a mixture.
    probe.exec(QStringLiteral("PRAGMA synchronous = FULL"));
    return {};
}

void CatalogueConnection::close()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
    m_readOnly = false;
}

// ---------------------------------------------------------------------------------------------------------

CatalogueTable::CatalogueTable() = default;

CatalogueTable::~CatalogueTable()
{
    close();
}

Outcome<void> CatalogueTable::open(CatalogueConnection& connection, CatalogueStep step)
{
    close();
    const QSqlDatabase db = connection.database();
    const QString file = connection.filePath();
    const QString& table = CatalogueStore::TableName;

    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?"));
        q.addBindValue(table);
        if (!q.exec())
            return opening(step, q.lastError(), file);
        if (!q.next()) {
            // Another program's database is never ours to add a table to.
            q.finish();
            QSqlError failure;
            if (const QString other = foreignObject(db, failure); !other.isEmpty())
                return error(step, Kind::CatalogueForeign, file, other);
            if (failure.isValid())
                return opening(step, failure, file);
            if (connection.isReadOnly())
                return error(step, Kind::CatalogueReadOnly, file);
            QStringList columns;
            for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
                columns << quoted(db, CatalogueRecord::fieldName(f)) + QStringLiteral(" TEXT");
            QSqlQuery create(db);
            const QString sql =
                QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(db, table), columns.join(u", "));
            if (!create.exec(sql))
                return opening(step, create.lastError(), file);
        } else if (q.value(0).toString() != u"table") {
            return error(step, Kind::CatalogueNotATable, file);
        }
    }

    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
        q.addBindValue(table);
        if (!q.exec())
            return opening(step, q.lastError(), file);
        QHash<QString, QString> types;
        while (q.next())
            types.insert(q.value(0).toString(), q.value(1).toString());
        for (int f = 0; f < CatalogueRecord::FieldCount; ++f) {
            const QString name = CatalogueRecord::fieldName(f);
            const auto it = types.constFind(name);
            if (it == types.constEnd())
                return error(step, Kind::CatalogueMissingColumn, file, name);
            if (!keepsTexts(*it))
                return error(step, Kind::CatalogueColumnNotText, file, name);
        }
    }

    {
        QSqlError failure;
        if (const QString column = columnNotText(db, failure); !column.isEmpty())
            return error(step, Kind::CatalogueValueNotText, file, column);
        if (failure.isValid())
            return opening(step, failure, file);
    }

    auto model = std::make_unique<RowidOrderedModel>(nullptr, db);
    model->setTable(table);
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    if (!model->select())
        return opening(step, model->lastError(), file);
    for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
        m_columns.at(f) = model->fieldIndex(CatalogueRecord::fieldName(f));
    m_recordCount = model->rowCount();
    if (m_recordCount < 1)
        model->insertRow(0); // the blank new record; it reaches the table only with update()
    m_model = std::move(model);
    m_connection = &connection;
    return {};
}

void CatalogueTable::close()
{
    m_model.reset();
    m_connection = nullptr;
    m_recordCount = 0;
}

CatalogueRecord CatalogueTable::record() const
{
    CatalogueRecord r;
    if (!m_model)
        return r;
    for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
        r.fields.at(f) = m_model->data(m_model->index(0, m_columns.at(f)), Qt::EditRole).toString();
    return r;
}

void CatalogueTable::setRecord(const CatalogueRecord& record)
{
    if (!m_model)
        return;
    for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
        m_model->setData(m_model->index(0, m_columns.at(f)), storable(record.fields.at(f)), Qt::EditRole);
}

Outcome<void> CatalogueTable::update()
{
    if (!m_model || !m_connection)
        return error(Step::Save, Kind::CatalogueNotOpen, m_connection ? m_connection->filePath() : QString());
    const QString file = m_connection->filePath();
    // A file marked read-only after the store was opened is still left alone.
    if (m_connection->isReadOnly() || CatalogueConnection::isWriteProtected(file))
        return error(Step::Save, Kind::CatalogueReadOnly, file);
    // SQLite would refuse the journal in such a folder and call the file read-only; say which it is.
    if (CatalogueConnection::isFolderWriteProtected(file))
        return error(Step::Save, Kind::CatalogueFolderReadOnly, file);

    const QSqlDatabase db = m_connection->database();
    const QString table = quoted(db, CatalogueStore::TableName);
    const CatalogueRecord values = record();

    const Outcome<void> saved = inOneTransaction(db, file, [&](QSqlQuery& q) -> std::optional<Failure> {
        // The record to rewrite is the table's first one now, which is the one read at open unless another
        // program changed the table meanwhile.
        if (!q.exec(QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid LIMIT 1").arg(table)))
            return fromSql(Step::Save, q.lastError(), file);
        const bool exists = q.next();
        const qint64 rowid = exists ? q.value(0).toLongLong() : 0;
        q.finish();

        QStringList names;
        for (int f = 0; f < CatalogueRecord::FieldCount; ++f)
            names << quoted(db, CatalogueRecord::fieldName(f));
        if (exists) {
            q.prepare(
                QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, names.join(u" = ?, ")));
        } else {
            const QString marks = QStringList(CatalogueRecord::FieldCount, QStringLiteral("?")).join(u", ");
            q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u", "), marks));
        }
        for (const QString& text : values.fields)
            q.addBindValue(storable(text));
        if (exists)
            q.addBindValue(rowid);
        if (!q.exec())
            return fromSql(Step::Save, q.lastError(), file);
        if (q.numRowsAffected() != 1)
            return error(Step::Save, Kind::CatalogueWriteFailed, file);
        return std::nullopt;
    });
    if (!saved)
        return saved;

    // The table now holds what the model held; read it back so that row 0 is the stored record.
    m_model->select();
    m_recordCount = m_model->rowCount();
    return {};
}

// ---------------------------------------------------------------------------------------------------------

CatalogueStore::~CatalogueStore()
{
    close();
}

Outcome<void> CatalogueStore::open(const QDir& folder, Step step)
{
    close();
    if (Outcome<void> opened = m_connection.open(folder.absoluteFilePath(FileName), step); !opened)
        return opened;
    if (Outcome<void> opened = m_table.open(m_connection, step); !opened) {
        m_connection.close();
        return opened;
    }
    return {};
}

Outcome<void> CatalogueStore::writable() const
{
    const QString file = filePath();
    if (!isOpen())
        return error(Step::Check, Kind::CatalogueNotOpen, file);
    if (m_connection.isReadOnly() || CatalogueConnection::isWriteProtected(file))
        return error(Step::Check, Kind::CatalogueReadOnly, file);
    if (CatalogueConnection::isFolderWriteProtected(file))
        return error(Step::Check, Kind::CatalogueFolderReadOnly, file);
    return {};
}

std::optional<QStringList> CatalogueStore::storedPictures() const
{
    QStringList pictures;
    if (!isOpen())
        return std::nullopt;
    const QSqlDatabase db = m_connection.database();
    QStringList columns;
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k)
        columns << quoted(db, CatalogueRecord::fieldName(CatalogueRecord::pictureField(k)));
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u", "), quoted(db, TableName))))
        return std::nullopt;
    while (q.next())
        for (int i = 0; i < columns.size(); ++i)
            if (const QString picture = q.value(i).toString(); !picture.isEmpty())
                pictures << picture;
    // A read broken off (another program taking the file) would leave pictures out.
    if (q.lastError().isValid())
        return std::nullopt;
    return pictures;
}

Outcome<void> CatalogueStore::save()
{
    return m_table.update();
}

Outcome<void> CatalogueStore::save(const CatalogueRecord& record)
{
    m_table.setRecord(record);
    return m_table.update();
}

Outcome<void> CatalogueStore::saveAndClose(const CatalogueRecord& record)
{
    auto result = save(record);
    close();
    return result;
}

void CatalogueStore::close()
{
    // The model holds queries on the connection; it goes first.
    m_table.close();
    m_connection.close();
}

// ---------------------------------------------------------------------------------------------------------

namespace PracticeSettings {

namespace {

// Every row of the table, or none when the file, or the table in it, is missing; nothing is ever written.
Outcome<QHash<QString, QString>> rows(const QDir& folder)
{
    const QString file = folder.absoluteFilePath(CatalogueStore::FileName);
    // Opening a missing file would make it: a shop without a file has never turned practice on.
    if (!QFileInfo::exists(file))
        return QHash<QString, QString>();
    CatalogueConnection connection;
    if (Outcome<void> opened = connection.open(file); !opened)
        return opened.refusal();
    const QSqlDatabase db = connection.database();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(TableName);
    if (!q.exec() || !q.next())
        return refusalOf(fromSql(Step::Open, q.lastError(), file));
    if (q.value(0).toInt() == 0)
        return QHash<QString, QString>();
    if (!q.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                    .arg(quoted(db, QStringLiteral("項目")), quoted(db, QStringLiteral("値")),
                         quoted(db, TableName))))
        return refusalOf(fromSql(Step::Open, q.lastError(), file));
    QHash<QString, QString> out;
    while (q.next())
        out.insert(q.value(0).toString(), q.value(1).toString());
    return out;
}

// Keeps `value` under `key`, the table made when missing, in one transaction.
Outcome<void> saveRow(const QDir& folder, const QString& rowKey, const QString& rowValue)
{
    const QString file = folder.absoluteFilePath(CatalogueStore::FileName);
    CatalogueConnection connection;
    if (Outcome<void> opened = connection.open(file); !opened)
        return opened;
    if (connection.isReadOnly())
        return error(Step::Save, Kind::CatalogueReadOnly, file);

    const QSqlDatabase db = connection.database();
    {
        // Another program's database is never ours to add a table to.
        QSqlError failure;
        if (const QString other = foreignObject(db, failure); !other.isEmpty())
            return error(Step::Save, Kind::CatalogueForeign, file, other);
        if (failure.isValid())
            return fromSql(Step::Save, failure, file);
    }
    const QString table = quoted(db, TableName);
    const QString key = quoted(db, QStringLiteral("項目"));
    const QString value = quoted(db, QStringLiteral("値"));
    return inOneTransaction(db, file, [&](QSqlQuery& q) -> std::optional<Failure> {
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT PRIMARY KEY, %3 TEXT)")
                        .arg(table, key, value)))
            return fromSql(Step::Save, q.lastError(), file);
        q.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2, %3) VALUES (?, ?)").arg(table, key, value));
        q.addBindValue(rowKey);
        q.addBindValue(rowValue);
        if (!q.exec())
            return fromSql(Step::Save, q.lastError(), file);
        return std::nullopt;
    });
}

const QString On = QStringLiteral("1");
const QString Off = QStringLiteral("0");

} // namespace

Outcome<bool> countChange(const QDir& folder)
{
    const Outcome<QHash<QString, QString>> all = rows(folder);
    if (!all)
        return all.refusal();
    return all->value(CountChangeKey) == On;
}

Outcome<void> saveCountChange(const QDir& folder, bool on)
{
    return saveRow(folder, CountChangeKey, on ? On : Off);
}

QString levelKey(Lesson lesson)
{
    switch (lesson) {
    case Lesson::CountChange:
        return CountChangeKey + QStringLiteral(" レベル");
    case Lesson::Customer:
        return CustomerKey + QStringLiteral(" レベル");
    case Lesson::Paying:
        return QStringLiteral("おかいもの レベル");
    }
    Q_UNREACHABLE();
}

Outcome<LessonSettings> lessons(const QDir& folder)
{
    const Outcome<QHash<QString, QString>> all = rows(folder);
    if (!all)
        return all.refusal();
    LessonSettings out;
    out.countChange = all->value(CountChangeKey) == On;
    out.customer = all->value(CustomerKey) == On;
    for (int i = 0; i < LessonCount; ++i) {
        bool ok = false;
        const int level = all->value(levelKey(Lesson(i))).toInt(&ok);
        out.levels.at(std::size_t(i)) = ok && level >= 1 ? level : 1;
    }
    return out;
}

Outcome<void> saveCustomer(const QDir& folder, bool on)
{
    return saveRow(folder, CustomerKey, on ? On : Off);
}

Outcome<void> saveLevel(const QDir& folder, Lesson lesson, int level)
{
    return saveRow(folder, levelKey(lesson), QString::number(std::max(level, 1)));
}

} // namespace PracticeSettings

// ---------------------------------------------------------------------------------------------------------

namespace ProductReadings {

namespace {

const QString SlotColumn = QStringLiteral("商品");
const QString ReadingColumn = QStringLiteral("よみ");

// Whether the file holds the readings' table; `failure` is set when the file could not be read.
bool hasTable(const QSqlDatabase& db, QSqlError& failure)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(TableName);
    if (!q.exec() || !q.next()) {
        failure = q.lastError();
        return false;
    }
    return q.value(0).toInt() > 0;
}

} // namespace

Outcome<Readings> read(const CatalogueConnection& connection)
{
    const QSqlDatabase db = connection.database();
    const QString file = connection.filePath();
    Readings readings;
    QSqlError failure;
    if (!hasTable(db, failure)) {
        if (failure.isValid())
            return refusalOf(fromSql(Step::Open, failure, file));
        return readings;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                    .arg(quoted(db, SlotColumn), quoted(db, ReadingColumn), quoted(db, TableName))))
        return refusalOf(fromSql(Step::Open, q.lastError(), file));
    while (q.next()) {
        // A row of no product of the register, or with no text (binary data, a NUL), is no reading.
        bool isSlot = false;
        const int k = q.value(0).toInt(&isSlot);
        const QString text = q.value(1).toString();
        const bool binary = q.value(1).metaType().id() == QMetaType::QByteArray;
        if (isSlot && k >= 1 && k <= CatalogueRecord::SlotCount && !binary && !text.contains(QChar(u'\0')))
            readings.at(std::size_t(k - 1)) = text;
    }
    if (q.lastError().isValid())
        return refusalOf(fromSql(Step::Open, q.lastError(), file));
    return readings;
}

Outcome<void> save(CatalogueConnection& connection, const Readings& readings)
{
    const QString file = connection.filePath();
    if (!connection.isOpen())
        return error(Step::Save, Kind::CatalogueNotOpen, file);
    const QSqlDatabase db = connection.database();
    const bool anyReading =
        std::any_of(readings.begin(), readings.end(), [](const QString& r) { return !r.isEmpty(); });
    QSqlError failure;
    const bool exists = hasTable(db, failure);
    if (failure.isValid())
        return fromSql(Step::Save, failure, file);
    // A shop that never gave a reading keeps its file without the table.
    if (!exists && !anyReading)
        return {};
    if (connection.isReadOnly() || CatalogueConnection::isWriteProtected(file))
        return error(Step::Save, Kind::CatalogueReadOnly, file);
    if (CatalogueConnection::isFolderWriteProtected(file))
        return error(Step::Save, Kind::CatalogueFolderReadOnly, file);
    {
        // Another program's database is never ours to add a table to.
        if (const QString other = foreignObject(db, failure); !other.isEmpty())
            return error(Step::Save, Kind::CatalogueForeign, file, other);
        if (failure.isValid())
            return fromSql(Step::Save, failure, file);
    }

    QSqlQuery q(db);
    // IMMEDIATE takes the write lock at once, so a busy file is found before anything is written.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return fromSql(Step::Save, q.lastError(), file);
    const auto rollBack = [&](const QSqlError& e) {
        const Failure err = fromSql(Step::Save, e, file);
        q.finish();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return err;
    };
    const QString table = quoted(db, TableName);
    const QString slot = quoted(db, SlotColumn);
    const QString reading = quoted(db, ReadingColumn);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 INTEGER PRIMARY KEY, %3 TEXT)")
                    .arg(table, slot, reading)))
        return rollBack(q.lastError());
    if (!q.exec(QStringLiteral("DELETE FROM %1").arg(table)))
        return rollBack(q.lastError());
    for (int k = 1; k <= CatalogueRecord::SlotCount; ++k) {
        const QString& text = readings.at(std::size_t(k - 1));
        if (text.isEmpty())
            continue;
        q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, slot, reading));
        q.addBindValue(k);
        q.addBindValue(storable(text));
        if (!q.exec())
            return rollBack(q.lastError());
    }
    q.finish();
    if (!q.exec(QStringLiteral("COMMIT")))
        return rollBack(q.lastError());
    return {};
}

} // namespace ProductReadings

// ---------------------------------------------------------------------------------------------------------

namespace CatalogueFile {

Refusal sqlRefusal(CatalogueStep step, const QSqlError& failure, const QString& file)
{
    return refusalOf(fromSql(step, failure, file));
}

QString foreignObject(const QSqlDatabase& db, QSqlError& failure)
{
    return ::foreignObject(db, failure);
}

} // namespace CatalogueFile
