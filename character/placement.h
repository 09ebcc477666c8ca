#pragma once

// Where the character stands and where its balloon goes, worked out from rectangles alone.
//
// A screen names an anchor (its design's place for the figure's top-left corner) and the controls the child
// reads or presses. The figure keeps the anchor and takes the largest size at which it covers none of them;
// the balloon takes the first side and shape (how wide its lines may run) that covers none of them and stays
// on the desktop. Where nothing fits at the anchor, the figure stands just outside the screen's edge nearest
// the anchor. All rectangles are global, in logical pixels, taken from the live windows: a screen shown
// larger or smaller moves its controls and the choice follows.

#include <QList>
#include <QRect>
#include <QSize>

#include <functional>

namespace placement {

// Which side of the figure the balloon stands on; its tail points back at the figure's beak.
enum class Side
{
    Right,
    Left,
    Below,
    Above,
};

// The figure's drawing is 128 pixels square at full size; its beak and feet scale with it.
inline constexpr int kFullFigure = 128;
// Tried largest first.
inline constexpr int kFigureSizes[] = {128, 112, 96, 88, 80, 72, 64, 56, 48};
// How wide the balloon's lines may run, tried widest first: a wide balloon is one line, a narrow one two or
// three.
inline constexpr int kTextWidths[] = {300, 220, 150};
inline constexpr Side kSides[] = {Side::Right, Side::Left, Side::Below, Side::Above};

// Where the beak is in a figure window of `figureSize`, from its top-left corner.
QPoint beakIn(int figureSize);

// The balloon's window of `size` beside `figure` on `side`, moved onto `desktop` along that side when it
// would stand partly off it.
QRect balloonBeside(const QRect& figure, Side side, QSize size, const QRect& desktop);

struct Request
{
    QPoint anchor;          // the figure's top-left corner, as the screen asks
    QRect screen;           // the screen window's outer frame; empty when the character stands alone
    QList<QRect> keepClear; // what neither the figure nor the balloon may cover
    QRect desktop;          // the available area of the display the screen is on
    // The balloon's window size for its text with lines at most `textWidth` wide on `side`.
    std::function<QSize(int textWidth, Side side)> balloonSize;
    // The screen's scale: the figure's sizes follow it, so it stands as large beside a full-screen register
    // as beside the designed one.
    double scale = 1.0;
};

struct Choice
{
    QRect figure;
    Side side = Side::Right;
    int textWidth = kTextWidths[0];
    QRect balloon;
    // False when no choice kept everything clear (a screen larger than the desktop, say): the figure at the
    // anchor at full size, the balloon on the first side that stays on the desktop.
    bool clear = true;
};

Choice choose(const Request& request);

} // namespace placement
