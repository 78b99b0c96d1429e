// makesamples FOLDER
// Writes the sample folder: icons of every depth and size, with and without masks, PNG
// entries, several images to a file, and a few files that are not icons or are damaged, so a
// first run shows three pages, the placeholders and their messages.
#include "samples/motifs.h"
#include "tools/icowriter.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QtEndian>

#include <cstdio>

namespace {

using IcoWriter::Entry;

struct Sample
{
    QString name;
    QByteArray content;
};

const QList<int> Depths = {1, 4, 8, 16, 24, 32};
const QList<int> Sizes = {16, 24, 32, 48, 64, 256};

// An entry of `bitsPerPixel` bits for the picture, reduced to what that depth can hold.
Entry entryAt(const QImage &image, int bitsPerPixel, bool mask = true)
{
    Entry entry;
    entry.bitsPerPixel = bitsPerPixel;
    entry.mask = mask;
    if (bitsPerPixel == 1)
        entry.palette = Motifs::monochromePalette();
    else if (bitsPerPixel == 4)
        entry.palette = IcoWriter::standardPalette16();
    else if (bitsPerPixel == 8)
        entry.palette = Motifs::palette256();
    const QImage picture = mask ? image : Motifs::onTile(image);
    entry.image = bitsPerPixel == 32 ? picture : Motifs::reduced(picture, entry.palette);
    return entry;
}

QByteArray icon(const Entry &entry)
{
    return IcoWriter::write({entry});
}

int hueFor(int index)
{
    return index * 47 % 360;
}

// Every depth at every size: "4bit-48.ico".
void addDepthsAndSizes(QList<Sample> &samples)
{
    int index = 0;
    for (int depth : Depths)
        for (int size : Sizes) {
            const QImage image = Motifs::motif(index, hueFor(index), size);
            samples.append(
                {QStringLiteral("%1bit-%2.ico").arg(depth).arg(size), icon(entryAt(image, depth))});
            ++index;
        }
}

// The ways of storing one 32 x 32 image that the decoder must tell apart.
void addStorageVariants(QList<Sample> &samples)
{
    int index = 0;
    for (int depth : Depths) {
        const QImage image = Motifs::motif(index, hueFor(index + 100), 32);
        samples.append(
            {QStringLiteral("%1bit-nomask.ico").arg(depth), icon(entryAt(image, depth, false))});
        ++index;
    }

    // Every alpha value 0, as older programs wrote 32-bit icons: the AND mask gives the
    // transparency. The bits follow the 6-byte header, one 16-byte entry and a 40-byte header.
    constexpr qsizetype FirstPixel = 6 + 16 + 40;
    QByteArray maskOnly = icon(entryAt(Motifs::motif(3, 200, 32), 32));
    for (qsizetype alpha = FirstPixel + 3; alpha < FirstPixel + 32 * 32 * 4; alpha += 4)
        maskOnly[alpha] = 0;
    samples.append({QStringLiteral("32bit-maskonly.ico"), maskOnly});

    for (int depth : {16, 32}) {
        Entry fields = entryAt(Motifs::motif(depth, hueFor(depth), 32), depth);
        fields.bitfields = true;
        samples.append({QStringLiteral("%1bit-fields.ico").arg(depth), icon(fields)});
    }
    for (int headerSize : {108, 124}) {
        Entry header = entryAt(Motifs::motif(headerSize, hueFor(headerSize), 32), 32);
        header.headerSize = headerSize;
        samples.append({QStringLiteral("32bit-hdr%1.ico").arg(headerSize), icon(header)});
    }
}

void addPngEntries(QList<Sample> &samples)
{
    int index = 5;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        Entry entry = entryAt(Motifs::motif(index, hueFor(index + 7), size), 32);
        entry.png = true;
        samples.append({QStringLiteral("png-%1.ico").arg(size), icon(entry)});
        ++index;
    }
}

