/*
 * Turns a file into the sections and images the viewer lists, in one pass by read(). It opens the
 * container, makes a section of each member, and lets readImages() fill it, with one pixel budget
 * and one image count running through all members. If no image decodes, the result becomes a
 * failure without sections; otherwise the main section and an animation's steps are added. The
 * remaining methods work on the stored result and do not go back to the file.
 */
#include "viewer/iconimages.h"

#include "decoder/iconcontainer.h"
#include "pictureimage/pictureimage.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace {
using IconDecoder::MemberName;

StoredForm storedForm(const ImageFormat &format)
{
    return {format.width, format.height, format.bitsPerPixel, format.kind == ImageKind::Png};
}

QString notDecodedText()
{
    return QStringLiteral("Not decoded: the images before it take all the memory the viewer "
                          "gives one file");
}

IconImages::Kind kindOf(IconDecoder::ContainerKind kind)
{
    switch (kind) {
    case IconDecoder::ContainerKind::Program:
        return IconImages::Kind::Program;
    case IconDecoder::ContainerKind::AnimatedCursor:
        return IconImages::Kind::AnimatedCursor;
    case IconDecoder::ContainerKind::IconFile:
        break;
    }
    // The last case breaks out to this return rather than having a default, so a compiler can
    // still warn of a kind the switch does not name, and the function has a result for every
    // value.
    return IconImages::Kind::IconFile;
}

IconSection::Kind kindOf(MemberName::Kind kind)
{
    switch (kind) {
    case MemberName::Kind::IconGroup:
        return IconSection::Kind::IconGroup;
    case MemberName::Kind::CursorGroup:
        return IconSection::Kind::CursorGroup;
    case MemberName::Kind::Frame:
        return IconSection::Kind::Frame;
    case MemberName::Kind::WholeFile:
        break;
    }
    return IconSection::Kind::WholeFile;
}

IconSection emptySection(const MemberName &name)
{
    IconSection section;
    section.kind = kindOf(name.kind);
    section.id = name.id;
    section.name = QString::fromStdString(name.name);
    return section;
}

bool hasSoundImage(const IconSection &section)
{
    return std::any_of(section.images.cbegin(), section.images.cend(),
                       [](const IconImage &image) { return image.isSound(); });
}

// Reads the icon's images in file order, decoding those that fit in what is left of the file's
// pixel budget.
void readImages(const IconDecoder::IconFile &file, IconSection &section, qint64 &pixelsLeft)
{
    // A failed image is still appended, with its reason, so an index in section.images is also the
    // image's index in the file.
    const std::size_t count = file.imageCount();
    const std::size_t listed = std::min(count, std::size_t(IconImages::MaxImages));
    for (std::size_t index = 0; index < listed; ++index) {
        IconImage image;
        if (const std::optional<IconDecoder::DirectoryEntry> entry = file.directoryEntry(index)) {
            image.byteSize = entry->byteSize;
            if (file.isCursor())
                image.hotSpot = QPoint(entry->hotSpot.x, entry->hotSpot.y);
        }
        // The format is read before anything is decoded, so an image too large for the budget is
        // turned away by its header's size alone. When even the header fails, form stays unset.
        const Checked<ImageFormat> format = file.imageFormat(index);
        if (!format) {
            image.failure = errorText(format.failure());
        } else if (qint64(format->width) * format->height > pixelsLeft) {
            image.form = storedForm(*format);
            image.failure = notDecodedText();
        } else {
            const Picture picture = file.decodeImage(index);
            // The decoded picture's format is preferred; an image that fails to decode keeps its
            // header's, so its size and depth can still be listed.
            image.form = storedForm(picture.isValid() ? picture.format : *format);
            image.image = toQImage(picture.image);
            image.failure = errorText(picture);
            pixelsLeft -= qint64(picture.image.width()) * picture.image.height();
        }
        section.images.append(image);
    }
    if (count > listed) {
        // Asking for the first image past the limit yields the decoder's own reason. A directory
        // of 300 images lists 256, leaves 44 unread and takes the reason from index 256.
        section.unreadCount = qsizetype(count - listed);
        section.unreadReason = errorText(file.decodeImage(listed));
    }
}
} // namespace

