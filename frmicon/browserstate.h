#pragma once

#include <QString>

// The number of picture cells of the main window: page p shows the files with list indexes
// IconsPerPage * (p - 1) up to IconsPerPage * p - 1.
inline constexpr int IconsPerPage = 56;

// What the main window shows: the folder, how many icon files it lists, how many pages they need
// and the page last asked for.
struct BrowserState
{
    QString FolderPath;
    int IconCount = 0;
    int PageCount = 0;
    int CurrentPage = 0;

    // The pages of 56 that `iconCount` files need, the last one rounded up.
    static constexpr int pageCountFor(int iconCount)
    {
        return (iconCount + IconsPerPage - 1) / IconsPerPage;
    }
};
