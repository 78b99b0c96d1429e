#include "decoder/animatedcursor.h"

#include "decoder/byteorder.h"

#include <algorithm>
#include <array>
#include <optional>

namespace IconDecoder {
namespace {

constexpr std::uint64_t RiffHeaderSize = 12; // "RIFF", the size, the form
constexpr std::uint64_t ChunkHeaderSize = 8; // the name, the size
constexpr std::uint64_t ListFormSize = 4;
constexpr std::uint64_t AnihSize = 36;
constexpr std::uint64_t EntrySize = 4; // of a `rate` or `seq ` chunk

constexpr std::uint32_t fourCC(const char (&name)[5])
{
    return std::uint32_t(std::uint8_t(name[0])) | std::uint32_t(std::uint8_t(name[1])) << 8 |
           std::uint32_t(std::uint8_t(name[2])) << 16 | std::uint32_t(std::uint8_t(name[3])) << 24;
}

constexpr std::uint32_t Riff = fourCC("RIFF");
constexpr std::uint32_t Acon = fourCC("ACON");
constexpr std::uint32_t List = fourCC("LIST");
constexpr std::uint32_t Anih = fourCC("anih");
constexpr std::uint32_t Rate = fourCC("rate");
constexpr std::uint32_t Seq = fourCC("seq ");
constexpr std::uint32_t Fram = fourCC("fram");
constexpr std::uint32_t Icon = fourCC("icon");
constexpr std::uint32_t Info = fourCC("INFO");
constexpr std::uint32_t Inam = fourCC("INAM");
constexpr std::uint32_t Iart = fourCC("IART");

// Chunk names are four printable ASCII characters; anything else is junk, not a chunk.
bool isChunkName(std::uint32_t name)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t character = name >> shift & 0xff;
        if (character < 0x20 || character > 0x7e)
            return false;
    }
    return true;
}

Picture damaged(std::string reason)
{
    return Picture::failure(ErrorCode::DamagedIconFile, "Damaged animated cursor: " + reason);
}

void appendUtf8(std::string &text, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        text += char(codePoint);
    } else if (codePoint < 0x800) {
        text += char(0xc0 | codePoint >> 6);
        text += char(0x80 | (codePoint & 0x3f));
    } else {
        text += char(0xe0 | codePoint >> 12);
        text += char(0x80 | (codePoint >> 6 & 0x3f));
        text += char(0x80 | (codePoint & 0x3f));
    }
}

// Where Windows-1252 departs from Latin-1: 0x80 to 0x9f. Its five unassigned bytes keep their
// Latin-1 meaning, as Windows itself converts them.
constexpr std::array<std::uint16_t, 32> Windows1252High = {
    0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008d, 0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x009d, 0x017e, 0x0178};

std::string fromWindows1252(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const char byte : bytes) {
        const auto value = std::uint8_t(byte);
        appendUtf8(text, value >= 0x80 && value < 0xa0 ? Windows1252High[value - 0x80] : value);
    }
    return text;
}

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0.
std::size_t utf8SequenceLength(std::string_view bytes)
{
    const auto lead = std::uint8_t(bytes[0]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xbf; // the bounds of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;  // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf; // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = std::uint8_t(bytes[i]);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xbf))
            return 0;
    }
    return length;
}

bool isUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t length = utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

// UTF-8 text cut short, without the character the cut split.
std::string_view withoutSplitCharacter(std::string_view bytes)
{
    for (std::size_t back = 1; back <= std::min<std::size_t>(3, bytes.size()); ++back) {
        const auto byte = std::uint8_t(bytes[bytes.size() - back]);
        if (byte < 0x80)
            break;
        if (byte >= 0xc0) { // the last character's first byte
            const std::string_view whole = bytes.substr(0, bytes.size() - back);
            return isUtf8(whole) ? whole : bytes;
        }
    }
    return bytes;
}

// An INFO text up to its NUL. Cursor editors wrote it in the system's 8-bit code page, taken
// here as Windows-1252; newer ones write UTF-8, which is kept when the bytes are that.
std::string infoText(std::string_view bytes, bool cut)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    if (cut && !isUtf8(bytes))
        bytes = withoutSplitCharacter(bytes);
    return isUtf8(bytes) ? std::string(bytes) : fromWindows1252(bytes);
}

// A chunk found in a list: its name, and its data as far as the list holds it.
struct Chunk
{
    std::uint32_t name = 0;
    std::uint32_t form = 0;   // a LIST's
    std::uint64_t data = 0;   // where its data starts
    std::uint64_t size = 0;   // of its data within the list
    std::uint64_t stated = 0; // the size it says it has
    bool cut() const { return size < stated; }
    std::uint64_t next() const { return data + stated; }
};

// What the header chunk says.
struct AnimationHeader
{
    std::uint32_t stepCount = 0;
    std::uint32_t jiffies = 0;
};

