#include "window_frame.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputDevice>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qtgui-config.h>

#if defined(PIPORA_HAVE_XCB) && QT_CONFIG(xcb)
#define PIPORA_X11 1
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>
#else
#define PIPORA_X11 0
#endif

namespace window_frame {

#if PIPORA_X11
namespace {

// XCB hands over replies allocated with malloc, so they must be released with free, not delete.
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
    // The 0 asks for the atom to be created if it does not exist yet, so XCB_ATOM_NONE is left
    // only by a failed request.
    auto intern = [c](const char* name) { return xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name); };
    // All three requests go out before the first reply is waited for.
    const xcb_intern_atom_cookie_t cookies[] = {
        intern("_NET_SUPPORTED"), intern("_NET_REQUEST_FRAME_EXTENTS"), intern("_NET_FRAME_EXTENTS")};
    xcb_atom_t atoms[3] = {};
    for (int i = 0; i < 3; ++i) {
        const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookies[i], nullptr));
        atoms[i] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // A failed lookup is kept as well, since the connection matches next time.
    known = {c, atoms[0], atoms[1], atoms[2]};
    return known;
}

// Whether the running window manager lists `wanted` in _NET_SUPPORTED on the root window.
bool supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t wanted)
{
    const xcb_atom_t netSupported = frameAtoms(c).supported;
    // The length counts 32-bit units, so up to 4096 atoms are read.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, netSupported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes: 240 bytes are 60 atoms.
    const int n = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    return std::find(atoms, atoms + n, wanted) != atoms + n;
}

std::optional<QMargins> readExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // A window without the property gives a reply of another type and format, which ends here as
    // not known.
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || reply->value_len != 4)
        return std::nullopt;
    // QMargins takes left, top, right, bottom, so the middle two change places: 2, 3, 30, 4
    // becomes QMargins(2, 30, 3, 4).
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
    // Null without an application object or on another platform such as Wayland.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Hands `seen` every event the X server sends, before Qt takes it, for as long as it lives: how the frame's
// arrival and the window manager's moves are learnt, as they come, rather than asked for again and again.
class XEvents final : public QAbstractNativeEventFilter
{
public:
    using Seen = std::function<void(const xcb_generic_event_t&)>;
    explicit XEvents(Seen seen) : m_seen(std::move(seen)) { qGuiApp->installNativeEventFilter(this); }
    ~XEvents() override { qGuiApp->removeNativeEventFilter(this); }
    XEvents(const XEvents&) = delete;
    XEvents& operator=(const XEvents&) = delete;

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type == "xcb_generic_event_t")
            m_seen(*static_cast<const xcb_generic_event_t*>(message));
        return false; // Qt takes every event too
    }

private:
    Seen m_seen;
};

// Whether `event` says the window manager put a frame around `window`: its frame extents set, or the
// window put into another (a window manager that tells no extents).
bool framedBy(const xcb_generic_event_t& event, xcb_window_t window, xcb_atom_t extents)
{
    switch (event.response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto& change = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        return change.window == window && change.atom == extents;
    }
    case XCB_REPARENT_NOTIFY:
        return reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window == window;
    default:
        return false;
    }
}

// Waits, running the screens' events but the user's input, for the window manager to set `window`'s frame
// extents (Qt's windows take their property changes), at most a fifth of a second.
class ExtentsWatch final
{
public:
    ExtentsWatch(xcb_window_t window, xcb_atom_t extents)
        : m_events([this, window, extents](const xcb_generic_event_t& event) {
              const auto type = event.response_type & 0x7f;
              if (type == XCB_PROPERTY_NOTIFY && framedBy(event, window, extents))
                  m_loop.quit();
          })
    {}

    void exec()
    {
        QTimer patience;
        patience.setSingleShot(true);
        QObject::connect(&patience, &QTimer::timeout, &m_loop, &QEventLoop::quit);
        patience.start(200);
        m_loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QEventLoop m_loop;
    XEvents m_events;
};

} // namespace
#endif

std::optional<QMargins> known(const QWidget& window)
{
#if PIPORA_X11
    xcb_connection_t* c = connection();
    // A widget without a native window has no property to read, and this function must not create
    // one.
    if (!c || !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    return readExtents(c, xcb_window_t(window.internalWinId()), frameAtoms(c).extents);
#else
    Q_UNUSED(window);
    return std::nullopt;
#endif
}

namespace {

// Looks, from the event loop, whether the window manager has framed a window each time it may have, until it
// has or patience runs out (see whenFramed).
class FrameWait final : public QObject
{
public:
    FrameWait(QWidget& window, int patienceMs, std::function<bool()> framed)
        : QObject(&window), m_framed(std::move(framed))
    {
        QTimer::singleShot(patienceMs, this, [this] { finish(); });
#if PIPORA_X11
        if (xcb_connection_t* c = connection(); c && window.testAttribute(Qt::WA_WState_Created)) {
            const auto id = xcb_window_t(window.internalWinId());
            const xcb_atom_t extents = frameAtoms(c).extents;
            m_events = std::make_unique<XEvents>([this, id, extents](const xcb_generic_event_t& event) {
                if (framedBy(event, id, extents))
                    look();
            });
        }
#endif
        if (QWindow* handle = window.windowHandle())
            handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose)
            look();
        return false;
    }

private:
    // Once the events in hand are taken: Qt learns of the frame from the same events.
    void look()
    {
        if (std::exchange(m_looking, true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_looking = false;
                if (!m_done && m_framed())
                    finish();
            },
            Qt::QueuedConnection);
    }

    void finish()
    {
        m_done = true;
#if PIPORA_X11
        m_events.reset();
#endif
        deleteLater();
    }

    std::function<bool()> m_framed;
    bool m_looking = false;
    bool m_done = false;
#if PIPORA_X11
    std::unique_ptr<XEvents> m_events;
#endif
};

} // namespace

