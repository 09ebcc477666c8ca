#pragma once

// Window placement: where a form's window stands, in twips, as the screens' designs place their windows.
//
// The designs measure a window by its outer frame (title bar and border included), from the display's
// corner. The frame is the window manager's, so Form's placement members (declared with the class in
// form.h, defined in window_placement.cpp) read it as the window manager drew it, or, before the window is
// first shown, as it will draw it (window_frame.h asks the window manager once). A window so placed appears
// where it belongs at once, without a jump. Where the frame cannot be known before the first show, a centred
// window is centred again once it has been framed.
//
// Kept apart from the building and the scaling of the form: placement is about the window and its frame,
// not about the controls inside it.

#include <QPointF>
#include <QRect>

namespace form {

class Form;

// CentreOnScreen: puts the window's outer frame at the centre of the display it stands on.
void CentreOnScreen(Form& form);

// The outer top-left corner, in twips, of a window `widthTwips` x `heightTwips` (outer size) centred on
// `display`, then moved only as far as it takes to stay inside `room` (the display's available area, panels
// left out). A window larger than the room keeps its left or top edge on the room's.
QPointF centredTwips(QRect display, QRect room, int widthTwips, int heightTwips);

} // namespace form
