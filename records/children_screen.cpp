/*
 * Builds a dialog that edits the children kept in the shop's file. Each step opens a RecordsStore
 * of its own, makes its one change, then calls reload(), which reads the children back into
 * m_children and the list, and emits childrenChanged. The selected row drives the boxes: a row
 * change runs showSelected(), which fills name, colour and sticker from m_children, and the steps
 * read their input from those boxes. m_showing holds showSelected() and lookChanged() off while
 * the list is rebuilt.
 */
#include "children_screen.h"

#include "dialogs.h"
#include "stickers.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("子ども");

QIcon swatch(quint32 colour)
{
    QPixmap pixmap(28, 28);
    // The colours carry no alpha byte, which QColor's QRgb constructor ignores, so 0xRRGGBB gives
    // an opaque square.
    pixmap.fill(QColor(QRgb(colour)));
    return QIcon(pixmap);
}

} // namespace

ChildrenScreen::ChildrenScreen(QDir folder, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_folder(std::move(folder)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("childrenScreen"));
    setWindowTitle(QStringLiteral("子ども (あそぶ人)"));
    Controls& c = m_controls;

    c.list = new QListWidget;
    c.list->setObjectName(QStringLiteral("childList"));
    c.list->setIconSize(QSize(36, 36));
    c.list->setMinimumWidth(220);
    c.countLabel = new QLabel;
    c.nameBox = new QLineEdit;
    c.nameBox->setObjectName(QStringLiteral("childNameBox"));
    c.nameBox->setAccessibleName(QStringLiteral("名前"));
    // The box counts UTF-16 units, and a character such as an emoji can take two, hence twice the
    // limit. A name longer than ChildNameLimit can therefore be typed here and reaches the store
    // as it stands.
    c.nameBox->setMaxLength(RecordsStore::ChildNameLimit * 2);

    auto* colourRow = new QHBoxLayout;
    c.colours = new QButtonGroup(this);
    for (quint32 colour : Stickers::colours()) {
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setIcon(swatch(colour));
        b->setIconSize(QSize(28, 28));
        // Padded to six hex digits: 0x00FF00 reads "#00ff00", not "#ff00".
        b->setAccessibleName(QStringLiteral("色 #%1").arg(colour, 6, 16, QLatin1Char('0')));
        // The id is the colour itself, which showSelected() and chosenColour() rely on. As
        // 0xRRGGBB it is never negative, so it cannot be mistaken for the -1 that checkedId()
        // gives for no button.
        c.colours->addButton(b, int(colour));
        colourRow->addWidget(b);
    }
    colourRow->addStretch();
    auto* stickerRow = new QHBoxLayout;
    c.stickers = new QButtonGroup(this);
    for (qsizetype i = 0; i < Stickers::all().size(); ++i) {
        const Stickers::Sticker& s = Stickers::all().at(i);
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setIcon(QIcon(Stickers::badge(0xFFFFFF, s.id, 40)));
        b->setIconSize(QSize(40, 40));
        b->setToolTip(s.name);
        b->setAccessibleName(s.name);
        c.stickers->addButton(b, int(i));
        stickerRow->addWidget(b);
    }
    stickerRow->addStretch();

    c.addButton = new QPushButton(QStringLiteral("追加"));
    c.addButton->setObjectName(QStringLiteral("addChildButton"));
    c.renameButton = new QPushButton(QStringLiteral("名前を変える"));
    c.renameButton->setObjectName(QStringLiteral("renameChildButton"));
    c.removeButton = new QPushButton(QStringLiteral("削除…"));
    c.removeButton->setObjectName(QStringLiteral("removeChildButton"));
    c.closeButton = new QPushButton(QStringLiteral("閉じる"));

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("名前")), 0, 0);
    form->addWidget(c.nameBox, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("色")), 1, 0);
    form->addLayout(colourRow, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("シール")), 2, 0);
    form->addLayout(stickerRow, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(c.addButton);
    buttons->addWidget(c.renameButton);
    buttons->addWidget(c.removeButton);
    buttons->addStretch();
    buttons->addWidget(c.closeButton);
    auto* note =
        new QLabel(QStringLiteral("子どもを削除すると、その子の記録もすべて消えます。記録はこのパソコンの"
                                  "中だけにあり、外へ送られることはありません。"));
    note->setWordWrap(true);

    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addWidget(note);
    right->addStretch();
    right->addLayout(buttons);
    auto* left = new QVBoxLayout;
    left->addWidget(c.list);
    left->addWidget(c.countLabel);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right, 1);

    connect(c.list, &QListWidget::currentRowChanged, this, &ChildrenScreen::showSelected);
    connect(c.addButton, &QPushButton::clicked, this, &ChildrenScreen::add);
    connect(c.renameButton, &QPushButton::clicked, this, &ChildrenScreen::rename);
    connect(c.removeButton, &QPushButton::clicked, this, &ChildrenScreen::remove);
    connect(c.closeButton, &QPushButton::clicked, this, &QDialog::close);
    // idClicked comes from a press, not from setChecked(), so filling the boxes in showSelected()
    // does not save a look.
    connect(c.colours, &QButtonGroup::idClicked, this, &ChildrenScreen::lookChanged);
    connect(c.stickers, &QButtonGroup::idClicked, this, &ChildrenScreen::lookChanged);

    reload();
    // reload() returns early when the file cannot be read; this call still disables renaming and
    // removing and offers a look for a new child.
    showSelected();
    resize(720, 420);
}

