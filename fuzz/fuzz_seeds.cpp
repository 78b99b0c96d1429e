// fuzz_seeds [--size-prefixed | --programs | --animated-cursors] DIR: writes a fuzzer's starting
// corpus into DIR.
// - Icons, one file of each kind the decoder reads: icons of every depth with and without masks,
//   bit fields and alpha bit fields, every header size, run-length images (sound ones and hostile
//   streams), PNG entries, several images a file, a cursor, and plain PNG and BMP pictures; and
//   large ones, up to the fuzzers' 256 KiB, so that inputs of that length are tried: big images,
//   a file of more images than the decoder judges.
// - With --programs, Windows programs: PE32, PE32+ and NE, each with named and numbered icon
//   and cursor groups, a group in two languages and other resources beside them, and in every
//   damaged form the program encoder writes; a program of many groups, and a large one.
// - With --animated-cursors, .ani files: frames of cursors and of icons, with and without rate
//   and seq chunks and texts, chunks in either order, counts and sizes that do not hold, and
//   files of many frames and of large ones.
// - With --size-prefixed, all of them, each starting with the two bytes of a thumbnail size, as
//   the thumbnail target reads its input.

#include "tools/aniwriter.h"
#include "tools/icowriter.h"
#include "tools/programwriter.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <cstdio>
#include <iterator>
#include <utility>

