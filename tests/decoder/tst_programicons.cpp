// Icons inside Windows programs: every group of a PE32, PE32+ or NE program is the icon or
// cursor file it would make, listed in the order Windows enumerates them, and a damaged program
// is refused without harm.

#include "programfixtures.h"

#include "decoder/iconcontainer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>

using namespace IcoFixtures;
using namespace ProgramFixtures;
using IconDecoder::ContainerKind;
using IconDecoder::MemberName;
using ProgramWriter::Damage;
using ProgramWriter::Format;
using ProgramWriter::Group;
using ProgramWriter::Program;
using ProgramWriter::Resource;
using ProgramWriter::ResourceId;

namespace {

// Writes programs with known icon and cursor groups, opens them through an IconContainer, and
// compares each opened group with the icon file written from the same entries. The helpers at the
// top describe entries and groups, and program() turns them into the bytes of a PE32, PE32+ or NE
// file, damaged if asked. Most tests hold those bytes in a ContainerBytes. The tests of large
// programs lay them out sparsely instead, and read them through the counting SparseSource or from
// a file on disk.
const QList<QRgb> Colours = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgba(10, 10, 200, 128),
                             qRgb(250, 250, 250)};

// The hot spot matters to cursors only; icon entries leave it at its default.
IcoWriter::Entry square(int side, int bitsPerPixel, QPoint hotSpot = {})
{
    IcoWriter::Entry result = entry(pattern(side, side, Colours, 5), bitsPerPixel);
    result.hotSpot = hotSpot;
    return result;
}

IcoWriter::Entry pngSquare(int side)
{
    return pngEntry(pattern(side, side, Colours, 7));
}

// The language is a parameter here because one test stores the same group in several; cursor
// groups have a fixed one.
Group iconGroup(const ResourceId &id, const QList<IcoWriter::Entry> &entries,
                quint16 language = 0x0409)
{
    return {IcoWriter::Type::Icon, id, language, entries};
}

Group cursorGroup(const ResourceId &id, const QList<IcoWriter::Entry> &entries)
{
    return {IcoWriter::Type::Cursor, id, 0x0409, entries};
}

ResourceId named(const char *name)
{
    return ResourceId(QString::fromUtf8(name));
}

// The label a group is listed by.
QByteArray labelOf(const Group &group)
{
    const bool cursor = group.type == IcoWriter::Type::Cursor;
    if (group.id.isNamed())
        return (cursor ? "cursor:" : "") + group.id.name().toUtf8();
    return (cursor ? "cursor#" : "#") + QByteArray::number(group.id.number());
}

const Format Formats[] = {Format::Pe32, Format::Pe32Plus, Format::Ne};

const char *formatName(Format format)
{
    switch (format) {
    case Format::Pe32:
        return "PE32";
    case Format::Pe32Plus:
        return "PE32+";
    case Format::Ne:
        return "NE";
    }
    // Reached only by a value that is none of the enumerators. The switch has no default, so a
    // compiler can warn when a format is added.
    return "";
}

QByteArray program(Format format, const QList<Group> &groups, const QList<Resource> &resources = {},
                   Damage damage = Damage::None)
{
    Program result;
    result.format = format;
    result.groups = groups;
    result.resources = resources;
    result.damage = damage;
    return ProgramWriter::write(result);
}

// A large program, its padding never in memory, counting the bytes the decoder reads of it.
class SparseSource final : public ByteSource
{
public:
    explicit SparseSource(ProgramWriter::SparseFile file)
        : m_file(std::move(file))
    {
    }

    std::uint64_t size() const override { return m_file.size(); }
    // Copies what the sparse file returns into Bytes of its own, since the array read here is gone
    // when the function returns.
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override
    {
        const QByteArray bytes = m_file.read(offset, count);
        auto result = Bytes::allocate(std::size_t(bytes.size()));
        if (!result)
            return Picture::outOfMemory();
        std::memcpy(result->writable(), bytes.constData(), std::size_t(bytes.size()));
        // Counts the bytes delivered, not those asked for, and only once the copy has succeeded.
        m_bytesRead += quint64(bytes.size());
        return std::move(*result);
    }

