#pragma once

#include "overlay_window.h"

// The word balloon: a rounded bubble with the spoken text, its tail pointing at the character's beak.
class BalloonWindow : public OverlayWindow
{
    Q_OBJECT
public:
    explicit BalloonWindow(QWidget* parent = nullptr);

    // Loads the balloon's font, which otherwise happens when a balloon first measures its text.
    static void warmUp();

    QString text() const { return m_text; }
    void setText(const QString& text);

    // Moves beside `figure` (the figure window's screen rectangle): on its right when the balloon fits
    // on that screen, otherwise on its left, and kept inside the screen top to bottom.
    void placeBeside(const QRect& figure);
    bool tailOnLeft() const { return m_tailOnLeft; }

private:
    QRect bubbleRect() const;
    void paintImage(QPainter& painter) override;

    QString m_text;
    QSize m_textSize;
    bool m_tailOnLeft = true;
    int m_tailY = 40; // where the tail meets the bubble, in the window
};
