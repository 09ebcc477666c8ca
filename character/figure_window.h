#pragma once

#include "overlay_window.h"
#include "placement.h"

// The character's figure: one SVG frame from the resources (:/character/<frame>.svg), drawn scaled about
// its feet so that it can pop up and shrink away.
class FigureWindow : public OverlayWindow
{
    Q_OBJECT
public:
    enum class Frame
    {
        Idle,
        MouthClosed,
        MouthHalf,
        MouthOpen,
        Blink,
    };
    Q_ENUM(Frame)

    static constexpr int kSize = placement::kFullFigure; // full size

    // Reads the frames, which otherwise happens when a figure is first drawn.
    static void warmUp();

    explicit FigureWindow(QWidget* parent = nullptr);

    Frame frame() const { return m_frame; }
    void setFrame(Frame frame);
    // The window's side, kSize at full size; the drawing scales with it.
    int figureSize() const { return width(); }
    void setFigureSize(int size);
    qreal scale() const { return m_scale; }
    // 1 is full size; the pop-up animation overshoots a little past it.
    void setScale(qreal scale);

Q_SIGNALS:
    void frameChanged(FigureWindow::Frame frame);

private:
    void paintImage(QPainter& painter) override;

    Frame m_frame = Frame::Idle;
    qreal m_scale = 1.0;
};