// Everything the chunks of a file say, gathered in one walk over them. The first of each chunk
// counts; the `icon` chunks of every `fram` list are the frames, in file order.
struct Chunks
{
    std::optional<AnimationHeader> anih;
    std::optional<std::vector<std::uint32_t>> rates;
    std::optional<std::vector<std::uint32_t>> order;
    std::vector<ByteRange> frames;
    std::optional<std::string> title;
    std::optional<std::string> artist;
};

// Walks a file's chunks, reading their headers and the small chunks whole, never a frame.
class ChunkWalk
{
public:
    explicit ChunkWalk(ByteSource &source)
        : m_source(source)
    {
    }

    // The file's chunks after its RIFF header, to the file's end whatever the RIFF size says:
    // writers get that wrong in both directions.
    Checked<Chunks> read()
    {
        if (!walkList(RiffHeaderSize, m_source.size(), Acon, 0))
            return m_failure;
        return std::move(m_chunks);
    }

private:
    bool fail(Picture failure)
    {
        m_failure = std::move(failure);
        return false;
    }

    bool walkList(std::uint64_t at, std::uint64_t end, std::uint32_t form, int depth)
    {
        bool afterOddChunk = false;
        for (;;) {
            std::optional<Chunk> chunk;
            if (!findChunk(at, end, afterOddChunk, chunk))
                return false;
            if (!chunk)
                return true;
            if (++m_chunkCount > AnimatedCursor::MaxChunks)
                return fail(
                    damaged("more than " + std::to_string(AnimatedCursor::MaxChunks) + " chunks"));
            if (!takeChunk(*chunk, form, depth))
                return false;
            at = chunk->next();
            afterOddChunk = chunk->stated % 2 != 0;
        }
    }

    // The chunk whose header is at `at`, or at `at + 1` after a chunk of odd size: its pad byte
    // is 0, and some writers leave it out. No chunk when the list ends, or junk fills the rest.
    bool findChunk(std::uint64_t at, std::uint64_t end, bool afterOddChunk,
                   std::optional<Chunk> &chunk)
    {
        if (at >= end)
            return true;
        const std::uint64_t pad = afterOddChunk ? 1 : 0;
        const Checked<Bytes> read =
            m_source.read(at, std::min(pad + ChunkHeaderSize + ListFormSize, end - at));
        if (!read)
            return fail(read.failure());
        std::string_view bytes = read->view();
        const bool padMissing = afterOddChunk && bytes.size() >= ChunkHeaderSize &&
                                bytes[0] != '\0' && isChunkName(u32(bytes, 0));
        const std::size_t skipped = padMissing ? 0 : std::min(std::size_t(pad), bytes.size());
        bytes.remove_prefix(skipped);
        if (bytes.size() < ChunkHeaderSize || !isChunkName(u32(bytes, 0)))
            return true;
        Chunk &found = chunk.emplace();
        found.name = u32(bytes, 0);
        found.stated = u32(bytes, 4);
        found.data = at + skipped + ChunkHeaderSize;
        found.size = std::min(found.stated, end - found.data);
        if (bytes.size() >= ChunkHeaderSize + ListFormSize)
            found.form = u32(bytes, ChunkHeaderSize);
        return true;
    }

    bool takeChunk(const Chunk &chunk, std::uint32_t form, int depth)
    {
        if (chunk.name == List)
            return takeList(chunk, depth);
        if (form == Acon) {
            if (chunk.name == Anih && !m_chunks.anih)
                return takeAnih(chunk);
            if (chunk.name == Rate && !m_chunks.rates)
                return takeEntries(chunk, "rate", m_chunks.rates);
            if (chunk.name == Seq && !m_chunks.order)
                return takeEntries(chunk, "seq", m_chunks.order);
        } else if (form == Fram && chunk.name == Icon) {
            if (m_chunks.frames.size() == AnimatedCursor::MaxFrames)
                return fail(
                    damaged("more than " + std::to_string(AnimatedCursor::MaxFrames) + " frames"));
            m_chunks.frames.push_back({chunk.data, chunk.size});
        } else if (form == Info) {
            if (chunk.name == Inam && !m_chunks.title)
                return takeText(chunk, m_chunks.title);
            if (chunk.name == Iart && !m_chunks.artist)
                return takeText(chunk, m_chunks.artist);
        }
        return true;
    }

    bool takeList(const Chunk &list, int depth)
    {
        if (list.size < ListFormSize)
            return true;
        if (depth == AnimatedCursor::MaxListDepth)
            return fail(damaged("lists nested more than " +
                                std::to_string(AnimatedCursor::MaxListDepth) + " deep"));
        return walkList(list.data + ListFormSize, list.data + list.size, list.form, depth + 1);
    }

