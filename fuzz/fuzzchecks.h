#pragma once

#include "decoder/picture.h"

#include <QByteArray>

// What every fuzz target checks beyond the sanitizers: what callers of the decoder rely on.
namespace FuzzChecks {

// Stops the run, so that libFuzzer keeps the input, when a promise does not hold.
void require(bool condition);

// Drops Qt's messages: its PNG writer and reader warn about each odd image, and printing them
// would take most of the time.
void silenceQt();

// A decoded image has the promised format and size; a failure carries one of the decoder's
// codes and no image.
void checkImage(const Picture &decoded);

// A cell's picture fits the cell at the ratio, or is one of the decoder's failures.
void checkCell(const Picture &picture, qreal devicePixelRatio);

// Two decodings of the same bytes give the same result.
void requireSame(const Picture &a, const Picture &b);

// A folder of the fuzz run's own for the files a target writes, removed when the run ends.
QByteArray scratchFolder();

} // namespace FuzzChecks
