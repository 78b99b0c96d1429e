#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// This system has no drive letters: its "drives" are the mounted file systems that hold folders
// a user would browse, each named by its mount point.

// One line of the system's mount table, as the bytes the system gave.
struct MountEntry
{
    QByteArray device;
    QByteArray mountPoint;
    QByteArray type;
};

// The lines of a mount table in the format of /proc/self/mounts, with the table's octal escapes
// ("\040" for a blank) decoded.
QList<MountEntry> parseMountTable(const QByteArray &table);

// The mount points a user would browse, as text: "/" first, then the others in natural order,
// each once. The kernel's own file systems, the runtime folders and the images of packaged
// programs are left out.
QStringList browsableMountPoints(const QList<MountEntry> &mounts);

// The browsable mount points of this system as they are now; just "/" when the mount table
// cannot be read. Reads the table only, so an unresponsive network file system never blocks it.
QStringList mountedDrives();

// The drive among `drives` that holds `folder`: the deepest mount point that is `folder` or one
// of its ancestors ("/" when none is). Drives are named as text, so a folder under a drive whose
// own name is not valid UTF-8 counts as lying on the root's drive.
QByteArray driveOf(const QByteArray &folder, const QStringList &drives);
