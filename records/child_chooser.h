#pragma once

// ChildChooser: who is playing, on the register. A row of stickers, the guest's first and then one a child,
// chooses with one press: the chosen one stands pressed in. A family's children all fit; of a class only
// the first ones do, the chosen child always among them (in the last place when she is not one of the first),
// and a compact button under the shop's sign, which shows the chosen child's sticker and name (ゲスト when
// nobody is chosen), opens a picker of big buttons for the whole class, where one press chooses and closes.
// The choice is kept in the shop's file, so the next start finds the same child. The chooser reads the
// children again each time the register's window comes forward, so a child added or removed on the adult's
// screen shows at once.
//
// Nothing here shows a score: the child sees only her name and her sticker.

#include "records_store.h"

#include <QDialog>
#include <QDir>
#include <QObject>
#include <QPointer>

class Dialogs;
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
    // for the shop in `folder`; refusals of the shop's file go to `dialogs`. The widgets and the dialogs
    // outlive it (it is the button's child).
    ChildChooser(QPushButton* button, QList<QPushButton*> stickers, QList<QLabel*> names, QDir folder,
                 Dialogs& dialogs);

    // Reads the chosen child from the shop's file and shows it on the button. A file that cannot be read
    // shows the guest: the child plays on, and the registration screen reports the file.
    void refresh();
    void openPicker();
    // Chooses child `id` (Records::Guest: nobody) and shows it; a refused choice is reported and changes
    // nothing.
    void choose(qint64 id);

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
    void show(const Records::Child& child);
    void showRow(const QList<Records::Child>& children);
    // The stickers' icons follow their buttons' size: the register is laid out at a scale.
    void fitIcon(QPushButton* sticker);

    QPushButton* m_button;
    QList<QPushButton*> m_stickers;
    QList<QLabel*> m_names;
    QList<qint64> m_shown;
    QDir m_folder;
    Dialogs& m_dialogs;
    qint64 m_chosen = Records::Guest;
    QPointer<ChildPicker> m_picker;
};
