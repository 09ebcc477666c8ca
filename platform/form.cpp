#include "form.h"

#include "light_palette.h"
#include "text_fit.h"
#include "twips.h"
#include "window_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace form {

Form::Form(const QString& name, const QString& title, int clientWidth, int clientHeight, Frame frame,
           QWidget* parent)
    : QWidget(parent), m_frame(frame), m_designClient(clientWidth, clientHeight)
{
    setObjectName(name);
    setWindowTitle(title);
    // Drawn in the design's colours and a light palette whatever the desktop's theme.
    useLightPalette(*this);
    Qt::WindowFlags flags;
    switch (frame) {
    case Frame::Fixed:
    case Frame::Sizable:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        break;
    case Frame::FixedClose:
        flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    case Frame::None:
        // Where the compositor places every window (Wayland, and its X server's windows under Xwayland), one
        // without a title bar lands where it likes and nobody can move it off what it covers: there it keeps
        // a title bar, without buttons.
        flags = QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ||
                        window_frame::onCompositorsXServer()
                    ? Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                    : Qt::Tool | Qt::FramelessWindowHint;
        break;
    }
    setWindowFlags(flags);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_client = new QWidget(this);
    m_client->setObjectName(name + QStringLiteral("_client"));
    m_client->setFixedSize(twips::toPixels(clientWidth), twips::toPixels(clientHeight));
    layout->addWidget(m_client, 0, Qt::AlignLeft | Qt::AlignTop);
    if (frame != Frame::Sizable)
        layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* fullScreen = new QAction(this);
    fullScreen->setObjectName(QStringLiteral("fullScreen"));
    fullScreen->setShortcut(Qt::Key_F11);
    m_leaveFullScreen = new QAction(this);
    m_leaveFullScreen->setObjectName(QStringLiteral("leaveFullScreen"));
    m_leaveFullScreen->setShortcut(Qt::Key_Escape);
    m_leaveFullScreen->setEnabled(false); // Escape is the boxes' own key everywhere else
    for (QAction* action : {fullScreen, m_leaveFullScreen}) {
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, &Form::toggleFullScreen);
    }
}

Widgets Form::build(std::span<const Control> table)
{
    std::vector<QWidget*> built;
    built.reserve(table.size());
    for (const Control& c : table) {
        QWidget* w = makeControl(c, m_client);
        w->setObjectName(QString::fromUtf8(c.name));
        applyFont(w, c.font);
        if (auto* picture = qobject_cast<PictureBox*>(w))
            picture->setDesignSize(twips::toPixels(c.left, c.top, c.width, c.height).size());
        m_built.push_back({c, w, w->font().pointSizeF()});
        layOut(m_built.back());
        if (c.tooltip)
            w->setToolTip(QString::fromUtf8(c.tooltip));
        const QString caption = QString::fromUtf8(c.caption).trimmed();
        if (!caption.isEmpty())
            w->setAccessibleName(caption);
        w->setVisible(!(c.flags & Hidden));
        if (c.kind != Kind::TextBox && c.kind != Kind::Button)
            w->setFocusPolicy(Qt::NoFocus);
        built.push_back(w);
    }
    // Shapes are drawn beneath every other control, as on a painted form.
    for (QWidget* w : m_client->findChildren<ShapeBox*>(Qt::FindDirectChildrenOnly))
        w->lower();
    return Widgets(std::move(built));
}

void Form::layOut(const Built& built)
{
    const Control& c = built.row;
    QWidget* w = built.widget;
    const double s = m_scale;
    if (auto* shape = qobject_cast<ShapeBox*>(w))
        shape->setScale(s);
    QRect geometry = twips::toPixels(c.left, c.top, c.width, c.height, s);
    if (auto* shape = qobject_cast<ShapeBox*>(w))
        geometry = geometry.marginsAdded(shape->outset());
    w->setGeometry(geometry);
    // Text is set at the scaled size, so it stays as sharp as at the designed one.
    const qreal points = built.points * s;
    if (points > 0 && w->font().pointSizeF() != points) {
        QFont f = w->font();
        f.setPointSizeF(points);
        w->setFont(f);
    }
    styleAtScale(c, w, s);
}

void Form::place(QWidget* control, int left, int top, int width, int height, qreal points)
{
    for (Built& built : m_built) {
        if (built.widget != control)
            continue;
        built.row.left = left;
        built.row.top = top;
        built.row.width = width;
        built.row.height = height;
        if (points > 0)
            built.points = points;
        layOut(built);
        TextFit::refit(control);
        return;
    }
}

void Form::setScale(double scale)
{
    scale = std::clamp(scale, SmallestScale, LargestScale);
    if (scale == m_scale)
        return;
    m_scale = scale;
    m_client->setFixedSize(twips::toPixels(m_designClient.width() * scale),
                           twips::toPixels(m_designClient.height() * scale));
    for (const Built& built : m_built)
        layOut(built);
    // Amounts are fitted to their boxes once every box has its new size and font.
    for (const Built& built : m_built)
        TextFit::refit(built.widget);
    if (layout())
        layout()->activate();
}

