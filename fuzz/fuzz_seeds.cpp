// fuzz_seeds [--size-prefixed] DIR: writes the fuzzer's starting corpus into DIR, one file of
// each kind the decoder reads: icons of every depth with and without masks, bit fields and alpha
// bit fields, every header size, run-length images (sound ones and hostile streams), PNG entries,
// several images a file, a cursor, and plain PNG and BMP pictures; and large ones, up to the
// fuzzers' 256 KiB, so that inputs of that length are tried: big images, a file of more images
// than the decoder judges. With --size-prefixed each file starts with the two bytes of a
// thumbnail size, as the thumbnail target reads its input.

#include "tools/icowriter.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstdio>
#include <iterator>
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

// Squares of 16 pixels: a large image that a PNG stream holds in a few KiB.
QImage blocks(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            image.setPixel(x, y, (x / 16 + y / 16) % 3 ? qRgba(x / 4, y / 4, 200, 255) : 0);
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

// Escapes of every kind, aimed past the image's edges, ending inside an absolute run.
QByteArray hostileStream(int bitsPerIndex)
{
    IcoWriter::RunLengthStream stream(bitsPerIndex);
    stream.run(255, 0x12).run(3, 0x34).endOfLine().absolute({1, 2, 3, 4, 5, 6, 7});
    stream.delta(250, 1).run(2, 5).delta(3, 0).run(4, 0x67).endOfLine().endOfLine();
    stream.absolute({8, 9, 10}).delta(0, 2).run(9, 1);
    return stream.bytes() + QByteArray("\0\x20\x01\x02", 4);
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
    for (const int headerSize : {12, 16, 64}) {
        for (const int depth : {1, 4, 8, 24}) {
            IcoWriter::Entry old = entry(16, depth);
            old.headerSize = headerSize;
            result.append({"header" + QByteArray::number(headerSize) + "-depth" +
                               QByteArray::number(depth) + ".ico",
                           IcoWriter::write({old})});
        }
    }
    for (const int headerSize : {52, 56}) {
        for (const int depth : {16, 32}) {
            IcoWriter::Entry fields = entry(16, depth);
            fields.bitfields = true;
            fields.headerSize = headerSize;
            result.append({"bitfields" + QByteArray::number(depth) + "-" +
                               QByteArray::number(headerSize) + ".ico",
                           IcoWriter::write({fields})});
        }
    }
    for (const int headerSize : {40, 52}) {
        IcoWriter::Entry fields = entry(16, 16);
        fields.bitfields = true;
        fields.alphaBitfields = true;
        fields.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
        result.append({"alphabitfields16-" + QByteArray::number(headerSize) + ".ico",
                       IcoWriter::write({fields})});
        fields.bitsPerPixel = 32;
        fields.masks = {};
        result.append({"alphabitfields32-" + QByteArray::number(headerSize) + ".ico",
                       IcoWriter::write({fields})});
    }
    for (const int depth : {4, 8}) {
        const QByteArray name = "rle" + QByteArray::number(depth);
        IcoWriter::Entry runs = entry(16, depth);
        runs.runLength = true;
        result.append({name + ".ico", IcoWriter::write({runs})});
        runs.mask = false;
        result.append({name + "-nomask.ico", IcoWriter::write({runs})});
        result.append({name + "-bmp.ico", IcoWriter::bitmapFile(runs)});
        runs.headerSize = 64;
        result.append({name + "-header64.ico", IcoWriter::write({runs})});
        runs.headerSize = 40;
        runs.pixels = hostileStream(depth);
        result.append({name + "-hostile.ico", IcoWriter::write({runs})});
    }
    for (const int headerSize : {12, 16, 56}) {
        IcoWriter::Entry plain = entry(24, 24);
        plain.headerSize = headerSize;
        result.append(
            {"bmp-header" + QByteArray::number(headerSize) + ".ico", IcoWriter::bitmapFile(plain)});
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

// Files of 40 KiB to 256 KiB.
QList<std::pair<QByteArray, QByteArray>> largeSeeds()
{
    QList<std::pair<QByteArray, QByteArray>> result;
    result.append({"large-depth32.ico", IcoWriter::write({entry(200, 32)})});
    // Just under 256 KiB, the longest input the fuzzers try.
    IcoWriter::Entry longest = entry(256, 32);
    longest.image = longest.image.copy(0, 0, 256, 248);
    result.append({"longest.ico", IcoWriter::write({longest})});
    result.append({"large-bmp24.ico", IcoWriter::bitmapFile(entry(256, 24))});
    IcoWriter::Entry runs = entry(256, 8);
    runs.runLength = true;
    result.append({"large-rle8.ico", IcoWriter::write({runs})});
    IcoWriter::Entry png;
    png.image = blocks(1024);
    png.png = true;
    result.append({"large-png.ico", IcoWriter::write({png, entry(32, 32)})});
    QList<IcoWriter::Entry> many;
    for (int i = 0; i < 300; ++i)
        many.append(entry(8 + i % 24, i % 2 ? 1 : 4));
    result.append({"many-images.ico", IcoWriter::write(many)});
    return result;
}

// Thumbnail sizes from the smallest to the largest, through the common ones.
QByteArray sizePrefix(qsizetype seed)
{
    static constexpr int Sizes[] = {1, 16, 24, 32, 48, 64, 128, 256, 512, 1024, 2048};
    const int size = Sizes[seed % qsizetype(std::size(Sizes))] - 1;
    QByteArray prefix(2, '\0');
    prefix[0] = char(size & 0xFF);
    prefix[1] = char(size >> 8);
    return prefix;
}

} // namespace

int main(int argc, char **argv)
{
    const bool sizePrefixed = argc == 3 && qstrcmp(argv[1], "--size-prefixed") == 0;
    if (argc != 2 && !sizePrefixed) {
        std::fputs("usage: fuzz_seeds [--size-prefixed] DIR\n", stderr);
        return 2;
    }
    const QByteArray folder(argv[argc - 1]);
    const auto all = seeds() + largeSeeds();
    for (qsizetype seed = 0; seed < all.size(); ++seed) {
        const auto &[name, content] = all[seed];
        const QByteArray bytes = sizePrefixed ? sizePrefix(seed) + content : content;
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
