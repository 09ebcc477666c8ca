#pragma once

#include <QImage>
#include <QWidget>

class QPainter;

// A see-through window of the character (the figure, the word balloon): frameless, above the screens, never
// taking the focus and letting clicks through to the screen below (the character stands over the register's
// corner). It belongs to its screen's window (its parent) as a tool tip does: on X11 a window the window
// manager neither moves, decorates nor lists; on Wayland a popup placed against its screen's surface, which
// the compositor keeps beside it, never focuses and never lists. It shows one image, drawn afresh by redraw()
// whenever what it shows changes and when it is shown. When the display cannot blend see-through windows (X11
// without a compositing manager) the window takes the outline of its image, so that its empty parts do not
// show as black; elsewhere the soft edges blend.
class OverlayWindow : public QWidget
{
public:
    explicit OverlayWindow(QWidget* parent = nullptr);

    // Puts the window's top-left corner at `topLeft`, also while it is shown: where a shown popup cannot be
    // moved (Wayland), it is hidden, moved and shown again.
    void placeWindow(const QPoint& topLeft);
    // Makes the window belong to `screen` (nullptr: to none), keeping what kind of window it is.
    void belongTo(QWidget* screen);

    // How far `screen` stands from where the toolkit has it: on X11 a window manager that moves a window
    // without telling it (weston's for Xwayland) leaves the toolkit with the place it had before. Asked of
    // the display server; (0,0) where there is none to ask.
    static QPoint unreportedMove(QWidget* screen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Draws the window's image (transparent, the window's size and pixel ratio) with paintImage(), shapes
    // the window to it and repaints; nothing while the window is hidden.
    void redraw();
    // Paints what the window shows on a transparent image of the window's size.
    virtual void paintImage(QPainter& painter) = 0;

private:
    QImage m_image; // the window as shown
};
