// ico2png IN.ico SIZE OUT.png
// Writes the SIZE x SIZE image of an icon file as PNG, decoded by the program's own loader, for
// the desktop's icon theme. A build tool: users' machines need nothing else to draw the icons.
#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "frmicon/cellranking.h"
#include "pictureimage/pictureimage.h"
#include "tools/pngfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "ico2png: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool sizeIsNumber = false;
    const int size = args.size() == 4 ? args[2].toInt(&sizeIsNumber) : 0;
    if (!sizeIsNumber || size <= 0) {
        std::fputs("usage: ico2png IN.ico SIZE OUT.png\n", stderr);
        return 2;
    }

    // The image a cell of SIZE x SIZE device pixels would pick: that size itself, if the file
    // holds it.
    FileSource source(QFile::encodeName(args[1]).toStdString());
    const Picture picture = CellRanking::decodeForCell(IconDecoder::IconFile(source), size);
    if (!picture.isValid())
        return fail(args[1] + u": " + errorText(picture));
    const QImage image = toQImage(picture.image);
    if (image.size() != QSize(size, size))
        return fail(args[1] + u": holds no " + args[2] + u" x " + args[2] + u" image");
    const QString failure = PngFile::write(image, QFile::encodeName(args[3]));
    if (!failure.isEmpty())
        return fail(args[3] + u": cannot be written: " + failure);
    return 0;
}
