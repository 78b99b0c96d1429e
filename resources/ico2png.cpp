// ico2png IN.ico SIZE OUT.png
// Writes the SIZE x SIZE image of an icon file as PNG, decoded by the program's own loader, for
// the desktop's icon theme. A build tool: users' machines need nothing else to draw the icons.
#include "decoder/pictureloader.h"
#include "pngfile/pngfile.h"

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

    // The loader picks the image nearest 32 x 32 device pixels; at this ratio that is SIZE x SIZE.
    const Picture picture = loadPicture(QFile::encodeName(args[1]), size / 32.0);
    if (!picture.isValid())
        return fail(args[1] + u": " + picture.errorText);
    const QImage &image = picture.image;
    if (image.size() != QSize(size, size))
        return fail(args[1] + u": holds no " + args[2] + u" x " + args[2] + u" image");
    const PixelView pixels{reinterpret_cast<const std::uint32_t *>(image.constBits()), size, size,
                           image.bytesPerLine() / 4};
    const std::string failure = PngFile::write(pixels, QFile::encodeName(args[3]).toStdString());
    if (!failure.empty())
        return fail(args[3] + u": cannot be written: " + QString::fromStdString(failure));
    return 0;
}
