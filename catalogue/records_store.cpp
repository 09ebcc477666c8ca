/*
 * Keeps the children, their levels, their attempts and the current choice in four tables of the
 * catalogue's SQLite file, and builds reports and a CSV text from them. A store has to be opened
 * first; an open store without a connection means the file did not exist then. Reads of the tables
 * ask hasTables first and answer with empty results while there is nothing to read. Changes check
 * their input, then hand a lambda to write, which creates what is missing and runs it in one
 * transaction. File failures are reworded by aboutRecords, while bad input gets a refusal built by
 * input.
 */
#include "records_store.h"

#include "lessons.h"

#include "catalogue_store.h"
#include "name_cleanup.h"
#include "texts.h"

#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

using Kind = Refusal::Kind;
using Records::Attempt;
using Records::Child;

// Both ends are allowed: record refuses a total, tendered amount or change below -32768 or above
// 32767.
constexpr int AmountMin = -32768;
constexpr int AmountMax = 32767;

QString q(const QString& identifier)
{
    // The names are ours and hold no quote; SQLite takes double-quoted identifiers.
    return u'"' + identifier + u'"';
}

// The schema, made as a whole by the first write. 子ども's ids are never reused (AUTOINCREMENT): a child
// added after a removal never inherits a removed child's place as the one chosen last.
const QStringList& schema()
{
    // The index has to come after the table 記録 it is built on. IF NOT EXISTS leaves a table that
    // is already there untouched, so editing a column here changes nothing in files that have the
    // tables.
    static const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"子ども\" (\"番号\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "\"名前\" TEXT NOT NULL UNIQUE, \"色\" INTEGER NOT NULL, \"シール\" TEXT NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"子どもの段階\" (\"子ども\" INTEGER NOT NULL, \"練習\" TEXT "
            "NOT NULL, \"段階\" INTEGER NOT NULL, PRIMARY KEY (\"子ども\", \"練習\")) WITHOUT ROWID"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"記録\" (\"番号\" INTEGER PRIMARY KEY, \"子ども\" INTEGER NOT "
            "NULL, \"日時\" TEXT NOT NULL, \"練習\" TEXT NOT NULL, \"段階\" INTEGER NOT NULL, "
            "\"合計\" INTEGER NOT NULL, \"預かり\" INTEGER NOT NULL, \"おつり\" INTEGER NOT NULL, "
            "\"並べたお金\" TEXT NOT NULL, \"回数\" INTEGER NOT NULL, \"時間\" INTEGER NOT NULL, "
            "\"答え\" INTEGER NOT NULL)"),
        // A report reads one child's rows in time order; the overview reads every child's count and last
        // time from the index alone.
        QStringLiteral(
            "CREATE INDEX IF NOT EXISTS \"記録_子ども_日時\" ON \"記録\" (\"子ども\", \"日時\", \"回数\")"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"記録の設定\" (\"項目\" TEXT PRIMARY KEY, \"値\" TEXT) "
                       "WITHOUT ROWID"),
    };
    return statements;
}

// The key of the one row in 記録の設定 that holds the chosen child's id as text. With another key,
// choices already saved would no longer be found.
const QString ChosenKey = QStringLiteral("えらんだ子ども");
// This order is shared by the INSERT in record, which binds eleven values in the same sequence,
// and by attemptAt, which reads them by position. A column added or moved here has to change in
// both. 番号 is left out because SQLite assigns it.
const QString AttemptColumns = QStringLiteral("\"子ども\", \"日時\", \"練習\", \"段階\", \"合計\", "
                                              "\"預かり\", \"おつり\", \"並べたお金\", \"回数\", \"時間\", "
                                              "\"答え\"");

// Converting to UTC first gives stored times one form, so that sorting the texts sorts the times,
// and the first ten characters are the UTC date that report groups by. For example 23:30 at +09:00
// on 2024-05-01 is kept as 2024-05-01T14:30:00Z. Milliseconds are dropped, so queries break ties
// within a second by 番号.
QString isoTime(const QDateTime& when)
{
    return when.toUTC().toString(Qt::ISODate);
}

// A text ending in Z is already UTC and passes through unchanged; one without an offset is taken
// as local time and converted. Text that is no date gives an invalid QDateTime.
QDateTime fromIso(const QString& text)
{
    QDateTime t = QDateTime::fromString(text, Qt::ISODate);
    return t.toUTC();
}

// The attempt of a row selected with AttemptColumns from column `at`.
Attempt attemptAt(const QSqlQuery& r, int at = 0)
{
    Attempt a;
    a.child = r.value(at).toLongLong();
    a.when = fromIso(r.value(at + 1).toString());
    a.lesson = r.value(at + 2).toString();
    a.level = r.value(at + 3).toInt();
    a.total = r.value(at + 4).toInt();
    a.tendered = r.value(at + 5).toInt();
    a.rightChange = r.value(at + 6).toInt();
    // A piece list that cannot be parsed becomes an empty one, so the rest of the row can still be
    // shown.
    a.laidOut = Records::parsePieces(r.value(at + 7).toString()).value_or(QList<int>{});
    a.tries = r.value(at + 8).toInt();
    a.durationMs = r.value(at + 9).toLongLong();
    a.answerShown = r.value(at + 10).toInt() != 0;
    return a;
}

// For refusals caused by what the caller passed in, such as a bad name or an unknown id; they keep
// their message as written and do not pass through aboutRecords.
Refusal input(Kind kind, const QString& message)
{
    return Refusal{kind, message, Refusal::InputError};
}

