/*
 * Checks the way from the text of a mount table to the drives offered: parseMountTable splits it
 * into entries, browsableMountPoints filters and sorts them into names, and driveOf finds the name
 * that a folder lies under. Most tests feed in fixed tables, so their results do not depend on the
 * machine. One test reads the mounts of the running system through mountedDrives and checks just
 * what should hold on any of them.
 */
#include "core/mounts.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Which mounted file systems the drive list offers, read from mount tables of typical systems.
class TestMounts : public QObject
{
    Q_OBJECT

private slots:
    void offersTheFileSystemsAUserBrowses_data();
    void offersTheFileSystemsAUserBrowses();
    void decodesEscapedNames();
    void thisSystemOffersTheRootFirst();
    void driveOfIsTheDeepestMountPointAbove_data();
    void driveOfIsTheDeepestMountPointAbove();
};

void TestMounts::offersTheFileSystemsAUserBrowses_data()
{
    // Each line has the layout of /proc/mounts: device, mount point, type, options and two
    // numbers, parted by spaces.
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QStringList>("drives");
    // The type alone does not decide: the tmpfs at /tmp is offered, while those at /run, /dev/shm
    // and /run/user/1000 are not. The result is sorted, so /boot/efi comes before /home whatever
    // the order of the table.
    QTest::newRow("desktop") << QByteArray("sysfs /sys sysfs rw 0 0\n"
                                           "proc /proc proc rw 0 0\n"
                                           "udev /dev devtmpfs rw 0 0\n"
                                           "devpts /dev/pts devpts rw 0 0\n"
                                           "tmpfs /run tmpfs rw 0 0\n"
                                           "/dev/nvme0n1p2 / ext4 rw 0 0\n"
                                           "securityfs /sys/kernel/security securityfs rw 0 0\n"
                                           "tmpfs /dev/shm tmpfs rw 0 0\n"
                                           "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                                           "systemd-1 /proc/sys/fs/binfmt_misc autofs rw 0 0\n"
                                           "mqueue /dev/mqueue mqueue rw 0 0\n"
                                           "/dev/nvme0n1p1 /boot/efi vfat rw 0 0\n"
                                           "/dev/nvme0n1p3 /home ext4 rw 0 0\n"
                                           "tmpfs /tmp tmpfs rw 0 0\n"
                                           "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                                           "gvfsd-fuse /run/user/1000/gvfs fuse.gvfsd-fuse rw 0 0\n"
                                           "portal /run/user/1000/doc fuse.portal rw 0 0\n"
                                           "/dev/sdb1 /media/ann/STICK vfat rw 0 0\n")
                             << QStringList{u"/"_s, u"/boot/efi"_s, u"/home"_s,
                                            u"/media/ann/STICK"_s, u"/tmp"_s};
    // The place alone does not decide either: /run/media/ann/Backup is offered although the nsfs
    // mount under /run is not. Among FUSE types, fuse.sshfs is kept here, while the desktop
    // table's fuse.portal is dropped.
    QTest::newRow("snaps and containers")
        << QByteArray("/dev/sda1 / ext4 rw 0 0\n"
                      "/dev/loop0 /snap/core22/1033 squashfs ro 0 0\n"
                      "/dev/loop1 /snap/firefox/3600 squashfs ro 0 0\n"
                      "tmpfs /var/lib/snapd/ns tmpfs rw 0 0\n"
                      "overlay /var/lib/docker/overlay2/ab12/merged overlay rw 0 0\n"
                      "nsfs /run/docker/netns/x nsfs rw 0 0\n"
                      "/dev/sdc1 /run/media/ann/Backup ext4 rw 0 0\n"
                      "server:/export /mnt/share nfs4 rw 0 0\n"
                      "ann@host:/ /home/ann/remote fuse.sshfs rw 0 0\n")
        << QStringList{u"/"_s, u"/home/ann/remote"_s, u"/mnt/share"_s, u"/run/media/ann/Backup"_s};
    // An overlay is accepted as the root, though the one under /var/lib/docker above is left out.
    // The ext4 mounts at /etc/hosts and /etc/resolv.conf are left out too, as containers mount
    // single files there.
    QTest::newRow("container root") << QByteArray("overlay / overlay rw 0 0\n"
                                                  "proc /proc proc rw 0 0\n"
                                                  "tmpfs /dev tmpfs rw 0 0\n"
                                                  "/dev/vda /etc/hosts ext4 rw 0 0\n"
                                                  "/dev/vda /etc/resolv.conf ext4 rw 0 0\n")
                                    << QStringList{u"/"_s};
    // /mnt/disk10 and the root appear twice in the table but once in the result. Disk2 comes
    // before disk10 because case is ignored and digits count by value.
    QTest::newRow("mounted twice, natural order")
        << QByteArray("/dev/sdb1 /mnt/disk10 ext4 rw 0 0\n"
                      "/dev/sdb2 /mnt/Disk2 ext4 rw 0 0\n"
                      "/dev/sdb3 /mnt/disk10 ext4 rw 0 0\n"
                      "/dev/sda1 / ext4 rw 0 0\n"
                      "/dev/sda1 / ext4 rw 0 0\n")
        << QStringList{u"/"_s, u"/mnt/Disk2"_s, u"/mnt/disk10"_s};
    // The root is offered even when the table does not name it, so the list of drives is not empty
    // for any table here.
    QTest::newRow("no root in the table")
        << QByteArray("/dev/sdb1 /data xfs rw 0 0\n") << QStringList{u"/"_s, u"/data"_s};
    QTest::newRow("empty table") << QByteArray() << QStringList{u"/"_s};
}