std::optional<qsizetype> IconSection::largestSound() const
{
    std::optional<qsizetype> largest;
    // May be called for sound images only, since it reads form without a check; readImages() sets
    // form whenever it decodes an image. The order of the && and || below keeps to that.
    const auto rank = [this](qsizetype index) {
        const StoredForm &form = *images[index].form;
        return std::make_tuple(qint64(form.width) * form.height, form.bitsPerPixel);
    };
    for (qsizetype index = 0; index < images.size(); ++index) {
        // Tuples compare pixels first, then depth: of two 48 x 48 images the one of 32 bits beats
        // the one of 8, but 64 x 64 at 4 bits beats both. The strict comparison keeps the earlier
        // of two equals.
        if (images[index].isSound() && (!largest || rank(index) > rank(*largest)))
            largest = index;
    }
    return largest;
}

IconImages IconImages::read(const QByteArray &path)
{
    IconImages result;
    const IconDecoder::ContainerFile file(path.toStdString());
    const IconDecoder::IconContainer &container = file.container();
    if (!container.isValid()) {
        result.setFailure(container.failure());
        return result;
    }
    result.m_kind = kindOf(container.kind());
    // Both totals are kept outside the loop because the limits hold for the whole file, not for
    // each section.
    qint64 pixelsLeft = PixelBudget;
    qsizetype imagesListed = 0;
    // Why the first icon without a sound image has none: the file's failure, should no icon
    // have one.
    std::optional<Picture> firstFailure;
    const std::size_t count = container.memberCount();
    result.m_unlistedSections = qsizetype(container.membersCutOff());
    if (result.m_unlistedSections > 0)
        result.m_unlistedReason = errorText(container.cutOffReason());
    for (std::size_t member = 0; member < count; ++member) {
        // Tested between sections, so a section once begun is listed in full: with 8191 images
        // listed, one more section of up to 256 still follows. The members left are added to those
        // the container cut off, and this reason replaces the container's.
        if (imagesListed >= MaxListedImages) {
            result.m_unlistedSections += qsizetype(count - member);
            result.m_unlistedReason = QStringLiteral("the viewer lists at most ") +
                                      QString::number(MaxListedImages) +
                                      QStringLiteral(" images of a file");
            break;
        }
        IconSection section = emptySection(container.memberName(member));
        // Must live until the end of the round, as the icons are reached through it.
        const std::unique_ptr<IconDecoder::MemberFile> opened = container.open(member);
        const IconDecoder::IconFile &icons = opened->icons();
        if (icons.isValid())
            readImages(icons, section, pixelsLeft);
        else
            section.failure = errorText(icons.failure());
        // An icon none of whose images decodes is damaged throughout: it says so as the grid's
        // loader does, by its first image's failure.
        if (!firstFailure && !hasSoundImage(section))
            firstFailure = icons.isValid() ? icons.decodeImage(0) : icons.failure();
        imagesListed += section.images.size();
        result.m_sections.append(std::move(section));
    }
    // Also true when there are no sections at all; firstFailure is then unset and the file counts
    // as not an icon file.
    if (std::none_of(result.m_sections.cbegin(), result.m_sections.cend(), hasSoundImage)) {
        result.setFailure(firstFailure.value_or(Picture::notAnIconFile()));
        result.m_sections.clear();
        return result;
    }
    result.m_mainSection = qsizetype(container.mainMember());
    // Without an animation the steps, title and artist stay empty.
    if (const IconDecoder::AnimatedCursor *animation = container.animation()) {
        for (const IconDecoder::AnimationStep &step : animation->steps())
            result.m_steps.append({qsizetype(step.frame), step.jiffies});
        result.m_title = QString::fromStdString(animation->title());
        result.m_artist = QString::fromStdString(animation->artist());
    }
    return result;
}

void IconImages::setFailure(const Picture &failure)
{
    // failed() tests this code, so it is what marks the file as failed; the text only explains it.
    m_failureCode = failure.errorNumber();
    m_failureText = errorText(failure);
}

qsizetype IconImages::imageCount() const
{
    qsizetype count = 0;
    for (const IconSection &section : m_sections)
        count += section.images.size();
    return count;
}

qint64 IconImages::pixelBytes() const
{
    qint64 bytes = 0;
    for (const IconSection &section : m_sections) {
        for (const IconImage &image : section.images)
            bytes += image.image.sizeInBytes();
    }
    return bytes;
}

std::optional<ImagePlace> IconImages::firstShown() const
{
    // The main section may lie past the end of the list when the listing stopped early. Then, or
    // when it has no sound image, the sections are searched in order.
    if (m_mainSection < m_sections.size()) {
        if (const std::optional<qsizetype> image = m_sections[m_mainSection].largestSound())
            return ImagePlace{m_mainSection, *image};
    }
    for (qsizetype section = 0; section < m_sections.size(); ++section) {
        if (const std::optional<qsizetype> image = m_sections[section].largestSound())
            return ImagePlace{section, *image};
    }
    return std::nullopt;
}
