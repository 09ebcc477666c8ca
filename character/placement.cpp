#include "placement.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace placement {

namespace {

// In the figure's full-size drawing: the beak, the margin the balloon may reach into at its sides, and the
// empty band above the head and below the feet.
constexpr QPoint kBeak(64, 76);
constexpr int kSideOverlap = 18;
constexpr int kFootMargin = 6;
constexpr int kHeadMargin = 8;

int scaled(int value, int figureSize)
{
    return value * figureSize / kFullFigure;
}

bool coversNone(const QRect& rect, const QList<QRect>& keepClear)
{
    return std::none_of(keepClear.begin(), keepClear.end(),
                        [&rect](const QRect& control) { return rect.intersects(control); });
}

bool onDesktop(const QRect& rect, const QRect& desktop)
{
    return desktop.isEmpty() || desktop.contains(rect);
}

bool coversNothing(const QRect& rect, const Request& request)
{
    return coversNone(rect, request.keepClear) && coversNone(rect, request.neverCover);
}

// How much of the controls to keep clear `rect` covers, in square pixels.
qint64 coveredArea(const QRect& rect, const QList<QRect>& keepClear)
{
    qint64 area = 0;
    for (const QRect& control : keepClear) {
        const QRect both = rect.intersected(control);
        if (!both.isEmpty())
            area += qint64(both.width()) * both.height();
    }
    return area;
}

// The balloon's first side and shape beside `figure` that covers nothing and stays on the desktop.
std::optional<Choice> balloonFor(const Request& request, const QRect& figure, double textScale)
{
    for (const Side side : kSides) {
        for (const int width : kTextWidths) {
            const QRect balloon =
                balloonBeside(figure, side, request.balloonSize(width, side, textScale), request.desktop);
            if (coversNothing(balloon, request) && onDesktop(balloon, request.desktop))
                return Choice{figure, side, width, textScale, balloon, true};
        }
    }
    return std::nullopt;
}

// The places along `side` the balloon may slide to while its tail still reaches the beak: its designed place
// first, then every few pixels either way.
QList<QRect> slidesOf(const QRect& figure, const QRect& designed, Side side, const QRect& desktop)
{
    // The tail leaves the bubble at least this far from its corners (BalloonWindow rounds them).
    constexpr int kCorner = 30;
    constexpr int kStep = 6;
    const QPoint beak = figure.topLeft() + beakIn(figure.width());
    const bool sideways = side == Side::Right || side == Side::Left;
    const int length = sideways ? designed.height() : designed.width();
    const int at = sideways ? designed.top() : designed.left();
    const int along = sideways ? beak.y() : beak.x();
    const int first = along - std::max(kCorner, length - kCorner);
    const int last = along - std::min(kCorner, length - kCorner);
    QList<QRect> slides{designed};
    for (int offset = kStep; at - offset >= first || at + offset <= last; offset += kStep)
        for (const int to : {at - offset, at + offset}) {
            if (to < first || to > last)
                continue;
            QRect slid = designed;
            if (sideways)
                slid.moveTop(to);
            else
                slid.moveLeft(to);
            if (onDesktop(slid, desktop))
                slides.append(slid);
        }
    return slides;
}

// Of the places that keep the amounts clear, the one covering the least of the other controls.
std::optional<Choice> amountsClearFor(const Request& request, const QList<QRect>& figures)
{
    std::optional<Choice> best;
    qint64 bestArea = 0;
    for (const QRect& figure : figures) {
        if (!coversNone(figure, request.neverCover))
            continue;
        const qint64 underFigure = coveredArea(figure, request.keepClear);
        if (best && underFigure >= bestArea)
            continue;
        for (const double textScale : kTextScales)
            for (const Side side : kSides)
                for (const int width : kTextWidths) {
                    const QRect designed = balloonBeside(
                        figure, side, request.balloonSize(width, side, textScale), request.desktop);
                    for (const QRect& balloon : slidesOf(figure, designed, side, request.desktop)) {
                        if (!coversNone(balloon, request.neverCover) || !onDesktop(balloon, request.desktop))
                            continue;
                        const qint64 area = underFigure + coveredArea(balloon, request.keepClear);
                        if (!best || area < bestArea) {
                            best = Choice{figure, side, width, textScale, balloon, area == 0, true};
                            bestArea = area;
                        }
                    }
                }
    }
    return best;
}

// The figure of `size` just outside the screen's edge nearest the anchor, level with the anchor along it.
QRect outsideNearestEdge(const Request& request, int size)
{
    const QRect& s = request.screen;
    const QPoint a = request.anchor;
    const int toLeft = a.x() - s.left();
    const int toRight = s.right() - a.x();
    const int toTop = a.y() - s.top();
    const int toBottom = s.bottom() - a.y();
    const int nearest = std::min({toLeft, toRight, toTop, toBottom});
    QRect figure(a, QSize(size, size));
    if (nearest == toLeft)
        figure.moveRight(s.left() - 1);
    else if (nearest == toRight)
        figure.moveLeft(s.right() + 1);
    else if (nearest == toTop)
        figure.moveBottom(s.top() - 1);
    else
        figure.moveTop(s.bottom() + 1);
    return figure;
}

// The figure of `size` just outside each edge of the screen, level with the anchor along it, nearest edge
// first.
QList<QRect> outsideEveryEdge(const Request& request, int size)
{
    const QRect& s = request.screen;
    const QPoint a = request.anchor;
    QList<QRect> figures{outsideNearestEdge(request, size)};
    QRect figure(a, QSize(size, size));
    figure.moveRight(s.left() - 1);
    figures << figure;
    figure.moveLeft(s.right() + 1);
    figures << figure;
    figure.moveTopLeft(a);
    figure.moveBottom(s.top() - 1);
    figures << figure;
    figure.moveTop(s.bottom() + 1);
    figures << figure;
    return figures;
}

} // namespace

