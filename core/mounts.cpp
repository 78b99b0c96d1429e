/*
 * Turns the system's mount table into the list of drives a user can choose from, and finds the
 * drive a folder lies on. mountedDrives reads the table whole; parseMountTable splits it into
 * entries, and browsableMountPoints filters, sorts and converts these to text. Mount points stay
 * bytes until that last step, so driveOf has to encode each name again before comparing it with a
 * folder's path.
 */
#include "core/mounts.h"

#include "core/filelist.h"
#include "core/paths.h"

#include <QByteArrayList>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace {
bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The table writes blanks, tabs, newlines and backslashes in names as "\" and three octal digits.
QByteArray decodeField(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The bound keeps all three digits inside the field; a backslash without them is copied as
        // it stands. For "\040" the sum is 0 * 64 + 4 * 8 + 0 = 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
            isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            bytes.push_back(
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            bytes.push_back(field[i]);
        }
    }
    return bytes;
}

// The order of the tests matters: the root passes before its type is looked at, a system type is
// refused even under /run/media, and /run/media passes before the "/run" entry below could refuse
// it.
bool isBrowsable(const MountEntry &mount)
{
    if (mount.mountPoint == RootFolder)
        return true; // whatever holds the root, even a container's overlay
    static const QSet<QByteArray> systemTypes = {
        "autofs",    "binfmt_misc", "bpf",      "cgroup",  "cgroup2",   "configfs",   "debugfs",
        "devpts",    "devtmpfs",    "efivarfs", "fusectl", "hugetlbfs", "mqueue",     "nfsd",
        "nsfs",      "overlay",     "proc",     "pstore",  "rootfs",    "rpc_pipefs", "securityfs",
        "selinuxfs", "squashfs",    "sysfs",    "tracefs",
    };
    if (systemTypes.contains(mount.type))
        return false;
    // Removable disks appear under /run/media on some systems; everything else under /run is the
    // runtime's, like the other system folders and the images of snaps and containers. Containers
    // also mount single files over /etc/hosts and the like.
    if (isAtOrUnder(mount.mountPoint, "/run/media"))
        return true;
    static const QByteArrayList systemFolders = {
        "/dev",
        "/etc",
        "/proc",
        "/run",
        "/sys",
        "/snap",
        "/var/lib/snapd",
        "/var/lib/docker",
        "/var/lib/containers",
    };
    return std::none_of(systemFolders.begin(), systemFolders.end(), [&](const QByteArray &folder) {
        return isAtOrUnder(mount.mountPoint, folder);
    });
}
} // namespace

QList<MountEntry> parseMountTable(const QByteArray &table)
{
    QList<MountEntry> mounts;
    for (const QByteArray &line : table.split('\n')) {
        // Fields are split before they are decoded, so an escaped blank in a name cannot break it
        // in two. The empty piece after the table's last newline has too few fields and is
        // skipped.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 3)
            continue;
        mounts.append({decodeField(fields[0]), decodeField(fields[1]), decodeField(fields[2])});
    }
    return mounts;
}

QStringList browsableMountPoints(const QList<MountEntry> &mounts)
{
    QByteArrayList others;
    for (const MountEntry &mount : mounts) {
        // Of several mounts on one point, one browsable entry is enough to list it: an autofs
        // entry is passed over, and a later nfs entry for the same folder still adds it.
        if (mount.mountPoint != RootFolder && isBrowsable(mount) &&
            !others.contains(mount.mountPoint))
            others.append(mount.mountPoint);
    }
    std::sort(others.begin(), others.end(), FileList::naturalLess);
    QStringList drives = {QString::fromLatin1(RootFolder)};
    for (const QByteArray &mountPoint : std::as_const(others))
        drives.append(QFile::decodeName(mountPoint));
    return drives;
}

QStringList mountedDrives()
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return {QString::fromLatin1(RootFolder)};
    return browsableMountPoints(parseMountTable(table.readAll()));
}

QByteArray driveOf(const QByteArray &folder, const QStringList &drives)
{
    QByteArray drive = RootFolder;
    for (const QString &name : drives) {
        const QByteArray candidate = QFile::encodeName(name);
        // Every match is a leading part of the same path, so the longest is the deepest and the
        // order of the drives does not matter.
        if (candidate.size() > drive.size() && isAtOrUnder(folder, candidate))
            drive = candidate;
    }
    return drive;
}
