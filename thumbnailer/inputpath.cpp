#include "thumbnailer/inputpath.h"

#include <algorithm>

namespace Thumbnail {
namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A URI starts with a scheme: a letter, then letters, digits, "+", "-" or ".".
bool isScheme(std::string_view text)
{
    const auto isSchemeChar = [](char c) {
        return isLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    };
    return !text.empty() && isLetter(text.front()) &&
           std::all_of(text.begin(), text.end(), isSchemeChar);
}

// `lowerCase` must already be in lower case, as only `text` is folded. The letter test matters:
// setting bit 0x20 on other characters would make some of them match wrongly.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    return std::equal(text.begin(), text.end(), lowerCase.begin(), lowerCase.end(),
                      [](char c, char lower) { return (isLetter(c) ? (c | 0x20) : c) == lower; });
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = char(c | 0x20);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Every "%XY" with two hex digits becomes that byte; anything else stays as it is.
std::string percentDecoded(std::string_view text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape cut short by the end of the text, such as "%4", is kept literally.
        const int high = text[i] == '%' && i + 2 < text.size() ? hexValue(text[i + 1]) : -1;
        const int low = high < 0 ? -1 : hexValue(text[i + 2]);
        if (low < 0) {
            bytes.push_back(text[i]);
            continue;
        }
        bytes.push_back(char(high * 16 + low));
        // Skips both digits, so decoded bytes are not scanned again: "%2541" gives "%41", not "A".
        i += 2;
    }
    return bytes;
}

InputPath badName(const char *reason)
{
    return {std::nullopt, std::string("Bad file name: ") + reason};
}

} // namespace

InputPath inputPath(std::string_view argument)
{
    // "file:/path" is a local file's URI without the empty host (RFC 8089).
    constexpr std::string_view FileScheme = "file:";
    if (argument.size() > FileScheme.size() &&
        equalsIgnoringCase(argument.substr(0, FileScheme.size()), FileScheme)) {
        const std::string_view afterScheme = argument.substr(FileScheme.size());
        if (afterScheme.starts_with('/') && !afterScheme.starts_with("//"))
            return {percentDecoded(afterScheme), {}};
    }
    // Otherwise "scheme://" makes a URI; anything else, "a:b.ico" too, is a path.
    const std::size_t schemeEnd = argument.find("://");
    if (schemeEnd == std::string_view::npos || !isScheme(argument.substr(0, schemeEnd)))
        return {std::string(argument), {}};
    if (!equalsIgnoringCase(argument.substr(0, schemeEnd), "file"))
        return badName("not a path or a file:// URI");
    const std::string_view rest = argument.substr(schemeEnd + 3);
    const std::size_t pathStart = rest.find('/');
    const std::string_view host = rest.substr(0, pathStart);
    // With no slash `host` is all of `rest`, and this test must come before the
    // `substr(pathStart)` below, which would throw.
    if (pathStart == std::string_view::npos ||
        !(host.empty() || equalsIgnoringCase(host, "localhost")))
        return badName("not a local file");
    return {percentDecoded(rest.substr(pathStart)), {}};
}

} // namespace Thumbnail
