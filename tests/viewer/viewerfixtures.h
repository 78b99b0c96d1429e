#pragma once

// Icon files for the viewer's tests, written by our encoder into a folder of the test's own.

#include "tools/icowriter.h"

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

} // namespace ViewerFixtures