// Reports the refusal and answers false, so that a step can report and leave in one return
// statement.
bool ChildrenScreen::refused(const Refusal& refusal)
{
    m_dialogs.stopMessage(this, refusal.message, refusal.title);
    return false;
}

bool ChildrenScreen::reload()
{
    // Taken before the list is cleared, which loses the current row.
    const qint64 keep = selected();
    RecordsStore store;
    Outcome<void> opened = store.open(m_folder);
    if (!opened)
        return refused(opened.refusal());
    const Outcome<QList<Records::Child>> all = store.children();
    if (!all)
        return refused(all.refusal());
    m_children = *all;
    // Clearing the list can change the current row and so call showSelected(), which would refill
    // the boxes halfway through.
    m_showing = true;
    m_controls.list->clear();
    for (const Records::Child& child : m_children) {
        auto* item = new QListWidgetItem(Stickers::badgeIcon(child, 36), child.name);
        item->setData(Qt::UserRole, child.id);
        m_controls.list->addItem(item);
    }
    m_showing = false;
    m_controls.countLabel->setText(
        QStringLiteral("%1 / %2 人").arg(m_children.size()).arg(RecordsStore::ChildLimit));
    m_controls.addButton->setEnabled(m_children.size() < RecordsStore::ChildLimit);
    // Comes after m_showing is false again, or the row change would not fill the boxes. A child no
    // longer in the file leaves no row selected.
    select(keep);
    return true;
}

void ChildrenScreen::select(qint64 id)
{
    for (int i = 0; i < m_controls.list->count(); ++i)
        if (m_controls.list->item(i)->data(Qt::UserRole).toLongLong() == id) {
            m_controls.list->setCurrentRow(i);
            return;
        }
    m_controls.list->setCurrentRow(-1);
    // Setting row -1 when it is -1 already emits no signal, so the boxes are filled directly.
    showSelected();
}

qint64 ChildrenScreen::selected() const
{
    // Without a current row the answer is Records::Guest, which the steps take as nobody selected.
    const QListWidgetItem* item = m_controls.list ? m_controls.list->currentItem() : nullptr;
    return item ? item->data(Qt::UserRole).toLongLong() : Records::Guest;
}

