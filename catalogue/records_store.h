#pragma once

// The children who play in a shop and the record of every attempt they make, kept in the shop's file
// pipora.mdb beside the catalogue, in tables of their own; 所属テーブル and its 19 columns stay exactly as
// they are.
//
//  - 子ども: one row a child (番号 INTEGER PRIMARY KEY AUTOINCREMENT, 名前, 色, シール): up to
//    RecordsStore::ChildLimit children, each name cleaned as the user's name is and unique in the shop;
//  - 子どもの段階: each child's level per lesson (子ども, 練習, 段階); the guest's under child 0;
//  - 記録: one row an attempt (see Attempt), indexed by child and time so that a report reads only the
//    rows of its child;
//  - 記録の設定: the child chosen last (項目 TEXT PRIMARY KEY, 値 TEXT).
//
// An older file opens without these tables: reading answers what a shop that never recorded anything holds
// (no children, the guest chosen, no attempts) and never creates or writes them; the first write makes all
// of them, in the transaction of that write. A missing file is read the same way and is made only by a
// write. A file of another program, a damaged, busy or read-only one is refused as the catalogue store
// refuses it (the Catalogue… kinds, titled CatalogueStore::Title) and left byte for byte as it was.
//
// Every write is one transaction in the journal mode the catalogue uses (rollback journal, synchronous
// FULL): a program killed while it saves loses at most the change being saved, never the file.

#include "outcome.h"

#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class CatalogueConnection;

namespace Records {

inline const QString ChildTable = QStringLiteral("子ども");
inline const QString LevelTable = QStringLiteral("子どもの段階");
inline const QString AttemptTable = QStringLiteral("記録");
inline const QString SettingTable = QStringLiteral("記録の設定");
// The tables above, all of which a first write makes together.
const QStringList& tableNames();

// The name shown for attempts made while no child is chosen, and for child 0.
inline const QString GuestName = QStringLiteral("ゲスト");
// Child 0: nobody chosen.
inline constexpr qint64 Guest = 0;

// The pieces a child can lay out or pay with, largest first: the till's tray's kinds and the two bills of
// the lessons' top levels.
inline constexpr std::array<int, 9> PieceKinds = {10000, 5000, 1000, 500, 100, 50, 10, 5, 1};
// The till's tray's kinds, largest first: the fewest pieces of a counted change are made of these.
inline constexpr std::array<int, 7> TrayKinds = {1000, 500, 100, 50, 10, 5, 1};

// The lessons' ids, as attempts and the children's levels are kept under them.
inline const QString CountLesson = QStringLiteral("count");       // the child counts the change of her sale
inline const QString CustomerLesson = QStringLiteral("customer"); // a customer comes to her shop
inline const QString PayingLesson = QStringLiteral("pay");        // she pays at the character's shop
// The name an adult reads for a lesson id (おつり, おきゃくさん, おかいもの); an id of no lesson known here
// is shown as it is.
QString lessonName(const QString& id);
// The lesson as the register's menu names it (おつりを じぶんで かぞえる …), as the CSV export writes it for
// a spreadsheet's reader; an id of no lesson known here is written as it is. lessonOfMenuName reads such a
// name back to its id (the till's counting of older files, "", comes back as CountLesson).
QString lessonMenuName(const QString& id);
QString lessonOfMenuName(const QString& name);

struct Child
{
    qint64 id = Guest;
    QString name;
    quint32 colour = 0; // 0xRRGGBB
    QString sticker;    // the animal sticker's id: lower-case ASCII letters, digits and '-'

    friend bool operator==(const Child&, const Child&) = default;
};

// One counted change or lesson task.
struct Attempt
{
    qint64 child = Guest;
    QDateTime when;   // stored as UTC ISO time to the second, "2025-04-01T08:30:12Z"
    QString lesson;   // the lesson's id (CountLesson …; "" for the till's own counting of older files)
    int level = 0;    // the lesson's step at the time
    int total = 0;    // yen
    int tendered = 0; // the money handed over
    // What was right. Counting change: the change. Paying (PayingLesson): the total itself, the amount to
    // pay exactly, so that a report's too little / too much and the pieces missing or extra compare what
    // she paid with the exact amount in the fewest pieces (rightPieces).
    int rightChange = 0;
    // The pieces the child laid out on the first try, in the order laid; paying: the pieces she paid with
    // on the first try, in the order she took them from the wallet.
    QList<int> laidOut;
    int tries = 1; // the try that was right: 1 = right on the first; 0 = never right (answer shown)
    qint64 durationMs = 0;
    bool answerShown = false;

