// Our reader against real Windows programs from Debian's packages, with icoutils' wrestool as
// the oracle: our container lists the groups wrestool lists, in the same order, and each icon
// group gives the images of the .ico wrestool rebuilds from it, each cursor group the images and
// hot spots of the .cur put together from its raw resources (wrestool's own .cur is wrong). A
// program in which wrestool finds no group has no icon for us either.

#include "programfixtures.h"

#include "decoder/iconcontainer.h"
#include "tests/support/wrestool.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QTest>
#include <QtEndian>

#include <algorithm>

using namespace IcoFixtures;
using namespace ProgramFixtures;
using Wrestool::Resource;

namespace {

// The packages that hold programs with icon or cursor groups on this release; the test set of
// scripts/setup installs the same. Debian 13 no longer has win32-loader, and testing has no wine.
QStringList programPackages()
{
    QStringList packages = {QStringLiteral("nsis-common"), QStringLiteral("python3-distlib"),
                            QStringLiteral("clamav-testfiles")};
    QSettings release(QStringLiteral("/etc/os-release"), QSettings::IniFormat);
    const QString version = release.value(QStringLiteral("VERSION_ID")).toString();
    if (version == QLatin1String("12") || version == QLatin1String("13"))
        packages.append(QStringLiteral("libwine"));
    if (version == QLatin1String("12"))
        packages.append(QStringLiteral("win32-loader"));
    return packages;
}

const QString GroupIcon = QStringLiteral("14");
const QString GroupCursor = QStringLiteral("12");
const QString Cursor = QStringLiteral("1");

// The files a package installed, or why there are none.
QStringList packageFiles(const QString &package, QString &failure)
{
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg-query"), {QStringLiteral("--listfiles"), package});
    if (!dpkg.waitForFinished(30000) || dpkg.exitStatus() != QProcess::NormalExit ||
        dpkg.exitCode() != 0) {
        failure =
            QStringLiteral("package %1 is not installed (scripts/setup installs it)").arg(package);
        return {};
    }
    QStringList files;
    for (const QByteArray &line : dpkg.readAllStandardOutput().split('\n')) {
        if (line.startsWith('/')) // not the lines that say what is diverted
            files.append(QFile::decodeName(line));
    }
    return files;
}

bool startsWithMz(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "MZ";
}

bool isGroup(const Resource &resource)
{
    return resource.type == GroupIcon || resource.type == GroupCursor;
}

struct Group
{
    Resource resource; // in its first language
    QByteArray label;  // as our container lists it
};

QByteArray labelOf(const Resource &group)
{
    const bool cursor = group.type == GroupCursor;
    const QByteArray name = group.name.toUtf8();
    if (name.startsWith('\''))
        return (cursor ? "cursor:" : "") + name.mid(1, name.size() - 2);
    return (cursor ? "cursor#" : "#") + name;
}

// The groups wrestool lists, each in its first language: the icon groups, then the cursor
// groups, each kind in the order of the resource directory.
QList<Group> groupsOf(const QList<Resource> &resources)
{
    QList<Group> groups;
    for (const QString &type : {GroupIcon, GroupCursor}) {
        QSet<QString> seen;
        for (const Resource &resource : resources) {
            if (resource.type == type && !seen.contains(resource.name)) {
                seen.insert(resource.name);
                groups.append({resource, labelOf(resource)});
            }
        }
    }
    return groups;
}

quint16 u16At(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

void appendU32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

constexpr qsizetype GroupHeaderSize = 6;
constexpr qsizetype GroupEntrySize = 14;
constexpr qsizetype CurEntrySize = 16;

// The .cur a cursor group makes: its raw directory (sizes of 16 bits, the height counting the
// AND mask, then the cursor's ID) turned into a file's, each raw cursor's hot spot moved into
// its entry and the rest of it the image. Empty when a resource is missing.
QByteArray cursorFile(const QString &program, const Resource &group)
{
    const QByteArray directory = Wrestool::extract(program, group, Wrestool::Form::Raw);
    if (directory.size() < GroupHeaderSize)
        return {};
    const quint16 count = u16At(directory, 4);
    if (directory.size() < GroupHeaderSize + GroupEntrySize * count)
        return {};
    QByteArray header = directory.left(GroupHeaderSize);
    QByteArray images;
    const qsizetype imagesStart = GroupHeaderSize + CurEntrySize * count;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype at = GroupHeaderSize + GroupEntrySize * i;
        const Resource cursor{Cursor, QString::number(u16At(directory, at + 12)), group.language};
        const QByteArray raw = Wrestool::extract(program, cursor, Wrestool::Form::Raw);
        if (raw.size() < 4)
            return {};
        const quint16 width = u16At(directory, at);
        const quint16 height = u16At(directory, at + 2) / 2;
        header.append(char(width >= 256 ? 0 : width));
        header.append(char(height >= 256 ? 0 : height));
        header.append(2, '\0');     // colours, reserved
        header.append(raw.left(4)); // the hot spot
        appendU32(header, quint32(raw.size() - 4));
        appendU32(header, quint32(imagesStart + images.size()));
        images += raw.mid(4);
    }
    return header + images;
}

struct Program
{
    QString path;
    QList<Resource> resources;
};

} // namespace

