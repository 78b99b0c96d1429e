#pragma once

#include "core/pages.h"

#include <QString>

// What the main window shows: the folder, how many icon files it lists, how many pages they need
// and the page last asked for.
struct BrowserState
{
    QString FolderPath;
    int IconCount = 0;
    int PageCount = 0;
    int CurrentPage = 0;
};
