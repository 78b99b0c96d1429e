#pragma once

#include "tests/frmicon/browserfixture.h"

// The program as it starts, maximised, with the chooser answered as the caller expected.
// Both return false, the test having failed, when the window could not be started so: a caller
// stops there rather than go on printing a window that is not there.
[[nodiscard]] bool startMaximised(Browser &browser);
// The same, the chooser picking a folder of `count` sound icons made in `icons`; a chooser that
// is not shown fails the test at the caller's line.
[[nodiscard]] bool startOnIcons(Browser &browser, IconFolder &icons, int count,
                                Browser::Where where = Browser::Where::current());
