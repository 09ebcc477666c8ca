#pragma once

#include "overlay_window.h"
#include "placement.h"

class QFontMetrics;

// The word balloon: a rounded bubble with the spoken text, its tail pointing at the character's beak from
// whichever side of the figure it stands on.
class BalloonWindow : public OverlayWindow
{
    Q_OBJECT
public:
    explicit BalloonWindow(QWidget* parent = nullptr);

    // Loads the balloon's font, which otherwise happens when a balloon first measures its text.
    static void warmUp();

    // The window's size for `text` with lines at most `textWidth` wide, on `side` of the figure, the text
    // drawn at `textScale` of its size.
    QSize sizeFor(const QString& text, int textWidth, placement::Side side, double textScale = 1.0) const;
    // `text` as it is laid out in lines at most `width` wide: they break between its phrases (at blanks) or
    // after a Japanese comma or full stop, wherever a phrase fits a line; never inside a word that fits.
    static QString keepPhrasesWhole(const QString& text, const QFontMetrics& metrics, int width);

    QString text() const { return m_text; }
    void setText(const QString& text, int textWidth = placement::kTextWidths[0], double textScale = 1.0);
    double textScale() const { return m_textScale; }

    // Moves beside `figure` (the figure window's screen rectangle): on its right when the balloon fits
    // on that screen, otherwise on its left, and kept inside the screen top to bottom.
    void placeBeside(const QRect& figure);
    // Stands at `balloon` on `side` of `figure`, its tail pointing at the figure's beak.
    void placeAt(const QRect& balloon, placement::Side side, const QRect& figure);
    placement::Side side() const { return m_side; }
    bool tailOnLeft() const { return m_side == placement::Side::Right; }

private:
    QRect bubbleRect() const;
    void paintImage(QPainter& painter) override;

    QString m_text;
    int m_textWidth = placement::kTextWidths[0];
    double m_textScale = 1.0;
    placement::Side m_side = placement::Side::Right;
    int m_tailAt = 40; // where the tail meets the bubble, along its side, in the window
};
