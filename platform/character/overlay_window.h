#pragma once

#include <QImage>
#include <QWidget>

// Makes `window` a frameless, see-through top-level that floats above the screens, never takes focus and
// lets clicks through to the screen below (the character stands over the register's corner).
void makeOverlayWindow(QWidget* window);

// Gives `window` the outline of what it shows (`painted`, the window's full image) when the display cannot
// blend see-through windows (X11 without a compositing manager), so that its empty parts do not show as
// black; elsewhere it keeps the window unshaped and lets the soft edges blend.
void shapeOverlayWindow(QWidget* window, const QImage& painted);

// A see-through window of the character that shows one prepared image: the subclass draws m_image in
// redraw() and calls present(); showing the window draws it afresh.
class OverlayWindow : public QWidget
{
public:
    explicit OverlayWindow(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    virtual void redraw() = 0;
    // Shapes the window to m_image and repaints it.
    void present();

    QImage m_image; // the window as shown
};
