#include "window_frame.h"

#include <QAbstractNativeEventFilter>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtGui/qtgui-config.h>

#if defined(PIPORA_HAVE_XCB) && QT_CONFIG(xcb)
#define PIPORA_X11 1
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#else
#define PIPORA_X11 0
#endif

namespace window_frame {

#if PIPORA_X11
namespace {

struct FreeReply
{
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// The three atoms of the frame protocol. An atom's number never changes while the display connection lasts,
// so they are asked for once, together (one round trip to the X server instead of one per use: start-up asked
// thirteen times).
struct FrameAtoms
{
    xcb_connection_t* connection = nullptr;
    xcb_atom_t supported = XCB_ATOM_NONE;
    xcb_atom_t request = XCB_ATOM_NONE;
    xcb_atom_t extents = XCB_ATOM_NONE;
};

const FrameAtoms& frameAtoms(xcb_connection_t* c)
{
    // One display connection per process (Qt's); kept for it, asked again should another one come.
    static FrameAtoms known;
    if (known.connection == c)
        return known;
    auto intern = [c](const char* name) { return xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name); };
    const xcb_intern_atom_cookie_t cookies[] = {
        intern("_NET_SUPPORTED"), intern("_NET_REQUEST_FRAME_EXTENTS"), intern("_NET_FRAME_EXTENTS")};
    xcb_atom_t atoms[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    known = {c, atoms[0], atoms[1], atoms[2]};
    return known;
}

// Whether the running window manager lists `wanted` in _NET_SUPPORTED on the root window.
bool supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted)
{
    const xcb_atom_t netSupported = frameAtoms(c).supported;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, netSupported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int n = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + n, wanted) != atoms + n;
}

std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || reply->value_len != 4)
        return std::nullopt;
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // left, right, top, bottom
    return QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
}

} // namespace
#endif

#if PIPORA_X11
namespace {

xcb_connection_t* connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits, running the screens' events but the user's input, for the window manager to set `window`'s frame
// extents (Qt's windows take their property changes), at most a fifth of a second.
class ExtentsWatch final : public QAbstractNativeEventFilter
{
public:
    ExtentsWatch(xcb_window_t window, xcb_atom_t extents) : m_window(window), m_extents(extents) {}

    void exec()
    {
        QTimer patience;
        patience.setSingleShot(true);
        QObject::connect(&patience, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        patience.start(200);
        qGuiApp->installNativeEventFilter(this);
        m_loop.exec(QEventLoop::ExcludeUserInputEvents);
        qGuiApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
            if (change->window == m_window && change->atom == m_extents)
                m_loop.quit();
        }
        return false; // Qt learns of the frame from the same event
    }

private:
    xcb_window_t m_window;
    xcb_atom_t m_extents;
    QEventLoop m_loop;
};

} // namespace
#endif

std::optional<QMargins> known(const QWidget& window)
{
#if PIPORA_X11
    xcb_connection_t* c = connection();
    if (!c || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    return readExtents(c, xcb_window_t(window.internalWinId()), frameAtoms(c).extents);
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

std::optional<QMargins> expected(QWidget& window)
{
#if PIPORA_X11
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t request = frameAtoms(c).request;
    const xcb_atom_t extents = frameAtoms(c).extents;
    if (!screen || !request || !extents || !supported(c, screen->root, request))
        return std::nullopt;
    if (const std::optional<QMargins> known = readExtents(c, id, extents))
        return known;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
    // The answer comes as a change of the window's _NET_FRAME_EXTENTS: the screens' thread goes on with its
    // events (the character keeps moving, windows keep being drawn, no input is taken) until it comes, or
    // for a fifth of a second when the window manager never answers.
    const QPointer<QWidget> asked(&window);
    ExtentsWatch watch(id, extents);
    watch.exec();
    if (asked)
        return readExtents(c, id, extents);
#else
    Q_UNUSED(window);
#endif
    return std::nullopt;
}

void bringForward(QWidget& window)
{
    window.raise();
    window.activateWindow();
#if PIPORA_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c || !window.windowHandle())
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return;
    auto atom = [c](const char* name) {
        const Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    auto ask = [&](xcb_window_t about, xcb_atom_t type, uint32_t first) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = about;
        message.type = type;
        message.data.data32[0] = first;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, screen->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    };
    // "Show desktop" hides every window until it is left; the window manager leaves it for a window that a
    // pager activates, but not every one does, so it is asked to leave first.
    if (const xcb_atom_t showing = atom("_NET_SHOWING_DESKTOP"); showing != XCB_ATOM_NONE)
        ask(screen->root, showing, 0);
    if (const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW"); active != XCB_ATOM_NONE)
        ask(xcb_window_t(window.winId()), active, 2); // 2: asked for by the user, through a pager
    xcb_flush(c);
#endif
}

} // namespace window_frame
