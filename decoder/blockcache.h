#pragma once

#include "decoder/bytesource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Small reads of structures scattered over a large file, such as a program's headers and
// resource directory, served from blocks of the file that are read whole and kept: one system
// call brings in what a dozen small reads would ask for. At most MaxBlocks are kept, so that the
// cache stays small whatever the file; reads beyond them, and reads wider than two blocks, go to
// the file. A read within one block borrows its bytes for as long as the cache lives.
class BlockCache final : public ByteSource
{
public:
    static constexpr std::uint64_t BlockSize = 4096;
    static constexpr std::size_t MaxBlocks = 64;

    // `source` must outlive the cache.
    explicit BlockCache(ByteSource &source);

    std::uint64_t size() const override { return m_source.size(); }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override;

private:
    struct Block
    {
        std::uint64_t index = 0;
        Bytes bytes; // fewer than BlockSize at the file's end
    };

    // The block, read now when it is not yet kept; null when no more are kept.
    Checked<const Block *> block(std::uint64_t index);

    ByteSource &m_source;
    std::vector<Block> m_blocks;
};
