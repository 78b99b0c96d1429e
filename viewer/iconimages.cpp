/*
 * Reads an icon file into the list the viewer shows, with a form, a picture or a failure text for
 * each image. read() lists at most MaxImages and spends one pixel budget across them in file
 * order. If no listed image is sound, the whole result becomes a failure and the list is emptied.
 */
#include "viewer/iconimages.h"

#include "decoder/bytesource.h"
#include "decoder/iconfile.h"
#include "pictureimage/pictureimage.h"

#include <algorithm>
#include <tuple>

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
    FileSource source(path.toStdString());
    const IconDecoder::IconFile file(source);
    if (!file.isValid()) {
        result.setFailure(file.failure());
        return result;
    }
    const std::size_t count = file.imageCount();
    const std::size_t listed = std::min(count, std::size_t(MaxImages));
    qint64 pixelsLeft = PixelBudget;
    for (std::size_t index = 0; index < listed; ++index) {
        IconImage image;
        if (const std::optional<IconDecoder::DirectoryEntry> entry = file.directoryEntry(index)) {
            image.byteSize = entry->byteSize;
            // In the ICO format these directory fields hold a hot spot for cursors only; icons
            // keep planes and bit count there.
            if (file.isCursor())
                image.hotSpot = QPoint(entry->hotSpot.x, entry->hotSpot.y);
        }
        const Checked<ImageFormat> format = file.imageFormat(index);
        if (!format) {
            // The cost is checked before decoding and widened to 64 bits: a 256x256 image needs
            // 65536 pixels. One that does not fit spends nothing, so a smaller one after it may
            // still be decoded.
            image.failure = errorText(format.failure());
        } else if (qint64(format->width) * format->height > pixelsLeft) {
            image.form = storedForm(*format);
            image.failure = notDecodedText();
        } else {
            const Picture picture = file.decodeImage(index);
            image.form = storedForm(picture.isValid() ? picture.format : *format);
            image.image = toQImage(picture.image);
            image.failure = errorText(picture);
            // Charges the size of the picture really decoded, not the one announced.
            pixelsLeft -= qint64(picture.image.width()) * picture.image.height();
        }
        result.m_images.append(image);
    }
    if (count > listed) {
        result.m_unreadCount = qsizetype(count - listed);
        // The first image past the list supplies the reason given for all the unread ones.
        result.m_unreadReason = errorText(file.decodeImage(listed));
    }
    // A file none of whose images decodes is damaged throughout: it says so as the grid's loader
    // does, by its first image's failure.
    const auto sound = [](const IconImage &image) { return image.isSound(); };
    if (std::none_of(result.m_images.cbegin(), result.m_images.cend(), sound)) {
        result.setFailure(file.decodeImage(0));
        result.m_images.clear();
    }
    return result;
}

void IconImages::setFailure(const Picture &failure)
{
    m_failureCode = failure.errorNumber();
    m_failureText = errorText(failure);
}

std::optional<qsizetype> IconImages::largestSound() const
{
    std::optional<qsizetype> largest;
    const auto rank = [this](qsizetype index) {
        // Reads form unchecked, so rank() may be called only for images that passed isSound().
        const StoredForm &form = *m_images[index].form;
        return std::make_tuple(qint64(form.width) * form.height, form.bitsPerPixel);
    };
    for (qsizetype index = 0; index < m_images.size(); ++index) {
        // Area decides first, then depth: of two 32x32 images the 32-bit one beats the 8-bit one.
        // The strict > keeps the earlier image on a full tie.
        if (m_images[index].isSound() && (!largest || rank(index) > rank(*largest)))
            largest = index;
    }
    return largest;
}
