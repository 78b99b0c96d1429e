// fuzz_seeds DIR: writes the fuzzer's starting corpus into DIR, one small file of each kind the
// decoder reads: icons of every depth with and without masks, bit fields, larger headers, PNG
// entries, several images a file, a cursor, and plain PNG and BMP pictures.

#include "tools/icowriter.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstdio>
#include <utility>

namespace {

// A few colours, a transparent corner and a half-transparent band, so that every path of the
// decoder (palette, mask, alpha) has something to do.
QImage sample(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            QRgb pixel = qRgb(x * 255 / size, y * 255 / size, (x ^ y) & 1 ? 255 : 0);
            if (x + y < size / 3)
                pixel = qRgba(0, 0, 0, 0);
            else if (y == size / 2)
                pixel = qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), 128);
            image.setPixel(x, y, pixel);
        }
    }
    return image;
}

IcoWriter::Entry entry(int size, int bitsPerPixel)
{
    IcoWriter::Entry result;
    result.image = sample(size);
    result.bitsPerPixel = bitsPerPixel;
    if (bitsPerPixel == 4)
        result.palette = IcoWriter::standardPalette16();
    return result;
}

QList<std::pair<QByteArray, QByteArray>> seeds()
{
    QList<std::pair<QByteArray, QByteArray>> result;
    for (const int depth : {1, 4, 8, 16, 24, 32}) {
        IcoWriter::Entry masked = entry(16, depth);
        result.append({"depth" + QByteArray::number(depth) + ".ico", IcoWriter::write({masked})});
        masked.mask = false;
        result.append(
            {"depth" + QByteArray::number(depth) + "-nomask.ico", IcoWriter::write({masked})});
    }
    for (const int depth : {16, 32}) {
        IcoWriter::Entry fields = entry(16, depth);
        fields.bitfields = true;
        for (const int headerSize : {40, 108, 124}) {
            fields.headerSize = headerSize;
            result.append({"bitfields" + QByteArray::number(depth) + "-" +
                               QByteArray::number(headerSize) + ".ico",
                           IcoWriter::write({fields})});
        }
    }
    IcoWriter::Entry png = entry(32, 32);
    png.png = true;
    result.append({"png.ico", IcoWriter::write({png})});
    result.append(
        {"multi.ico", IcoWriter::write({entry(16, 4), entry(32, 8), entry(32, 32), png})});
    result.append({"cursor.cur", IcoWriter::write({entry(32, 1)}, IcoWriter::Type::Cursor)});
    result.append({"plain-png.ico", IcoWriter::imageFile(sample(24), "PNG")});
    result.append({"plain-bmp.ico", IcoWriter::imageFile(sample(24), "BMP")});
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: fuzz_seeds DIR\n", stderr);
        return 2;
    }
    const QByteArray folder(argv[1]);
    for (const auto &[name, bytes] : seeds()) {
        const QByteArray path = folder + '/' + name;
        std::FILE *file = std::fopen(path.constData(), "wb");
        const bool written = file && std::fwrite(bytes.constData(), 1, size_t(bytes.size()),
                                                 file) == size_t(bytes.size());
        if (!file || std::fclose(file) != 0 || !written) {
            std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.constData());
            return 1;
        }
    }
    return 0;
}
