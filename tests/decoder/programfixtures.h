#pragma once

// Programs for the decoder's tests, and the comparison of a program's group with the icon file
// it stands for.

#include "decoder/iconcontainer.h"
#include "tests/decoder/icofixtures.h"
#include "tools/programwriter.h"

#include <QByteArray>

#include <string>

namespace ProgramFixtures {

// A container read from bytes in memory.
struct ContainerBytes
{
    explicit ContainerBytes(const QByteArray &content)
        : data(content)
        , source(byteView(data))
        , container(source)
    {
    }

    QByteArray data;
    MemorySource source;
    IconDecoder::IconContainer container;
};

inline QByteArray text(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes);
}

inline QByteArray describe(const Picture &failure)
{
    return QByteArray::number(failure.errorNumber()) + ' ' + text(failure.errorText);
}

inline QByteArray describe(const ImageFormat &format)
{
    return QByteArray::number(format.width) + 'x' + QByteArray::number(format.height) + ' ' +
           QByteArray::number(format.bitsPerPixel) +
           (format.kind == ImageKind::Png ? " png" : " bmp");
}

// Where two icon files' images differ, empty when they do not: their count and kind, and each
// image's format, hot spot, and pixels or failure.
inline QByteArray difference(const IconDecoder::IconFile &actual,
                             const IconDecoder::IconFile &expected)
{
    if (actual.isValid() != expected.isValid() ||
        actual.failure().errorCode != expected.failure().errorCode)
        return "file: " + describe(actual.failure()) + ", expected " + describe(expected.failure());
    if (actual.isCursor() != expected.isCursor())
        return actual.isCursor() ? "a cursor, expected an icon" : "an icon, expected a cursor";
    if (actual.imageCount() != expected.imageCount())
        return QByteArray::number(qulonglong(actual.imageCount())) + " images, expected " +
               QByteArray::number(qulonglong(expected.imageCount()));
    for (std::size_t i = 0; i < expected.imageCount(); ++i) {
        const QByteArray where = "image " + QByteArray::number(qulonglong(i)) + ": ";
        const auto format = actual.imageFormat(i);
        const auto expectedFormat = expected.imageFormat(i);
        const QByteArray got = format ? describe(*format) : describe(format.failure());
        const QByteArray wanted =
            expectedFormat ? describe(*expectedFormat) : describe(expectedFormat.failure());
        if (got != wanted)
            return where + got + ", expected " + wanted;
        const auto entry = actual.directoryEntry(i);
        const auto expectedEntry = expected.directoryEntry(i);
        if (entry.has_value() != expectedEntry.has_value())
            return where + (entry ? "has" : "lacks") + " a directory entry";
        if (entry && (entry->hotSpot.x != expectedEntry->hotSpot.x ||
                      entry->hotSpot.y != expectedEntry->hotSpot.y))
            return where + "hot spot " + QByteArray::number(entry->hotSpot.x) + ',' +
                   QByteArray::number(entry->hotSpot.y) + ", expected " +
                   QByteArray::number(expectedEntry->hotSpot.x) + ',' +
                   QByteArray::number(expectedEntry->hotSpot.y);
        const Picture picture = actual.decodeImage(i);
        const Picture expectedPicture = expected.decodeImage(i);
        if (picture.errorCode != expectedPicture.errorCode)
            return where + describe(picture) + ", expected " + describe(expectedPicture);
        if (picture.isValid()) {
            const QByteArray pixels = IcoFixtures::difference(
                IcoFixtures::normalised(IcoFixtures::imageOf(picture)),
                IcoFixtures::normalised(IcoFixtures::imageOf(expectedPicture)));
            if (!pixels.isEmpty())
                return where + pixels;
        }
    }
    return {};
}

// In a test function: fails it where the two icon files' images differ.
#define COMPARE_ICONS(actual, expected)                                                            \
    do {                                                                                           \
        const QByteArray iconDifference = ProgramFixtures::difference(actual, expected);           \
        QVERIFY2(iconDifference.isEmpty(), iconDifference.constData());                            \
    } while (false)

// How a container refuses a program, or one of its icons: the whole file's failure, else its
// main icon's, else that of the first of its images that fails; a valid Picture when none does.
inline Picture refusal(const IconDecoder::IconContainer &container)
{
    if (!container.isValid())
        return container.failure();
    const auto member = container.open(container.mainMember());
    const IconDecoder::IconFile &icons = member->icons();
    if (!icons.isValid())
        return icons.failure();
    for (std::size_t i = 0; i < icons.imageCount(); ++i) {
        Picture picture = icons.decodeImage(i);
        if (!picture.isValid())
            return picture;
    }
    return {};
}

} // namespace ProgramFixtures
