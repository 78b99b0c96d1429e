/*
 * Checks how FileList picks, orders and names the icon files of a folder. The pure functions
 * matchesPattern and naturalLess are tested from tables, and FileList::read against real temporary
 * folders filled by touch. Names are handled as bytes throughout, because a file name on disk need
 * not be valid UTF-8. Cleanup relies on scope guards declared after the folder they clean, so that
 * they run before the folder is removed.
 */
#include "core/filelist.h"
#include "core/paths.h"
#include "tests/support/permissionoverride.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {
QByteArray folderBytes(const QTemporaryDir &dir)
{
    return QFile::encodeName(dir.path());
}

// Names that are not valid UTF-8 cannot go through QString: files are made with the system call.
void touch(const QTemporaryDir &dir, const QByteArray &name)
{
    // Built from bytes alone, so a name such as "caf\xe9.ico" reaches the disk unchanged.
    const QByteArray path = joinPath(folderBytes(dir), name);
    const int fd = open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY2(fd >= 0, path.constData());
    close(fd);
}

// Collects the names in list order, so that a single comparison covers both which files are listed
// and how they are sorted.
QList<QByteArray> names(const FileList &list)
{
    QList<QByteArray> result;
    for (qsizetype i = 0; i < list.count(); ++i)
        result.append(list.nameBytes(i));
    return result;
}
} // namespace

class TestFileList : public QObject
{
    Q_OBJECT

private slots:
    void matchesPattern_data();
    void matchesPattern();
    void naturalOrder_data();
    void naturalOrder();
    void listsRegularFilesAndLinksToThem();
    void keepsNamesThatAreNotUtf8();
    void unreadableFolderGivesEmptyList();
    void listIsTakenOnceAndNamesWhereItsFilesAre();
};

void TestFileList::matchesPattern_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("lower") << QByteArray("a.ico") << true;
    QTest::newRow("upper") << QByteArray("A.ICO") << true;
    QTest::newRow("mixed") << QByteArray("a.IcO") << true;
    // The extension alone is enough; nothing has to stand before the dot.
    QTest::newRow("bare extension") << QByteArray(".ico") << true;
    QTest::newRow("two extensions") << QByteArray("a.png.ico") << true;
    QTest::newRow("other extension") << QByteArray("a.icon") << false;
    // Ends with the right letters but lacks the dot, so comparing the last three bytes would not
    // do.
    QTest::newRow("no dot") << QByteArray("aico") << false;
    QTest::newRow("short") << QByteArray("ico") << false;
    QTest::newRow("cursor") << QByteArray("a.cur") << false;
}

void TestFileList::matchesPattern()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, matches);
    QCOMPARE(FileList::matchesPattern(name), matches);
}

void TestFileList::naturalOrder_data()
{
    QTest::addColumn<QByteArrayList>("sorted");
    // Plain byte order would put icon10 before icon2, as '1' sorts below '2'.
    QTest::newRow("numbers by value") << QByteArrayList{"icon2.ico", "icon10.ico", "icon100.ico"};
    QTest::newRow("case ignored") << QByteArrayList{"apple.ico", "Banana.ico", "cherry.ico"};
    QTest::newRow("leading zeros") << QByteArrayList{"a1.ico", "a002.ico", "a3.ico"};
    QTest::newRow("prefix first") << QByteArrayList{"a.ico", "a1.ico", "ab.ico"};
    // The second number has 30 digits and fits no 64-bit integer, so a comparison that converts
    // digits to such an integer would overflow.
    QTest::newRow("huge numbers") << QByteArrayList{"9.ico", "123456789012345678901234567890.ico"};
    // Names equal apart from case still need a fixed order, or a sorted list could come out
    // differently from one read to the next.
    QTest::newRow("case ties fixed") << QByteArrayList{"A.ico", "a.ico"};
}

void TestFileList::naturalOrder()
{
    QFETCH(QByteArrayList, sorted);
    // Each neighbouring pair is tested both ways: the earlier name is less and the later one is
    // not, which also rules out a tie.
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        QVERIFY2(FileList::naturalLess(sorted[i], sorted[i + 1]), sorted[i].constData());
        QVERIFY2(!FileList::naturalLess(sorted[i + 1], sorted[i]), sorted[i].constData());
    }
}