void ChildrenScreen::showSelected()
{
    if (m_showing)
        return;
    const Controls& c = m_controls;
    const qint64 id = selected();
    const auto child = std::find_if(m_children.begin(), m_children.end(),
                                    [id](const Records::Child& k) { return k.id == id; });
    const bool any = child != m_children.end();
    c.renameButton->setEnabled(any);
    c.removeButton->setEnabled(any);
    // Nobody selected: the boxes offer a new child, in a look no child has yet.
    const auto [colour, sticker] =
        any ? std::pair{child->colour, child->sticker} : Stickers::suggestedLook(m_children);
    c.nameBox->setText(any ? child->name : QString());
    // A colour without a button of its own gives null here, and the check mark stays where it was.
    if (QAbstractButton* b = c.colours->button(int(colour)))
        b->setChecked(true);
    for (qsizetype i = 0; i < Stickers::all().size(); ++i)
        if (Stickers::all().at(i).id == sticker)
            c.stickers->button(int(i))->setChecked(true);
}

// The colour's id is the colour; with no button checked, checkedId() is -1 and the first colour
// stands in.
quint32 ChildrenScreen::chosenColour() const
{
    const int id = m_controls.colours->checkedId();
    return id < 0 ? Stickers::colours().first() : quint32(id);
}

QString ChildrenScreen::chosenSticker() const
{
    const int i = m_controls.stickers->checkedId();
    return Stickers::all().at(i < 0 ? 0 : i).id;
}

bool ChildrenScreen::add()
{
    RecordsStore store;
    Outcome<void> opened = store.open(m_folder);
    if (!opened)
        return refused(opened.refusal());
    const Outcome<Records::Child> added =
        store.addChild(m_controls.nameBox->text(), chosenColour(), chosenSticker());
    if (!added)
        return refused(added.refusal());
    // reload() selects the earlier child again and overwrites the name box, so the new child is
    // selected only afterwards, by the id the store gave her.
    reload();
    select(added->id);
    Q_EMIT childrenChanged();
    return true;
}

bool ChildrenScreen::rename()
{
    const qint64 id = selected();
    if (id == Records::Guest)
        return false;
    RecordsStore store;
    Outcome<void> opened = store.open(m_folder);
    if (!opened)
        return refused(opened.refusal());
    const Outcome<QString> renamed = store.renameChild(id, m_controls.nameBox->text());
    if (!renamed)
        return refused(renamed.refusal());
    // Rebuilding the list selects the child anew, so the name box then shows the name as the store
    // kept it.
    reload();
    Q_EMIT childrenChanged();
    return true;
}

bool ChildrenScreen::remove()
{
    const qint64 id = selected();
    const auto child = std::find_if(m_children.begin(), m_children.end(),
                                    [id](const Records::Child& k) { return k.id == id; });
    if (child == m_children.end())
        return false;
    // Asked before the store is opened, so the file is not held open while the adult decides. The
    // single arg() fills both %1 places with the name.
    if (!m_dialogs.question(this,
                            QStringLiteral("「%1」を削除します。%1 の記録もすべて消え、元に戻せません。"
                                           "削除しますか？")
                                .arg(child->name),
                            Title))
        return false;
    RecordsStore store;
    Outcome<void> done = store.open(m_folder);
    if (done)
        done = store.removeChild(id);
    if (!done)
        return refused(done.refusal());
    reload();
    // Clears the selection even when reload() was refused and the old list still stands.
    select(Records::Guest);
    Q_EMIT childrenChanged();
    return true;
}

// With nobody selected a press only marks the button, and add() reads the look from there later.
void ChildrenScreen::lookChanged()
{
    const qint64 id = selected();
    if (m_showing || id == Records::Guest)
        return;
    RecordsStore store;
    Outcome<void> done = store.open(m_folder);
    if (done)
        done = store.setLook(id, chosenColour(), chosenSticker());
    if (!done) {
        refused(done.refusal());
        // The press has already checked the new button; reading the file again puts the child's
        // stored look back.
        reload();
        return;
    }
    reload();
    Q_EMIT childrenChanged();
}
