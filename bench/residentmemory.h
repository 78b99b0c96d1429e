#pragma once

// The resident set of this process in KiB, as the kernel counts it; 0 when it cannot be read.
long residentKiB();
