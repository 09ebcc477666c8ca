#pragma once

// Twips: every window and control position and size of pipora is given in twips, 1/1440 inch.
// At 15 twips a logical pixel, a screen pixel value rounds half to the even neighbour.

#include <QRect>

#include <cmath>

namespace twips {

inline constexpr int PerPixel = 15;

// Twips to whole pixels, halves to the even neighbour (3075 / 15 = 205, 2340 / 15 = 156).
inline int toPixels(double tw)
{
    return static_cast<int>(std::nearbyint(tw / PerPixel)); // the default rounding mode goes half to even
}

inline constexpr int fromPixels(int px)
{
    return px * PerPixel;
}

inline QRect toPixels(int left, int top, int width, int height)
{
    return QRect(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

// A rectangle laid out at `scale` (a form shown larger or smaller than designed): each value scaled, then
// rounded as at scale 1, so scale 1 gives exactly the rectangle above.
inline QRect toPixels(int left, int top, int width, int height, double scale)
{
    return QRect(toPixels(left * scale), toPixels(top * scale), toPixels(width * scale),
                 toPixels(height * scale));
}

} // namespace twips
