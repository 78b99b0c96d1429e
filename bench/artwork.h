#pragma once

#include <QImage>

// A 256 x 256 picture drawn like the artwork of today's icons: a gradient body with soft
// rounded corners, a glossy highlight, an emblem and a soft shadow on a transparent background,
// every edge anti-aliased. Each seed gives other colours and shapes.
QImage artwork(int seed);
