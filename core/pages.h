#pragma once

#include <QtGlobal>

#include <algorithm>

// The main window shows a folder's icon files a page at a time, in picture cells: page p shows
// the files with list indexes IconsPerPage * (p - 1) up to IconsPerPage * p - 1.
inline constexpr int IconsPerPage = 56;

// The pages that `iconCount` files need, the last one rounded up.
constexpr int pageCountFor(int iconCount)
{
    return (iconCount + IconsPerPage - 1) / IconsPerPage;
}

// The files of one page out of `iconCount`, by their list indexes. A page before the first
// starts at the first file; a page beyond the last has none.
struct PageFiles
{
    qint64 first = 0;
    int count = 0;
};

constexpr PageFiles filesOfPage(int page, int iconCount)
{
    const qint64 first = std::max<qint64>(0, qint64(IconsPerPage) * (page - qint64(1)));
    return {first, int(std::clamp<qint64>(iconCount - first, 0, IconsPerPage))};
}

// The page after and the page before `page`. The last page bounds the next one but not the
// previous one, and the first page the previous one but not the next: with no pages, the next
// page is page 0 and the previous page is page 1.
constexpr int pageAfter(int page, int pageCount)
{
    return std::min(page + 1, pageCount);
}

constexpr int pageBefore(int page)
{
    return std::max(page - 1, 1);
}