namespace {

// Files by name.
using Seeds = QList<std::pair<QByteArray, QByteArray>>;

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

Seeds seeds()
{
    Seeds result;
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
Seeds largeSeeds()
{
    Seeds result;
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

IcoWriter::Entry pointer(int size, QPoint hotSpot)
{
    IcoWriter::Entry result = entry(size, 1);
    result.hotSpot = hotSpot;
    return result;
}

ProgramWriter::Group group(IcoWriter::Type type, ProgramWriter::ResourceId id,
                           const QList<IcoWriter::Entry> &entries, quint16 language = 0x0409)
{
    return {type, std::move(id), language, entries};
}

// What a program holds beside its icons, and icon and cursor groups of every kind of name.
ProgramWriter::Program program(ProgramWriter::Format format)
{
    using IcoWriter::Type;
    ProgramWriter::Program result;
    result.format = format;
    IcoWriter::Entry png = entry(32, 32);
    png.png = true;
    result.groups = {
        group(Type::Icon, QStringLiteral("MAINICON"), {entry(16, 4), entry(32, 8), png}),
        group(Type::Icon, 1, {entry(16, 32), entry(24, 24)}),
        group(Type::Icon, 1, {entry(16, 1)}, 0x0407),
        group(Type::Cursor, 32512, {pointer(32, {0, 0}), pointer(16, {15, 15})}),
        group(Type::Cursor, QStringLiteral("HAND"), {pointer(32, {9, 3})}),
    };
    result.resources = {{ProgramWriter::ResourceType::Version, 1, 0x0409, QByteArray(92, '\x01')},
                        {ProgramWriter::ResourceType::Manifest, 1, 0x0409, "<assembly/>"}};
    return result;
}

Seeds programSeeds()
{
    using ProgramWriter::Damage;
    using ProgramWriter::Format;
    static const std::pair<Format, const char *> Formats[] = {
        {Format::Pe32, "pe32"}, {Format::Pe32Plus, "pe32plus"}, {Format::Ne, "ne"}};
    static const std::pair<Damage, const char *> Damages[] = {
        {Damage::None, ""},
        {Damage::DirectoryLoop, "-directory-loop"},
        {Damage::EntryOutsideSection, "-entry-outside-section"},
        {Damage::DataOutsideSection, "-data-outside-section"},
        {Damage::MissingImage, "-missing-image"},
        {Damage::SectionTablePastEnd, "-section-table-past-end"},
        {Damage::HugeImageSize, "-huge-image-size"},
        {Damage::HugeSectionSize, "-huge-section-size"},
        {Damage::NotPeOrNe, "-not-pe-or-ne"},
    };
    Seeds result;
    for (const auto &[format, formatName] : Formats) {
        ProgramWriter::Program damaged = program(format);
        for (const auto &[damage, damageName] : Damages) {
            damaged.damage = damage;
            result.append(
                {QByteArray(formatName) + damageName + ".exe", ProgramWriter::write(damaged)});
        }
    }
    // Far more groups than a program usually has, all of tiny images.
    ProgramWriter::Program many;
    for (quint16 id = 1; id <= 500; ++id)
        many.groups.append(group(IcoWriter::Type::Icon, id, {entry(8, 1)}));
    result.append({"pe32-many-groups.exe", ProgramWriter::write(many)});
    // Code before the resources, as in any real program: the resource section far from the start.
    ProgramWriter::Program large = program(Format::Pe32Plus);
    large.fileSize = 200 * 1024;
    result.append({"pe32plus-large.exe", ProgramWriter::write(large)});
    return result;
}

QByteArray cursorFrame(int size, QPoint hotSpot)
{
    return IcoWriter::write({pointer(size, hotSpot)}, IcoWriter::Type::Cursor);
}

AniWriter::Animation animation()
{
    AniWriter::Animation result;
    result.frames = {cursorFrame(32, {1, 1}), cursorFrame(32, {16, 16}), cursorFrame(16, {0, 15})};
    result.rates = {5, 10, 20, 40};
    result.sequence = {0, 1, 2, 1};
    result.title = "Busy";
    result.artist = "Trovella";
    return result;
}

Seeds animatedCursorSeeds()
{
    Seeds result;
    AniWriter::Animation plain;
    plain.frames = animation().frames;
    result.append({"plain.ani", AniWriter::write(plain)});
    result.append({"sequenced.ani", AniWriter::write(animation())});
    AniWriter::Animation reordered = animation();
    reordered.infoFirst = true;
    reordered.playOrderLast = true;
    result.append({"reordered.ani", AniWriter::write(reordered)});
    AniWriter::Animation icons = animation();
    IcoWriter::Entry png = entry(48, 32);
    png.png = true;
    icons.frames = {IcoWriter::write({entry(16, 4), entry(32, 32)}), IcoWriter::write({png})};
    icons.sequence = {1, 0};
    icons.rates = {};
    result.append({"icon-frames.ani", AniWriter::write(icons)});
    AniWriter::Animation counts = animation();
    counts.frameCount = 9;
    counts.stepCount = 0;
    counts.flags = 0;
    result.append({"counts-off.ani", AniWriter::write(counts)});
    AniWriter::Animation missing = animation();
    missing.sequence = {0, 5, 1, 2};
    result.append({"missing-frame.ani", AniWriter::write(missing)});
    AniWriter::Chunk oversized = AniWriter::riff(animation());
    oversized.child("fram").children.front().statedSize = 0xFFFFFFF0;
    result.append({"oversized-frame.ani", AniWriter::write(oversized)});
    AniWriter::Animation odd = animation();
    odd.title = "Odd";
    AniWriter::Chunk unpadded = AniWriter::riff(odd);
    unpadded.child("INFO").child("INAM").padded = false;
    result.append({"unpadded.ani", AniWriter::write(unpadded)});
    AniWriter::Animation many;
    for (int i = 0; i < 400; ++i)
        many.frames.append(cursorFrame(8, {i % 8, i / 8 % 8}));
    result.append({"many-frames.ani", AniWriter::write(many)});
    AniWriter::Animation large;
    for (const int size : {128, 96, 64})
        large.frames.append(IcoWriter::write({entry(size, 32)}));
    result.append({"large-frames.ani", AniWriter::write(large)});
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
    const QByteArray kind = argc == 3 ? QByteArray(argv[1]) : QByteArray();
    const bool sizePrefixed = kind == "--size-prefixed";
    Seeds all;
    if (argc == 2) {
        all = seeds() + largeSeeds();
    } else if (sizePrefixed) {
        all = seeds() + largeSeeds() + programSeeds() + animatedCursorSeeds();
    } else if (kind == "--programs") {
        all = programSeeds();
    } else if (kind == "--animated-cursors") {
        all = animatedCursorSeeds();
    } else {
        std::fputs("usage: fuzz_seeds [--size-prefixed | --programs | --animated-cursors] DIR\n",
                   stderr);
        return 2;
    }
    const QByteArray folder(argv[argc - 1]);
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
