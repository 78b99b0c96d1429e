#pragma once

#include "decoder/bytesource.h"
#include "decoder/picture.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Our reader of animated cursors: a RIFF file of form ACON whose `anih` header, optional `rate`
// and `seq ` chunks and `LIST fram` of `icon` chunks make frames of .ico or .cur bytes, each shown
// for its own time in a play order of its own.
namespace IconDecoder {

// Where some of a file's bytes lie.
struct ByteRange
{
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// One step of the play order: the frame shown, and for how long, in jiffies of 1/60 s.
struct AnimationStep
{
    std::size_t frame = 0;
    std::uint32_t jiffies = 0;
};

class AnimatedCursor
{
public:
    // What a small file could make us allocate or walk is bounded: no cursor comes near these.
    static constexpr std::size_t MaxFrames = 4096;
    static constexpr std::size_t MaxSteps = 65536;
    static constexpr std::size_t MaxChunks = 16384;
    // LIST chunks hold LIST chunks at most this deep.
    static constexpr int MaxListDepth = 4;
    // Of a title or an artist, a line of text; the rest of a longer one is not read.
    static constexpr std::size_t MaxTextBytes = 1024;
    // A step that says 0 jiffies is shown this long, so that a player's loop always moves on.
    static constexpr std::uint32_t ShortestJiffies = 1;

    // "RIFF", a size, and the form "ACON".
    static bool hasSignature(std::string_view start);

    // Reads the file's chunks, not its frames' images. The source must outlive it.
    explicit AnimatedCursor(ByteSource &source);

    // Not an animated cursor at all (481), or one that cannot be played (3718): no anih header,
    // a header, rate or seq chunk past the end of the file, a play order naming a missing frame,
    // no frame, more than the bounds above; or what the file system says.
    bool isValid() const { return m_failure.isValid(); }
    const Picture &failure() const { return m_failure; }

    // The `icon` chunks in file order, each the bytes of an .ico or .cur.
    const std::vector<ByteRange> &frames() const { return m_frames; }
    // The play order, never empty in a valid file.
    const std::vector<AnimationStep> &steps() const { return m_steps; }

    // The `LIST INFO` texts, in UTF-8; empty when the file has none.
    const std::string &title() const { return m_title; }
    const std::string &artist() const { return m_artist; }

private:
    Picture m_failure;
    std::vector<ByteRange> m_frames;
    std::vector<AnimationStep> m_steps;
    std::string m_title;
    std::string m_artist;
};

} // namespace IconDecoder
