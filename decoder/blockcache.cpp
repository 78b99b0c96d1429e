/*
 * Answers a read from one or two kept blocks, lending bytes that lie within one and joining those
 * that straddle two in a new buffer; when a block can't be kept, the whole read goes to the
 * source.
 */
#include "decoder/blockcache.h"

#include <algorithm>

BlockCache::BlockCache(ByteSource &source)
    : m_source(source)
{
    // Full capacity up front keeps push_back from moving the blocks: read() holds a pointer to the
    // head block while block() may add the tail.
    m_blocks.reserve(MaxBlocks);
}

Checked<Bytes> BlockCache::read(std::uint64_t offset, std::uint64_t count)
{
    const std::uint64_t start = std::min(offset, size());
    // Subtracting from the size avoids the overflow that offset + count could cause.
    const std::uint64_t length = std::min(count, size() - start);
    if (length == 0)
        return Bytes();
    const std::uint64_t first = start / BlockSize;
    // Offset 4000 and count 200 span blocks 0 and 1: 96 bytes from the first, 104 from the second.
    const std::uint64_t last = (start + length - 1) / BlockSize;
    if (last - first > 1)
        return m_source.read(start, length);
    const Checked<const Block *> head = block(first);
    if (!head)
        return head.failure();
    const Checked<const Block *> tail = last == first ? head : block(last);
    if (!tail)
        return tail.failure();
    if (!*head || !*tail)
        return m_source.read(start, length);
    const std::string_view headBytes = (*head)->bytes.view().substr(start - first * BlockSize);
    // A short head block ends the result, as appending the tail would hide a gap.
    if (last == first || headBytes.size() < BlockSize - (start - first * BlockSize))
        return Bytes::borrowed(headBytes.substr(0, std::size_t(length)));
    std::optional<Bytes> bytes = Bytes::allocate(std::size_t(length));
    if (!bytes)
        return Picture::outOfMemory();
    const std::string_view tailBytes =
        (*tail)->bytes.view().substr(0, std::size_t(length - headBytes.size()));
    std::copy(headBytes.begin(), headBytes.end(), bytes->writable());
    std::copy(tailBytes.begin(), tailBytes.end(), bytes->writable() + headBytes.size());
    bytes->truncate(headBytes.size() + tailBytes.size());
    return std::move(*bytes);
}

Checked<const BlockCache::Block *> BlockCache::block(std::uint64_t index)
{
    const auto kept = std::find_if(m_blocks.begin(), m_blocks.end(),
                                   [index](const Block &block) { return block.index == index; });
    if (kept != m_blocks.end())
        return &*kept;
    // Nothing is evicted, because earlier reads may still borrow from these blocks.
    if (m_blocks.size() == MaxBlocks)
        return static_cast<const Block *>(nullptr);
    Checked<Bytes> read = m_source.read(index * BlockSize, BlockSize);
    if (!read)
        return read.failure();
    m_blocks.push_back({index, std::move(*read)});
    return &m_blocks.back();
}
