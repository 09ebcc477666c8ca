#pragma once

class QImage;
class QWidget;

// Makes `window` a frameless, see-through top-level that floats above the screens, never takes focus and
// lets clicks through to the screen below (the character stands over the register's corner).
void makeOverlayWindow(QWidget* window);

// Gives `window` the outline of what it shows (`painted`, the window's full image) when the display cannot
// blend see-through windows (X11 without a compositing manager), so that its empty parts do not show as
// black; elsewhere it keeps the window unshaped and lets the soft edges blend.
void shapeOverlayWindow(QWidget* window, const QImage& painted);
