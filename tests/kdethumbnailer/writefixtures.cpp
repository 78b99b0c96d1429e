// kdethumbnailer_fixtures FOLDER: writes the icons the KIO plug-in's test draws, with our
// encoder, which needs Qt 6, while the plug-in and its test build with the Qt of the release's
// KDE Frameworks. FOLDER/cases.tsv names each file with the thumbnail it should give when asked
// for a size of at least 48: its side (0 for none) and the colour of its right half, the left
// half being transparent; asked for less, the image is scaled down to that size.

#include "tests/thumbnailer/thumbnailfixtures.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

using namespace ThumbnailFixtures;

struct Fixture
{
    QString fileName;
    QByteArray content;
    int side;
    QRgb colour;
};

// A PNG entry's stream cut off halfway.
QByteArray truncated(const QByteArray &file)
{
    return file.left(file.size() / 2);
}

// The only entry's image said to start past the end of the file.
QByteArray entryPastTheEnd(QByteArray file)
{
    constexpr qsizetype ImageOffset = 6 + 12;
    file[ImageOffset + 3] = char(0x7f);
    return file;
}

QList<Fixture> fixtures()
{
    const QByteArray pngIcon = IcoWriter::write({png(256, 256, Red)});
    return {
        {QStringLiteral("PNG after bitmaps.ico"),
         IcoWriter::write({bitmap(16, Blue, 32), bitmap(32, Green, 8), png(256, 256, Red)}), 256,
         Red},
        {QStringLiteral("mask alone.ico"), zeroAlphaIcon(48, Yellow), 48, Yellow},
        {QStringLiteral("16 px only.ico"), IcoWriter::write({bitmap(16, Blue, 32)}), 16, Blue},
        {QStringLiteral("pointer.cur"),
         IcoWriter::write({bitmap(32, Blue, 32)}, IcoWriter::Type::Cursor), 32, Blue},
        {QStringLiteral("program.exe"), program(ProgramWriter::Format::Pe32), 256, Red},
        {QStringLiteral("animated.ani"), animatedCursor(), 32, Green},
        {QStringLiteral("truncated PNG.ico"), truncated(pngIcon), 0, 0},
        {QStringLiteral("entry past the end.ico"),
         entryPastTheEnd(IcoWriter::write({bitmap(32, Blue, 32)})), 0, 0},
    };
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: kdethumbnailer_fixtures FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fputs("kdethumbnailer_fixtures: cannot make the folder\n", stderr);
        return 1;
    }
    QByteArray table;
    for (const Fixture &fixture : fixtures()) {
        if (!writeFile(folder.filePath(fixture.fileName), fixture.content)) {
            std::fputs("kdethumbnailer_fixtures: cannot write a fixture\n", stderr);
            return 1;
        }
        table += fixture.fileName.toUtf8() + '\t' + QByteArray::number(fixture.side) + '\t' +
                 QByteArray::number(fixture.colour, 16) + '\n';
    }
    if (!writeFile(folder.filePath(QStringLiteral("cases.tsv")), table)) {
        std::fputs("kdethumbnailer_fixtures: cannot write cases.tsv\n", stderr);
        return 1;
    }
    return 0;
}
