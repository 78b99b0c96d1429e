#include "icocheck/imagehash.h"

#include <nettle/sha2.h>

#include <algorithm>
#include <bit>

namespace {

// One pixel as the bytes R, G, B, A, or four zero bytes when it is fully transparent, in the
// order the machine stores a 32-bit value.
std::uint32_t rgbaWord(std::uint32_t argb)
{
    const std::uint32_t word =
        std::endian::native == std::endian::big
            ? std::rotl(argb, 8)                                                      // 0xRRGGBBAA
            : (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16); // 0xAABBGGRR
    // Without a branch, which the icons' alpha patterns would keep mispredicting.
    return word & (0u - std::uint32_t((argb >> 24) != 0));
}

// A loop the compiler turns into vector code: see the build's options for this file.
void convert(const std::uint32_t *from, std::uint32_t *to, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        to[i] = rgbaWord(from[i]);
}

std::string hex(const unsigned char *bytes, std::size_t size)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text(2 * size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[2 * i] = Digits[bytes[i] >> 4];
        text[2 * i + 1] = Digits[bytes[i] & 0xf];
    }
    return text;
}

} // namespace

std::string rgbaSha256(const PixelView &image)
{
    // The pixels go to the hash in blocks of a fixed buffer on the stack: large enough that the
    // hash runs at full speed, and no image takes memory of its own.
    constexpr std::size_t BlockPixels = 4096;
    std::uint32_t block[BlockPixels];
    std::size_t filled = 0;
    sha256_ctx context;
    sha256_init(&context);
    const auto hashBlock = [&] {
        sha256_update(&context, filled * sizeof(std::uint32_t),
                      reinterpret_cast<const std::uint8_t *>(block));
        filled = 0;
    };
    for (int y = 0; y < image.height; ++y) {
        const std::uint32_t *row = image.row(y);
        for (int x = 0; x < image.width;) {
            const std::size_t count = std::min(BlockPixels - filled, std::size_t(image.width - x));
            convert(row + x, block + filled, count);
            filled += count;
            x += int(count);
            if (filled == BlockPixels)
                hashBlock();
        }
    }
    hashBlock();
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);
    return hex(digest, sizeof digest);
}