void whenFramed(QWidget& window, int patienceMs, std::function<bool()> framed)
{
    new FrameWait(window, patienceMs, std::move(framed));
}

bool onCompositorsXServer()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // One display per process: told once. Xwayland names its RandR outputs XWAYLAND0, XWAYLAND1, … and its
    // input devices xwayland-pointer:N, xwayland-keyboard:N (both since its first releases; a newer one may
    // give its outputs the compositor's names, so the devices are looked at too).
    static const bool xwayland = [] {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (std::any_of(screens.begin(), screens.end(),
                        [](const QScreen* s) { return s->name().startsWith(QLatin1String("XWAYLAND")); }))
            return true;
        const QList<const QInputDevice*> devices = QInputDevice::devices();
        return std::any_of(devices.begin(), devices.end(), [](const QInputDevice* d) {
            return d->name().startsWith(QLatin1String("xwayland-"));
        });
    }();
    return xwayland;
}

struct ShownPlace::Watch
{
#if PIPORA_X11
    xcb_window_t window = XCB_WINDOW_NONE;
    xcb_window_t root = XCB_WINDOW_NONE;
    std::vector<xcb_window_t> frames; // the windows around it, from its parent to the root's child
    bool reframed = true;             // put into another window since the frames were last found
    std::unique_ptr<XEvents> events;
#endif
};

ShownPlace::ShownPlace(QWidget& window, QObject* parent)
    : QObject(parent), m_window(&window), m_watch(std::make_unique<Watch>())
{
#if PIPORA_X11
    if (!onCompositorsXServer() || !connection())
        return;
    window.installEventFilter(this);
    Watch& watch = *m_watch;
    watch.events = std::make_unique<XEvents>([this, &watch](const xcb_generic_event_t& event) {
        const auto around = [&watch](xcb_window_t w) {
            return w == watch.window ||
                   std::find(watch.frames.begin(), watch.frames.end(), w) != watch.frames.end();
        };
        switch (event.response_type & 0x7f) {
        case XCB_CONFIGURE_NOTIFY:
            if (around(reinterpret_cast<const xcb_configure_notify_event_t&>(event).window))
                askAgain();
            break;
        case XCB_REPARENT_NOTIFY:
            if (around(reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window)) {
                watch.reframed = true;
                askAgain();
            }
            break;
        default:
            break;
        }
    });
    askAgain();
#endif
}

ShownPlace::~ShownPlace() = default;

QPoint ShownPlace::unreported()
{
    if (!m_window || !m_window->isVisible())
        return {};
    if (m_stale)
        m_shownAt = shownNow();
    if (!m_shownAt)
        return {};
    return *m_shownAt - m_window->mapToGlobal(QPoint(0, 0));
}

bool ShownPlace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)) {
#if PIPORA_X11
        m_watch->reframed = true;
#endif
        askAgain();
    }
    return false;
}

void ShownPlace::askAgain()
{
    // Once the events in hand are taken, Qt's among them: a move comes as several events, asked about once.
    m_stale = true;
    if (std::exchange(m_asking, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_asking = false;
            // Unless placing the windows has asked meanwhile (and placed them where the window is shown).
            if (!m_stale)
                return;
            const std::optional<QPoint> before = m_shownAt;
            m_shownAt = shownNow();
            if (m_shownAt != before)
                Q_EMIT moved();
        },
        Qt::QueuedConnection);
}

std::optional<QPoint> ShownPlace::shownNow()
{
#if PIPORA_X11
    xcb_connection_t* c = connection();
    if (!c || !m_window || !m_window->testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    m_stale = false;
    Watch& watch = *m_watch;
    const auto id = xcb_window_t(m_window->internalWinId());
    // Events on a window that has gone meanwhile only fail: the error is dropped, not reported.
    const auto listen = [c](xcb_window_t w, uint32_t mask) {
        xcb_discard_reply(c, xcb_change_window_attributes_checked(c, w, XCB_CW_EVENT_MASK, &mask).sequence);
    };
    if (watch.reframed || watch.window != id) {
        for (xcb_window_t frame : watch.frames)
            listen(frame, XCB_EVENT_MASK_NO_EVENT);
        watch.frames.clear();
        watch.window = id;
        // The frame windows the window manager put around it, each of which it may move.
        for (xcb_window_t w = id;;) {
            const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
            if (!tree)
                break;
            watch.root = tree->root;
            if (tree->parent == XCB_WINDOW_NONE || tree->parent == tree->root)
                break;
            w = tree->parent;
            watch.frames.push_back(w);
            listen(w, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
        }
        watch.reframed = false;
    }
    if (watch.root == XCB_WINDOW_NONE)
        return std::nullopt;
    // Asked after the frames listen: a move from here on comes as an event.
    const Reply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, watch.root, 0, 0), nullptr));
    if (!at)
        return std::nullopt;
    return QPoint(at->dst_x, at->dst_y);
#else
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
