#include "overlay_window.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <QWindow>

#ifdef PIPORA_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#endif

namespace {

// Whether the display blends see-through windows. Only plain X11 may not: there a compositing manager
// owns the selection _NET_WM_CM_S0 while it runs, and it may start or stop at any time.
bool blendsTranslucentWindows()
{
#ifdef PIPORA_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t* connection = x11->connection();
    // Process-wide: an interned atom keeps its number for the display connection's life, the process's.
    static xcb_atom_t selection = XCB_NONE;
    if (selection == XCB_NONE) {
        const char* name = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!atom)
            return true;
        selection = atom->atom;
        std::free(atom);
    }
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const bool running = owner && owner->owner != XCB_NONE;
    std::free(owner);
    return running;
#else
    return true;
#endif
}

constexpr Qt::WindowFlags kOverlayFlags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                          Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput;

// A shown popup on Wayland stays where it was first placed against its parent; a move() has no effect.
bool movesOnlyWhenHidden()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Frameless, above the screens, never focused, transparent to input and see-through.
void makeOverlayWindow(QWidget* window)
{
    window->setWindowFlags(kOverlayFlags);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setFocusPolicy(Qt::NoFocus);
}

// Gives `window` the outline of `painted` (its full image) where see-through windows do not blend, and on
// Wayland, where the outline is only the part that takes the pointer (Qt's wayland plugin makes no surface
// transparent for input by its window flag): clicks on the transparent parts reach the screen below.
void shapeOverlayWindow(QWidget* window, const QImage& painted)
{
    const bool wayland = movesOnlyWhenHidden();
    if (!wayland && blendsTranslucentWindows()) {
        if (!window->mask().isEmpty())
            window->clearMask();
        return;
    }
    // Without blending, pixels at least half opaque belong to the shape and fainter ones (the soft shadow)
    // are dropped; on Wayland every pixel drawn stays, soft edges and all.
    const int threshold = wayland ? 1 : 128;
    const QImage alpha = painted.convertToFormat(QImage::Format_Alpha8);
    QImage shape(alpha.size(), QImage::Format_Mono);
    shape.setColor(0, QColor(Qt::white).rgb());
    shape.setColor(1, QColor(Qt::black).rgb());
    shape.fill(0);
    for (int y = 0; y < alpha.height(); ++y) {
        const uchar* line = alpha.constScanLine(y);
        for (int x = 0; x < alpha.width(); ++x) {
            if (line[x] >= threshold)
                shape.setPixel(x, y, 1);
        }
    }
    QRegion region(QBitmap::fromImage(shape));
    const qreal ratio = painted.devicePixelRatio();
    if (ratio != 1.0) {
        QRegion scaled;
        for (const QRect& r : region)
            scaled += QRectF(QPointF(r.topLeft()) / ratio, QSizeF(r.size()) / ratio).toAlignedRect();
        region = scaled;
    }
    if (region.isEmpty())
        region = QRegion(0, 0, 1, 1);
    // On Wayland the outline is given to the window only, as its input region: a widget's own mask also
    // clips its painting, and the pixels left outside it (the edge of a larger frame of the pop-up's growth,
    // the faint antialiased ones) would keep whatever the buffer held before, a speckled halo around the
    // figure.
    if (wayland && window->windowHandle()) {
        if (!window->mask().isEmpty())
            window->clearMask();
        window->windowHandle()->setMask(region);
        return;
    }
    window->setMask(region);
}

} // namespace

QPoint OverlayWindow::unreportedMove(QWidget* screen)
{
#ifdef PIPORA_HAVE_XCB
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection() || !screen || !screen->isVisible() ||
        !screen->testAttribute(Qt::WA_WState_Created))
        return {};
    xcb_connection_t* connection = x11->connection();
    const auto window = xcb_window_t(screen->winId());
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return {};
    const xcb_window_t root = geometry->root;
    std::free(geometry);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (!at)
        return {};
    const QPoint shown(at->dst_x, at->dst_y);
    std::free(at);
    return shown - screen->mapToGlobal(QPoint(0, 0));
#else
    Q_UNUSED(screen);
    return {};
#endif
}

OverlayWindow::OverlayWindow(QWidget* parent) : QWidget(parent)
{
    makeOverlayWindow(this);
}

void OverlayWindow::placeWindow(const QPoint& topLeft)
{
    if (pos() == topLeft)
        return;
    const bool showAgain = isVisible() && movesOnlyWhenHidden();
    if (showAgain)
        hide();
    move(topLeft);
    if (showAgain)
        show();
}

void OverlayWindow::belongTo(QWidget* screen)
{
    if (parentWidget() == screen)
        return;
    const bool shown = isVisible();
    const QPoint at = pos();
    setParent(screen, windowFlags());
    move(at);
    if (shown)
        show();
}

void OverlayWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    redraw();
}

void OverlayWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), m_image);
}

void OverlayWindow::redraw()
{
    if (!isVisible())
        return;
    const qreal ratio = devicePixelRatioF();
    m_image = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::transparent);
    {
        QPainter painter(&m_image);
        paintImage(painter);
    }
    shapeOverlayWindow(this, m_image);
    update();
}
