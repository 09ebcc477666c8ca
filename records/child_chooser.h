#pragma once

// ChildChooser: who is playing, on the register. A row of stickers, the guest's first and then one a child,
// chooses with one press: the chosen one stands pressed in. A family's children all fit; of a class only
// the first ones do, the chosen child always among them (in the last place when she is not one of the first),
// and a compact button under the shop's sign, which shows the chosen child's sticker and name (ゲスト when
// nobody is chosen), opens a picker of big buttons for the whole class, where one press chooses and closes.
// When a class has more children than the row holds, the button says so (ほかの子 and how many more).
//
// The choice is kept in the shop's file, so the next start finds the same child; it is handed over to the
// saving thread (AttemptSaver::choose) in line with the attempts, so a press never waits for the disk. The
// chooser reads the children and their lesson levels again each time the register's window comes forward,
// so a child added or removed on the adult's screen shows at once; a press and the picker work from what
// was read then, and read nothing themselves.
//
// Nothing here shows a score: the child sees only her name and her sticker.

#include "lesson_levels.h"
#include "records_store.h"

#include <QDialog>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QObject>
#include <QPointer>

class QLabel;
class QPushButton;
class QToolButton;

// The picker: a button for the guest first, then one a child, in the order they were added.
class ChildPicker final : public QDialog
{
    Q_OBJECT

public:
    ChildPicker(const QList<Records::Child>& children, qint64 chosen, QWidget* parent);
    // The button of child `id` (Records::Guest for the guest), or null.
    QToolButton* buttonFor(qint64 id) const;

Q_SIGNALS:
    void picked(qint64 id);

private:
    QList<std::pair<qint64, QToolButton*>> m_buttons;
};

class ChildChooser final : public QObject
{
    Q_OBJECT

public:
    // Drives `button` and the row of `stickers`, each with its name under it in `names` (on the register),
    // for the shop in `folder`. The widgets outlive it (it is the button's child).
    ChildChooser(QPushButton* button, QList<QPushButton*> stickers, QList<QLabel*> names, QDir folder);

    // Reads the children, their levels and the chosen child from the shop's file and shows them. A file that
    // cannot be read shows the guest: the child plays on, and the registration screen reports the file. A
    // choice made here and not yet saved stands over the file's older one.
    void refresh();
    void openPicker();
    // Chooses child `id` (Records::Guest: nobody), one of those read, and shows her at once; the file keeps
    // her once the saving thread gets to it. A choice the file refuses is written to the log (see
    // AttemptSaver) and the file's choice shows again when the window next comes forward. An id of nobody
    // read changes nothing.
    void choose(qint64 id);

    // The lesson levels of child `id` as read with the children (every lesson at 1 for one not read), and
    // keeping the levels she has now when another is chosen, so that choosing her again finds them without
    // reading the file.
    LessonLevels::Levels levelsOf(qint64 id) const;
    void keepLevels(qint64 id, const LessonLevels::Levels& levels);

    qint64 chosen() const { return m_chosen; }
    // The child each sticker of the row shows, in its order (the guest first); stickers beyond are hidden.
    const QList<qint64>& shown() const { return m_shown; }
    // The picker while it is open.
    ChildPicker* picker() const { return m_picker; }

Q_SIGNALS:
    // Another child plays now (Records::Guest: nobody), chosen here or found so in the shop's file (the
    // chosen child removed on the adult's screen).
    void chosenChanged(qint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show(const Records::Child& child, int notOnRow);
    // The strip's text: the name, and how many are not on the row; a name too long for both is cut short.
    void showStrip();
    // Shows child `id` (the guest when she is not among the children read) as the one chosen.
    void showChosen(qint64 id);
    void showRow(const QList<Records::Child>& children);
    // The badge of `child` at `size`, drawn once until the children read change.
    QIcon iconOf(const Records::Child& child, int size);
    // The stickers' icons follow their buttons' size: the register is laid out at a scale.
    void fitIcon(QPushButton* sticker);

    QPushButton* m_button;
    QList<QPushButton*> m_stickers;
    QList<QLabel*> m_names;
    QList<qint64> m_shown;
    QList<Records::Child> m_children; // as read last, in the order they were added
    QHash<qint64, LessonLevels::Levels> m_levels;
    QHash<std::pair<qint64, int>, QIcon> m_icons; // (child, size)
    Records::Child m_onStrip;                     // shown on the strip
    int m_notOnRow = 0;                           // children not on the row
    QDir m_folder;
    qint64 m_chosen = Records::Guest;
    QPointer<ChildPicker> m_picker;
};
