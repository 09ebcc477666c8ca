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

// The balloon's first side and shape beside `figure` that covers nothing and stays on the desktop.
std::optional<Choice> balloonFor(const Request& request, const QRect& figure)
{
    for (const Side side : kSides) {
        for (const int width : kTextWidths) {
            const QRect balloon =
                balloonBeside(figure, side, request.balloonSize(width, side), request.desktop);
            if (coversNone(balloon, request.keepClear) && onDesktop(balloon, request.desktop))
                return Choice{figure, side, width, balloon, true};
        }
    }
    return std::nullopt;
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

Choice choose(const Request& request)
{
    for (const int designed : kFigureSizes) {
        const int size = figureSize(designed, request.scale);
        // At the anchor the figure stands where its screen asks, on the desktop or not.
        const QRect figure(request.anchor, QSize(size, size));
        if (!coversNone(figure, request.keepClear))
            continue;
        if (const std::optional<Choice> found = balloonFor(request, figure))
            return *found;
    }
    if (!request.screen.isEmpty()) {
        for (const int designed : kFigureSizes) {
            const QRect figure = outsideNearestEdge(request, figureSize(designed, request.scale));
            if (!coversNone(figure, request.keepClear) || !onDesktop(figure, request.desktop))
                continue;
            if (const std::optional<Choice> found = balloonFor(request, figure))
                return *found;
        }
    }
    Choice fallback;
    const int full = figureSize(kFullFigure, request.scale);
    fallback.figure = QRect(request.anchor, QSize(full, full));
    fallback.clear = false;
    // The first side that stays on the desktop, or the right.
    for (const Side side : {Side::Right, Side::Left, Side::Below, Side::Above, Side::Right}) {
        fallback.side = side;
        fallback.balloon = balloonBeside(fallback.figure, side, request.balloonSize(fallback.textWidth, side),
                                         request.desktop);
        if (onDesktop(fallback.balloon, request.desktop))
            break;
    }
    return fallback;
}

} // namespace placement