class TestRealPrograms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void groupsAreWhatWrestoolFinds_data();
    void groupsAreWhatWrestoolFinds();
    void programsWithoutGroupsHaveNoIcon();
    void cleanupTestCase();

private:
    // Where our container's group `member` differs from the icon file wrestool's bytes make.
    QByteArray compare(const IconDecoder::IconContainer &container, std::size_t member,
                       const QByteArray &file);

    QList<Program> m_programs;     // with groups, as wrestool lists them
    QStringList m_programsWithout; // the other files that start as programs do
    int m_iconGroups = 0;
    int m_cursorGroups = 0;
    int m_images = 0;
};

void TestRealPrograms::initTestCase()
{
    QVERIFY2(!Wrestool::path().isEmpty(), "wrestool is not installed (Debian package icoutils)");
    for (const QString &package : programPackages()) {
        QString failure;
        const QStringList files = packageFiles(package, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QSet<QString> seen;
        int withGroups = 0;
        for (const QString &file : files) {
            const QFileInfo info(file);
            if (!info.isFile() || seen.contains(info.canonicalFilePath()) || !startsWithMz(file))
                continue;
            seen.insert(info.canonicalFilePath());
            const QList<Resource> resources = Wrestool::list(file);
            if (std::any_of(resources.begin(), resources.end(), isGroup)) {
                m_programs.append({file, resources});
                ++withGroups;
            } else {
                m_programsWithout.append(file);
            }
        }
        QVERIFY2(withGroups > 0, qPrintable(QStringLiteral("package %1 holds no program with icon "
                                                           "or cursor groups any more")
                                                .arg(package)));
    }
}

void TestRealPrograms::groupsAreWhatWrestoolFinds_data()
{
    QTest::addColumn<int>("program");
    for (qsizetype i = 0; i < m_programs.size(); ++i)
        QTest::addRow("%s", qPrintable(m_programs[i].path)) << int(i);
}

QByteArray TestRealPrograms::compare(const IconDecoder::IconContainer &container,
                                     std::size_t member, const QByteArray &file)
{
    const IconBytes expected(file);
    const auto ours = container.open(member);
    m_images += int(expected.file.imageCount());
    return ProgramFixtures::difference(ours->icons(), expected.file);
}

void TestRealPrograms::groupsAreWhatWrestoolFinds()
{
    QFETCH(int, program);
    const Program &real = m_programs[program];
    const QList<Group> groups = groupsOf(real.resources);
    const IconDecoder::ContainerFile file(QFile::encodeName(real.path).toStdString());
    const IconDecoder::IconContainer &container = file.container();
    QVERIFY2(container.isValid(), describe(container.failure()).constData());

    QByteArrayList labels;
    for (std::size_t member = 0; member < container.memberCount(); ++member)
        labels.append(text(container.memberName(member).label()));
    QByteArrayList expectedLabels;
    for (const Group &group : groups)
        expectedLabels.append(group.label);
    QCOMPARE(labels, expectedLabels);
    QCOMPARE(container.mainMember(), std::size_t(0));

    QByteArrayList problems;
    for (qsizetype member = 0; member < groups.size(); ++member) {
        const Resource &group = groups[member].resource;
        const bool cursor = group.type == GroupCursor;
        const QByteArray bytes = cursor ? cursorFile(real.path, group)
                                        : Wrestool::extract(real.path, group, Wrestool::Form::File);
        if (bytes.isEmpty()) {
            problems.append(groups[member].label + ": wrestool extracts nothing");
            continue;
        }
        ++(cursor ? m_cursorGroups : m_iconGroups);
        const QByteArray difference = compare(container, std::size_t(member), bytes);
        if (!difference.isEmpty())
            problems.append(groups[member].label + ": " + difference);
    }
    QVERIFY2(problems.isEmpty(), problems.join("; ").constData());
}

void TestRealPrograms::programsWithoutGroupsHaveNoIcon()
{
    QStringList wrong;
    for (const QString &path : std::as_const(m_programsWithout)) {
        const IconDecoder::ContainerFile file(QFile::encodeName(path).toStdString());
        const Picture &failure = file.container().failure();
        if (failure.errorNumber() != int(ErrorCode::NotAnIconFile))
            wrong.append(path + QStringLiteral(": ") + QString::fromUtf8(describe(failure)));
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

void TestRealPrograms::cleanupTestCase()
{
    qInfo("%lld programs with groups: %d icon groups and %d cursor groups compared, %d images; "
          "%lld programs without",
          qlonglong(m_programs.size()), m_iconGroups, m_cursorGroups, m_images,
          qlonglong(m_programsWithout.size()));
}

QTEST_GUILESS_MAIN(TestRealPrograms)
#include "tst_realprograms.moc"
