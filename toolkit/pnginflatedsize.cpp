/*
 * Works out how many bytes a zlib stream inflates to without producing any of them. After the two
 * header bytes are checked, the counter walks the deflate blocks, decoding Huffman symbols from a
 * shared bit reader and adding up the lengths that literals, back-references and stored blocks
 * stand for. A bad header, corrupt data or a total above the limit gives no size. Data that merely
 * ends early is not an error here: the count reached so far is returned, just as for a complete
 * stream.
 */
#include "toolkit/pnginflatedsize.h"

#include <array>

namespace Png {
namespace {

constexpr int MaxCodeLength = 15;
// The fixed code assigns codes to 288 symbols although 286 and 287 stand for nothing, so the
// tables need room for them; codes() rejects both.
constexpr int LiteralCodes = 288;
constexpr int DistanceCodes = 30;
constexpr int EndOfBlock = 256;

// Lengths and distances of deflate's back-references: base values and extra bits.
constexpr std::array<quint16, 29> LengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<quint8, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<quint16, 30> DistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<quint8, 30> DistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                  4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                  9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Hands out a byte sequence as bits, lowest bit of each byte first. It does not own the bytes, so
// they must outlive it.
class BitReader
{
public:
    explicit BitReader(QByteArrayView data)
        : m_data(reinterpret_cast<const uchar *>(data.data()))
        , m_size(data.size())
    {
    }

    // The next `count` bits (at most 32), least significant first, as far as the data holds
    // them; zeros beyond its end.
    quint32 peek(int count)
    {
        // At most 31 bits are buffered when a byte is added here, so 39 is the most this loop
        // reaches and the 64-bit buffer cannot overflow.
        while (m_bitCount < count && m_position < m_size) {
            m_bits |= quint64(m_data[m_position++]) << m_bitCount;
            m_bitCount += 8;
        }
        return quint32(m_bits & ((quint64(1) << count) - 1));
    }

    // False when fewer bits are left.
    bool consume(int count)
    {
        // Checks the buffered bits, not the bytes still unread, so a peek of at least `count` bits
        // must come first.
        if (m_bitCount < count)
            return false;
        m_bits >>= count;
        m_bitCount -= count;
        return true;
    }

    // A count of 0 gives the value 0 and succeeds even at the end of the data; codes() relies on
    // this for lengths and distances without extra bits.
    bool read(int count, quint32 &value)
    {
        value = peek(count);
        return consume(count);
    }

    // Stored blocks start at a byte boundary; their bytes are skipped, not read.
    void alignToByte()
    {
        // Bytes are loaded whole, so the remainder modulo 8 is what is left of the current byte.
        // Whole bytes that a peek loaded ahead stay in the buffer.
        m_bits >>= m_bitCount % 8;
        m_bitCount -= m_bitCount % 8;
    }

