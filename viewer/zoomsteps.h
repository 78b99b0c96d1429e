#pragma once

#include <QSize>

// The viewer's zoom: how many device pixels a side of an image pixel covers, always a whole
// number, so every image pixel is a sharp square.
namespace ZoomSteps {

inline constexpr int Steps[] = {1, 2, 3, 4, 6, 8, 12, 16};

// The step above `devicePixels`, or the largest.
int larger(int devicePixels);
// The step below `devicePixels`, or the smallest.
int smaller(int devicePixels);
// The largest step at which an image of `imageSize` fits into `room` (both in device pixels);
// the smallest when none does.
int fitting(QSize imageSize, QSize room);

} // namespace ZoomSteps
