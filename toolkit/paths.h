#pragma once

#include <QByteArray>

// The separator the program puts between a folder and a name.
inline constexpr char PathSeparator = '/';

// Folder, separator and name. The separator is always added, even after a folder that already
// ends with one ("/" gives "//name", which the file system accepts). Paths are bytes: not every
// file name is valid in the file-name encoding.
QByteArray joinPath(const QByteArray &folder, const QByteArray &name);
