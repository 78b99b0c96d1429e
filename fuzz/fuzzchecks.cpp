#include "fuzz/fuzzchecks.h"

#include "decoder/iconfile.h"

#include <cstdlib>
#include <filesystem>

namespace FuzzChecks {
namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

bool isDecoderFailure(int code)
{
    return code == Picture::NotAnIconFile || code == Picture::DamagedIconFile ||
           code == Picture::OutOfMemory;
}

} // namespace

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void silenceQt()
{
    qInstallMessageHandler(dropMessage);
}

void checkImage(const Picture &decoded)
{
    if (!decoded.isValid()) {
        require(isDecoderFailure(decoded.errorCode) && decoded.image.isNull());
        return;
    }
    const QImage &image = decoded.image;
    require(image.format() == QImage::Format_ARGB32);
    require(image.width() == decoded.format.width && image.height() == decoded.format.height);
    require(image.width() <= MaxImageSide && image.height() <= MaxImageSide);
}

void checkCell(const Picture &picture, qreal devicePixelRatio)
{
    if (!picture.isValid()) {
        require(isDecoderFailure(picture.errorCode));
        return;
    }
    const int cell = IconDecoder::cellPixels(devicePixelRatio);
    require(picture.image.width() <= cell && picture.image.height() <= cell);
}

void requireSame(const Picture &a, const Picture &b)
{
    require(a.errorCode == b.errorCode && a.errorText == b.errorText && a.image == b.image);
}

QByteArray scratchFolder()
{
    // Made on first use, removed by exit(), which libFuzzer calls at the end of a run.
    struct Folder
    {
        Folder()
        {
            const char *temporary = std::getenv("TMPDIR");
            path =
                QByteArray(temporary && *temporary ? temporary : "/tmp") + "/trovella-fuzz.XXXXXX";
            require(::mkdtemp(path.data()) != nullptr);
        }
        ~Folder() { std::filesystem::remove_all(path.constData()); }
        QByteArray path;
    };
    static const Folder folder;
    return folder.path;
}

} // namespace FuzzChecks
