#include "cli/visibletext.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace Cli {

namespace {

struct Range
{
    char32_t first;
    char32_t last;
};

// Unicode's control characters (Cc), format characters (Cf) but the two joiners U+200C and
// U+200D, and the line and paragraph separators (Zl, Zp), in order.
constexpr std::array<Range, 24> Invisible = {{
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200B},   {0x200E, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},
    {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
}};

bool isInvisible(char32_t c)
{
    const auto range =
        std::lower_bound(Invisible.begin(), Invisible.end(), c,
                         [](const Range &r, char32_t value) { return r.last < value; });
    return range != Invisible.end() && range->first <= c;
}

struct Decoded
{
    char32_t character;
    std::size_t length;
};

// The character that starts `text`, or nothing when its first byte starts no well-formed one
// (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a value
// beyond U+10FFFF).
std::optional<Decoded> decodeFirst(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return std::uint8_t(text[i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80)
        return Decoded{lead, 1};
    const std::size_t length = lead >= 0xF8   ? 0
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    if (length == 0 || length > text.size())
        return std::nullopt;
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < Smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return Decoded{c, length};
}

std::string code(const char *format, unsigned value)
{
    char text[16];
    const int length = std::snprintf(text, sizeof text, format, value);
    return std::string(text, std::size_t(length));
}

} // namespace

std::string visibleText(std::string_view utf8)
{
    std::string shown;
    shown.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::optional<Decoded> decoded = decodeFirst(utf8);
        if (!decoded) {
            shown += code("<0x%02X>", std::uint8_t(utf8.front()));
            utf8.remove_prefix(1);
            continue;
        }
        if (isInvisible(decoded->character))
            shown += code("<U+%04X>", unsigned(decoded->character));
        else
            shown.append(utf8.substr(0, decoded->length));
        utf8.remove_prefix(decoded->length);
    }
    return shown;
}

} // namespace Cli
