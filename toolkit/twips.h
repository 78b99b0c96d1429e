#pragma once

#include <QRect>

// The windows are designed in twips (1/1440 inch). Qt's device-independent pixels are 1/96 inch
// and Qt scales them on high-DPI screens itself, so 15 twips make one pixel everywhere.
constexpr int TwipsPerPixel = 15;

constexpr int twipsToPixels(int twips)
{
    return twips / TwipsPerPixel;
}

constexpr QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}
