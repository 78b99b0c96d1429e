#pragma once

#include <QColor>

// The contrast ratio of two colours as the Web Content Accessibility Guidelines measure it,
// from 1 (the same) to 21 (black and white).
qreal contrastRatio(const QColor &first, const QColor &second);

// `preferred` where it reads on `background` (4.5:1 at least), else black or white, whichever
// reads better: one of them always reaches 4.5:1.
QColor readableOn(const QColor &background, const QColor &preferred);
