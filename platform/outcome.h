#pragma once

// Outcome<T>: the one shape in which the widget-free core and the platform services answer a step that may
// be refused: either the step's value, or a Refusal.
//
// A Refusal says, in the program's Japanese, why the step was not taken: its message is the whole text the
// user reads and its title the title of the stop box that shows it (入力エラー unless the core that refused
// names another: the catalogue file, the printer). Its kind tells refusals apart for the callers and tests
// that need to. A refused step has changed nothing. Screens show a refusal with screens::refuse().

#include <QString>

#include <optional>
#include <utility>
#include <variant>

struct Refusal
{
    // The title of every message that refuses what was typed or pressed.
    inline static const QString InputError = QStringLiteral("入力エラー");

    enum class Kind
    {
        // The sale and the money: the amount would leave -32768..32767.
        TotalOutOfRange,    // a product added to the total
        StepBackOutOfRange, // the last product taken back from the total
        TenderedOutOfRange, // money added to the amount handed over
        ChangeOutOfRange,   // the amount handed over less the total
        NotEnoughTendered,  // less handed over than the total: the message says how much is missing
        ChangeNotCounted,   // a receipt while the child has still to count the change out
        TrayOutOfRange,     // money put into the change tray

        // The text of a price box.
        PriceEmpty,      // nothing but blanks
        PriceNotANumber, // letters, exponents, two points, a sign alone ...
        PriceOutOfRange, // a number, but outside -32768..32767 once rounded

        // The catalogue file pipora.mdb; the message names the file, the step (open or save) and the reason.
        CatalogueNotOpen,        // a save without a successful open
        CatalogueCannotRead,     // no permission, a folder, an error of the driver
        CatalogueCannotCreate,   // no new file can be made in the folder
        CatalogueAccessFile,     // a database in the old Access (Jet/ACE) format
        CatalogueNotADatabase,   // neither a SQLite database nor empty
        CatalogueDamaged,        // a SQLite header, but contents that SQLite refuses
        CatalogueNotATable,      // 所属テーブル is a view or an index
        CatalogueMissingColumn,  // a column 所属テーブル lacks
        CatalogueColumnNotText,  // a column whose type would turn texts into numbers
        CatalogueReadOnly,       // the file is write-protected
        CatalogueFolderReadOnly, // the file may be written, but its folder (where the journal goes) may not
        CatalogueForeign,        // a SQLite file of another program: tables, but none of the catalogue's
        CatalogueValueNotText,   // a value of the record that is no text (binary data, a NUL character)
        CatalogueLocked,         // another program holds the database
        CatalogueWriteFailed,    // the database's own words are in the message

        // Printing.
        PrintNotStarted, // the printer (or the PDF file) could not be opened
        PrintFailed,     // the page could not be finished

        // A product picture from outside the shop folder that could not be copied into it.
        PictureNotCopied,

        // The children of the shop and their records (records_store.h).
        ChildNameEmpty,   // nothing left of the name once cleaned
        ChildNameTooLong, // longer than the limit, which the message says
        ChildNameTaken,   // another child of the shop has the name
        TooManyChildren,  // the shop has its 40 children already
        ChildUnknown,     // no child of the shop has the id
        ChildLookInvalid, // a colour that is no 0xRRGGBB, a sticker that is no id
        LevelInvalid,     // a negative level or an empty lesson id
        AttemptInvalid,   // an attempt that cannot have happened: the message says what is wrong
    };

    Kind kind;
    QString message;
    QString title = InputError;

    friend bool operator==(const Refusal&, const Refusal&) = default;
};

template <typename T> class [[nodiscard]] Outcome
{
public:
    Outcome(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Outcome(Refusal refusal) : m_state(std::in_place_index<1>, std::move(refusal)) {}

    // Whether the step was taken.
    explicit operator bool() const { return m_state.index() == 0; }

    // The value; only when the step was taken.
    const T& operator*() const { return std::get<0>(m_state); }
    const T* operator->() const { return &std::get<0>(m_state); }

    // Why the step was refused; only when it was.
    const Refusal& refusal() const { return std::get<1>(m_state); }

private:
    std::variant<T, Refusal> m_state;
};

// A step that answers nothing but whether it was taken.
template <> class [[nodiscard]] Outcome<void>
{
public:
    Outcome() = default;
    Outcome(Refusal refusal) : m_refusal(std::move(refusal)) {}

    explicit operator bool() const { return !m_refusal; }
    const Refusal& refusal() const { return *m_refusal; }

private:
    std::optional<Refusal> m_refusal;
};
