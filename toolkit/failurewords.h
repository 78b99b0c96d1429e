#pragma once

#include <QString>

// How every window of ours words a file it could not read, from the loader's code and text and
// the file's name as it is shown: "Invalid icon file - NAME" for a file that is not an icon file
// (481), "Icon file error - NAME" for a damaged one (3718), and otherwise the loader's text, as
// in "File not found - NAME".
QString failureWords(int code, const QString &loaderText, const QString &name);

// Whether failureWords words the failure of its own rather than with the loader's text: for a
// file that is not an icon file, or a damaged one.
bool hasOwnFailureWords(int code);

// The title the words stand under: "Error " and the code.
QString errorTitle(int code);
