#pragma once

#include "tests/frmicon/browserfixture.h"

// The program as it starts, maximised, with the chooser answered as the caller expected.
void startMaximised(Browser &browser);
// The same, the chooser picking a folder of `count` sound icons made in `icons`.
void startOnIcons(Browser &browser, IconFolder &icons, int count);
