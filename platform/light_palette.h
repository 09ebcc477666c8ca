#pragma once

// The colours every window of pipora is drawn with where its design names none: a light palette, given in
// full (every role, active, inactive and disabled), so that nothing a desktop sets (a dark style, a dark
// palette, a platform theme) shows through. A child reads the amounts on white and light grey, as designed.

#include <QPalette>

class QWidget;

namespace form {

QPalette lightPalette();

// Gives `window` (a form, a message box, a dialog) the light palette. Windows do not pass their palette on
// to the windows they open, so each one of ours takes it itself.
void useLightPalette(QWidget& window);

} // namespace form
