#pragma once

#include <QtGlobal>

// Swaps the first and third byte of every four-byte pixel: R, G, B, A in memory become B, G, R, A
// and back. On a little-endian machine B, G, R, A is Format_ARGB32's layout. `in` and `out` hold
// `pixels` pixels each; they may be the same buffer.
void swapRedBlue(const uchar *in, uchar *out, qsizetype pixels);