    quint64 bytesRead() const { return m_bytesRead; }

private:
    ProgramWriter::SparseFile m_file;
    quint64 m_bytesRead = 0;
};

// A program's main icon: a large PNG image beside two bitmaps; a cursor group after it.
Program largeProgram(Format format)
{
    Program result;
    result.format = format;
    result.groups = {iconGroup(1, {square(16, 4), pngSquare(256), square(32, 32)}),
                     cursorGroup(2, {square(32, 1, {3, 4})})};
    result.fileSize = 100 * 1024 * 1024;
    return result;
}

} // namespace

// Tests with a _data slot run once for each of its rows; in most of them the rows include the
// program formats, so one test body serves them all.
class TestProgramIcons : public QObject
{
    Q_OBJECT

private slots:
    void groupsAreTheIconFilesTheyMake_data();
    void groupsAreTheIconFilesTheyMake();
    void firstLanguageServes_data();
    void firstLanguageServes();
    void damagedProgramsAreRefused_data();
    void damagedProgramsAreRefused();
    void onlyTheFirstGroupsAreListed_data();
    void onlyTheFirstGroupsAreListed();
    void largeProgramIsReadAtItsResources_data();
    void largeProgramIsReadAtItsResources();
    void containerFileOpensProgramsOfAnySize();
};

void TestProgramIcons::groupsAreTheIconFilesTheyMake_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QList<Group>>("groups");
    QTest::addColumn<QList<Resource>>("resources");
    QTest::addColumn<QByteArrayList>("labels"); // in the order listed

    // Resources that must not be listed. The last has a type named "PNG" and ID 3, the same ID as
    // the icon group it is put beside, so a group has to be found by type and not by ID alone.
    const QList<Resource> others = {
        {ProgramWriter::ResourceType::Bitmap, 1, 0x0409, IcoWriter::bitmapFile(square(8, 24))},
        {ProgramWriter::ResourceType::Version, 1, 0x0409, QByteArray(92, 'v')},
        {ProgramWriter::ResourceType::Manifest, 1, 0x0409, QByteArray("<assembly/>")},
        {named("PNG"), 3, 0x0409, IcoWriter::imageFile(pattern(4, 4, Colours), "PNG")},
    };
    for (const Format format : Formats) {
        // Fills in the name and the first column; the caller streams the other three. The return
        // type is spelled out because plain auto would try to copy the QTestData, which cannot be
        // copied.
        auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s %s", formatName(format), name) << format;
        };
        row("every depth and a PNG")
            << QList<Group>{iconGroup(1, {square(16, 1), square(16, 4), square(32, 8),
                                          square(32, 24), square(48, 32), pngSquare(256)})}
            << QList<Resource>{} << QByteArrayList{"#1"};
        // IDs sort as numbers: as text, #101 would come before #7.
        row("IDs from the lowest")
            << QList<Group>{iconGroup(101, {square(32, 32)}), iconGroup(1, {square(16, 4)}),
                            iconGroup(7, {square(24, 8), square(48, 32)})}
            << QList<Resource>{} << QByteArrayList{"#1", "#7", "#101"};
        // Names come first in alphabetical order, then IDs from the lowest, whatever the order in
        // which the groups were given.
        row("names before IDs") << QList<Group>{iconGroup(2, {square(16, 4)}),
                                                iconGroup(named("ZED"), {square(16, 8)}),
                                                iconGroup(named("APP"), {square(32, 32)}),
                                                iconGroup(1, {square(16, 24)})}
                                << QList<Resource>{} << QByteArrayList{"APP", "ZED", "#1", "#2"};
        // The kind counts before the name or ID: the named cursor group still follows icon group
        // #5. The hot spot at 47, 47 is the last pixel of a 48-pixel image.
        row("cursors after icons")
            << QList<Group>{cursorGroup(32512, {square(32, 1, {3, 4})}),
                            iconGroup(5, {square(32, 4)}),
                            cursorGroup(named("HAND"),
                                        {square(32, 1, {9, 0}), square(48, 32, {47, 47})}),
                            iconGroup(named("MAIN"), {square(16, 8)})}
            << QList<Resource>{} << QByteArrayList{"MAIN", "#5", "cursor:HAND", "cursor#32512"};
        // Without an icon group, the first cursor group becomes the main member.
        row("cursors only") << QList<Group>{cursorGroup(2, {square(32, 1, {1, 2})}),
                                            cursorGroup(1, {square(32, 32, {16, 16}),
                                                            square(64, 32, {0, 63})})}
                            << QList<Resource>{} << QByteArrayList{"cursor#1", "cursor#2"};
        row("other resources beside")
            << QList<Group>{iconGroup(3, {square(32, 32)}), cursorGroup(4, {square(32, 1, {2, 2})})}
            << others << QByteArrayList{"#3", "cursor#4"};
        // The bytes C3 89 are one letter in UTF-8, and the label has to return them unchanged. The
        // T between is no hexadecimal digit, so it ends the escape before it.
        if (format != Format::Ne) {
            // The name in UTF-16 (a 16-bit program's names are bytes of its code page).
            row("a name beyond ASCII")
                << QList<Group>{iconGroup(named("\xC3\x89T\xC3\x89"), {square(32, 32)})}
                << QList<Resource>{} << QByteArrayList{"\xC3\x89T\xC3\x89"};
        }
    }
}