// The catalogue's refusal of the file, told about the records: the headline and the footer say what was
// not read or saved, the catalogue's reason stays in between.
Refusal aboutRecords(Refusal r, bool writing, const QString& file)
{
    QStringList lines = r.message.split(u'\n');
    // Only a message of three or more lines has a headline and a footer around a reason. A shorter
    // one stays as it is, since replacing its first and last lines would wipe out the reason
    // itself.
    if (lines.size() >= 3) {
        lines.first() = writing
                            ? QStringLiteral("子どもの記録をファイル「%1」に保存できません。").arg(file)
                            : QStringLiteral("子どもの記録をファイル「%1」から読み込めません。").arg(file);
        lines.last() = QStringLiteral("ファイルはそのままにしてあります。");
        r.message = lines.join(u'\n');
    }
    return r;
}

// A value not seen before starts at 0, because QMap's operator[] inserts a zero count.
void addTally(QMap<int, int>& counts, int value, int n = 1)
{
    counts[value] += n;
}

// The most frequent value comes first. The map hands its keys over in ascending order and the
// stable sort keeps that order among equal counts: 10 twice, 50 five times and 100 twice come out
// as 50, 10, 100.
QList<Records::Tally> sortedTallies(const QMap<int, int>& counts)
{
    QList<Records::Tally> out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append({it.key(), it.value()});
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    return out;
}

// Quotes are doubled before the outer pair is put on, so the outer pair is not doubled too: a"b,c
// becomes "a""b,c". Text without a comma, quote or line break goes out bare.
QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Checks only the form of the id, 1 to StickerLimit characters out of a-z, 0-9 and the hyphen; no
// list of stickers is consulted. Capitals and full-width letters fail.
bool isStickerId(const QString& sticker)
{
    if (sticker.isEmpty() || sticker.size() > RecordsStore::StickerLimit)
        return false;
    return std::all_of(sticker.cbegin(), sticker.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-';
    });
}

// Shared by addChild and setLook so that both accept the same looks. A colour has to fit in 24
// bits, so 0xFFFFFF passes and 0x1000000 is refused. When both parts are bad, the colour is the
// one reported.
std::optional<Refusal> lookRefusal(quint32 colour, const QString& sticker)
{
    if (colour > 0xFFFFFF)
        return input(Kind::ChildLookInvalid,
                     QStringLiteral("色の値「%1」は色ではありません（#RRGGBB の形）。").arg(colour, 0, 16));
    if (!isStickerId(sticker))
        return input(Kind::ChildLookInvalid,
                     QStringLiteral("シール「%1」がありません。シールを選んでください。").arg(sticker));
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

namespace Records {

// hasTables compares its count with the size of this list and has one placeholder for each name,
// so another table here needs another placeholder there as well as a statement in schema.
const QStringList& tableNames()
{
    static const QStringList names{ChildTable, LevelTable, AttemptTable, SettingTable};
    return names;
}

int Attempt::laidOutSum() const
{
    int sum = 0;
    for (int piece : laidOut)
        sum += piece;
    return sum;
}

// Writes the form parsePieces reads back: 100, 50 and 50 become "100,50,50". The order of the
// pieces is kept.
QString piecesText(const QList<int>& pieces)
{
    QStringList parts;
    for (int piece : pieces)
        parts << QString::number(piece);
    return parts.join(u',');
}

// One bad part rejects the whole text, so "100,abc" and "100,,50" both give nothing, never a
// shortened list that would add up to a different sum.
std::optional<QList<int>> parsePieces(const QString& text)
{
    QList<int> pieces;
    // An empty text means no pieces were laid. Splitting it would yield one empty part, which
    // fails as a number.
    if (text.isEmpty())
        return pieces;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const int piece = part.toInt(&ok);
        if (!ok || std::find(PieceKinds.begin(), PieceKinds.end(), piece) == PieceKinds.end())
            return std::nullopt;
        pieces << piece;
    }
    return pieces;
}

// Finds the pieces a sum should be laid with, in one of two ways. For a named tray lesson with a
// level above 0, the pieces come from the money that level offers; otherwise they are taken
// greedily from PieceKinds. An empty lesson id counts as a tray lesson but takes the greedy way,
// limited to TrayKinds.
QList<int> rightPieces(int yen, const QString& lesson, int level)
{
    const bool tray = lesson.isEmpty() || lesson == CountLesson || lesson == CustomerLesson;
    if (!lesson.isEmpty() && tray && level > 0 && yen >= 0) {
        const QList<int> offered = Lessons::TrayMoney(Lessons::LevelNumbered(level), yen);
        const std::optional<Lessons::Pieces> fewest = Lessons::FewestPieces(yen, offered);
        QList<int> pieces;
        // Runs through Money from its last entry to its first. Without a solution in fewest the
        // loop does not start, and the answer is an empty list.
        for (std::size_t i = Lessons::Money.size(); fewest && i-- > 0;)
            for (int n = 0; n < fewest->at(i); ++n)
                pieces << Lessons::Money.at(i);
        return pieces;
    }
    QList<int> pieces;
    // Each kind is taken as often as it fits before the next is tried, so the order of PieceKinds
    // decides the result: with 100, 50 and 10 in that order, 170 gives 100, 50, 10, 10. A sum of
    // zero or less yields no pieces.
    for (int kind : PieceKinds)
        if (!tray || std::find(TrayKinds.begin(), TrayKinds.end(), kind) != TrayKinds.end())
            for (; yen >= kind; yen -= kind)
                pieces << kind;
    return pieces;
}

// An empty id is named like CountLesson, and an id that is not known is shown as it stands, so an
// attempt always has something to display.
QString lessonName(const QString& id)
{
    if (id.isEmpty() || id == CountLesson)
        return QStringLiteral("おつり");
    if (id == CustomerLesson)
        return QStringLiteral("おきゃくさん");
    if (id == PayingLesson)
        return QStringLiteral("おかいもの");
    return id;
}

QString lessonMenuName(const QString& id)
{
    if (id.isEmpty() || id == CountLesson)
        return texts::registerScreen::CountChangeCommand;
    if (id == CustomerLesson)
        return texts::registerScreen::CustomerCommand;
    if (id == PayingLesson)
        return texts::registerScreen::PayingCommand;
    return id;
}

// The way back from lessonMenuName. It is not exact for the empty id, whose menu name leads to
// CountLesson; a name that matches no lesson is returned unchanged.
QString lessonOfMenuName(const QString& name)
{
    for (const QString& id : {CountLesson, CustomerLesson, PayingLesson})
        if (name == lessonMenuName(id))
            return id;
    return name;
}

} // namespace Records

