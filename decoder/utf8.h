#pragma once

#include <string>
#include <string_view>

// Names read from files, in the UTF-8 every caller shows.
namespace IconDecoder::Utf8 {

// UTF-16 units, little-endian; a surrogate without its partner becomes U+FFFD, and an odd last
// byte is dropped.
std::string fromUtf16Le(std::string_view bytes);

std::string fromLatin1(std::string_view bytes);

// Bytes 0x80 to 0x9f as Windows-1252 has them, the rest as Latin-1.
std::string fromWindows1252(std::string_view bytes);

// Well-formed UTF-8: no overlong form, surrogate, or code point past U+10FFFF.
bool isUtf8(std::string_view bytes);

} // namespace IconDecoder::Utf8
