#pragma once

// ChildChooser: who is playing, on the register. A compact button shows the chosen child's sticker and name
// (ゲスト when nobody is chosen); pressing it opens a picker of big buttons, one a child and one for the
// guest, where one press chooses and closes. The choice is kept in the shop's file, so the next start finds
// the same child. The button reads the children again each time the register's window comes forward, so a
// child added or removed on the adult's screen shows at once.
//
// Nothing here shows a score: the child sees only her name and her sticker.

#include "records_store.h"

#include <QDialog>
#include <QDir>
#include <QObject>
#include <QPointer>

class Dialogs;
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
    // Drives `button` (on the register) for the shop in `folder`; refusals of the shop's file go to
    // `dialogs`. The button and the dialogs outlive it (it is the button's child).
    ChildChooser(QPushButton* button, QDir folder, Dialogs& dialogs);

    // Reads the chosen child from the shop's file and shows it on the button. A file that cannot be read
    // shows the guest: the child plays on, and the registration screen reports the file.
    void refresh();
    void openPicker();
    // Chooses child `id` (Records::Guest: nobody) and shows it; a refused choice is reported and changes
    // nothing.
    void choose(qint64 id);

    qint64 chosen() const { return m_chosen; }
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

    QPushButton* m_button;
    QDir m_folder;
    Dialogs& m_dialogs;
    qint64 m_chosen = Records::Guest;
    QPointer<ChildPicker> m_picker;
};
