#include "window_placement.h"

#include "form.h"
#include "twips.h"
#include "window_frame.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace form {

int Form::leftTwips() const
{
    return twips::fromPixels(outerGeometry().x());
}

int Form::topTwips() const
{
    return twips::fromPixels(outerGeometry().y());
}

QPoint Form::besideTwips(int rightTwips, int downTwips) const
{
    // The design measures from the window's outer corner, over a frame and menu bar that never scale. So the
    // part below and right of them is measured from the client area, at the form's scale: the anchor stays
    // on the same spot of the drawing however large it is and wherever full screen centres it.
    const QMargins frame = frameMargins();
    const QPoint aboveClient(frame.left(), frame.top() + (m_menuBar ? m_menuBar->height() : 0));
    // Where the client area is as its controls are mapped to the desktop: the character that stands there
    // takes its place, and keeps off the controls, in these coordinates. On Wayland they are the window's
    // own (its corner at 0,0, wherever the compositor shows it), which the widget's geometry may not follow.
    const QPoint clientAt = m_client->mapToGlobal(QPoint(0, 0));
    const QPointF designed = QPointF(rightTwips, downTwips) / double(twips::PerPixel) - aboveClient;
    return clientAt + QPoint(qRound(designed.x() * m_scale), qRound(designed.y() * m_scale));
}

int Form::widthTwips() const
{
    return twips::fromPixels(outerGeometry().width());
}

int Form::heightTwips() const
{
    return twips::fromPixels(outerGeometry().height());
}

void Form::moveTwips(double left, double top)
{
    const QPoint outer(twips::toPixels(left), twips::toPixels(top));
    if (!testAttribute(Qt::WA_WState_Created)) {
        move(outer); // placed by its frame's corner when it is created
        return;
    }
    // The window's own area, inside the frame: placed there, it does not depend on when the window
    // manager's frame becomes known to Qt.
    const QMargins frame = frameMargins();
    setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), size()));
}

void Form::setHeightTwips(int height)
{
    // Before a titled window is first shown its frame is not known yet; count the usual title bar and border
    // (510 twips), so the client area comes out as the outer height means it to.
    constexpr int UsualFrameHeight = 510 / twips::PerPixel;
    const QMargins frame = frameMargins();
    int frameHeight = frame.top() + frame.bottom();
    if (frameHeight == 0 && !m_shownOnce && !(windowFlags() & Qt::FramelessWindowHint))
        frameHeight = UsualFrameHeight;
    const int menu = m_menuBar ? m_menuBar->sizeHint().height() : 0;
    const int clientHeight = std::max(twips::toPixels(height) - frameHeight - menu, 0);
    m_designClient.setHeight(twips::fromPixels(clientHeight));
    m_client->setFixedHeight(twips::toPixels(m_designClient.height() * m_scale));
    adjustSize();
}

QMargins Form::frameMargins() const
{
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins drawn(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (!drawn.isNull() || (windowFlags() & Qt::FramelessWindowHint))
        return drawn;
    // Qt learns of the frame a moment after the window manager has drawn it.
    if (const std::optional<QMargins> known = window_frame::known(*this))
        return *known;
    if (m_shownOnce)
        return drawn;
    if (!m_expectedFrame) {
        auto& self = const_cast<Form&>(*this);
        // The window manager decides the frame from the window's hints, its fixed size among them.
        if (self.layout())
            self.layout()->activate();
        self.prepareNativeWindow();
        m_expectedFrame = window_frame::expected(self).value_or(QMargins());
    }
    return *m_expectedFrame;
}

QRect Form::outerGeometry() const
{
    return geometry().marginsAdded(frameMargins());
}

void Form::prepareNativeWindow()
{
    if (m_nativePrepared)
        return;
    m_nativePrepared = true;
    winId();
    // A title bar without buttons: the window flags say so through the Motif hints, which some window
    // managers (openbox among them) read for the title bar only; the toolbar window type takes away their
    // minimise and maximise buttons too. Taskbars leave toolbar windows out, so only a window that belongs
    // to another (and is left out of taskbars anyway) takes that type: the main window stays findable. The
    // type takes effect on a native window only.
    if (parentWidget() && !(windowFlags() & Qt::FramelessWindowHint) &&
        !(windowFlags() & Qt::WindowMinMaxButtonsHint))
        setAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
}

void Form::settle()
{
    if (layout())
        layout()->activate();
    if (!isVisible())
        adjustSize();
}

void Form::recentreOnceFramed()
{
    if (!std::exchange(m_recentreWhenFramed, false))
        return;
    // Centred without knowing its frame: once the window manager has framed it (a moment after it shows),
    // it is centred again on its outer size. Never when no frame comes (no window manager); a frame that
    // comes after a second is a window manager started late, which places the window itself.
    window_frame::whenFramed(*this, 1000, [this] {
        if (frameMargins().isNull())
            return false;
        centreOnScreen();
        return true;
    });
}

void Form::refitIfOutside()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen) || frameMargins().isNull())
        return;
    // Fitted before its frame was known, the window may come out a title bar taller than the room: it is
    // fitted and centred again on the frame it has now.
    if (!display()->availableGeometry().contains(outerGeometry()))
        centreOnScreen();
}

void Form::centreOnScreen()
{
    fitToScreen();
    settle();
    // The outer size counts the frame the window manager will draw, known before the first show where the
    // window manager can tell it: the window then appears centred at once, with no jump.
    const QMargins frame = frameMargins();
    m_recentreWhenFramed = !m_shownOnce && frame.isNull() && !(windowFlags() & Qt::FramelessWindowHint);
    QScreen* shownOn = display();
    const QPointF at =
        centredTwips(shownOn->geometry(), shownOn->availableGeometry(), widthTwips(), heightTwips());
    moveTwips(at.x(), at.y());
}

QScreen* Form::display() const
{
    // A screen that belongs to another (the change screen to the register) opens on its owner's display: a
    // window not shown yet would otherwise count as standing on the first display, wherever the register is.
    const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (owner && !isVisible() && owner->screen())
        return owner->screen();
    return screen() ? screen() : QGuiApplication::primaryScreen();
}

void CentreOnScreen(Form& form)
{
    form.centreOnScreen();
}

QPointF centredTwips(QRect display, QRect room, int widthTwips, int heightTwips)
{
    // Halved in single precision, handed on as it comes; the pixel conversion does the rounding.
    const float left = (float(twips::fromPixels(display.width())) - float(widthTwips)) / 2.0f;
    const float top = (float(twips::fromPixels(display.height())) - float(heightTwips)) / 2.0f;
    // Panels take part of the display: the window goes no further than it must to stay clear of them.
    const auto inside = [](double at, int from, int length, int outer) {
        const double first = twips::fromPixels(from);
        return std::clamp(at, first, std::max(first, double(twips::fromPixels(from + length)) - outer));
    };
    return QPointF(inside(twips::fromPixels(display.x()) + left, room.x(), room.width(), widthTwips),
                   inside(twips::fromPixels(display.y()) + top, room.y(), room.height(), heightTwips));
}

} // namespace form
