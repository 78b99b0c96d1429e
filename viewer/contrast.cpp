/*
 * Reduces each colour to its relative luminance and compares the two, then uses that ratio to
 * decide whether a preferred colour can stay or must give way to black or white.
 */
#include "viewer/contrast.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal ReadableRatio = 4.5;

qreal linear(qreal channel)
{
    // Undoes the sRGB transfer curve, since the luminance weights hold only for linear light.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}
} // namespace

qreal contrastRatio(const QColor &first, const QColor &second)
{
    const qreal one = luminance(first);
    const qreal other = luminance(second);
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21.
    return (std::max(one, other) + 0.05) / (std::min(one, other) + 0.05);
}

QColor readableOn(const QColor &background, const QColor &preferred)
{
    if (contrastRatio(background, preferred) >= ReadableRatio)
        return preferred;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(background, black) >= contrastRatio(background, white) ? black : white;
}
