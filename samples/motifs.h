#pragma once

#include <QImage>
#include <QList>
#include <QRgb>
#include <QString>

// Procedural pictures for the sample icons: colourful, different from one another and drawn at
// any size from the same 32 x 32 design, so the samples show what each depth and size looks like.
namespace Motifs {

// The number of different drawings `motif` makes.
int count();

// Drawing `kind` (taken modulo `count()`) in the colour family of `hue` (0 to 359), on a
// transparent background with soft edges.
QImage motif(int kind, int hue, int size);

// A letter in white on a rounded tile.
QImage letter(QChar character, int hue, int size);

// The picture on an opaque tile, for images stored without a transparency mask.
QImage onTile(const QImage &image);

// The picture with every pixel either opaque or fully transparent, in the colours of `palette`
// only (an empty palette keeps every colour): what a paletted or a 16- or 24-bit image holds.
QImage reduced(const QImage &image, const QList<QRgb> &palette);

// Palettes for 1 and 8 bits per pixel (black and white; a 6 x 6 x 6 colour cube and greys).
QList<QRgb> monochromePalette();
QList<QRgb> palette256();

} // namespace Motifs