    // Expects the reader to be at a byte boundary. Bytes already loaded come off the buffer first,
    // the rest by moving the position; false means that fewer than `count` bytes were left.
    bool skipBytes(quint64 count)
    {
        while (count > 0 && m_bitCount > 0) {
            m_bits >>= 8;
            m_bitCount -= 8;
            --count;
        }
        if (count > quint64(m_size - m_position))
            return false;
        m_position += qsizetype(count);
        return true;
    }

private:
    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_position = 0;
    // Unread bits, the next one lowest. Everything above m_bitCount is zero, which is what makes
    // peek give zeros past the end.
    quint64 m_bits = 0;
    int m_bitCount = 0;
};

// A canonical Huffman code: how many codes of each length, and the symbols in code order.
// Codes of up to FastBits bits, nearly all of them, are looked up in one step.
class HuffmanCode
{
public:
    // False for lengths that claim more codes than there is room for.
    bool build(const quint8 *lengths, int symbolCount)
    {
        // Each length must be at most MaxCodeLength and symbolCount at most LiteralCodes, or the
        // arrays are overrun.
        m_counts.fill(0);
        for (int symbol = 0; symbol < symbolCount; ++symbol)
            ++m_counts[lengths[symbol]];
        // Length 0 marks a symbol without a code. Counting those would shift the first codes
        // computed below.
        m_counts[0] = 0;
        int left = 1;
        for (int length = 1; length <= MaxCodeLength; ++length) {
            // `left` is the number of unclaimed codes at this length; each one doubles with every
            // further bit. Three codes of length 1 give 2 - 3 = -1 and are refused. Codes left
            // over at the end are accepted, and decode answers -1 for them.
            left = left * 2 - m_counts[size_t(length)];
            if (left < 0)
                return false;
        }
        // For lengths 2, 1, 3, 3 the first codes are 0, 10 and 110 for lengths 1, 2 and 3, and the
        // offsets are 0, 1 and 2. Symbols 0 to 3 thus get 10, 0, 110 and 111, and m_symbols
        // becomes 1, 0, 2, 3.
        std::array<quint16, MaxCodeLength + 1> offsets{};
        std::array<quint32, MaxCodeLength + 1> nextCode{};
        for (int length = 1; length <= MaxCodeLength; ++length) {
            if (length < MaxCodeLength)
                offsets[size_t(length + 1)] =
                    quint16(offsets[size_t(length)] + m_counts[size_t(length)]);
            nextCode[size_t(length)] = (nextCode[size_t(length - 1)] + m_counts[size_t(length - 1)])
                                       << 1;
        }
        m_fast.fill({});
        for (int symbol = 0; symbol < symbolCount; ++symbol) {
            const int length = lengths[symbol];
            if (length == 0)
                continue;
            m_symbols[offsets[size_t(length)]++] = quint16(symbol);
            const quint32 code = nextCode[size_t(length)]++;
            if (length <= FastBits) {
                // The bits above a short code belong to whatever follows it, so every index that
                // ends in the code gets the entry. Code 10 of length 2 reverses to 01 and fills 1,
                // 5, 9 and so on up to 509.
                for (quint32 index = reversed(code, length); index < m_fast.size();
                     index += 1u << length)
                    m_fast[index] = {quint16(symbol), quint8(length)};
            }
        }
        return true;
    }

    // The next symbol, -1 for a code that does not exist, -2 when the data ends.
    int decode(BitReader &in) const
    {
        // Near the end the peek is padded with zeros, so a match may be longer than the bits
        // really left; consume then fails and the answer is -2.
        const FastEntry entry = m_fast[in.peek(FastBits)];
        if (entry.length != 0)
            return in.consume(entry.length) ? entry.symbol : -2;
        return decodeBitByBit(in);
    }

private:
    static constexpr int FastBits = 9;

    struct FastEntry
    {
        quint16 symbol = 0;
        quint8 length = 0; // 0: a longer code, or none
    };

    // Deflate sends Huffman codes most significant bit first.
    static quint32 reversed(quint32 code, int length)
    {
        quint32 result = 0;
        for (int i = 0; i < length; ++i, code >>= 1)
            result = result << 1 | (code & 1);
        return result;
    }

