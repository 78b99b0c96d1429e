#pragma once

#include "viewer/iconimages.h"

#include <optional>

// The image selected before its file is read again, by its section and its size and depth: the
// file read again may hold its images in another order, or no longer hold it.
struct KeptSelection
{
    qsizetype section = 0;
    StoredForm form;

    // A sound image of the same form, in the same section first, then in any other.
    std::optional<ImagePlace> placeIn(const IconImages &images) const;
};