// ---------------------------------------------------------------------------------------------------------

RecordsStore::RecordsStore() = default;

RecordsStore::~RecordsStore()
{
    close();
}

Outcome<void> RecordsStore::open(const QDir& folder)
{
    // Drops the former connection and the remembered presence of tables, neither of which need
    // hold for the file opened next. If this open is refused, the store stays closed.
    close();
    m_filePath = folder.absoluteFilePath(CatalogueStore::FileName);
    // Opening a missing file would make it: a shop without a file has recorded nothing yet.
    if (QFileInfo::exists(m_filePath)) {
        auto connection = std::make_unique<CatalogueConnection>();
        if (Outcome<void> opened = connection->open(m_filePath); !opened)
            return aboutRecords(opened.refusal(), false, m_filePath);
        // foreignObject reports in two ways: a name for an object that does not belong in the
        // file, or an error in failure when the look itself went wrong. Both have to be checked,
        // as an empty name alone does not mean the look succeeded.
        QSqlError failure;
        if (const QString other = CatalogueFile::foreignObject(connection->database(), failure);
            !other.isEmpty())
            return aboutRecords(
                CatalogueStore::refusal(CatalogueStep::Open, Kind::CatalogueForeign, m_filePath, other),
                false, m_filePath);
        if (failure.isValid())
            return readFailure(failure);
        // The connection is kept only after both checks have passed; on each earlier return the
        // local pointer drops it.
        m_connection = std::move(connection);
    }
    // Set even when there was no file. Reads then find nothing, and the first write creates the
    // file.
    m_open = true;
    return {};
}

// May be called repeatedly, since a missing connection is skipped. The path is kept, so a later
// refusal can still name the file.
void RecordsStore::close()
{
    if (m_connection)
        m_connection->close();
    m_connection.reset();
    m_open = false;
    m_tables = false;
}

Refusal RecordsStore::readFailure(const QSqlError& e) const
{
    return aboutRecords(CatalogueFile::sqlRefusal(CatalogueStep::Open, e, m_filePath), false, m_filePath);
}

// The gate in front of the table reads. It refuses when the store is not open, and answers false
// when there is no file or not all the tables exist. After false a caller must return its empty
// result without going on, because m_connection may be null.
Outcome<bool> RecordsStore::hasTables() const
{
    if (!m_open)
        return aboutRecords(CatalogueStore::refusal(CatalogueStep::Open, Kind::CatalogueNotOpen, m_filePath),
                            false, m_filePath);
    if (!m_connection)
        return false;
    // Only their presence is kept: another program of the shop may make them meanwhile, never take them.
    if (m_tables)
        return true;
    QSqlQuery r(m_connection->database());
    r.prepare(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?, ?, ?)"));
    for (const QString& t : Records::tableNames())
        r.addBindValue(t);
    if (!r.exec() || !r.next())
        return readFailure(r.lastError());
    // A file holding only some of the four tables counts as having none: it reads as empty until a
    // write has created the rest.
    if (r.value(0).toInt() != Records::tableNames().size())
        return false;
    m_tables = true;
    return true;
}

// Brings the store to where a transaction can begin, with m_connection set. The checks run from
// the general to the particular, so that the refusal names the real obstacle: store not open, file
// read-only, folder read-only, and only then a failed open.
Outcome<void> RecordsStore::ensureWritable()
{
    const auto refused = [&](Kind kind) {
        return aboutRecords(CatalogueStore::refusal(CatalogueStep::Save, kind, m_filePath), true, m_filePath);
    };
    if (!m_open)
        return refused(Kind::CatalogueNotOpen);
    if (CatalogueConnection::isWriteProtected(m_filePath) || (m_connection && m_connection->isReadOnly()))
        return refused(Kind::CatalogueReadOnly);
    // SQLite would refuse the journal in such a folder and call the file read-only; say which it is.
    if (CatalogueConnection::isFolderWriteProtected(m_filePath))
        return refused(QFileInfo::exists(m_filePath) ? Kind::CatalogueFolderReadOnly
                                                     : Kind::CatalogueCannotCreate);
    // There was no file when the store was opened. Opening the connection now creates it, which is
    // why this happens only on the way to a write.
    if (!m_connection) {
        auto connection = std::make_unique<CatalogueConnection>();
        if (Outcome<void> opened = connection->open(m_filePath, CatalogueStep::Save); !opened)
            return aboutRecords(opened.refusal(), true, m_filePath);
        m_connection = std::move(connection);
    }
    return {};
}

