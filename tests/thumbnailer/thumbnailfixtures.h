#pragma once

// Icons that file managers have drawn wrong or not at all, with the thumbnail each should give.

#include "tools/aniwriter.h"
#include "tools/icowriter.h"
#include "tools/programwriter.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>

#include <cstdlib>

namespace ThumbnailFixtures {

constexpr QRgb Red = qRgb(220, 20, 60);
constexpr QRgb Green = qRgb(40, 160, 60);
constexpr QRgb Blue = qRgb(30, 60, 200);
constexpr QRgb Yellow = qRgb(240, 200, 20);

// `colour` over the right half, transparent on the left: a thumbnail then shows which image it
// came from and that its transparency survived.
inline QImage halfTransparent(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = x < width / 2 ? qRgba(0, 0, 0, 0) : colour;
    }
    return image;
}

inline IcoWriter::Entry bitmap(int side, QRgb colour, int bitsPerPixel)
{
    IcoWriter::Entry entry;
    entry.image = halfTransparent(side, side, colour);
    entry.bitsPerPixel = bitsPerPixel;
    if (bitsPerPixel == 4)
        entry.palette = IcoWriter::standardPalette16();
    return entry;
}

inline IcoWriter::Entry png(int width, int height, QRgb colour)
{
    IcoWriter::Entry entry;
    entry.image = halfTransparent(width, height, colour);
    entry.png = true;
    return entry;
}

// A 32-bit icon whose alpha channel is all zero, so that only its AND mask says what is
// transparent, as older icon editors wrote them.
inline QByteArray zeroAlphaIcon(int side, QRgb colour)
{
    QByteArray file = IcoWriter::write({bitmap(side, colour, 32)});
    constexpr qsizetype ColourBits = 6 + 16 + 40; // after the directory and the DIB header
    for (qsizetype pixel = 0; pixel < qsizetype(side) * side; ++pixel)
        file[ColourBits + 4 * pixel + 3] = 0;
    return file;
}

// A program whose main icon, the group Windows lists first (the lowest ID), is written after
// another group: the thumbnail shows which group served.
inline QByteArray program(ProgramWriter::Format format)
{
    using ProgramWriter::Group;
    ProgramWriter::Program program;
    program.format = format;
    program.groups = {
        Group{IcoWriter::Type::Icon, 7, 0x0409, {bitmap(48, Yellow, 32)}},
        Group{IcoWriter::Type::Icon, 1, 0x0409, {bitmap(16, Blue, 32), png(256, 256, Red)}},
    };
    return ProgramWriter::write(program);
}

// An animated cursor played from its last frame: the thumbnail shows that frame.
inline QByteArray animatedCursor()
{
    AniWriter::Animation animation;
    for (const QRgb colour : {Blue, Red, Green})
        animation.frames.append(
            IcoWriter::write({bitmap(32, colour, 32)}, IcoWriter::Type::Cursor));
    animation.sequence = {2, 0, 1};
    return AniWriter::write(animation);
}

struct Case
{
    const char *name;
    QByteArray icon; // the file's content
    int size;        // asked for
    QSize picture;   // the thumbnail's size
    QRgb colour;     // of its right half; the left half is transparent
    const char *fileName = "the icon.ico";
};

inline QList<Case> cases()
{
    const QRgb maroon = IcoWriter::standardPalette16().at(1);
    const QByteArray bitmapsThenPng =
        IcoWriter::write({bitmap(16, Blue, 32), bitmap(32, Green, 8), png(256, 256, Red)});
    return {
        {"PNG entry only", IcoWriter::write({png(256, 256, Red)}), 128, {128, 128}, Red},
        {"PNG entry after bitmap entries", bitmapsThenPng, 128, {128, 128}, Red},
        {"bitmap entry before a PNG entry", bitmapsThenPng, 32, {32, 32}, Green},
        {"32-bit with all-zero alpha and a mask", zeroAlphaIcon(48, Yellow), 32, {32, 32}, Yellow},
        {"16 px only, asked for 128",
         IcoWriter::write({bitmap(16, Blue, 32)}),
         128,
         {16, 16},
         Blue},
        {"more colours at the same size",
         IcoWriter::write({bitmap(32, maroon, 4), bitmap(32, Green, 32)}),
         32,
         {32, 32},
         Green},
        {"wide image", IcoWriter::write({png(64, 32, Red)}), 32, {32, 16}, Red},
        {"cursor",
         IcoWriter::write({bitmap(32, Blue, 32)}, IcoWriter::Type::Cursor),
         32,
         {32, 32},
         Blue},
        {"PE32 program", program(ProgramWriter::Format::Pe32), 128, {128, 128}, Red, "the app.exe"},
        {"PE32+ library",
         program(ProgramWriter::Format::Pe32Plus),
         16,
         {16, 16},
         Blue,
         "the library.dll"},
        {"NE icon library",
         program(ProgramWriter::Format::Ne),
         128,
         {128, 128},
         Red,
         "the icons.icl"},
        {"animated cursor", animatedCursor(), 128, {32, 32}, Green, "the cursor.ani"},
    };
}

// Why the thumbnail differs from the case's picture, or nothing. The columns where the halves
// meet are left out: smooth scaling blends them.
inline QByteArray mismatch(const QImage &thumbnail, const Case &expected)
{
    if (thumbnail.size() != expected.picture) {
        return "size " + QByteArray::number(thumbnail.width()) + 'x' +
               QByteArray::number(thumbnail.height());
    }
    const QImage image = thumbnail.convertToFormat(QImage::Format_ARGB32);
    const int middle = image.width() / 2;
    const auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool fits = x < middle - 1 ? qAlpha(pixel) == 0
                              : x > middle   ? qAlpha(pixel) == 255 &&
                                                 near(qRed(pixel), qRed(expected.colour)) &&
                                                 near(qGreen(pixel), qGreen(expected.colour)) &&
                                                 near(qBlue(pixel), qBlue(expected.colour))
                                           : true;
            if (!fits) {
                return "pixel " + QByteArray::number(x) + ',' + QByteArray::number(y) + " is #" +
                       QByteArray::number(pixel, 16);
            }
        }
    }
    return {};
}

} // namespace ThumbnailFixtures
