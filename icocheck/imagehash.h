#pragma once

#include <QByteArray>
#include <QImage>

// The SHA-256 of an image as 8-bit RGBA rows, top to bottom, not premultiplied, in lowercase
// hex. Fully transparent pixels count as four zero bytes: what colour they hide differs between
// writers and means nothing.
QByteArray rgbaSha256(const QImage &image);