void TestFileList::listsRegularFilesAndLinksToThem()
{
    QTemporaryDir dir;
    for (const char *name : {"b10.ico", "B2.ICO", "a.ico", "notes.txt"})
        touch(dir, name);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.ico")));
    const QByteArray folder = folderBytes(dir);
    // Relative link targets resolve from the folder that holds the link, so "a.ico" means the file
    // beside it.
    QCOMPARE(symlink("a.ico", joinPath(folder, "link.ico").constData()), 0);
    QCOMPARE(symlink("missing.ico", joinPath(folder, "dangling.ico").constData()), 0);
    QCOMPARE(symlink("folder.ico", joinPath(folder, "linked-folder.ico").constData()), 0);

    const FileList list = FileList::read(folder);
    // Both "folder.ico" and the link to it are left out despite their names, and so is the link
    // without a target. B2 precedes b10 because case is ignored and 2 is less than 10.
    QCOMPARE(names(list), (QList<QByteArray>{"a.ico", "B2.ICO", "b10.ico", "link.ico"}));
}

void TestFileList::keepsNamesThatAreNotUtf8()
{
    QTemporaryDir dir;
    // The byte 0xE9 followed by a dot is no valid UTF-8 sequence, so this name does not survive a
    // round trip through QString.
    const QByteArray latin1Name("caf\xe9.ico");
    touch(dir, latin1Name);
    // QTemporaryDir removes through QDir, which does not see such names.
    const auto removeName =
        qScopeGuard([&] { unlink(joinPath(folderBytes(dir), latin1Name).constData()); });

    const FileList list = FileList::read(folderBytes(dir));
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.nameBytes(0), latin1Name);
    // Only the ASCII start is compared, since the QString cannot carry the stray byte as it is on
    // disk.
    QVERIFY(list.name(0).startsWith(QLatin1String("caf")));
    // The path has to be built from the name's bytes; one made from the QString would lead to no
    // file.
    QVERIFY(access(list.filePath(0).constData(), F_OK) == 0);
}

void TestFileList::unreadableFolderGivesEmptyList()
{
    const FileList missing = FileList::read("/nonexistent/folder");
    QCOMPARE(missing.count(), 0);
    QCOMPARE(missing.error(), ENOENT);
    const FileList none = FileList::read(QByteArray());
    QCOMPARE(none.count(), 0);
    // An empty folder path counts as no folder at all: an empty list without an error, unlike a
    // folder that is missing.
    QCOMPARE(none.error(), 0);

    QTemporaryDir dir;
    touch(dir, "one.ico");
    // The same folder reads without error first, so the EACCES below comes from the changed
    // permissions.
    QCOMPARE(FileList::read(folderBytes(dir)).error(), 0);
    const WithoutPermissionOverride asUser;
    // A process that may override permissions, such as root, could still read the folder, and the
    // EACCES check would then fail for the wrong reason.
    QVERIFY(asUser.holds());
    // Listing a folder needs the read permission, so that is the one withheld from the owner.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // Set up before the checks because a failing one returns early; without the read permission
    // QTemporaryDir could not list the folder to empty it.
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    });
    const FileList refused = FileList::read(folderBytes(dir));
    QCOMPARE(refused.count(), 0);
    QCOMPARE(refused.error(), EACCES);
}

void TestFileList::listIsTakenOnceAndNamesWhereItsFilesAre()
{
    QTemporaryDir dir;
    touch(dir, "one.ico");
    const FileList list = FileList::read(folderBytes(dir));
    // Made after the read, so it must not turn up in the list taken before.
    touch(dir, "two.ico");

    QCOMPARE(list.folder(), folderBytes(dir));
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.name(0), QStringLiteral("one.ico"));
    QCOMPARE(list.filePath(0), folderBytes(dir) + "/one.ico");
    QCOMPARE(FileList::read(QByteArray()).folder(), QByteArray());
}

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
