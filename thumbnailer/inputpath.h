#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Thumbnail {

struct InputPath
{
    std::optional<std::string> path; // nothing when the argument names no local file
    std::string refusal;             // why there is no path
};

// The file an INPUT argument names: a path as it is, or a `file:` URI (`file:/path`, or
// `file://` with an empty host or "localhost") with its percent-escapes decoded to the path's
// bytes. Any other URI is refused.
InputPath inputPath(std::string_view argument);

} // namespace Thumbnail
