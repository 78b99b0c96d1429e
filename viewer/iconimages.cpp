#include "viewer/iconimages.h"

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"

#include <algorithm>
#include <tuple>

static_assert(IconImages::NotAnIconFile == Picture::NotAnIconFile);
static_assert(IconImages::DamagedIconFile == Picture::DamagedIconFile);

namespace {
StoredForm storedForm(const ImageFormat &format)
{
    return {format.width, format.height, format.bitsPerPixel, format.kind == ImageKind::Png};
}

QString notDecodedText()
{
    return QStringLiteral("Not decoded: the images before it take all the memory the viewer "
                          "gives one file");
}
} // namespace

IconImages IconImages::read(const QByteArray &path)
{
    IconImages result;
    FileSource source(path);
    const IconDecoder::IconFile file(source);
    if (!file.isValid()) {
        result.m_failureCode = file.failure().errorCode;
        result.m_failureText = file.failure().errorText;
        return result;
    }
    const qsizetype listed = std::min(file.imageCount(), MaxImages);
    qint64 pixelsLeft = PixelBudget;
    for (qsizetype index = 0; index < listed; ++index) {
        IconImage image;
        const Checked<ImageFormat> format = file.imageFormat(index);
        if (!format) {
            image.failure = format.failure().errorText;
        } else if (qint64(format->width) * format->height > pixelsLeft) {
            image.form = storedForm(*format);
            image.failure = notDecodedText();
        } else {
            const Picture picture = file.decodeImage(index);
            image.form = storedForm(picture.isValid() ? picture.format : *format);
            image.image = picture.image;
            image.failure = picture.errorText;
            pixelsLeft -= qint64(picture.image.width()) * picture.image.height();
        }
        result.m_images.append(image);
    }
    if (file.imageCount() > listed) {
        result.m_unreadCount = file.imageCount() - listed;
        result.m_unreadReason = file.decodeImage(listed).errorText;
    }
    // A file none of whose images decodes is damaged throughout: it says so as the grid's loader
    // does, by its first image's failure.
    const auto sound = [](const IconImage &image) { return image.isSound(); };
    if (std::none_of(result.m_images.cbegin(), result.m_images.cend(), sound)) {
        const Picture first = file.decodeImage(0);
        result.m_failureCode = first.errorCode;
        result.m_failureText = first.errorText;
        result.m_images.clear();
    }
    return result;
}

std::optional<qsizetype> IconImages::largestSound() const
{
    std::optional<qsizetype> largest;
    const auto rank = [this](qsizetype index) {
        const StoredForm &form = *m_images[index].form;
        return std::make_tuple(qint64(form.width) * form.height, form.bitsPerPixel);
    };
    for (qsizetype index = 0; index < m_images.size(); ++index) {
        if (m_images[index].isSound() && (!largest || rank(index) > rank(*largest)))
            largest = index;
    }
    return largest;
}
