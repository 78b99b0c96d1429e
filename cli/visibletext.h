#pragma once

#include <string>
#include <string_view>

namespace Cli {

// UTF-8 text taken from a file, as a program's output line shows it: every character in sight,
// so that no text can end the line or pass for other text. Control characters, line and
// paragraph separators, bidirectional controls and the other invisible format characters show
// as their code, "<U+000A>"; a byte that is not part of UTF-8 shows as "<0xFF>". The joiners
// that scripts and emoji need stay as they are.
std::string visibleText(std::string_view utf8);

} // namespace Cli
