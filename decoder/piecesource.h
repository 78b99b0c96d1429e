#pragma once

#include "decoder/bytesource.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// A file made of pieces laid one after another: bytes of its own, ranges of another source, and
// stretches that fail to read, each with its reason. A program's icon group is seen this way as
// the .ico it makes, and its images are read from the program only when the icon file reads
// them. A read within one piece copies nothing the other source would not; a read across pieces
// copies them into a buffer of its own.
class PieceSource final : public ByteSource
{
public:
    // `source` must outlive this source.
    explicit PieceSource(ByteSource &source);

    void appendBytes(std::string bytes);
    // `size` bytes of the other source, from `offset` on.
    void appendRange(std::uint64_t offset, std::uint64_t size);
    // `size` bytes whose every read fails with `failure`.
    void appendFailure(std::uint64_t size, Picture failure);

    std::uint64_t size() const override { return m_size; }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override;

private:
    enum class Kind
    {
        OwnBytes,
        Range,
        Failure,
    };

    struct Piece
    {
        std::uint64_t start = 0; // where it lies in this source
        std::uint64_t size = 0;
        Kind kind = Kind::OwnBytes;
        std::uint64_t from = 0; // the other source's offset, or the index of its bytes or failure
    };

    void append(std::uint64_t size, Kind kind, std::uint64_t from);
    // The piece that holds `offset`, which lies below size().
    const Piece &pieceAt(std::uint64_t offset) const;
    // Up to `count` bytes of one piece, from `within` its start on.
    Checked<Bytes> readPiece(const Piece &piece, std::uint64_t within, std::uint64_t count);
    Checked<Bytes> readAcross(std::uint64_t offset, std::uint64_t count);

    ByteSource &m_source;
    std::vector<Piece> m_pieces;
    std::uint64_t m_size = 0;
    // A deque, so that bytes lent out stay where they are when pieces are added.
    std::deque<std::string> m_ownBytes;
    std::vector<Picture> m_failures;
};
