#pragma once

// The children's screen, for the adult (reached from 設定): the children of the shop with their stickers,
// and adding, renaming and removing them, each with a colour and an animal sticker; up to
// RecordsStore::ChildLimit. Removing asks first and says that the child's records go with it. Every step is
// saved at once; a refused one is reported and changes nothing, on the screen or in the file.

#include "records_store.h"

#include <QDialog>
#include <QDir>

#include <array>

class Dialogs;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class ChildrenScreen final : public QDialog
{
    Q_OBJECT

public:
    ChildrenScreen(QDir folder, Dialogs& dialogs, QWidget* parent = nullptr);

    struct Controls
    {
        QListWidget* list = nullptr; // one row a child, its sticker and name
        QLineEdit* nameBox = nullptr;
        QButtonGroup* colours = nullptr;  // the ids are the colours' 0xRRGGBB
        QButtonGroup* stickers = nullptr; // the ids are the index in Stickers::all()
        QPushButton* addButton = nullptr;
        QPushButton* renameButton = nullptr;
        QPushButton* removeButton = nullptr;
        QPushButton* closeButton = nullptr;
        QLabel* countLabel = nullptr; // "3 / 40 人"
    };
    const Controls& controls() const { return m_controls; }

    // The children as the list shows them.
    const QList<Records::Child>& children() const { return m_children; }
    // Selects child `id` in the list (its name, colour and sticker come into the boxes).
    void select(qint64 id);
    qint64 selected() const;

    // The steps of the buttons, on what the boxes hold. False when refused (reported, nothing changed).
    bool add();
    bool rename();
    // Asks first; false when the adult said いいえ or it was refused.
    bool remove();
    // A colour or a sticker pressed: kept for the selected child at once.
    void lookChanged();

Q_SIGNALS:
    // A child was added, renamed, changed or removed.
    void childrenChanged();

private:
    bool reload();
    void showSelected();
    quint32 chosenColour() const;
    QString chosenSticker() const;
    bool refused(const Refusal& refusal);

    QDir m_folder;
    Dialogs& m_dialogs;
    Controls m_controls;
    QList<Records::Child> m_children;
    bool m_showing = false; // the boxes are being filled from the selection
};
