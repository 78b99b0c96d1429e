#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRgb>

// A small encoder for Windows icon (and cursor) files, for building the program's resources,
// test fixtures and fuzz seeds. It writes what it is told, including what a sound file would not
// hold, so tests can start from a valid file and break it on purpose.
namespace IcoWriter {

struct Entry
{
    // The picture, any format; pixels with alpha 0 are transparent. With `mask`, they are
    // written as set bits of the AND mask; depths below 32 keep no other alpha.
    QImage image;
    int bitsPerPixel = 32; // 1, 4, 8, 16, 24 or 32
    bool png = false;      // store the entry as a PNG stream instead of a DIB
    bool mask = true;      // write the AND mask after the colour bits
    // The colour table for 1, 4 and 8 bits; empty means the image's own colours, in order of
    // first appearance. Colours not in the table are written as the nearest entry.
    QList<QRgb> palette;
    bool bitfields = false; // 16 and 32 bits: BI_BITFIELDS with the standard masks
    int headerSize = 40;    // 40, 108 or 124
    QPoint hotSpot;         // cursors: written where icons keep planes and bit count
};

enum class Type : quint16
{
    Icon = 1,
    Cursor = 2
};

QByteArray write(const QList<Entry> &entries, Type type = Type::Icon);

// Just the image data of one entry (DIB header onward, or the PNG stream).
QByteArray imageData(const Entry &entry);

// A whole image file of another format ("PNG", "BMP"): PNG entries hold one, and some files
// under an .ico name are one.
QByteArray imageFile(const QImage &image, const char *format);

// The standard 16-colour palette of 4-bit icons.
QList<QRgb> standardPalette16();

} // namespace IcoWriter