double Form::largestScale() const
{
    const QSize client(twips::toPixels(m_designClient.width()), twips::toPixels(m_designClient.height()));
    const QSize around(0, m_menuBar ? m_menuBar->sizeHint().height() : 0);
    double largest = 1;
    for (const QScreen* s : QGuiApplication::screens())
        largest = std::max(largest, scaleToFit(client, around, s->geometry().size(), LargestScale));
    return largest;
}

QSize Form::fixedAround() const
{
    const QMargins frame = frameMargins();
    const int menu = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    return QSize(frame.left() + frame.right(), frame.top() + frame.bottom() + menu);
}

void Form::fitToScreen()
{
    const QScreen* on = display();
    const QSize client(twips::toPixels(m_designClient.width()), twips::toPixels(m_designClient.height()));
    m_fitScale = scaleToFit(client, fixedAround(), on->availableGeometry().size(), 1);
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    setScale(m_fitScale);
    // A window that can be resized keeps its size by itself: it takes the size its scaled design asks for.
    if (m_frame == Frame::Sizable)
        adjustSize();
}

void Form::toggleFullScreen()
{
    const bool entering = !(windowState() & Qt::WindowFullScreen);
    if (entering) {
        // A window of fixed size is one a window manager will not make full screen.
        layout()->setSizeConstraint(QLayout::SetNoConstraint);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else if (!(windowState() & Qt::WindowMaximized)) {
        // The window manager puts the window back at its size from before as soon as it is asked to, within
        // the least size the window asks for then: the design is laid out at its normal scale first.
        setScale(m_fitScale);
    }
    setWindowState(windowState() ^ Qt::WindowFullScreen);
    if (isVisible())
        activateWindow();
}

void Form::followWindowState()
{
    auto* box = static_cast<QVBoxLayout*>(layout());
    const bool filling = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    m_leaveFullScreen->setEnabled(windowState() & Qt::WindowFullScreen);
    if (filling) {
        // Filling, the window asks for no more than its normal size as its least: a window manager gives the
        // normal size back on leaving only as far as the least size then allows (a full-screen-sized least
        // size kept the window as large as the display, its title bar's buttons off it).
        if (box->sizeConstraint() != QLayout::SetNoConstraint) {
            box->setSizeConstraint(QLayout::SetNoConstraint);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        const QSize client(twips::toPixels(m_designClient.width()), twips::toPixels(m_designClient.height()));
        const QSize around(0, m_menuBar ? m_menuBar->sizeHint().height() : 0);
        // Never below the scale that fits: a window manager may report the filled size a moment late.
        setScale(std::max(m_fitScale, scaleToFit(client, around, size(), LargestScale)));
        box->setAlignment(m_client, Qt::AlignCenter);
    } else {
        setScale(m_fitScale);
        box->setAlignment(m_client, Qt::AlignLeft | Qt::AlignTop);
        box->setSizeConstraint(m_frame == Frame::Sizable ? QLayout::SetDefaultConstraint
                                                         : QLayout::SetFixedSize);
    }
}

void Form::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        followWindowState();
}

void Form::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        followWindowState();
}

void Form::setFocusOrder(std::initializer_list<QWidget*> focusOrder)
{
    QWidget* previous = nullptr;
    for (QWidget* w : focusOrder) {
        Q_ASSERT(w);
        if (w->focusPolicy() == Qt::NoFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (previous)
            setTabOrder(previous, w);
        else
            m_firstFocus = w;
        previous = w;
    }
}

QAction* Form::addMenuCommand(const char* name, const QString& caption)
{
    if (!m_menuBar) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setObjectName(objectName() + QStringLiteral("_menu"));
        static_cast<QVBoxLayout*>(layout())->setMenuBar(m_menuBar);
    }
    QAction* action = m_menuBar->addAction(caption);
    action->setObjectName(QString::fromUtf8(name));
    return action;
}

void Form::showActive()
{
    show();
    raise();
    activateWindow();
}

void Form::closeEvent(QCloseEvent* event)
{
    event->ignore();
    Q_EMIT closeRequested();
}

void Form::showEvent(QShowEvent* event)
{
    prepareNativeWindow();
    QWidget::showEvent(event);
    if (!m_shownOnce && m_firstFocus)
        m_firstFocus->setFocus(Qt::OtherFocusReason);
    m_shownOnce = true;
    recentreOnceFramed();
    // Once the window stands where it was shown, with its frame.
    QTimer::singleShot(0, this, &Form::refitIfOutside);
}

double scaleOf(const QWidget* widget)
{
    const auto* form = widget ? qobject_cast<const Form*>(widget->window()) : nullptr;
    return form ? form->scale() : 1.0;
}

double scaleToFit(QSize client, QSize around, QSize room, double most)
{
    if (client.isEmpty())
        return std::clamp(most, SmallestScale, LargestScale);
    const double across = double(room.width() - around.width()) / client.width();
    const double down = double(room.height() - around.height()) / client.height();
    // Steps of a thousandth, rounded down, so the laid-out area never comes out a pixel too large.
    const double fit = std::floor(std::min(across, down) * 1000) / 1000;
    return std::clamp(std::min(fit, most), SmallestScale, LargestScale);
}

} // namespace form