void TestMounts::offersTheFileSystemsAUserBrowses()
{
    QFETCH(QByteArray, table);
    QFETCH(QStringList, drives);
    QCOMPARE(browsableMountPoints(parseMountTable(table)), drives);
}

void TestMounts::decodesEscapedNames()
{
    // The table writes special bytes as a backslash and three octal digits: \040 is a space, \134
    // a backslash, \011 a tab. The escape keeps a space within a name from ending the field, so
    // fields have to be split before they are decoded. The backslashes are doubled for C++; the
    // parser sees one.
    const QList<MountEntry> mounts =
        parseMountTable("/dev/sdb1 /media/ann/My\\040Stick vfat rw 0 0\n"
                        "/dev/sdb2 /media/ann/back\\134slash\\011tab ext4 rw 0 0\n"
                        "/dev/sdb3 /media/ann/caf\\303\\251 ext4 rw 0 0\n");
    QCOMPARE(mounts.size(), 3);
    QCOMPARE(mounts[0].mountPoint, QByteArray("/media/ann/My Stick"));
    QCOMPARE(mounts[0].device, QByteArray("/dev/sdb1"));
    QCOMPARE(mounts[0].type, QByteArray("vfat"));
    QCOMPARE(mounts[1].mountPoint, QByteArray("/media/ann/back\\slash\ttab"));
    // Octal 303 and 251 are the bytes 0xC3 and 0xA9, the UTF-8 form of one letter, so decoding
    // works byte by byte and not character by character.
    QCOMPARE(mounts[2].mountPoint, QByteArray("/media/ann/caf\xc3\xa9"));
    QVERIFY(browsableMountPoints(mounts).contains(QStringLiteral("/media/ann/caf\u00e9")));
}

void TestMounts::thisSystemOffersTheRootFirst()
{
    // Depends on the machine running the test, so no exact list is expected.
    const QStringList drives = mountedDrives();
    QVERIFY(!drives.isEmpty());
    QCOMPARE(drives.constFirst(), QStringLiteral("/"));
    QVERIFY(!drives.contains(QStringLiteral("/proc")));
}

void TestMounts::driveOfIsTheDeepestMountPointAbove_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("drive");
    QTest::newRow("root") << QByteArray("/") << QByteArray("/");
    QTest::newRow("on the root") << QByteArray("/usr/share") << QByteArray("/");
    QTest::newRow("mount point") << QByteArray("/media/ann") << QByteArray("/media/ann");
    QTest::newRow("under a mount point")
        << QByteArray("/media/ann/icons") << QByteArray("/media/ann");
    // This folder lies under "/", "/media/ann" and "/media/ann/stick"; the longest of them wins.
    QTest::newRow("under a nested one")
        << QByteArray("/media/ann/stick/x") << QByteArray("/media/ann/stick");
    // "/media/annex" begins with the bytes of "/media/ann", but no separator follows them, so a
    // bare prefix test would give the wrong drive.
    QTest::newRow("a sibling with the same start") << QByteArray("/media/annex") << QByteArray("/");
    // The drive list names this drive "/media/caf\uFFFD", which is not where the folder lies.
    QTest::newRow("under a drive not named in UTF-8")
        << QByteArray("/media/caf\xe9/icons") << QByteArray("/");
}

void TestMounts::driveOfIsTheDeepestMountPointAbove()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, drive);
    // Entries are device, mount point and type. They pass through browsableMountPoints first, so
    // driveOf gets the names as the drive list has them, already converted to QString.
    const QList<MountEntry> mounts = {{"/dev/sda1", "/", "ext4"},
                                      {"/dev/sdb1", "/media/ann", "vfat"},
                                      {"/dev/sdc1", "/media/ann/stick", "vfat"},
                                      {"/dev/sdd1", "/media/caf\xe9", "vfat"}};
    QCOMPARE(driveOf(folder, browsableMountPoints(mounts)), drive);
}

QTEST_MAIN(TestMounts)
#include "tst_mounts.moc"
