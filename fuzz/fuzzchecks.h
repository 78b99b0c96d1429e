#pragma once

#include "decoder/iconcontainer.h"
#include "decoder/iconfile.h"
#include "decoder/picture.h"

#include <string>

// What every fuzz target checks beyond the sanitizers: what callers of the decoder rely on.
namespace FuzzChecks {

// Stops the run, so that libFuzzer keeps the input, when a promise does not hold.
void require(bool condition);

// A decoded image has the promised size; a failure carries one of the decoder's codes and no
// image.
void checkImage(const Picture &decoded);

// The cells' choices at device pixel ratios 1 and 2: each a decoded image of one of the file's
// sound images, or one of the decoder's failures.
void checkCells(const IconDecoder::IconFile &file);

// Every image of the file decoded, and the cells' choices.
void checkIcons(const IconDecoder::IconFile &file);

// A container as its callers walk it: the whole file's failure or its members, each named and
// opened, and the images of the first of them decoded (see the definition for how many), the
// main member's always.
void checkContainer(const IconDecoder::IconContainer &container);

// Two decodings of the same bytes give the same result, to the last pixel.
void requireSame(const Picture &a, const Picture &b);

// A folder of the fuzz run's own for the files a target writes, removed when the run ends.
std::string scratchFolder();

} // namespace FuzzChecks
