#pragma once

#include <QImage>

// Scales an image larger than `side` x `side` down smoothly until it fits, keeping its aspect
// ratio and transparency; a smaller image is left as it is, never blown up. The result stays
// Format_ARGB32, not premultiplied.
void scaleDownToFit(QImage &image, int side);
