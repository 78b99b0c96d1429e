#pragma once

class QImage;

// Whether two images show the same pixels: the same size, and every pixel alike, transparent
// ones whatever colour they carry.
bool samePixels(const QImage &actual, const QImage &expected);