// Runs body inside one transaction and commits only if it reports nothing. The body has no return
// value: it sets refusal for a rule that was broken or error for a failed statement, and must then
// return without further work. Either way everything is rolled back, so a change of several
// statements is kept whole or not at all.
template <typename Fn> Outcome<void> RecordsStore::write(Fn&& body)
{
    if (Outcome<void> ok = ensureWritable(); !ok)
        return ok;
    const QSqlDatabase db = m_connection->database();
    const auto failed = [&](const QSqlError& e) {
        return aboutRecords(CatalogueFile::sqlRefusal(CatalogueStep::Save, e, m_filePath), true, m_filePath);
    };
    QSqlQuery t(db);
    // IMMEDIATE takes the write lock at once, so a busy file is found before anything is written.
    if (!t.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return failed(t.lastError());
    // The result of ROLLBACK is ignored, since the refusal that led here is the one the caller
    // needs.
    const auto rollBack = [&](Refusal r) -> Outcome<void> {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return r;
    };
    // The tables are created in the same transaction as the change, so a refused first write
    // leaves no empty tables behind.
    if (!m_tables) {
        for (const QString& statement : schema()) {
            QSqlQuery create(db);
            if (!create.exec(statement))
                return rollBack(failed(create.lastError()));
        }
    }
    // The body answers a refusal of its own (a child not found, say) or the failure of a statement.
    std::optional<Refusal> refusal;
    QSqlError error;
    body(db, refusal, error);
    if (refusal)
        return rollBack(*refusal);
    if (error.isValid())
        return rollBack(failed(error));
    // A failed COMMIT can leave the transaction open in SQLite, so it is rolled back as well
    // before the refusal goes out.
    if (!t.exec(QStringLiteral("COMMIT")))
        return rollBack(failed(t.lastError()));
    // Remembered only after the commit; set any earlier, it would claim tables that a rollback had
    // taken away again.
    m_tables = true;
    return {};
}

// ---- Children --------------------------------------------------------------------------------------------

Outcome<QList<Child>> RecordsStore::children() const
{
    const Outcome<bool> tables = hasTables();
    if (!tables)
        return tables.refusal();
    QList<Child> out;
    if (!*tables)
        return out;
    QSqlQuery r(m_connection->database());
    // Ordered by id, which is the order the children were added in, as the ids only grow.
    if (!r.exec(QStringLiteral(
            "SELECT \"番号\", \"名前\", \"色\", \"シール\" FROM \"子ども\" ORDER BY \"番号\"")))
        return readFailure(r.lastError());
    while (r.next())
        out.append({r.value(0).toLongLong(), r.value(1).toString(), quint32(r.value(2).toLongLong()),
                    r.value(3).toString()});
    // next() answers false both at the end of the rows and on a failure, so the error has to be
    // checked after the loop or a partial list would pass for the full one.
    if (r.lastError().isValid())
        return readFailure(r.lastError());
    return out;
}

// The guest has no row and is answered at once, without touching the file. Any other id is looked
// for among all children, so in a shop without tables it is refused as unknown. Methods that
// change a child call this first.
Outcome<Child> RecordsStore::child(qint64 id) const
{
    if (id == Records::Guest)
        return Child{Records::Guest, Records::GuestName, 0, QString()};
    const Outcome<QList<Child>> all = children();
    if (!all)
        return all.refusal();
    for (const Child& c : *all)
        if (c.id == id)
            return c;
    return input(Kind::ChildUnknown, QStringLiteral("番号 %1 の子どもはいません。").arg(id));
}

// Gives back the name in the form it is stored in. Names are compared after the clean-up, so
// typing ｶﾞ clashes with a stored ガ. The child self is left out of the comparison, which lets a
// rename keep the same name.
Outcome<QString> RecordsStore::checkedName(const QString& name, qint64 self) const
{
    const NameCleanup::NameCheck cleaned = NameCleanup::checkName(name, ChildNameLimit);
    // A name of blanks only would show as no name on the picker.
    if (QString(cleaned.cleaned).remove(QChar(0x3000)).trimmed().isEmpty())
        return input(Kind::ChildNameEmpty, QStringLiteral("子どもの名前を入れてください。"));
    if (cleaned.tooLong)
        return input(Kind::ChildNameTooLong,
                     QStringLiteral("子どもの名前は %1 文字までです。").arg(ChildNameLimit));
    const Outcome<QList<Child>> all = children();
    if (!all)
        return all.refusal();
    for (const Child& c : *all)
        if (c.id != self && c.name == cleaned.cleaned)
            return input(Kind::ChildNameTaken,
                         QStringLiteral("「%1」という名前の子どもがもういます。").arg(cleaned.cleaned));
    return cleaned.cleaned;
}

Outcome<Child> RecordsStore::addChild(const QString& name, quint32 colour, const QString& sticker)
{
    // No child has the id -1, so the new name is compared with every existing one.
    const Outcome<QString> cleaned = checkedName(name, -1);
    if (!cleaned)
        return cleaned.refusal();
    if (const auto refused = lookRefusal(colour, sticker))
        return *refused;
    // The id is only a placeholder until the INSERT below has assigned the real one; name and look
    // are final here.
    Child added{Records::Guest, *cleaned, colour, sticker};
    const Outcome<void> done = write([&](QSqlDatabase db, std::optional<Refusal>& refusal, QSqlError& error) {
        QSqlQuery w(db);
        // Counted inside the transaction, where the write lock is already held, so no other
        // program can add a child between the count and the INSERT. The name was checked before
        // the lock was taken; if the same name has been added since, the UNIQUE column makes the
        // INSERT fail.
        if (!w.exec(QStringLiteral("SELECT count(*) FROM \"子ども\"")) || !w.next()) {
            error = w.lastError();
            return;
        }
        if (w.value(0).toInt() >= ChildLimit) {
            refusal = input(
                Kind::TooManyChildren,
                QStringLiteral("子どもは %1 人までです。だれかを消してから加えてください。").arg(ChildLimit));
            return;
        }
        w.prepare(QStringLiteral("INSERT INTO \"子ども\" (\"名前\", \"色\", \"シール\") VALUES (?, ?, ?)"));
        w.addBindValue(added.name);
        w.addBindValue(qint64(colour));
        w.addBindValue(sticker);
        if (!w.exec()) {
            error = w.lastError();
            return;
        }
        // The lambda holds added by reference, so the id reaches the caller. If the commit fails,
        // the refusal is returned and this id is dropped.
        added.id = w.lastInsertId().toLongLong();
    });
    if (!done)
        return done.refusal();
    return added;
}

Outcome<QString> RecordsStore::renameChild(qint64 id, const QString& name)
{
    // The guest is found like any child but has no row to change, so it gets a message of its own;
    // when nothing was found, the refusal from child is passed on. setLook and removeChild begin
    // the same way.
    if (const Outcome<Child> found = child(id); !found || id == Records::Guest)
        return found ? input(Kind::ChildUnknown, QStringLiteral("ゲストの名前は変えられません。"))
                     : found.refusal();
    const Outcome<QString> cleaned = checkedName(name, id);
    if (!cleaned)
        return cleaned.refusal();
    const Outcome<void> done = write([&](QSqlDatabase db, std::optional<Refusal>&, QSqlError& error) {
        QSqlQuery w(db);
        w.prepare(QStringLiteral("UPDATE \"子ども\" SET \"名前\" = ? WHERE \"番号\" = ?"));
        w.addBindValue(*cleaned);
        w.addBindValue(id);
        if (!w.exec())
            error = w.lastError();
    });
    if (!done)
        return done.refusal();
    // The caller gets the cleaned name, which may differ from what was typed, so that it can show
    // what is stored.
    return *cleaned;
}

Outcome<void> RecordsStore::setLook(qint64 id, quint32 colour, const QString& sticker)
{
    if (const Outcome<Child> found = child(id); !found || id == Records::Guest)
        return found ? input(Kind::ChildUnknown, QStringLiteral("ゲストの色とシールは変えられません。"))
                     : found.refusal();
    // Checked before the transaction, so a bad look does not create the file or its tables.
    if (const auto refused = lookRefusal(colour, sticker))
        return *refused;
    return write([&](QSqlDatabase db, std::optional<Refusal>&, QSqlError& error) {
        QSqlQuery w(db);
        w.prepare(QStringLiteral("UPDATE \"子ども\" SET \"色\" = ?, \"シール\" = ? WHERE \"番号\" = ?"));
        w.addBindValue(qint64(colour));
        w.addBindValue(sticker);
        w.addBindValue(id);
        if (!w.exec())
            error = w.lastError();
    });
}

Outcome<void> RecordsStore::removeChild(qint64 id)
{
    if (const Outcome<Child> found = child(id); !found || id == Records::Guest)
        return found ? input(Kind::ChildUnknown, QStringLiteral("ゲストは消せません。")) : found.refusal();
    return write([&](QSqlDatabase db, std::optional<Refusal>&, QSqlError& error) {
        // The tables declare no foreign keys, so SQLite removes nothing by itself: the attempts
        // and levels have to be deleted here along with the child. If one statement fails, write
        // rolls back those before it.
        const QStringList statements = {
            QStringLiteral("DELETE FROM \"記録\" WHERE \"子ども\" = ?"),
            QStringLiteral("DELETE FROM \"子どもの段階\" WHERE \"子ども\" = ?"),
            QStringLiteral("DELETE FROM \"子ども\" WHERE \"番号\" = ?"),
        };
        for (const QString& sql : statements) {
            QSqlQuery w(db);
            w.prepare(sql);
            w.addBindValue(id);
            if (!w.exec()) {
                error = w.lastError();
                return;
            }
        }
        QSqlQuery w(db);
        // Matches the key and the id together, so the choice is cleared only when this child is
        // the chosen one. The id is bound as text because that is how choose stores it.
        w.prepare(QStringLiteral("DELETE FROM \"記録の設定\" WHERE \"項目\" = ? AND \"値\" = ?"));
        w.addBindValue(ChosenKey);
        w.addBindValue(QString::number(id));
        if (!w.exec())
            error = w.lastError();
    });
}

Outcome<qint64> RecordsStore::chosenChild() const
{
    const Outcome<bool> tables = hasTables();
    if (!tables)
        return tables.refusal();
    if (!*tables)
        return Records::Guest;
    QSqlQuery r(m_connection->database());
    // The stored id counts only while a child with it exists. A choice pointing at a missing child
    // gives no row and so falls back to the guest. The cast is needed because the column holds
    // text and the ids are integers.
    r.prepare(
        QStringLiteral("SELECT \"値\" FROM \"記録の設定\" WHERE \"項目\" = ? AND CAST(\"値\" AS INTEGER) IN "
                       "(SELECT \"番号\" FROM \"子ども\")"));
    r.addBindValue(ChosenKey);
    if (!r.exec())
        return readFailure(r.lastError());
    return r.next() ? r.value(0).toLongLong() : Records::Guest;
}

// The guest may be chosen too, as child accepts it. 項目 is the primary key, so the REPLACE
// overwrites the former choice and there is at most one.
Outcome<void> RecordsStore::choose(qint64 id)
{
    if (const Outcome<Child> found = child(id); !found)
        return found.refusal();
    return write([&](QSqlDatabase db, std::optional<Refusal>&, QSqlError& error) {
        QSqlQuery w(db);
        w.prepare(QStringLiteral("INSERT OR REPLACE INTO \"記録の設定\" (\"項目\", \"値\") VALUES (?, ?)"));
        w.addBindValue(ChosenKey);
        w.addBindValue(QString::number(id));
        if (!w.exec())
            error = w.lastError();
    });
}

// Answers 0 when no level is stored, and does not check that the child exists. Callers that need a
// level to play at have to raise the 0 themselves, as LessonLevels does.
Outcome<int> RecordsStore::level(qint64 child, const QString& lesson) const
{
    const Outcome<bool> tables = hasTables();
    if (!tables)
        return tables.refusal();
    if (!*tables)
        return 0;
    QSqlQuery r(m_connection->database());
    r.prepare(QStringLiteral("SELECT \"段階\" FROM \"子どもの段階\" WHERE \"子ども\" = ? AND \"練習\" = ?"));
    r.addBindValue(child);
    r.addBindValue(lesson);
    if (!r.exec())
        return readFailure(r.lastError());
    return r.next() ? r.value(0).toInt() : 0;
}

// Reads all stored levels in one query, by child and then by lesson. A child or lesson without a
// row is simply absent, so the caller has to supply the default.
Outcome<QHash<qint64, QHash<QString, int>>> RecordsStore::levels() const
{
    const Outcome<bool> tables = hasTables();
    if (!tables)
        return tables.refusal();
    QHash<qint64, QHash<QString, int>> out;
    if (!*tables)
        return out;
    QSqlQuery r(m_connection->database());
    if (!r.exec(QStringLiteral("SELECT \"子ども\", \"練習\", \"段階\" FROM \"子どもの段階\"")))
        return readFailure(r.lastError());
    while (r.next())
        out[r.value(0).toLongLong()].insert(r.value(1).toString(), r.value(2).toInt());
    return out;
}

Outcome<void> RecordsStore::setLevel(qint64 child, const QString& lesson, int level)
{
    // Level 0 is accepted and reads back the same as having no row. If both arguments are bad, the
    // missing lesson is the one reported.
    if (level < 0 || lesson.isEmpty())
        return input(Kind::LevelInvalid, lesson.isEmpty()
                                             ? QStringLiteral("練習の名前がありません。")
                                             : QStringLiteral("段階 %1 はありません。").arg(level));
    // The parameter hides the method of the same name, hence this->. The check keeps levels from
    // being stored for a child who does not exist.
    if (const Outcome<Child> found = this->child(child); !found)
        return found.refusal();
    return write([&](QSqlDatabase db, std::optional<Refusal>&, QSqlError& error) {
        QSqlQuery w(db);
        w.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO \"子どもの段階\" (\"子ども\", \"練習\", \"段階\") VALUES (?, ?, ?)"));
        w.addBindValue(child);
        w.addBindValue(lesson);
        w.addBindValue(level);
        if (!w.exec())
            error = w.lastError();
    });
}

