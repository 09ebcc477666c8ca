#pragma once

// Where the character stands and where its balloon goes, worked out from rectangles alone.
//
// A screen names an anchor (its design's place for the figure's top-left corner), the controls the child
// reads or presses, and among them the amounts (the total, the money handed over, the change), which nothing
// may cover. The figure keeps the anchor and takes the largest size at which it covers none of them; the
// balloon takes the first side and shape (how wide its lines may run) that covers none of them and stays on
// the desktop. Where nothing fits at the anchor, the figure stands just outside the screen's edge nearest the
// anchor. Where nothing keeps every control clear (a screen that fills a small desktop), the amounts still
// are: the figure and the balloon take the place, among the same ones and with the balloon slid along its
// side and the figure outside any edge of the screen, that covers the least of the other controls, the
// largest figure first. All rectangles are global, in
// logical pixels, taken from the live windows: a screen shown larger or smaller moves its controls and the
// choice follows.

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
// How large the balloon's text is drawn, as a share of its designed size: smaller only where the designed
// size finds no place that keeps every control clear.
inline constexpr double kTextScales[] = {1.0, 0.8, 0.65};
inline constexpr Side kSides[] = {Side::Right, Side::Left, Side::Below, Side::Above};

// Where the beak is in a figure window of `figureSize`, from its top-left corner.
QPoint beakIn(int figureSize);

// The balloon's window of `size` beside `figure` on `side`, moved onto `desktop` along that side when it
// would stand partly off it.
QRect balloonBeside(const QRect& figure, Side side, QSize size, const QRect& desktop);

struct Request
{
    QPoint anchor;           // the figure's top-left corner, as the screen asks
    QRect screen;            // the screen window's outer frame; empty when the character stands alone
    QList<QRect> keepClear;  // what neither the figure nor the balloon covers where there is room
    QList<QRect> neverCover; // what they never cover: the amounts
    QRect desktop;           // the available area of the display the screen is on
    // The balloon's window size for its text with lines at most `textWidth` wide on `side`, drawn at
    // `textScale` of its size.
    std::function<QSize(int textWidth, Side side, double textScale)> balloonSize;
    // The screen's scale: the figure's sizes follow it, so it stands as large beside a full-screen register
    // as beside the designed one.
    double scale = 1.0;
};

struct Choice
{
    QRect figure;
    Side side = Side::Right;
    int textWidth = kTextWidths[0];
    double textScale = kTextScales[0];
    QRect balloon;
    // False when no choice kept everything clear: the choice that keeps the amounts clear and covers the
    // least of the rest, or where none does (a screen larger than the desktop, say) the figure at the anchor
    // at full size, the balloon on the first side that stays on the desktop.
    bool clear = true;
    // Whether the amounts are clear.
    bool amountsClear = true;
};

Choice choose(const Request& request);

} // namespace placement
