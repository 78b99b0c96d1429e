#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// A small encoder for animated cursors (.ani): a RIFF file of form ACON whose frames are .ico or
// .cur files (IcoWriter::write makes them). Like IcoWriter it writes what it is told, so tests
// can take a sound file's chunks and break them on purpose before writing.
namespace AniWriter {

// A RIFF chunk: a plain one with data of its own, or a list ("LIST", or the file's "RIFF") of a
// form and chunks.
struct Chunk
{
    QByteArray name; // four characters
    QByteArray data; // a plain chunk's
    QByteArray form; // a list's four characters
    QList<Chunk> children;
    // Written in place of the size the chunk has.
    std::optional<quint32> statedSize;
    // Whether an odd-sized chunk is followed by the pad byte it should have.
    bool padded = true;

    static Chunk plain(const QByteArray &name, const QByteArray &data);
    static Chunk list(const QByteArray &form, const QList<Chunk> &children,
                      const QByteArray &name = "LIST");

    // The first child of that name, or the first list of that form; it must be there.
    Chunk &child(QByteArrayView nameOrForm);
    void removeChild(QByteArrayView nameOrForm);
};

QByteArray write(const Chunk &chunk);

struct Animation
{
    QList<QByteArray> frames; // each the bytes of an .ico or .cur
    quint32 jiffies = 10;     // anih's rate, in 1/60 s
    QList<quint32> rates;     // a `rate` chunk when not empty
    QList<quint32> sequence;  // a `seq ` chunk when not empty
    // A LIST INFO with INAM and IART when either is set, the bytes as they are, each ended by
    // a NUL; before the anih header, as Windows' own cursors have it, or after the frames.
    QByteArray title;
    QByteArray artist;
    bool infoFirst = false;
    // The rate and seq chunks after the frames rather than before them.
    bool playOrderLast = false;
    // In place of the anih's nFrames, nSteps and flags that the chunks make.
    std::optional<quint32> frameCount;
    std::optional<quint32> stepCount;
    std::optional<quint32> flags;
};

// The file's RIFF chunk, for a test to change before writing it.
Chunk riff(const Animation &animation);
QByteArray write(const Animation &animation);

} // namespace AniWriter