void TestProgramIcons::groupsAreTheIconFilesTheyMake()
{
    QFETCH(Format, format);
    QFETCH(QList<Group>, groups);
    QFETCH(QList<Resource>, resources);
    QFETCH(QByteArrayList, labels);

    // The :: is needed: the variable's own name is already in scope here and would hide the
    // function program().
    const ContainerBytes program(::program(format, groups, resources));
    const IconDecoder::IconContainer &container = program.container;
    QVERIFY2(container.isValid(), describe(container.failure()).constData());
    QCOMPARE(container.kind(), ContainerKind::Program);
    QCOMPARE(container.memberCount(), std::size_t(labels.size()));
    // Icon groups come first: the first group listed is the main icon, or with none the first
    // cursor group.
    QCOMPARE(container.mainMember(), std::size_t(0));
    for (std::size_t member = 0; member < container.memberCount(); ++member) {
        const MemberName &name = container.memberName(member);
        QCOMPARE(text(name.label()), labels[qsizetype(member)]);
        // Finds the group by its label, since the groups are given in another order than listed.
        // The labels within a row must therefore be unique.
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const Group &group) {
            return labelOf(group) == labels[qsizetype(member)];
        });
        QVERIFY(group != groups.end());
        const bool cursor = group->type == IcoWriter::Type::Cursor;
        QCOMPARE(name.kind, cursor ? MemberName::Kind::CursorGroup : MemberName::Kind::IconGroup);
        // A group has either a name or a number: a named one must report no ID at all, not 0.
        if (group->id.isNamed()) {
            QVERIFY(!name.id);
            QCOMPARE(text(name.name), group->id.name().toUtf8());
        } else {
            QCOMPARE(name.id, std::optional<std::uint32_t>(group->id.number()));
        }

        const auto opened = container.open(member);
        // Written with the group's own type, so that a cursor is expected as a cursor file, with
        // its hot spots.
        const IconBytes expected(IcoWriter::write(group->entries, group->type));
        COMPARE_ICONS(opened->icons(), expected.file);
    }
}

// There is no NE row, as resources in that format have no language level.
void TestProgramIcons::firstLanguageServes_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("PE32") << Format::Pe32;
    QTest::newRow("PE32+") << Format::Pe32Plus;
}