    // The whole of a chunk's data, which must all be there.
    bool readWhole(const Chunk &chunk, const char *name, std::uint64_t size, Bytes &bytes)
    {
        if (chunk.size < size)
            return fail(damaged(
                std::string("the ") + name +
                (chunk.cut() ? " chunk runs past the end of the file" : " chunk is too short")));
        Checked<Bytes> read = m_source.read(chunk.data, size);
        if (!read)
            return fail(read.failure());
        if (read->size() < size) // the file shrank since it was opened
            return fail(
                damaged(std::string("the ") + name + " chunk runs past the end of the file"));
        bytes = std::move(*read);
        return true;
    }

    bool takeAnih(const Chunk &chunk)
    {
        Bytes bytes;
        if (!readWhole(chunk, "anih", AnihSize, bytes))
            return false;
        // cbSize, nFrames, nSteps, cx, cy, cBitCount, cPlanes, jifRate, flags: the frames that
        // are there count rather than nFrames, and the chunks that are there rather than flags.
        m_chunks.anih = AnimationHeader{u32(bytes.view(), 8), u32(bytes.view(), 28)};
        return true;
    }

    bool takeEntries(const Chunk &chunk, const char *name,
                     std::optional<std::vector<std::uint32_t>> &entries)
    {
        const std::uint64_t count = chunk.stated / EntrySize;
        if (count > AnimatedCursor::MaxSteps)
            return fail(
                damaged("more than " + std::to_string(AnimatedCursor::MaxSteps) + " steps"));
        Bytes bytes;
        if (!readWhole(chunk, name, count * EntrySize, bytes))
            return false;
        std::vector<std::uint32_t> &values = entries.emplace();
        values.reserve(std::size_t(count));
        for (std::size_t at = 0; at < bytes.size(); at += EntrySize)
            values.push_back(u32(bytes.view(), at));
        return true;
    }

    bool takeText(const Chunk &chunk, std::optional<std::string> &text)
    {
        const std::uint64_t wanted =
            std::min<std::uint64_t>(chunk.size, AnimatedCursor::MaxTextBytes);
        const Checked<Bytes> read = m_source.read(chunk.data, wanted);
        if (!read)
            return fail(read.failure());
        text = infoText(read->view(), read->size() < chunk.size);
        return true;
    }

    ByteSource &m_source;
    Picture m_failure;
    Chunks m_chunks;
    std::size_t m_chunkCount = 0;
};

// The `seq ` chunk's order (an empty one says nothing), else the frames in file order, or the
// first nSteps of them where the header counts fewer. Each step lasts its `rate`, else the
// header's rate.
Checked<std::vector<AnimationStep>> playOrder(const Chunks &chunks)
{
    const std::size_t frameCount = chunks.frames.size();
    const bool sequenced = chunks.order && !chunks.order->empty();
    const std::uint32_t stepCount = chunks.anih->stepCount;
    const std::size_t count = sequenced                                 ? chunks.order->size()
                              : stepCount > 0 && stepCount < frameCount ? stepCount
                                                                        : frameCount;
    std::vector<AnimationStep> steps;
    steps.reserve(count);
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t frame = sequenced ? (*chunks.order)[step] : step;
        if (frame >= frameCount)
            return damaged("step " + std::to_string(step) + " shows frame " +
                           std::to_string(frame) + ", but there are only " +
                           std::to_string(frameCount) + " frames");
        const std::uint32_t jiffies = chunks.rates && step < chunks.rates->size()
                                          ? (*chunks.rates)[step]
                                          : chunks.anih->jiffies;
        steps.push_back({frame, std::max(jiffies, AnimatedCursor::ShortestJiffies)});
    }
    return steps;
}

} // namespace

bool AnimatedCursor::hasSignature(std::string_view start)
{
    return start.size() >= RiffHeaderSize && u32(start, 0) == Riff && u32(start, 8) == Acon;
}

AnimatedCursor::AnimatedCursor(ByteSource &source)
{
    const Checked<Bytes> start = source.read(0, RiffHeaderSize);
    if (!start) {
        m_failure = start.failure();
        return;
    }
    if (!hasSignature(start->view())) {
        m_failure = Picture::notAnIconFile();
        return;
    }
    Checked<Chunks> chunks = ChunkWalk(source).read();
    if (!chunks) {
        m_failure = chunks.failure();
        return;
    }
    if (!chunks->anih) {
        m_failure = damaged("no anih header chunk");
        return;
    }
    if (chunks->frames.empty()) {
        m_failure = damaged("no frames");
        return;
    }
    Checked<std::vector<AnimationStep>> steps = playOrder(*chunks);
    if (!steps) {
        m_failure = steps.failure();
        return;
    }
    m_frames = std::move(chunks->frames);
    m_steps = std::move(*steps);
    m_title = std::move(chunks->title).value_or(std::string());
    m_artist = std::move(chunks->artist).value_or(std::string());
}

} // namespace IconDecoder
