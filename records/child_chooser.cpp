#include "child_chooser.h"

#include "attempt_saver.h"
#include "stickers.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int PickerColumns = 6;
constexpr int PickerBadge = 72;
constexpr int RowBadge = 96;     // drawn large: the row's icons follow their buttons' size
constexpr int StripBadge = 44;   // shown at 22
constexpr int StripPadding = 28; // the strip's frame and the room between its badge and text

QString pickerTitle()
{
    return QStringLiteral("だれが あそぶ？");
}

} // namespace

ChildPicker::ChildPicker(const QList<Records::Child>& children, qint64 chosen, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("childPicker"));
    setWindowTitle(pickerTitle());
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    QList<Records::Child> all = {Records::Child{Records::Guest, Records::GuestName, 0, {}}};
    all << children;
    QFont font = this->font();
    font.setPointSizeF(15);
    font.setBold(true);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Records::Child& child = all.at(i);
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("pick%1").arg(child.id));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(Stickers::badgeIcon(child, PickerBadge));
        button->setIconSize(QSize(PickerBadge, PickerBadge));
        button->setText(child.name);
        button->setFont(font);
        button->setMinimumSize(132, 124);
        button->setCheckable(true);
        button->setChecked(child.id == chosen);
        button->setAccessibleName(child.name);
        connect(button, &QToolButton::clicked, this, [this, id = child.id] {
            Q_EMIT picked(id);
            accept();
        });
        grid->addWidget(button, int(i / PickerColumns), int(i % PickerColumns));
        m_buttons.append({child.id, button});
    }
    auto* inside = new QWidget;
    inside->setLayout(grid);
    auto* scroll = new QScrollArea;
    scroll->setWidget(inside);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    // Up to four rows in sight; a class of forty scrolls.
    const int rows = qMin(4, int((all.size() + PickerColumns - 1) / PickerColumns));
    const int columns = qMin(PickerColumns, int(all.size()));
    resize(columns * 140 + 48, rows * 132 + 40);
}

QToolButton* ChildPicker::buttonFor(qint64 id) const
{
    for (const auto& [child, button] : m_buttons)
        if (child == id)
            return button;
    return nullptr;
}

ChildChooser::ChildChooser(QPushButton* button, QList<QPushButton*> stickers, QList<QLabel*> names,
                           QDir folder)
    : QObject(button), m_button(button), m_stickers(std::move(stickers)), m_names(std::move(names)),
      m_folder(std::move(folder))
{
    // The button is a slim strip on the register: a small badge, the picker shows the big ones.
    m_button->setIconSize(QSize(22, 22));
    connect(m_button, &QAbstractButton::clicked, this, &ChildChooser::openPicker);
    for (qsizetype i = 0; i < m_stickers.size(); ++i) {
        QPushButton* sticker = m_stickers.at(i);
        sticker->setCheckable(true);
        sticker->installEventFilter(this);
        connect(sticker, &QAbstractButton::clicked, this, [this, i] {
            if (i < m_shown.size())
                choose(m_shown.at(i));
        });
    }
    m_button->installEventFilter(this);
    if (QWidget* window = m_button->window())
        window->installEventFilter(this);
    refresh();
}

bool ChildChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched == m_button->window())
        refresh();
    else if (event->type() == QEvent::Resize && watched == m_button)
        showStrip();
    else if (event->type() == QEvent::Resize)
        if (auto* sticker = qobject_cast<QPushButton*>(watched); sticker && m_stickers.contains(sticker))
            fitIcon(sticker);
    return QObject::eventFilter(watched, event);
}

void ChildChooser::refresh()
{
    RecordsStore store;
    qint64 chosen = Records::Guest;
    QList<Records::Child> children;
    if (store.open(m_folder)) {
        if (const Outcome<QList<Records::Child>> all = store.children(); all)
            children = *all;
        // The file's choice is older than one handed over that the saving thread has not kept yet.
        if (const std::optional<qint64> pending = AttemptSaver::pendingChoice(m_folder))
            chosen = *pending;
        else if (const Outcome<qint64> id = store.chosenChild(); id)
            chosen = *id;
    }
    store.close();
    QList<qint64> ids;
    for (const Records::Child& c : children)
        ids << c.id;
    const Outcome<QHash<qint64, LessonLevels::Levels>> levels = LessonLevels::everyone(m_folder, ids);
    m_levels = levels ? *levels : QHash<qint64, LessonLevels::Levels>{};
    // A look changed on the adult's screen is drawn again; otherwise a press draws nothing anew.
    if (children != m_children)
        m_icons.clear();
    m_children = children;
    showChosen(chosen);
}

