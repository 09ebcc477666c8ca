#include "child_chooser.h"

#include "dialogs.h"
#include "stickers.h"

#include <QEvent>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int PickerColumns = 6;
constexpr int PickerBadge = 72;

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

ChildChooser::ChildChooser(QPushButton* button, QDir folder, Dialogs& dialogs)
    : QObject(button), m_button(button), m_folder(std::move(folder)), m_dialogs(dialogs)
{
    // The button is a slim strip on the register: a small badge, the picker shows the big ones.
    m_button->setIconSize(QSize(22, 22));
    connect(m_button, &QAbstractButton::clicked, this, &ChildChooser::openPicker);
    if (QWidget* window = m_button->window())
        window->installEventFilter(this);
    refresh();
}

bool ChildChooser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && watched == m_button->window())
        refresh();
    return QObject::eventFilter(watched, event);
}

void ChildChooser::refresh()
{
    RecordsStore store;
    Records::Child child{Records::Guest, Records::GuestName, 0, {}};
    if (store.open(m_folder))
        if (const Outcome<qint64> id = store.chosenChild(); id)
            if (const Outcome<Records::Child> found = store.child(*id); found)
                child = *found;
    const bool changed = child.id != m_chosen;
    m_chosen = child.id;
    show(child);
    if (changed)
        Q_EMIT chosenChanged(m_chosen);
}

void ChildChooser::show(const Records::Child& child)
{
    m_button->setText(child.name);
    m_button->setIcon(Stickers::badgeIcon(child, 44));
    m_button->setAccessibleName(QStringLiteral("あそぶ ひと: %1").arg(child.name));
}

void ChildChooser::openPicker()
{
    refresh();
    RecordsStore store;
    QList<Records::Child> children;
    if (store.open(m_folder))
        if (const Outcome<QList<Records::Child>> all = store.children(); all)
            children = *all;
    if (m_picker)
        m_picker->close();
    m_picker = new ChildPicker(children, m_chosen, m_button->window());
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_picker, &ChildPicker::picked, this, &ChildChooser::choose);
    m_picker->open();
}

void ChildChooser::choose(qint64 id)
{
    RecordsStore store;
    Outcome<void> done = store.open(m_folder);
    if (done)
        done = store.choose(id);
    if (!done) {
        m_dialogs.stopMessage(m_button->window(), done.refusal().message, done.refusal().title);
        return;
    }
    refresh();
}
