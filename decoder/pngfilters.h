#pragma once

#include <cstddef>

namespace Png {

// Undoes the filter of one row of a PNG image in place: `filter` is the row's filter byte,
// `row` its `length` bytes, `previous` the row above, already unfiltered (null for a pass's first
// row), and `pixelBytes` the bytes of one pixel, at least 1. False for a filter that does not
// exist. Pixels of 3 and 4 bytes take SSE2 where the build has it.
bool unfilterRow(unsigned char filter, unsigned char *row, const unsigned char *previous,
                 std::size_t length, int pixelBytes);

// The same one byte at a time, as the format defines it: what the SSE2 path must match.
bool unfilterRowScalar(unsigned char filter, unsigned char *row, const unsigned char *previous,
                       std::size_t length, int pixelBytes);

// Whether unfilterRow uses SSE2 in this build.
bool hasVectorFilters();

} // namespace Png
