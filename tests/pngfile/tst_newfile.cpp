#include "pngfile/pngfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <vector>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What the file system lacks, as the test makes the kernel say.
enum class Lacking
{
    Nothing,
    RenameNoReplace, // renameat2 fails with EINVAL, as on NFS
    Links,           // and link() with EPERM, as on FAT
};

// From here on the calls the file system lacks fail as it would make them fail.
bool imitate(Lacking lacking)
{
    const auto failWith = [](unsigned call, unsigned error) {
        return std::vector<sock_filter>{
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | error),
        };
    };
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    std::vector<std::vector<sock_filter>> rules;
    if (lacking != Lacking::Nothing)
        rules.push_back(failWith(SYS_renameat2, EINVAL));
    if (lacking == Lacking::Links) {
        rules.push_back(failWith(SYS_linkat, EPERM));
#ifdef SYS_link
        rules.push_back(failWith(SYS_link, EPERM));
#endif
    }
    for (const std::vector<sock_filter> &rule : rules)
        filter.insert(filter.end(), rule.begin(), rule.end());
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

enum ChildFailure
{
    NoFilter = 10,
    TakenNameNotSeen,
    FreeNameNotTaken,
};

// In a child process that imitates the file system: a new file tries a taken name, then a free
// one. Gives the child's exit status.
int nameInChild(Lacking lacking, const PixelView &image, const std::string &folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!imitate(lacking))
            ::_exit(NoFilter);
        PngFile::NewFile file(image, folder);
        if (file.nameWithoutReplacing("taken.png") != PngFile::NewFile::Naming::NameTaken)
            ::_exit(TakenNameNotSeen);
        if (file.nameWithoutReplacing("free.png") != PngFile::NewFile::Naming::Named)
            ::_exit(FreeNameNotTaken);
        ::_exit(0);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : -1;
}

} // namespace

Q_DECLARE_METATYPE(Lacking)

class TestNewFile : public QObject
{
    Q_OBJECT

private slots:
    void takesOnlyAFreeName_data();
    void takesOnlyAFreeName();
    void failureSaysWhy();
};

void TestNewFile::takesOnlyAFreeName_data()
{
    QTest::addColumn<Lacking>("lacking");
    QTest::newRow("renameat2 without replacing") << Lacking::Nothing;
    QTest::newRow("no RENAME_NOREPLACE: a link") << Lacking::RenameNoReplace;
    QTest::newRow("no links either: O_EXCL") << Lacking::Links;
}

// The taken name keeps its file, the free one gets the PNG, and no temporary file is left.
void TestNewFile::takesOnlyAFreeName()
{
    QFETCH(Lacking, lacking);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    QFile taken(dir.filePath(QStringLiteral("taken.png")));
    QVERIFY(taken.open(QIODevice::WriteOnly) && taken.write("someone else's") == 14);
    taken.close();
    const std::vector<std::uint32_t> pixels = {0xff102030u, 0x80405060u, 0u, 0xffffffffu};
    const PixelView image{pixels.data(), 2, 2, 2};

    QCOMPARE(nameInChild(lacking, image, QFile::encodeName(folder.path()).toStdString()), 0);
    const std::vector<unsigned char> png = PngFile::encode(image);
    QFile free(dir.filePath(QStringLiteral("free.png")));
    QVERIFY(free.open(QIODevice::ReadOnly));
    QCOMPARE(free.readAll(),
             QByteArray(reinterpret_cast<const char *>(png.data()), qsizetype(png.size())));
    QVERIFY(taken.open(QIODevice::ReadOnly));
    QCOMPARE(taken.readAll(), QByteArray("someone else's"));
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("free.png"), QStringLiteral("taken.png")}));
}

void TestNewFile::failureSaysWhy()
{
    QTemporaryDir folder;
    const std::uint32_t pixel = 0xff000000u;
    PngFile::NewFile file(
        {&pixel, 1, 1, 1},
        QFile::encodeName(folder.filePath(QStringLiteral("missing"))).toStdString());
    QCOMPARE(file.nameWithoutReplacing("a.png"), PngFile::NewFile::Naming::Failed);
    QCOMPARE(file.failure(), std::string(std::strerror(ENOENT)));
}

QTEST_GUILESS_MAIN(TestNewFile)
#include "tst_newfile.moc"