QPoint beakIn(int figureSize)
{
    return QPoint(scaled(kBeak.x(), figureSize), scaled(kBeak.y(), figureSize));
}

QRect balloonBeside(const QRect& figure, Side side, QSize size, const QRect& desktop)
{
    const int figureSize = figure.width();
    const QPoint beak = figure.topLeft() + beakIn(figureSize);
    QRect balloon(QPoint(), size);
    switch (side) {
    case Side::Right:
        balloon.moveLeft(figure.right() + 1 - scaled(kSideOverlap, figureSize));
        // The bubble's middle level with the beak, slightly above it.
        balloon.moveTop(beak.y() - size.height() / 2 - 10);
        break;
    case Side::Left:
        balloon.moveRight(figure.left() - 1 + scaled(kSideOverlap, figureSize));
        balloon.moveTop(beak.y() - size.height() / 2 - 10);
        break;
    case Side::Below:
        balloon.moveTop(figure.bottom() + 1 - scaled(kFootMargin, figureSize));
        balloon.moveLeft(figure.left());
        break;
    case Side::Above:
        balloon.moveBottom(figure.top() - 1 + scaled(kHeadMargin, figureSize));
        balloon.moveLeft(figure.left());
        break;
    }
    if (desktop.isEmpty())
        return balloon;
    // Along its side the balloon may slide to stay on the desktop; away from the figure it may not.
    if (side == Side::Right || side == Side::Left)
        balloon.moveTop(std::clamp(balloon.top(), desktop.top(),
                                   std::max(desktop.top(), desktop.bottom() + 1 - size.height())));
    else
        balloon.moveLeft(std::clamp(balloon.left(), desktop.left(),
                                    std::max(desktop.left(), desktop.right() + 1 - size.width())));
    return balloon;
}

namespace {

int figureSize(int designed, double scale)
{
    return std::max(1, int(std::lround(designed * scale)));
}

} // namespace

namespace {

// The first place that keeps everything clear with the balloon's text at `textScale`.
std::optional<Choice> clearChoice(const Request& request, double textScale)
{
    for (const int designed : kFigureSizes) {
        const int size = figureSize(designed, request.scale);
        // At the anchor the figure stands where its screen asks, on the desktop or not.
        const QRect figure(request.anchor, QSize(size, size));
        if (!coversNothing(figure, request))
            continue;
        if (const std::optional<Choice> found = balloonFor(request, figure, textScale))
            return found;
    }
    if (!request.screen.isEmpty()) {
        for (const int designed : kFigureSizes) {
            const QRect figure = outsideNearestEdge(request, figureSize(designed, request.scale));
            if (!coversNothing(figure, request) || !onDesktop(figure, request.desktop))
                continue;
            if (const std::optional<Choice> found = balloonFor(request, figure, textScale))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

Choice choose(const Request& request)
{
    for (const double textScale : kTextScales)
        if (const std::optional<Choice> found = clearChoice(request, textScale))
            return *found;
    // Short of room: the same places and those outside the screen's other edges, largest first, the amounts
    // kept clear and the rest covered as little as can be.
    QList<QRect> figures;
    for (const int designed : kFigureSizes) {
        const int size = figureSize(designed, request.scale);
        figures.append(QRect(request.anchor, QSize(size, size)));
    }
    if (!request.screen.isEmpty())
        for (const int designed : kFigureSizes)
            for (const QRect& figure : outsideEveryEdge(request, figureSize(designed, request.scale)))
                if (onDesktop(figure, request.desktop) && !figures.contains(figure))
                    figures.append(figure);
    if (const std::optional<Choice> found = amountsClearFor(request, figures))
        return *found;
    Choice fallback;
    const int full = figureSize(kFullFigure, request.scale);
    fallback.figure = QRect(request.anchor, QSize(full, full));
    fallback.clear = false;
    fallback.amountsClear = false;
    // The first side that stays on the desktop, or the right.
    for (const Side side : {Side::Right, Side::Left, Side::Below, Side::Above, Side::Right}) {
        fallback.side = side;
        fallback.balloon = balloonBeside(fallback.figure, side,
                                         request.balloonSize(fallback.textWidth, side, 1.0), request.desktop);
        if (onDesktop(fallback.balloon, request.desktop))
            break;
    }
    return fallback;
}

} // namespace placement