// A group in several languages is one icon, in the first language the directory holds.
void TestProgramIcons::firstLanguageServes()
{
    QFETCH(Format, format);
    // Neither the first nor the last group given, but the one with the lowest language, 0x0407
    // before 0x0409 and 0x0411. Its size and depth differ from the others, so a wrong choice
    // shows.
    const Group german = iconGroup(1, {square(16, 4)}, 0x0407);
    const ContainerBytes program(::program(format, {iconGroup(1, {square(32, 32)}, 0x0409), german,
                                                    iconGroup(1, {square(48, 8)}, 0x0411)}));
    QVERIFY2(program.container.isValid(), describe(program.container.failure()).constData());
    QCOMPARE(program.container.memberCount(), std::size_t(1));
    const IconBytes expected(IcoWriter::write(german.entries));
    COMPARE_ICONS(program.container.open(0)->icons(), expected.file);
}

// Two refusals are told apart: a file with no icon or cursor group to offer is no icon file, while
// a program whose tables or images cannot be followed is damaged. Code 0 is for a program that
// must open all the same.
void TestProgramIcons::damagedProgramsAreRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");

    const QList<Group> oneIcon = {iconGroup(1, {square(32, 32)})};
    const QList<Resource> version = {
        {ProgramWriter::ResourceType::Version, 1, 0x0409, QByteArray(92, 'v')}};
    const int notAnIcon = int(ErrorCode::NotAnIconFile);
    const int damaged = int(ErrorCode::DamagedIconFile);
    for (const Format format : Formats) {
        auto row = [&](const char *name, Damage damage, int code) {
            QTest::addRow("%s %s", formatName(format), name)
                << program(format, oneIcon, {}, damage) << code;
        };
        QTest::addRow("%s without any resource", formatName(format))
            << program(format, {}) << notAnIcon;
        // Resources alone are not enough: a program with only a version resource is refused like
        // one with none.
        QTest::addRow("%s with other resources only", formatName(format))
            << program(format, {}, version) << notAnIcon;
        row("neither PE nor NE", Damage::NotPeOrNe, notAnIcon);
        row("image outside its section", Damage::DataOutsideSection, damaged);
        row("missing image", Damage::MissingImage, damaged);
        row("file ending in its tables", Damage::SectionTablePastEnd, damaged);
        row("huge image size", Damage::HugeImageSize, damaged);
        // These rows damage the resource directory tree and the section sizes of the PE formats.
        // In the loop, a directory leads back into itself, and the decoder has to end with a
        // refusal instead of following it on.
        if (format != Format::Ne) {
            row("directory loop", Damage::DirectoryLoop, damaged);
            row("entry outside its section", Damage::EntryOutsideSection, damaged);
            // Windows finds a program's resources as far as its file holds them, whatever its
            // sections declare beyond.
            row("huge section size", Damage::HugeSectionSize, 0);
        }
    }
}

void TestProgramIcons::damagedProgramsAreRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    const ContainerBytes program(content);
    const Picture refused = refusal(program.container);
    // Not a QCOMPARE, so that a mismatch prints the failure as described and not just two numbers.
    QVERIFY2(refused.errorNumber() == code, describe(refused).constData());
    // A text is there exactly when there is an error.
    QCOMPARE(refused.errorText.empty(), code == 0);
}

void TestProgramIcons::onlyTheFirstGroupsAreListed_data()
{
    QTest::addColumn<Format>("format");
    // An NE resource table cannot count that many.
    QTest::newRow("PE32") << Format::Pe32;
    QTest::newRow("PE32+") << Format::Pe32Plus;
}

