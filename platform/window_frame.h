#pragma once

// What the window manager will put around a window before it is shown: its title bar and borders.
//
// A window centred on the display must be centred on its outer size, and before its first show that size is
// not known. On X11 the window manager can be asked for it (_NET_REQUEST_FRAME_EXTENTS, answered in the
// window's _NET_FRAME_EXTENTS) before the window is mapped, so the window appears where it belongs at once.
// Elsewhere (or with no window manager that answers) the frame stays unknown.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace window_frame {

// The frame the window manager will draw around `window`, a top-level widget not shown yet; creates its
// native window when needed. Waits at most a fifth of a second for the answer, running the screens' events
// (not the user's input) meanwhile: a timer or a queued call may run inside it.
std::optional<QMargins> expected(QWidget& window);

// The frame the window manager says it draws around `window` now (shown or not), when it has said so;
// Qt may learn of it later.
std::optional<QMargins> known(const QWidget& window);

// Asks the window manager to bring `window` (shown) to the front and give it the keyboard, as the user's own
// request (a start of the program that found it running): on X11 as a pager asks (_NET_ACTIVE_WINDOW from
// a pager), after leaving the "show desktop" mode that hides every window; elsewhere as Qt asks.
void bringForward(QWidget& window);

// Calls `framed` from the event loop each time the window manager may have put its frame around `window`
// (shown or about to be): on X11 when it sets the window's frame extents or puts the window into a frame
// window, elsewhere when the window is first drawn. Stops once `framed` returns true, when `patienceMs` have
// passed, or with the window; no frame at all (no window manager) calls nothing after the first drawing.
void whenFramed(QWidget& window, int patienceMs, std::function<bool()> framed);

// Whether the X server the program shows its windows on is a Wayland compositor's (Xwayland), whose
// window manager places and moves the windows as the compositor likes without telling the program. Told
// by the names Xwayland gives its outputs and its input devices; false on any other display.
bool onCompositorsXServer();

// Where the X server really shows a top-level window, kept as the window manager moves it: weston's
// window manager for Xwayland moves a window's frame without the configure event that tells the window
// (Qt's geometry keeps the place it had). Learnt from the events of the frame windows around it (one
// question to the X server after each move), never asked again and again. Only under a compositor's X
// server, where Qt is not told; elsewhere Qt's own place holds and unreported() is (0,0).
class ShownPlace final : public QObject
{
    Q_OBJECT

public:
    explicit ShownPlace(QWidget& window, QObject* parent = nullptr);
    ~ShownPlace() override;

    // How far the window is shown from where Qt has it: its client area's corner on the desktop, less Qt's.
    // Asks the X server once when an event said the window moved (or was shown) and it was not asked since:
    // a window placed at once stands where it is shown, not where it stood before.
    QPoint unreported();

Q_SIGNALS:
    // The window was shown at another place than before.
    void moved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Watch;
    // Where the window is shown now, asked of the X server; finds (and listens to) the frame windows
    // round it first when they may have changed.
    std::optional<QPoint> shownNow();
    void askAgain();

    QPointer<QWidget> m_window;
    std::unique_ptr<Watch> m_watch;
    std::optional<QPoint> m_shownAt; // the client area's corner on the root window, as last told
    bool m_asking = false;           // a question queued for once the events in hand are taken
    bool m_stale = true;             // moved (or shown) since it was last asked
};

} // namespace window_frame