void ChildChooser::showChosen(qint64 id)
{
    Records::Child child{Records::Guest, Records::GuestName, 0, {}};
    for (const Records::Child& c : m_children)
        if (c.id == id)
            child = c;
    const bool changed = child.id != m_chosen;
    m_chosen = child.id;
    showRow(m_children);
    // The row holds the guest too, when there are children at all.
    const qsizetype onRow = m_shown.isEmpty() ? 0 : m_shown.size() - 1;
    show(child, int(m_children.size() - onRow));
    if (changed)
        Q_EMIT chosenChanged(m_chosen);
}

LessonLevels::Levels ChildChooser::levelsOf(qint64 id) const
{
    return m_levels.value(id, LessonLevels::Levels{1, 1, 1});
}

void ChildChooser::keepLevels(qint64 id, const LessonLevels::Levels& levels)
{
    m_levels.insert(id, levels);
}
void ChildChooser::showRow(const QList<Records::Child>& children)
{
    // A shop without children keeps its register as it was: nobody to choose but the guest.
    QList<Records::Child> row;
    if (!children.isEmpty())
        row << Records::Child{Records::Guest, Records::GuestName, 0, {}};
    for (const Records::Child& c : children)
        if (row.size() < m_stickers.size())
            row << c;
    // A class: the chosen child is always on the row, in its last place when she is not one of the first.
    const auto onRow = [&] {
        return std::any_of(row.cbegin(), row.cend(), [&](const auto& c) { return c.id == m_chosen; });
    };
    if (!onRow() && row.size() > 1)
        for (const Records::Child& c : children)
            if (c.id == m_chosen)
                row.last() = c;
    m_shown.clear();
    for (qsizetype i = 0; i < m_stickers.size(); ++i) {
        QPushButton* sticker = m_stickers.at(i);
        QLabel* name = i < m_names.size() ? m_names.at(i) : nullptr;
        const bool used = i < row.size();
        sticker->setVisible(used);
        if (name)
            name->setVisible(used);
        if (!used)
            continue;
        const Records::Child& c = row.at(i);
        m_shown << c.id;
        sticker->setIcon(iconOf(c, RowBadge));
        sticker->setChecked(c.id == m_chosen);
        sticker->setAccessibleName(c.name);
        sticker->setToolTip(c.name);
        fitIcon(sticker);
        if (name)
            name->setText(c.name);
    }
}

QIcon ChildChooser::iconOf(const Records::Child& child, int size)
{
    const std::pair<qint64, int> key{child.id, size};
    auto found = m_icons.find(key);
    if (found == m_icons.end())
        found = m_icons.insert(key, Stickers::badgeIcon(child, size));
    return *found;
}

void ChildChooser::fitIcon(QPushButton* sticker)
{
    const int side = qMax(8, qMin(sticker->width(), sticker->height()) * 4 / 5);
    sticker->setIconSize(QSize(side, side));
}

void ChildChooser::show(const Records::Child& child, int notOnRow)
{
    m_onStrip = child;
    m_notOnRow = notOnRow;
    m_button->setIcon(iconOf(child, StripBadge));
    showStrip();
}

void ChildChooser::showStrip()
{
    // Children left off the row are found with this button: it says how many more there are.
    const QString name = m_onStrip.name;
    const QString more = m_notOnRow > 0 ? QStringLiteral("ほかの子 %1人 ▸").arg(m_notOnRow) : QString();
    m_button->setAccessibleName(more.isEmpty() ? QStringLiteral("あそぶ ひと: %1").arg(name)
                                               : QStringLiteral("あそぶ ひと: %1、%2").arg(name, more));
    if (more.isEmpty()) {
        m_button->setText(name);
        return;
    }
    // A long name gives way to the sign, which is what tells that more children are there.
    const QString gap = QStringLiteral("　　");
    const QFontMetrics metrics(m_button->font());
    const int room = m_button->width() - m_button->iconSize().width() - StripPadding -
                     metrics.horizontalAdvance(gap + more);
    const QString shown = metrics.horizontalAdvance(name) <= room
                              ? name
                              : metrics.elidedText(name, Qt::ElideRight, std::max(room, 0));
    m_button->setText(shown + gap + more);
}

void ChildChooser::openPicker()
{
    if (m_picker)
        m_picker->close();
    m_picker = new ChildPicker(m_children, m_chosen, m_button->window());
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_picker, &ChildPicker::picked, this, &ChildChooser::choose);
    m_picker->open();
}

void ChildChooser::choose(qint64 id)
{
    if (id != Records::Guest &&
        std::none_of(m_children.cbegin(), m_children.cend(), [&](const auto& c) { return c.id == id; }))
        return;
    // Handed over even when she is chosen already: a choice the file refused before is tried again.
    AttemptSaver::choose(m_folder, id);
    showChosen(id);
}
