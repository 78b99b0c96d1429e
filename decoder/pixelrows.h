#pragma once

#include <cstddef>
#include <cstdint>

// Swaps the first and third byte of every four-byte pixel: R, G, B, A in memory become B, G, R, A
// and back. On a little-endian machine B, G, R, A is the layout of an Image's pixels. `in` and
// `out` hold `pixels` pixels each; they may be the same buffer.
void swapRedBlue(const unsigned char *in, unsigned char *out, std::size_t pixels);

// Widens three-byte pixels, B, G, R as bitmaps store them, to opaque 0xAARRGGBB words. `in` holds
// `pixels` pixels of three bytes, `out` as many words.
void widenBgr(const unsigned char *in, std::uint32_t *out, std::size_t pixels);
