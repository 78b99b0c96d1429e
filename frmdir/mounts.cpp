/*
 * Turns the system's mount table into the folders a user can choose as drives, and finds which of
 * them holds a given path. The table is read and split into entries, which are then filtered and
 * sorted. The root heads the finished list even when the table lacks it or can't be opened, so the
 * list is never empty. The search for a path's drive falls back on the root too.
 */
#include "frmdir/mounts.h"

#include "toolkit/filelist.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>

namespace {
const QString Root = QStringLiteral("/");

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

// The table writes blanks, tabs, newlines and backslashes in names as "\" and three octal digits.
QString decodeField(const QByteArray &field)
{
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits
        // after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && isOctalDigit(field[i + 1]) &&
            isOctalDigit(field[i + 2]) && isOctalDigit(field[i + 3])) {
            bytes.push_back(
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
            i += 3;
        } else {
            bytes.push_back(field[i]);
        }
    }
    return QFile::decodeName(bytes);
}

// The added slash keeps siblings apart: "/run" holds "/run/user" but not "/runtime". For the
// folder "/" only "/" itself matches, so callers handle the root on their own.
bool isAtOrUnder(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isBrowsable(const MountEntry &mount)
{
    if (mount.mountPoint == Root)
        return true; // whatever holds the root, even a container's overlay
    static const QSet<QString> systemTypes = {
        QStringLiteral("autofs"),    QStringLiteral("binfmt_misc"), QStringLiteral("bpf"),
        QStringLiteral("cgroup"),    QStringLiteral("cgroup2"),     QStringLiteral("configfs"),
        QStringLiteral("debugfs"),   QStringLiteral("devpts"),      QStringLiteral("devtmpfs"),
        QStringLiteral("efivarfs"),  QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),    QStringLiteral("nfsd"),        QStringLiteral("nsfs"),
        QStringLiteral("overlay"),   QStringLiteral("proc"),        QStringLiteral("pstore"),
        QStringLiteral("rootfs"),    QStringLiteral("rpc_pipefs"),  QStringLiteral("securityfs"),
        QStringLiteral("selinuxfs"), QStringLiteral("squashfs"),    QStringLiteral("sysfs"),
        QStringLiteral("tracefs"),
    };
    // The type is tested before the place, so a squashfs image under /run/media is still left out.
    if (systemTypes.contains(mount.type))
        return false;
    // Removable disks appear under /run/media on some systems; everything else under /run is the
    // runtime's, like the other system folders and the images of snaps and containers. Containers
    // also mount single files over /etc/hosts and the like.
    if (isAtOrUnder(mount.mountPoint, QStringLiteral("/run/media")))
        return true;
    static const QStringList systemFolders = {
        QStringLiteral("/dev"),
        QStringLiteral("/etc"),
        QStringLiteral("/proc"),
        QStringLiteral("/run"),
        QStringLiteral("/sys"),
        QStringLiteral("/snap"),
        QStringLiteral("/var/lib/snapd"),
        QStringLiteral("/var/lib/docker"),
        QStringLiteral("/var/lib/containers"),
    };
    return std::none_of(systemFolders.begin(), systemFolders.end(), [&](const QString &folder) {
        return isAtOrUnder(mount.mountPoint, folder);
    });
}
} // namespace

QList<MountEntry> parseMountTable(const QByteArray &table)
{
    QList<MountEntry> mounts;
    for (const QByteArray &line : table.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Blanks inside names are still escaped here, so they don't split a field. The empty piece
        // after the last newline is dropped too.
        if (fields.size() < 3)
            continue;
        mounts.append({decodeField(fields[0]), decodeField(fields[1]), decodeField(fields[2])});
    }
    return mounts;
}

QStringList browsableMountPoints(const QList<MountEntry> &mounts)
{
    QStringList others;
    for (const MountEntry &mount : mounts) {
        // A folder mounted over several times is listed once, if at least one of its mounts is
        // browsable.
        if (mount.mountPoint != Root && isBrowsable(mount) && !others.contains(mount.mountPoint))
            others.append(mount.mountPoint);
    }
    std::sort(others.begin(), others.end(), [](const QString &a, const QString &b) {
        return FileList::naturalLess(QFile::encodeName(a), QFile::encodeName(b));
    });
    others.prepend(Root);
    return others;
}

QStringList mountedDrives()
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return {Root};
    return browsableMountPoints(parseMountTable(table.readAll()));
}

QString driveOf(const QString &path, const QStringList &drives)
{
    QString drive = Root;
    for (const QString &candidate : drives) {
        // The longest match wins, whatever the order of the list: "/media/usb/a" belongs to
        // "/media/usb" rather than to "/media".
        if (candidate.size() > drive.size() && isAtOrUnder(path, candidate))
            drive = candidate;
    }
    return drive;
}
