/*
 * Serves reads over appended pieces as if they were one file. Each append puts its piece at the
 * current end, so the list stays sorted by start and free of gaps, which the binary search relies
 * on. A read is clamped to the total size, then answered by one piece directly or joined from
 * several.
 */
#include "decoder/piecesource.h"

#include <algorithm>
#include <cassert>

PieceSource::PieceSource(ByteSource &source)
    : m_source(source)
{
}

void PieceSource::appendBytes(std::string bytes)
{
    const std::uint64_t size = bytes.size();
    m_ownBytes.push_back(std::move(bytes));
    append(size, Kind::OwnBytes, m_ownBytes.size() - 1);
}

void PieceSource::appendRange(std::uint64_t offset, std::uint64_t size)
{
    append(size, Kind::Range, offset);
}

void PieceSource::appendFailure(std::uint64_t size, Picture failure)
{
    m_failures.push_back(std::move(failure));
    append(size, Kind::Failure, m_failures.size() - 1);
}

void PieceSource::append(std::uint64_t size, Kind kind, std::uint64_t from)
{
    // An empty piece would share its start with the next one; leaving it out keeps starts
    // distinct.
    if (size == 0)
        return;
    m_pieces.push_back({m_size, size, kind, from});
    m_size += size;
}

const PieceSource::Piece &PieceSource::pieceAt(std::uint64_t offset) const
{
    assert(offset < m_size);
    // Finds the first piece starting beyond the offset; the one before it holds the offset. With
    // starts 0, 22 and 62, offset 22 gives the second piece.
    const auto after =
        std::upper_bound(m_pieces.begin(), m_pieces.end(), offset,
                         [](std::uint64_t at, const Piece &piece) { return at < piece.start; });
    return *std::prev(after);
}

Checked<Bytes> PieceSource::read(std::uint64_t offset, std::uint64_t count)
{
    // Clamping the offset first keeps the subtraction below from wrapping.
    const std::uint64_t start = std::min(offset, m_size);
    const std::uint64_t length = std::min(count, m_size - start);
    if (length == 0)
        return Bytes();
    const Piece &piece = pieceAt(start);
    if (start + length <= piece.start + piece.size)
        return readPiece(piece, start - piece.start, length);
    return readAcross(start, length);
}

Checked<Bytes> PieceSource::readPiece(const Piece &piece, std::uint64_t within, std::uint64_t count)
{
    switch (piece.kind) {
    case Kind::OwnBytes:
        return Bytes::borrowed(
            std::string_view(m_ownBytes[piece.from]).substr(within, std::size_t(count)));
    case Kind::Range:
        return m_source.read(piece.from + within, count);
    case Kind::Failure:
        break;
    }
    return m_failures[piece.from];
}

Checked<Bytes> PieceSource::readAcross(std::uint64_t offset, std::uint64_t count)
{
    std::optional<Bytes> bytes = Bytes::allocate(std::size_t(count));
    if (!bytes)
        return Picture::outOfMemory();
    std::uint64_t done = 0;
    while (done < count) {
        const Piece &piece = pieceAt(offset + done);
        const std::uint64_t within = offset + done - piece.start;
        // With pieces of 22 and 40 bytes, reading 10 from offset 20 takes 2, then 8.
        const std::uint64_t wanted = std::min(count - done, piece.size - within);
        const Checked<Bytes> part = readPiece(piece, within, wanted);
        // One failing piece fails the whole read, dropping bytes already copied.
        if (!part)
            return part.failure();
        std::copy_n(part->view().data(), part->size(), bytes->writable() + done);
        done += part->size();
        if (part->size() < wanted) // the other source shrank since it was opened
            break;
    }
    bytes->truncate(std::size_t(done));
    return std::move(*bytes);
}
