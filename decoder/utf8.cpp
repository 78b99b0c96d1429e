/*
 * Turns UTF-16 little-endian or Latin-1 bytes into UTF-8. Both converters walk their input once
 * and hand code points to a shared encoder; the UTF-16 one joins or replaces surrogates first, so
 * the encoder never receives one.
 */
#include "decoder/utf8.h"

#include "decoder/byteorder.h"

namespace IconDecoder::Utf8 {
namespace {

constexpr char32_t Replacement = 0xfffd;

void append(std::string &text, char32_t code)
{
    if (code < 0x80) {
        text += char(code);
    } else if (code < 0x800) {
        text += char(0xc0 | code >> 6);
        text += char(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        text += char(0xe0 | code >> 12);
        text += char(0x80 | (code >> 6 & 0x3f));
        text += char(0x80 | (code & 0x3f));
    } else {
        text += char(0xf0 | code >> 18);
        text += char(0x80 | (code >> 12 & 0x3f));
        text += char(0x80 | (code >> 6 & 0x3f));
        text += char(0x80 | (code & 0x3f));
    }
}

bool isHighSurrogate(char32_t unit)
{
    return unit >= 0xd800 && unit < 0xdc00;
}

bool isLowSurrogate(char32_t unit)
{
    return unit >= 0xdc00 && unit < 0xe000;
}

} // namespace

std::string fromUtf16Le(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = u16(bytes, 2 * i);
        if (isHighSurrogate(unit) && i + 1 < units && isLowSurrogate(u16(bytes, 2 * i + 2))) {
            // Advancing i here consumes the low half, which the next pass would otherwise replace
            // as unpaired.
            const char32_t low = u16(bytes, 2 * ++i);
            // Each half carries ten bits: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
            append(text, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            append(text, Replacement);
        } else {
            append(text, unit);
        }
    }
    return text;
}

std::string fromLatin1(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    // Going through unsigned char stops bytes from 0x80 up sign-extending where char is signed: e9
    // becomes U+00E9, written c3 a9.
    for (const char byte : bytes)
        append(text, char32_t(static_cast<unsigned char>(byte)));
    return text;
}

} // namespace IconDecoder::Utf8