    bool firstTry() const { return tries == 1; }
    int laidOutSum() const;
    friend bool operator==(const Attempt&, const Attempt&) = default;
};

// "100,100,10" and back; parsePieces answers nothing for a text that is not such a list of PieceKinds.
QString piecesText(const QList<int>& pieces);
std::optional<QList<int>> parsePieces(const QString& text);
// The fewest pieces that make `yen`, largest first. Counting into the tray (CountLesson, CustomerLesson): of
// the money the tray offered at `level` (Lessons::TrayMoney); for the till's counting of older files ("") or
// a record without a level, of the kinds that tray had, to the 1000-yen bill. Paying: of every kind, the two
// bills of the top levels too.
QList<int> rightPieces(int yen, const QString& lesson = {}, int level = 0);

// ---- Reading for a report ------------------------------------------------------------------------------

struct DayFigures
{
    QDate day; // UTC
    int attempts = 0;
    int firstTry = 0;
    double firstTryShare() const { return attempts ? double(firstTry) / attempts : 0.0; }
    friend bool operator==(const DayFigures&, const DayFigures&) = default;
};

// The highest level of a lesson reached on a day.
struct LevelPoint
{
    QDate day;
    QString lesson;
    int level = 0;
    friend bool operator==(const LevelPoint&, const LevelPoint&) = default;
};

// How often a figure came back, most often first (ties: the smaller figure first).
struct Tally
{
    int value = 0; // yen of a difference, or a piece kind
    int count = 0;
    friend bool operator==(const Tally&, const Tally&) = default;
};

// The mistakes of first tries that were wrong: laid-out sum against the right change, and the piece kinds
// left out of or added to the fewest pieces of the right change.
struct Mistakes
{
    int wrong = 0;     // first tries that were wrong
    int tooLittle = 0; // of them, less than the change laid out
    int tooMuch = 0;
    QList<Tally> shortBy; // yen missing, per amount
    QList<Tally> overBy;  // yen too many, per amount
    QList<Tally> missingPieces;
    QList<Tally> extraPieces;
    friend bool operator==(const Mistakes&, const Mistakes&) = default;
};

struct ChildReport
{
    Child child;
    QList<DayFigures> days; // oldest first, only days with attempts
    QList<LevelPoint> levels;
    Mistakes mistakes;
    QList<Attempt> recent; // the last twenty, newest first
};

struct OverviewRow
{
    Child child;
    int attempts = 0;
    int firstTry = 0;
    int level = 0;        // the level of the last attempt
    QDateTime lastPlayed; // invalid when the child never played
    double firstTryShare() const { return attempts ? double(firstTry) / attempts : 0.0; }
    friend bool operator==(const OverviewRow&, const OverviewRow&) = default;
};

inline constexpr int RecentCount = 20;

} // namespace Records

class RecordsStore
{
public:
    static constexpr int ChildLimit = 40;
    static constexpr int ChildNameLimit = 12; // as the user's name (NameCleanup::UserNameLimit)
    static constexpr int StickerLimit = 32;

    RecordsStore();
    ~RecordsStore();
    RecordsStore(const RecordsStore&) = delete;
    RecordsStore& operator=(const RecordsStore&) = delete;

    // Opens pipora.mdb in `folder` for the records, without writing anything: a missing file stays missing
    // until the first write. Refused as CatalogueStore::open refuses a file (foreign, damaged, busy ...).
    Outcome<void> open(const QDir& folder);
    void close();
    bool isOpen() const { return m_open; }
    QString filePath() const { return m_filePath; }

    // ---- Children ----
    // All children, in the order they were added (by id).
    Outcome<QList<Records::Child>> children() const;
    // The child, or Guest's Child (named ゲスト) for id 0; refused (ChildUnknown) for an id not in the shop.
    Outcome<Records::Child> child(qint64 id) const;
    // Adds a child and answers it with its id. The name is cleaned (full width, leading blanks gone) and
    // refused when empty (ChildNameEmpty), longer than ChildNameLimit (ChildNameTooLong) or another child's
    // (ChildNameTaken); a 41st child is refused (TooManyChildren); a colour above 0xFFFFFF or a sticker that
    // is empty or not an id is refused (ChildLookInvalid).
    Outcome<Records::Child> addChild(const QString& name, quint32 colour, const QString& sticker);
    // Renames a child, answering the cleaned name; refused as addChild refuses a name, or ChildUnknown.
    Outcome<QString> renameChild(qint64 id, const QString& name);
    Outcome<void> setLook(qint64 id, quint32 colour, const QString& sticker);
    // Removes the child with its levels and every attempt of its, in one transaction; a child chosen last is
    // no longer chosen (the guest plays).
    Outcome<void> removeChild(qint64 id);

    // The child chosen last (Guest when none is, or the chosen one was removed), and choosing one.
    Outcome<qint64> chosenChild() const;
    Outcome<void> choose(qint64 id);

    // The child's level of a lesson (0 when never set) and setting it (a negative level is refused as
    // LevelInvalid).
    Outcome<int> level(qint64 child, const QString& lesson) const;
    Outcome<void> setLevel(qint64 child, const QString& lesson, int level);
    // Every level kept, in one read: per child, per lesson id (what was never set is left out).
    Outcome<QHash<qint64, QHash<QString, int>>> levels() const;

    // ---- Attempts ----
    // Saves one attempt in a transaction of its own. Refused (AttemptInvalid) when its time is invalid, a
    // piece is not one of PieceKinds, an amount leaves -32768..32767, tries or the duration is negative;
    // ChildUnknown for a child not in the shop.
    Outcome<void> record(const Records::Attempt& attempt);
    // Every attempt of a child (or of all, for std::nullopt), oldest first.
    Outcome<QList<Records::Attempt>> attempts(std::optional<qint64> child = std::nullopt) const;

    // ---- Reports ----
    Outcome<Records::ChildReport> report(qint64 child) const;
    // One row per child in the order of children(); a row for the guest last when the guest has played.
    Outcome<QList<Records::OverviewRow>> overview() const;

    // Every attempt (of all children) as CSV: UTF-8 with a byte-order mark, CRLF line ends, Japanese column
    // names (csvHeader()), the lessons by the menu's names (Records::lessonMenuName), fields quoted where
    // they hold a comma, a quote or a line break.
    Outcome<QByteArray> exportCsv() const;
    static QStringList csvHeader();

private:
    Outcome<void> ensureWritable();
    Outcome<bool> hasTables() const;
    template <typename Fn> Outcome<void> write(Fn&& body);
    Outcome<QString> checkedName(const QString& name, qint64 self) const;
    Refusal readFailure(const class QSqlError& e) const;

    std::unique_ptr<CatalogueConnection> m_connection;
    QString m_filePath;
    bool m_open = false;
    mutable bool m_tables = false; // the tables are known to be there
};