// Gives five groups more than the limit and expects the list to stop at the limit without refusing
// the program.
void TestProgramIcons::onlyTheFirstGroupsAreListed()
{
    QFETCH(Format, format);
    const auto count = quint16(IconDecoder::IconContainer::MaxGroups + 5);
    QList<Group> groups;
    // From the highest ID down, so taking the groups as given would keep the wrong ones. The loop
    // ends when id reaches 0, before an unsigned value could wrap round.
    for (quint16 id = count; id >= 1; --id)
        groups.append(iconGroup(id, {square(1, 32)}));
    const ContainerBytes program(::program(format, groups));
    QVERIFY2(program.container.isValid(), describe(program.container.failure()).constData());
    QCOMPARE(program.container.memberCount(), IconDecoder::IconContainer::MaxGroups);
    QCOMPARE(text(program.container.memberName(0).label()), QByteArray("#1"));
    // The last label kept equals the limit, so the five highest IDs are the ones left out.
    QCOMPARE(text(program.container.memberName(IconDecoder::IconContainer::MaxGroups - 1).label()),
             "#" + QByteArray::number(qulonglong(IconDecoder::IconContainer::MaxGroups)));
}

void TestProgramIcons::largeProgramIsReadAtItsResources_data()
{
    QTest::addColumn<Format>("format");
    for (const Format format : Formats)
        QTest::newRow(formatName(format)) << format;
}

void TestProgramIcons::largeProgramIsReadAtItsResources()
{
    QFETCH(Format, format);
    const Program large = largeProgram(format);
    SparseSource source(ProgramWriter::layOut(large));
    // Makes sure that the program really is large; otherwise the bound on bytes read below would
    // prove nothing.
    QVERIFY(source.size() >= large.fileSize);
    const IconDecoder::IconContainer container(source);
    QVERIFY2(container.isValid(), describe(container.failure()).constData());
    QCOMPARE(container.memberCount(), std::size_t(2));
    const auto main = container.open(container.mainMember());
    const IconBytes expected(IcoWriter::write(large.groups.first().entries));
    // Compares only the image chosen for a cell, the one a viewer would need.
    COMPARE_PIXELS(imageOf(forCell(main->icons())), imageOf(forCell(expected.file)));
    // The count covers listing the groups and opening the main icon: under 2 MiB of a file of at
    // least 100 MiB.
    QVERIFY2(source.bytesRead() < 2 * 1024 * 1024,
             QByteArray::number(source.bytesRead()).append(" bytes read").constData());
}

void TestProgramIcons::containerFileOpensProgramsOfAnySize()
{
    // Declared first and so destroyed last: the folder is removed only after the ContainerFile
    // objects that use files in it are gone.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const Program large = largeProgram(Format::Pe32);
    const QString path = folder.filePath(QStringLiteral("large.exe"));
    QVERIFY(ProgramWriter::layOut(large).save(path));
    // The path is passed in the encoding the system uses for file names.
    const IconDecoder::ContainerFile file(QFile::encodeName(path).toStdString());
    QVERIFY2(file.container().isValid(), describe(file.container().failure()).constData());
    QCOMPARE(file.container().kind(), ContainerKind::Program);
    const auto main = file.container().open(file.container().mainMember());
    const IconBytes expected(IcoWriter::write(large.groups.first().entries));
    COMPARE_ICONS(main->icons(), expected.file);

    // Any other file that large is no icon file, and is not read.
    ProgramWriter::SparseFile icon;
    icon.place(0, IcoWriter::write({square(32, 32)}));
    // The icon at the start is complete, and growing the file to one byte past the limit is the
    // only thing wrong with it, so the refusal must come from the size.
    icon.resize(quint64(FileSource::MaxSize) + 1);
    const QString iconPath = folder.filePath(QStringLiteral("large.ico"));
    QVERIFY(icon.save(iconPath));
    const IconDecoder::ContainerFile iconFile(QFile::encodeName(iconPath).toStdString());
    QCOMPARE(refusal(iconFile.container()).errorNumber(), int(ErrorCode::NotAnIconFile));
}

// Creates a QCoreApplication but no GUI application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestProgramIcons)
#include "tst_programicons.moc"
