/*
 * Compares colour values through pixel(), so images of different formats can match.
 */
#include "tests/support/samepixels.h"

#include <QImage>

bool samePixels(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            // Differing values pass only when both alphas are zero: 0x00ff0000 matches 0x00000000,
            // but 0x01ff0000 does not.
            if (a != e && (qAlpha(a) != 0 || qAlpha(e) != 0))
                return false;
        }
    }
    return true;
}
