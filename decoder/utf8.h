#pragma once

#include <string>
#include <string_view>

// Names read from files, in the UTF-8 every caller shows.
namespace IconDecoder::Utf8 {

// UTF-16 units, little-endian; a surrogate without its partner becomes U+FFFD, and an odd last
// byte is dropped.
std::string fromUtf16Le(std::string_view bytes);

std::string fromLatin1(std::string_view bytes);

} // namespace IconDecoder::Utf8