    // Starts again from the code's first bit, since the peek in decode consumed nothing. `first`
    // is the first code of the current length and `index` its place in m_symbols. With the lengths
    // 2, 1, 3, 3, the bits 110 pass lengths 1 and 2, reach first = 6 and index = 2, and give
    // symbol 2.
    int decodeBitByBit(BitReader &in) const
    {
        int code = 0;
        int first = 0;
        int index = 0;
        for (int length = 1; length <= MaxCodeLength; ++length) {
            quint32 bit;
            if (!in.read(1, bit))
                return -2;
            code |= int(bit);
            const int count = m_counts[size_t(length)];
            if (code - first < count)
                return m_symbols[size_t(index + code - first)];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

    std::array<quint16, MaxCodeLength + 1> m_counts{};
    std::array<quint16, LiteralCodes> m_symbols{};
    std::array<FastEntry, 1 << FastBits> m_fast{};
};

// Good for a single run: neither the reader's position nor the size is ever reset. The block
// methods return Going when their block is complete and the next may follow.
class InflatedSizeCounter
{
public:
    enum class Status
    {
        // Ended covers both the end of the last block and data that stops before it.
        Going,
        Ended,
        Corrupt,
        TooLong
    };

    InflatedSizeCounter(QByteArrayView deflateStream, quint64 limit)
        : m_in(deflateStream)
        , m_limit(limit)
    {
    }

    Status run()
    {
        bool last = false;
        Status status = Status::Going;
        while (!last && status == Status::Going) {
            quint32 header;
            if (!m_in.read(3, header))
                return Status::Ended;
            // The lowest bit marks the last block, the two above it give the type: a header of 5
            // is a last block with dynamic codes.
            last = header & 1;
            switch (header >> 1) {
            case 0:
                status = storedBlock();
                break;
            case 1:
                status = fixedBlock();
                break;
            case 2:
                status = dynamicBlock();
                break;
            default:
                return Status::Corrupt;
            }
        }
        return status == Status::Going ? Status::Ended : status;
    }

    quint64 size() const { return m_size; }

private:
    Status grow(quint64 bytes)
    {
        // Checked after every addition, so counting stops at the first step past the limit. A
        // total equal to the limit still passes.
        m_size += bytes;
        return m_size > m_limit ? Status::TooLong : Status::Going;
    }

    Status storedBlock()
    {
        m_in.alignToByte();
        quint32 length;
        quint32 complement;
        if (!m_in.read(16, length) || !m_in.read(16, complement))
            return Status::Ended;
        // The length is sent twice, the second time inverted: 5 comes with 0xFFFA.
        if (length != (~complement & 0xFFFF))
            return Status::Corrupt;
        if (!m_in.skipBytes(length))
            return Status::Ended;
        return grow(length);
    }

    Status fixedBlock()
    {
        std::array<quint8, LiteralCodes + DistanceCodes> lengths{};
        for (int symbol = 0; symbol < LiteralCodes; ++symbol)
            lengths[size_t(symbol)] = symbol < 144 ? 8 : symbol < 256 ? 9 : symbol < 280 ? 7 : 8;
        for (int symbol = 0; symbol < DistanceCodes; ++symbol)
            lengths[size_t(LiteralCodes + symbol)] = 5;
        HuffmanCode literals;
        HuffmanCode distances;
        // The results can be ignored: these constant lengths never claim too many codes. The
        // literal lengths use up the code space exactly, and the distances take 30 of the 32
        // five-bit codes.
        literals.build(lengths.data(), LiteralCodes);
        distances.build(lengths.data() + LiteralCodes, DistanceCodes);
        return codes(literals, distances);
    }

    Status dynamicBlock()
    {
        // The order in which the code lengths are sent. Those not sent stay 0, meaning unused.
        static constexpr std::array<quint8, 19> Order = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                         11, 4,  12, 3, 13, 2, 14, 1, 15};
        quint32 literalCount;
        quint32 distanceCount;
        quint32 lengthCodeCount;
        if (!m_in.read(5, literalCount) || !m_in.read(5, distanceCount) ||
            !m_in.read(4, lengthCodeCount))
            return Status::Ended;
        literalCount += 257;
        distanceCount += 1;
        lengthCodeCount += 4;
        // The five-bit fields can reach 288 and 32, more than the symbols that have a meaning.
        if (literalCount > 286 || distanceCount > DistanceCodes)
            return Status::Corrupt;

        std::array<quint8, 19> lengthCodeLengths{};
        for (quint32 i = 0; i < lengthCodeCount; ++i) {
            quint32 length;
            if (!m_in.read(3, length))
                return Status::Ended;
            lengthCodeLengths[Order[i]] = quint8(length);
        }
        HuffmanCode lengthCode;
        if (!lengthCode.build(lengthCodeLengths.data(), 19))
            return Status::Corrupt;

        // Literal and distance lengths form one sequence, and a run may cross from the first to
        // the second, so they are decoded together and split afterwards.
        std::array<quint8, LiteralCodes + DistanceCodes> lengths{};
        const quint32 total = literalCount + distanceCount;
        for (quint32 index = 0; index < total;) {
            const int symbol = lengthCode.decode(m_in);
            if (symbol == -2)
                return Status::Ended;
            if (symbol < 0)
                return Status::Corrupt;
            if (symbol < 16) {
                lengths[index++] = quint8(symbol);
                continue;
            }
            // 16 repeats the previous length 3-6 times, 17 and 18 give runs of zeros.
            if (symbol == 16 && index == 0)
                return Status::Corrupt;
            const quint8 repeated = symbol == 16 ? lengths[index - 1] : 0;
            const int extraBits = symbol == 16 ? 2 : symbol == 17 ? 3 : 7;
            quint32 extra;
            if (!m_in.read(extraBits, extra))
                return Status::Ended;
            const quint32 run = extra + (symbol == 18 ? 11 : 3);
            // Checked before writing, as a run can be as long as 127 + 11 = 138 entries.
            if (index + run > total)
                return Status::Corrupt;
            for (quint32 i = 0; i < run; ++i)
                lengths[index++] = repeated;
        }
        // Without a code for the end of the block, the block could not finish properly.
        if (lengths[EndOfBlock] == 0)
            return Status::Corrupt;
        HuffmanCode literals;
        HuffmanCode distances;
        if (!literals.build(lengths.data(), int(literalCount)) ||
            !distances.build(lengths.data() + literalCount, int(distanceCount)))
            return Status::Corrupt;
        return codes(literals, distances);
    }

    Status codes(const HuffmanCode &literals, const HuffmanCode &distances)
    {
        for (;;) {
            const int symbol = literals.decode(m_in);
            if (symbol == -2)
                return Status::Ended;
            if (symbol < 0 || symbol > 285)
                return Status::Corrupt;
            if (symbol == EndOfBlock)
                return Status::Going;
            quint64 length = 1;
            if (symbol > EndOfBlock) {
                const auto code = size_t(symbol - 257);
                quint32 extra;
                if (!m_in.read(LengthExtra[code], extra))
                    return Status::Ended;
                // Symbol 266 has index 9: base 13 and one extra bit, so a length of 13 or 14. The
                // length's extra bits come before the distance code and must be read in that
                // order.
                length = LengthBase[code] + extra;
                const int distanceSymbol = distances.decode(m_in);
                if (distanceSymbol == -2)
                    return Status::Ended;
                if (distanceSymbol < 0 || distanceSymbol >= DistanceCodes)
                    return Status::Corrupt;
                quint32 distanceExtra;
                if (!m_in.read(DistanceExtra[size_t(distanceSymbol)], distanceExtra))
                    return Status::Ended;
                // The distance adds nothing to the size, but it may reach back no further than the
                // bytes counted before this copy.
                if (DistanceBase[size_t(distanceSymbol)] + distanceExtra > m_size)
                    return Status::Corrupt; // before the stream's start
            }
            if (const Status status = grow(length); status != Status::Going)
                return status;
        }
    }

    BitReader m_in;
    quint64 m_limit;
    quint64 m_size = 0;
};

// The zlib header: deflate, a check that holds, no preset dictionary.
bool hasZlibHeader(QByteArrayView stream)
{
    if (stream.size() < 2)
        return false;
    // The bytes 0x78 0x9C pass: the low four bits of the first are 8, 0x789C is 30876 = 31 * 996,
    // and bit 0x20 of the second is clear.
    const auto method = uchar(stream[0]);
    const auto flags = uchar(stream[1]);
    return (method & 0x0F) == 8 && (method * 256 + flags) % 31 == 0 && (flags & 0x20) == 0;
}

} // namespace

std::optional<quint64> inflatedSize(QByteArrayView zlibStream, quint64 limit)
{
    if (!hasZlibHeader(zlibStream))
        return std::nullopt;
    // The header check has made sure that there are two bytes to cut off. The checksum after the
    // deflate data is not looked at.
    InflatedSizeCounter counter(zlibStream.sliced(2), limit);
    const InflatedSizeCounter::Status status = counter.run();
    if (status == InflatedSizeCounter::Status::Corrupt ||
        status == InflatedSizeCounter::Status::TooLong)
        return std::nullopt;
    return counter.size();
}

} // namespace Png
