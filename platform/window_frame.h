#pragma once

// What the window manager will put around a window before it is shown: its title bar and borders.
//
// A window centred on the display must be centred on its outer size, and before its first show that size is
// not known. On X11 the window manager can be asked for it (_NET_REQUEST_FRAME_EXTENTS, answered in the
// window's _NET_FRAME_EXTENTS) before the window is mapped, so the window appears where it belongs at once.
// Elsewhere (or with no window manager that answers) the frame stays unknown.

#include <QMargins>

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

} // namespace window_frame
