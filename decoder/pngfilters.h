#pragma once

#include <QtGlobal>

namespace Png {

// Undoes the filter of one row of a PNG image in place: `filter` is the row's filter byte,
// `row` its `length` bytes, `previous` the row above, already unfiltered (null for a pass's first
// row), and `pixelBytes` the bytes of one pixel, at least 1. False for a filter that does not
// exist.
bool unfilterRow(uchar filter, uchar *row, const uchar *previous, qsizetype length, int pixelBytes);

} // namespace Png
