#pragma once

// Icon files, programs and animated cursors for the viewer's tests, written by our encoders into
// a folder of the test's own.

#include "tools/aniwriter.h"
#include "tools/icowriter.h"
#include "tools/programwriter.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace ViewerFixtures {

// Diagonal stripes of a few colours, every fifth diagonal transparent: rows, columns and
// transparency all show, and the image's own colours fit a 4-bit palette.
inline QImage stripes(int side, int first = 0)
{
    static const QRgb colours[] = {qRgb(0xd0, 0x20, 0x20), qRgb(0x20, 0x90, 0x20),
                                   qRgb(0x20, 0x40, 0xc0), qRgb(0xf0, 0xd0, 0x30)};
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int diagonal = x + y + first;
            image.setPixel(x, y, diagonal % 5 == 4 ? qRgba(0, 0, 0, 0) : colours[diagonal % 4]);
        }
    }
    return image;
}

inline IcoWriter::Entry bitmap(int side, int bitsPerPixel)
{
    IcoWriter::Entry entry;
    entry.image = stripes(side, bitsPerPixel);
    entry.bitsPerPixel = bitsPerPixel;
    return entry;
}

inline IcoWriter::Entry png(int side)
{
    IcoWriter::Entry entry = bitmap(side, 32);
    entry.png = true;
    entry.mask = false;
    return entry;
}

// A PNG entry cut short inside its image data.
inline IcoWriter::Entry truncatedPng(int side)
{
    IcoWriter::Entry entry = png(side);
    entry.pixels = IcoWriter::imageData(entry).left(60);
    return entry;
}

// A bitmap entry whose colour bits end early.
inline IcoWriter::Entry truncatedBitmap(int side)
{
    IcoWriter::Entry entry = bitmap(side, 32);
    entry.pixels = QByteArray(16, '\x7f');
    entry.mask = false;
    return entry;
}

// The icon with its `index`th image's header claiming a bit depth that does not exist.
inline QByteArray withUnknownDepth(QByteArray icon, int index)
{
    const quint32 offset = qFromLittleEndian<quint32>(icon.constData() + 6 + 16 * index + 12);
    qToLittleEndian<quint16>(7, icon.data() + offset + 14);
    return icon;
}

// A folder of the test's own, removed with it.
class IconFolder
{
public:
    QString path() const { return m_folder.path(); }
    QString filePath(const QString &name) const { return QDir(path()).filePath(name); }

    // Writes `content` as `name`; its path as bytes, as the viewer is handed it.
    QByteArray write(const QString &name, const QByteArray &content) const
    {
        QFile file(filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write a fixture");
        return QFile::encodeName(file.fileName());
    }

private:
    QTemporaryDir m_folder;
};

// A multi-size icon as applications ship them: bitmaps first, the large PNG last.
inline QList<IcoWriter::Entry> applicationEntries()
{
    return {bitmap(16, 8), bitmap(32, 32), bitmap(48, 32), png(256)};
}

inline QByteArray applicationIcon()
{
    return IcoWriter::write(applicationEntries());
}

// The bytes the directory counts for the entry.
inline QString byteCount(const IcoWriter::Entry &entry)
{
    return QString::number(IcoWriter::imageData(entry).size()) + QStringLiteral(" bytes");
}

// A cursor's image, its tip at `hotSpot`.
inline IcoWriter::Entry pointer(int side, int bitsPerPixel, QPoint hotSpot)
{
    IcoWriter::Entry entry = bitmap(side, bitsPerPixel);
    entry.hotSpot = hotSpot;
    return entry;
}

// A program with icon and cursor groups, named and numbered, written in another order than the
// one they are listed in: named groups first, then IDs from the lowest, icon groups before
// cursor groups.
inline ProgramWriter::Program
sampleProgram(ProgramWriter::Format format = ProgramWriter::Format::Pe32)
{
    using ProgramWriter::Group;
    const auto icon = IcoWriter::Type::Icon;
    const auto cursor = IcoWriter::Type::Cursor;
    ProgramWriter::Program program;
    program.format = format;
    program.groups = {
        Group{cursor, 32512, 0x0409, {pointer(32, 1, {5, 7})}},
        Group{icon, 101, 0x0409, {bitmap(16, 4), bitmap(32, 32)}},
        Group{cursor,
              QStringLiteral("HAND"),
              0x0409,
              {pointer(32, 1, {9, 1}), pointer(48, 32, {20, 3})}},
        Group{icon, QStringLiteral("MAINICON"), 0x0409, {png(48)}},
    };
    program.resources = {ProgramWriter::Resource{ProgramWriter::ResourceType::Version, 1, 0x0409,
                                                 QByteArray(40, 'v')}};
    return program;
}

// The frames of sampleAnimation(), each a cursor of its own colours and hot spot.
inline QList<IcoWriter::Entry> animationFrames()
{
    return {pointer(32, 32, {3, 4}), pointer(32, 8, {10, 20}), pointer(32, 4, {31, 0})};
}

// Three frames played 1, 0, 2, 0 (from 0), for 6, 12, 3 and 30 jiffies: 100, 200, 50 and
// 500 ms.
inline AniWriter::Animation sampleAnimation()
{
    AniWriter::Animation animation;
    for (const IcoWriter::Entry &frame : animationFrames())
        animation.frames << IcoWriter::write({frame}, IcoWriter::Type::Cursor);
    animation.sequence = {1, 0, 2, 0};
    animation.rates = {6, 12, 3, 30};
    animation.title = "Busy";
    animation.artist = "Trovella";
    return animation;
}

} // namespace ViewerFixtures
