#pragma once

#include <QByteArray>

// Paths are bytes: not every file name is valid in the file-name encoding.

// The separator the program puts between a folder and a name.
inline constexpr char PathSeparator = '/';
// The folder every other one lies under, and the first drive's mount point.
inline constexpr char RootFolder[] = "/";

// Folder, separator and name. The separator is always added, even after a folder that already
// ends with one ("/" gives "//name", which the file system accepts): the path opens the file.
QByteArray joinPath(const QByteArray &folder, const QByteArray &name);

// The same without a second separator after a folder that ends with one ("/" gives "/name"):
// the path is shown to the user.
QByteArray childPath(const QByteArray &folder, const QByteArray &name);

// The folder that holds `path`; the root for the root itself and for what lies in it.
QByteArray parentOf(const QByteArray &path);

// The last name of `path`, after its last separator; empty for the root.
QByteArray lastName(const QByteArray &path);

// Whether `path` is `folder` itself or lies somewhere under it; "/ab" does not lie under "/a".
bool isAtOrUnder(const QByteArray &path, const QByteArray &folder);