// ---- Attempts --------------------------------------------------------------------------------------------

Outcome<void> RecordsStore::record(const Attempt& a)
{
    const auto invalid = [](const QString& why) {
        return input(Kind::AttemptInvalid, QStringLiteral("この記録は保存できません：%1").arg(why));
    };
    // An invalid time would be stored as an empty text, which would sort before all real times and
    // belong to no day in the report.
    if (!a.when.isValid())
        return invalid(QStringLiteral("日時がありません。"));
    for (int amount : {a.total, a.tendered, a.rightChange})
        if (amount < AmountMin || amount > AmountMax)
            return invalid(QStringLiteral("金額 %1 円は範囲（%2〜%3 円）の外です。")
                               .arg(amount)
                               .arg(AmountMin)
                               .arg(AmountMax));
    // An unknown piece has to be stopped here, because parsePieces would later reject the whole
    // list and the attempt would read as if nothing had been laid.
    for (int piece : a.laidOut)
        if (std::find(Records::PieceKinds.begin(), Records::PieceKinds.end(), piece) ==
            Records::PieceKinds.end())
            return invalid(QStringLiteral("%1 円というお金はありません。").arg(piece));
    // Zero is allowed for all three. An attempt with 0 tries is not a success at the first try,
    // and report puts it among the mistakes, where 回数 is not 1.
    if (a.tries < 0 || a.durationMs < 0 || a.level < 0)
        return invalid(QStringLiteral("回数・時間・段階は 0 より小さくなりません。"));
    if (a.child != Records::Guest) {
        // Known children only: an attempt of a removed child would outlive the child's removal.
        if (const Outcome<Child> found = child(a.child); !found)
            return found.refusal();
    }
    return write([&](QSqlDatabase db, std::optional<Refusal>&, QSqlError& error) {
        QSqlQuery w(db);
        w.prepare(QStringLiteral("INSERT INTO \"記録\" (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                      .arg(AttemptColumns));
        w.addBindValue(a.child);
        w.addBindValue(isoTime(a.when));
        // The column is NOT NULL and a null QString would be bound as NULL. The empty id stored
        // instead is shown under the name of CountLesson.
        w.addBindValue(a.lesson.isNull() ? QStringLiteral("") : a.lesson);
        w.addBindValue(a.level);
        w.addBindValue(a.total);
        w.addBindValue(a.tendered);
        w.addBindValue(a.rightChange);
        // An empty text, never NULL: the driver binds a null QString as NULL.
        w.addBindValue(a.laidOut.isEmpty() ? QStringLiteral("") : Records::piecesText(a.laidOut));
        w.addBindValue(a.tries);
        w.addBindValue(a.durationMs);
        w.addBindValue(a.answerShown ? 1 : 0);
        if (!w.exec())
            error = w.lastError();
    });
}

// Without a child it returns everybody's attempts, the guest's included. The oldest come first,
// and those of the same second follow in the order they were recorded.
Outcome<QList<Attempt>> RecordsStore::attempts(std::optional<qint64> child) const
{
    const Outcome<bool> tables = hasTables();
    if (!tables)
        return tables.refusal();
    QList<Attempt> out;
    if (!*tables)
        return out;
    QSqlQuery r(m_connection->database());
    // Has to be set before the query runs. Qt then need not keep rows already read, which matters
    // as this table grows with each attempt.
    r.setForwardOnly(true);
    r.prepare(QStringLiteral("SELECT %1 FROM \"記録\" %2 ORDER BY \"日時\", \"番号\"")
                  .arg(AttemptColumns, child ? QStringLiteral("WHERE \"子ども\" = ?") : QString()));
    if (child)
        r.addBindValue(*child);
    if (!r.exec())
        return readFailure(r.lastError());
    while (r.next())
        out.append(attemptAt(r));
    if (r.lastError().isValid())
        return readFailure(r.lastError());
    return out;
}

// ---- Reports ---------------------------------------------------------------------------------------------

Outcome<Records::ChildReport> RecordsStore::report(qint64 id) const
{
    // The guest is found as well and can have a report; an unknown id is refused. Without tables
    // the report holds only the child.
    const Outcome<Child> found = child(id);
    if (!found)
        return found.refusal();
    Records::ChildReport report;
    report.child = *found;
    const Outcome<bool> tables = hasTables();
    if (!tables)
        return tables.refusal();
    if (!*tables)
        return report;
    const QSqlDatabase db = m_connection->database();

    QSqlQuery r(db);
    r.setForwardOnly(true);
    // One row for each day, cut from the front of the stored time. The comparison yields 1 or 0,
    // so its sum counts the successes at the first try: tries of 1, 3 and 1 on a day give 3
    // attempts and 2 first tries.
    r.prepare(QStringLiteral("SELECT substr(\"日時\", 1, 10), count(*), sum(\"回数\" = 1) FROM \"記録\" "
                             "WHERE \"子ども\" = ? GROUP BY 1 ORDER BY 1"));
    r.addBindValue(id);
    if (!r.exec())
        return readFailure(r.lastError());
    while (r.next())
        report.days.append(
            {QDate::fromString(r.value(0).toString(), Qt::ISODate), r.value(1).toInt(), r.value(2).toInt()});

    // The highest level played in each lesson on each day: levels 2, 4 and 3 in one lesson give 4.
    r.prepare(QStringLiteral("SELECT substr(\"日時\", 1, 10), \"練習\", max(\"段階\") FROM \"記録\" "
                             "WHERE \"子ども\" = ? GROUP BY 1, 2 ORDER BY 1, 2"));
    r.addBindValue(id);
    if (!r.exec())
        return readFailure(r.lastError());
    while (r.next())
        report.levels.append({QDate::fromString(r.value(0).toString(), Qt::ISODate), r.value(1).toString(),
                              r.value(2).toInt()});

    // Wrong first tries are few beside the right ones; their pieces are compared here.
    r.prepare(QStringLiteral("SELECT \"おつり\", \"並べたお金\", \"練習\", \"段階\" FROM \"記録\" WHERE "
                             "\"子ども\" = ? AND \"回数\" <> 1"));
    r.addBindValue(id);
    if (!r.exec())
        return readFailure(r.lastError());
    // Maps from an amount or a kind of piece to how often it occurred, filled row by row and
    // sorted into the report after the loop.
    QMap<int, int> shortBy, overBy, missing, extra;
    Records::Mistakes& m = report.mistakes;
    while (r.next()) {
        const int change = r.value(0).toInt();
        const QList<int> laid = Records::parsePieces(r.value(1).toString()).value_or(QList<int>{});
        int sum = 0;
        QHash<int, int> kinds;
        for (int piece : laid) {
            sum += piece;
            ++kinds[piece];
        }
        ++m.wrong;
        // A sum equal to the change falls in neither group, though the row is still counted as
        // wrong and its pieces are still compared. Laying 330 for a change of 380 counts as too
        // little, with 50 added to shortBy.
        if (sum < change) {
            ++m.tooLittle;
            addTally(shortBy, change - sum);
        } else if (sum > change) {
            ++m.tooMuch;
            addTally(overBy, sum - change);
        }
        QHash<int, int> right;
        // The lesson and level of the row decide which pieces were right, as the money on offer
        // can differ by level. A negative change is treated as nothing to lay.
        for (int piece : Records::rightPieces(std::max(change, 0), r.value(2).toString(), r.value(3).toInt()))
            ++right[piece];
        for (int kind : Records::PieceKinds) {
            // Negative means too few of this kind were laid, positive too many. Two 50s laid where
            // one 100 was right give one missing 100 and two extra 50s, although the sums agree.
            const int d = kinds.value(kind) - right.value(kind);
            if (d < 0)
                addTally(missing, kind, -d);
            else if (d > 0)
                addTally(extra, kind, d);
        }
    }
    if (r.lastError().isValid())
        return readFailure(r.lastError());
    m.shortBy = sortedTallies(shortBy);
    m.overBy = sortedTallies(overBy);
    m.missingPieces = sortedTallies(missing);
    m.extraPieces = sortedTallies(extra);

    // Newest first, the opposite of attempts, so that the limit keeps the latest ones.
    r.prepare(
        QStringLiteral("SELECT %1 FROM \"記録\" WHERE \"子ども\" = ? ORDER BY \"日時\" DESC, \"番号\" DESC "
                       "LIMIT %2")
            .arg(AttemptColumns)
            .arg(Records::RecentCount));
    r.addBindValue(id);
    if (!r.exec())
        return readFailure(r.lastError());
    while (r.next())
        report.recent.append(attemptAt(r));
    return report;
}

Outcome<QList<Records::OverviewRow>> RecordsStore::overview() const
{
    const Outcome<QList<Child>> all = children();
    if (!all)
        return all.refusal();
    QList<Records::OverviewRow> rows;
    // Holds positions in rows, not pointers, because appending the guest later may move the list's
    // contents.
    QHash<qint64, qsizetype> rowOf;
    // Every child gets a row up front, so one who has not played yet still appears, with zeros.
    for (const Child& c : *all) {
        rowOf.insert(c.id, rows.size());
        rows.append({c, 0, 0, 0, {}});
    }
    const Outcome<bool> tables = hasTables();
    if (!tables)
        return tables.refusal();
    if (!*tables)
        return rows;
    QSqlQuery r(m_connection->database());
    r.setForwardOnly(true);
    // Counted from the index (子ども, 日時, 回数) alone; the last attempt's level is one look-up a child.
    if (!r.exec(QStringLiteral("SELECT \"子ども\", count(*), sum(\"回数\" = 1), max(\"日時\") FROM \"記録\" "
                               "GROUP BY \"子ども\"")))
        return readFailure(r.lastError());
    while (r.next()) {
        const qint64 id = r.value(0).toLongLong();
        if (!rowOf.contains(id)) {
            if (id != Records::Guest)
                continue; // a child removed by hand from the file, its records left
            // The guest is not among the children and gets a row only when there are guest
            // attempts, placed after all the children.
            rowOf.insert(id, rows.size());
            rows.append({Child{Records::Guest, Records::GuestName, 0, QString()}, 0, 0, 0, {}});
        }
        // Taken only after a possible append, which could leave an earlier reference dangling.
        Records::OverviewRow& row = rows[rowOf.value(id)];
        row.attempts = r.value(1).toInt();
        row.firstTry = r.value(2).toInt();
        row.lastPlayed = fromIso(r.value(3).toString());
    }
    if (r.lastError().isValid())
        return readFailure(r.lastError());
    // Prepared once and run again for each player; after an exec, addBindValue starts over at the
    // first placeholder.
    r.prepare(QStringLiteral(
        "SELECT \"段階\" FROM \"記録\" WHERE \"子ども\" = ? ORDER BY \"日時\" DESC, \"番号\" DESC "
        "LIMIT 1"));
    for (Records::OverviewRow& row : rows) {
        // Without attempts there is nothing to look up, and the level stays 0.
        if (row.attempts == 0)
            continue;
        r.addBindValue(row.child.id);
        if (!r.exec())
            return readFailure(r.lastError());
        row.level = r.next() ? r.value(0).toInt() : 0;
    }
    return rows;
}

// The twelve titles have to stay in step with the fields exportCsv writes. That is one more than
// AttemptColumns has, because the success at the first try is worked out and not stored.
QStringList RecordsStore::csvHeader()
{
    return {QStringLiteral("子ども"),       QStringLiteral("日時（UTC）"),    QStringLiteral("練習"),
            QStringLiteral("段階"),         QStringLiteral("合計"),           QStringLiteral("預かり金額"),
            QStringLiteral("正しいおつり"), QStringLiteral("並べたお金"),     QStringLiteral("正解した回"),
            QStringLiteral("一回目で正解"), QStringLiteral("時間（ミリ秒）"), QStringLiteral("答えを見た")};
}

Outcome<QByteArray> RecordsStore::exportCsv() const
{
    const Outcome<QList<Child>> all = children();
    if (!all)
        return all.refusal();
    // Attempts whose child has no row are still exported, with the bare id in place of a name.
    QHash<qint64, QString> names{{Records::Guest, Records::GuestName}};
    for (const Child& c : *all)
        names.insert(c.id, c.name);
    const Outcome<QList<Attempt>> rows = attempts();
    if (!rows)
        return rows.refusal();

    QString text;
    // Each field passes through csvField, so a piece list such as 100,50 is quoted and stays in
    // one column. Lines end in CR LF, the last one included.
    const auto line = [&](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << csvField(f);
        text += quoted.join(u',') + QStringLiteral("\r\n");
    };
    line(csvHeader());
    const QString yes = QStringLiteral("はい"), no = QStringLiteral("いいえ");
    for (const Attempt& a : *rows)
        line({names.value(a.child, QString::number(a.child)), isoTime(a.when),
              Records::lessonMenuName(a.lesson), QString::number(a.level), QString::number(a.total),
              QString::number(a.tendered), QString::number(a.rightChange), Records::piecesText(a.laidOut),
              QString::number(a.tries), a.firstTry() ? yes : no, QString::number(a.durationMs),
              a.answerShown ? yes : no});
    // The three bytes in front are the UTF-8 byte order mark, by which spreadsheet programs
    // recognise the encoding; without it the Japanese text may be read in another one.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}
