/*
 * Builds an animated cursor in two steps: riff() turns an Animation into a tree of chunks, and
 * write() turns that tree into bytes, depth first. Between the two a caller can change chunks
 * through child() and removeChild(); sizes are worked out only on writing, so they follow such
 * changes. Nothing here checks that counts, rates and sequence agree with the frames.
 */
#include "tools/aniwriter.h"

#include <QtEndian>

#include <algorithm>

namespace AniWriter {
namespace {

// Nine 32-bit fields, the size itself among them: 9 * 4 = 36.
constexpr quint32 AnihSize = 36;
constexpr quint32 IconFlag = 1;     // AF_ICON: the frames are icon chunks
constexpr quint32 SequenceFlag = 2; // AF_SEQUENCE: a seq chunk gives the play order

void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

QByteArray entries(const QList<quint32> &values)
{
    QByteArray out;
    for (const quint32 value : values)
        appendU32(out, value);
    return out;
}

// The form alone tells the two kinds apart: a list given an empty form would be written as a plain
// chunk, without its children.
bool isList(const Chunk &chunk)
{
    return !chunk.form.isEmpty();
}

// Lists match by form only, so "fram" finds the frames and "LIST" does not.
qsizetype indexOf(const QList<Chunk> &chunks, QByteArrayView nameOrForm)
{
    const auto found = std::find_if(chunks.cbegin(), chunks.cend(), [&](const Chunk &chunk) {
        return isList(chunk) ? chunk.form == nameOrForm : chunk.name == nameOrForm;
    });
    Q_ASSERT(found != chunks.cend());
    return found - chunks.cbegin();
}

QByteArray anih(const Animation &animation)
{
    const auto frames = quint32(animation.frames.size());
    // Steps count the play order: 3 frames with the sequence 0, 1, 2, 1 give 4 steps, and flags 1
    // | 2 = 3.
    const auto steps = animation.sequence.isEmpty() ? frames : quint32(animation.sequence.size());
    QByteArray out;
    appendU32(out, AnihSize);
    appendU32(out, animation.frameCount.value_or(frames));
    appendU32(out, animation.stepCount.value_or(steps));
    for (int unused = 0; unused < 4; ++unused) // cx, cy, cBitCount, cPlanes: the frames say
        appendU32(out, 0);
    appendU32(out, animation.jiffies);
    appendU32(out, animation.flags.value_or(IconFlag |
                                            (animation.sequence.isEmpty() ? 0 : SequenceFlag)));
    return out;
}

QList<Chunk> playOrder(const Animation &animation)
{
    QList<Chunk> chunks;
    if (!animation.rates.isEmpty())
        chunks.append(Chunk::plain("rate", entries(animation.rates)));
    if (!animation.sequence.isEmpty())
        chunks.append(Chunk::plain("seq ", entries(animation.sequence)));
    return chunks;
}

QList<Chunk> info(const Animation &animation)
{
    if (animation.title.isEmpty() && animation.artist.isEmpty())
        return {};
    QList<Chunk> texts;
    if (!animation.title.isEmpty())
        texts.append(Chunk::plain("INAM", animation.title + '\0'));
    if (!animation.artist.isEmpty())
        texts.append(Chunk::plain("IART", animation.artist + '\0'));
    return {Chunk::list("INFO", texts)};
}

} // namespace

Chunk Chunk::plain(const QByteArray &name, const QByteArray &data)
{
    Chunk chunk;
    chunk.name = name;
    chunk.data = data;
    return chunk;
}

Chunk Chunk::list(const QByteArray &form, const QList<Chunk> &children, const QByteArray &name)
{
    Chunk chunk;
    chunk.name = name;
    chunk.form = form;
    chunk.children = children;
    return chunk;
}

Chunk &Chunk::child(QByteArrayView nameOrForm)
{
    // Indexing detaches the shared QList, so other copies of this chunk keep their children as
    // they were; the reference holds until the list next changes.
    return children[indexOf(children, nameOrForm)];
}

void Chunk::removeChild(QByteArrayView nameOrForm)
{
    children.removeAt(indexOf(children, nameOrForm));
}

QByteArray write(const Chunk &chunk)
{
    QByteArray data = chunk.data;
    if (isList(chunk)) {
        data = chunk.form;
        // A child's header and pad byte count in the list's size; its stated size does not alter
        // the sum.
        for (const Chunk &child : chunk.children)
            data += write(child);
    }
    QByteArray out = chunk.name;
    appendU32(out, chunk.statedSize.value_or(quint32(data.size())));
    out += data;
    // The pad byte goes by the real length and stays out of the size: the title "Foxy" with its
    // NUL states 5 and takes 4 + 4 + 5 + 1 = 14 bytes.
    if (data.size() % 2 != 0 && chunk.padded)
        out += '\0';
    return out;
}

Chunk riff(const Animation &animation)
{
    QList<Chunk> frames;
    for (const QByteArray &frame : animation.frames)
        frames.append(Chunk::plain("icon", frame));
    QList<Chunk> chunks;
    if (animation.infoFirst)
        chunks += info(animation);
    chunks.append(Chunk::plain("anih", anih(animation)));
    if (!animation.playOrderLast)
        chunks += playOrder(animation);
    chunks.append(Chunk::list("fram", frames));
    if (animation.playOrderLast)
        chunks += playOrder(animation);
    if (!animation.infoFirst)
        chunks += info(animation);
    return Chunk::list("ACON", chunks, "RIFF");
}

QByteArray write(const Animation &animation)
{
    return write(riff(animation));
}

} // namespace AniWriter