// Several images in a file, as applications ship them: the cell takes the 32 x 32 one with the
// most colours.
void addFamilies(QList<Sample> &samples)
{
    for (int family = 1; family <= 8; ++family) {
        const int hue = hueFor(family * 5);
        QList<Entry> entries;
        for (int size : Sizes) {
            Entry entry = entryAt(Motifs::motif(family, hue, size), 32);
            entry.png = size == 256;
            entries.append(entry);
        }
        entries.append(entryAt(Motifs::motif(family, hue, 32), 4));
        entries.append(entryAt(Motifs::motif(family, hue, 32), 8));
        samples.append({QStringLiteral("family-%1.ico").arg(family), IcoWriter::write(entries)});
    }
}

void addLetters(QList<Sample> &samples)
{
    for (char c = 'A'; c <= 'Z'; ++c) {
        const int index = c - 'A';
        const QImage image = Motifs::letter(QLatin1Char(c), hueFor(index * 3), 32);
        samples.append({QStringLiteral("letter-%1.ico").arg(QLatin1Char(c)),
                        icon(entryAt(image, Depths.at(1 + index % 5)))});
    }
}

void addShapes(QList<Sample> &samples)
{
    for (int shape = 1; shape <= 36; ++shape) {
        const QImage image = Motifs::motif(shape, hueFor(shape * 11), 32);
        samples.append({QStringLiteral("shape-%1.ico").arg(shape), icon(entryAt(image, 32))});
    }
}

// Other images under an .ico name are shown as what they are.
void addOtherImages(QList<Sample> &samples)
{
    samples.append({QStringLiteral("really-a-png.ico"),
                    IcoWriter::imageFile(Motifs::motif(9, 40, 32), "PNG")});
    samples.append({QStringLiteral("really-a-bmp.ico"),
                    IcoWriter::imageFile(Motifs::onTile(Motifs::motif(4, 280, 32)), "BMP")});
}

void putU16(QByteArray &bytes, qsizetype at, quint16 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

void putU32(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Files the program reports and replaces with its placeholders.
void addBrokenFiles(QList<Sample> &samples)
{
    samples.append({QStringLiteral("invalid-text.ico"),
                    QByteArrayLiteral("This is a text file with an icon's name.\n")});
    samples.append({QStringLiteral("invalid-empty.ico"), QByteArray()});
    QByteArray bitmapGarbage = QByteArrayLiteral("BM");
    for (int i = 0; i < 62; ++i)
        bitmapGarbage.append(char(i * 37 + 11));
    samples.append({QStringLiteral("invalid-bitmap.ico"), bitmapGarbage});

    // The directory entry is 16 bytes after the 6-byte header; the image data starts at 22.
    constexpr qsizetype EntryOffsetField = 6 + 12;
    constexpr qsizetype BitCountField = 22 + 14;
    const QByteArray sound = icon(entryAt(Motifs::motif(0, 10, 32), 32));
    samples.append({QStringLiteral("damaged-cut.ico"), sound.first(sound.size() / 2)});
    QByteArray badOffset = sound;
    putU32(badOffset, EntryOffsetField, quint32(sound.size() + 4096));
    samples.append({QStringLiteral("damaged-offset.ico"), badOffset});
    QByteArray badDepth = sound;
    putU16(badDepth, BitCountField, 7);
    samples.append({QStringLiteral("damaged-depth.ico"), badDepth});
}

QList<Sample> allSamples()
{
    QList<Sample> samples;
    addDepthsAndSizes(samples);
    addStorageVariants(samples);
    addPngEntries(samples);
    addFamilies(samples);
    addLetters(samples);
    addShapes(samples);
    addOtherImages(samples);
    addBrokenFiles(samples);
    return samples;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    // The letters need fonts, hence a GUI application; the build has no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fputs("usage: makesamples FOLDER\n", stderr);
        return 2;
    }
    QDir folder(app.arguments().at(1));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "makesamples: cannot make %s\n", qPrintable(folder.path()));
        return 1;
    }
    // Samples that were renamed or dropped must not linger among the new ones.
    for (const QString &stale : folder.entryList({QStringLiteral("*.ico")}, QDir::Files))
        folder.remove(stale);
    for (const Sample &sample : allSamples()) {
        if (!writeFile(folder.filePath(sample.name), sample.content)) {
            std::fprintf(stderr, "makesamples: cannot write %s\n", qPrintable(sample.name));
            return 1;
        }
    }
    return 0;
}
