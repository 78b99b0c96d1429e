// Every file that holds icons is opened the same way: the container tells its kind from its first
// bytes, lists its icons, and opens each as the icon file it makes.

#include "icofixtures.h"

#include "decoder/iconcontainer.h"
#include "tools/aniwriter.h"

#include <QTest>

using namespace IcoFixtures;
using IconDecoder::ContainerKind;
using IconDecoder::IconContainer;
using IconDecoder::MemberName;

namespace {

// Builds icon files and animated cursors in memory, hands them to an IconContainer through a byte
// source, and checks the kind, members, labels and refusals it reports. square() makes a small
// icon file, and animated() wraps such files as the frames of a cursor. A test first checks
// whether the container was accepted or refused, and only then opens a member and looks at its
// images. MemorySource reads through a view, so the content is declared before the source and the
// source before the container.
const QList<QRgb> Colours = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgba(10, 10, 200, 128)};

// The file holds the same 32-bit image as often as asked: square(1, 100) lists 100 images of one
// pixel, which reaches a limit on the number of images with little data.
QByteArray square(int side, int images = 1)
{
    return IcoWriter::write(
        QList<IcoWriter::Entry>(images, entry(pattern(side, side, Colours, 5), 32)));
}

// Content that claims to be larger than it is: the rest reads as nothing.
class ClaimingSource final : public ByteSource
{
public:
    ClaimingSource(const QByteArray &content, std::uint64_t size)
        : m_content(content)
        , m_memory(byteView(m_content))
        , m_size(size)
    {
    }

    // Only the size is claimed; reads go to the real bytes, so a large file can be tested without
    // its memory.
    std::uint64_t size() const override { return m_size; }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override
    {
        return m_memory.read(offset, count);
    }

private:
    // Must stay declared above m_memory: members are initialised in the order of declaration, and
    // m_memory views this copy, not the caller's array.
    QByteArray m_content;
    MemorySource m_memory;
    std::uint64_t m_size;
};

// The sequence holds frame indexes, one for each step played, so it may repeat frames and be
// longer than their list.
QByteArray animated(const QList<QByteArray> &frames, const QList<quint32> &sequence = {})
{
    AniWriter::Animation animation;
    animation.frames = frames;
    animation.sequence = sequence;
    return AniWriter::write(animation);
}

// An id of {} is for a member that has a name instead of a number, or neither, as the whole file.
MemberName member(MemberName::Kind kind, std::optional<std::uint32_t> id, const char *name = "")
{
    MemberName result;
    result.kind = kind;
    result.id = id;
    result.name = name;
    return result;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills a table
// first, and the test it is named after then runs once for each row.
class TestIconContainer : public QObject
{
    Q_OBJECT

private slots:
    void kindIsToldFromTheFirstBytes_data();
    void kindIsToldFromTheFirstBytes();
    void membersAreLabelled_data();
    void membersAreLabelled();
    void animatedCursorShowsTheFrameItPlaysFirst();
    void framesShareTheBoundOfImages_data();
    void framesShareTheBoundOfImages();
    void framesThatAreNoIconAreDamaged_data();
    void framesThatAreNoIconAreDamaged();
};

// In a row, size 0 means the real length of the content, and code 0 means that the container must
// be accepted.
void TestIconContainer::kindIsToldFromTheFirstBytes_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<ContainerKind>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("members");

    const QByteArray icon = square(16);
    const QByteArray ani = animated({icon, icon});
    // One byte past the limit. The cast comes before the addition, which is thus done in 64 bits.
    const auto large = quint64(FileSource::MaxSize) + 1;
    const int notAnIcon = int(ErrorCode::NotAnIconFile);
    QTest::newRow("icon file") << icon << quint64(icon.size()) << ContainerKind::IconFile << 0 << 1;
    // A bare PNG picture has no icon directory, yet it counts as an icon file with one member, and
    // that member must open.
    QTest::newRow("PNG picture") << png(pngHeader(1, 1), QByteArray(2, '\0')) << quint64(0)
                                 << ContainerKind::IconFile << 0 << 1;
    QTest::newRow("animated cursor")
        << ani << quint64(ani.size()) << ContainerKind::AnimatedCursor << 0 << 2;
    QTest::newRow("text") << QByteArray("not an icon at all") << quint64(0)
                          << ContainerKind::IconFile << notAnIcon << 0;
    // With no first bytes to go by, the kind is IconFile and the refusal is the same as for text.
    QTest::newRow("empty") << QByteArray() << quint64(0) << ContainerKind::IconFile << notAnIcon
                           << 0;
    // "MZ" alone settles the kind, though the file is then refused. The zeros fill up a DOS header
    // of 64 bytes, so its last field, the offset of a newer header, leads nowhere.
    QTest::newRow("DOS program") << QByteArray("MZ").leftJustified(64, '\0') << quint64(0)
                                 << ContainerKind::Program << notAnIcon << 0;
    // Only a program may be that large: no icon is.
    QTest::newRow("large icon file") << icon << large << ContainerKind::IconFile << notAnIcon << 0;
    // The kind is still told when the size leads to refusal, but no member is listed.
    QTest::newRow("large animated cursor")
        << ani << large << ContainerKind::AnimatedCursor << notAnIcon << 0;
    QTest::newRow("large DOS program") << QByteArray("MZ").leftJustified(64, '\0') << large
                                       << ContainerKind::Program << notAnIcon << 0;
}

void TestIconContainer::kindIsToldFromTheFirstBytes()
{
    QFETCH(QByteArray, content);
    QFETCH(quint64, size);
    QFETCH(ContainerKind, kind);
    QFETCH(int, code);
    QFETCH(int, members);
    ClaimingSource source(content, size ? size : quint64(content.size()));
    const IconContainer container(source);
    QCOMPARE(container.kind(), kind);
    QCOMPARE(container.failure().errorNumber(), code);
    QCOMPARE(container.memberCount(), std::size_t(members));
    // Either there is no failure, or it has to come with a text.
    QVERIFY(container.failure().isValid() || !container.failure().errorText.empty());
    // The main member is asked for only where the container has members.
    if (members > 0)
        QVERIFY(container.open(container.mainMember())->icons().isValid());
}

void TestIconContainer::membersAreLabelled_data()
{
    QTest::addColumn<MemberName>("name");
    QTest::addColumn<QByteArray>("label");
    using Kind = MemberName::Kind;
    QTest::newRow("whole file") << member(Kind::WholeFile, {}) << QByteArray();
    QTest::newRow("icon group ID") << member(Kind::IconGroup, 101) << QByteArray("#101");
    QTest::newRow("named icon group")
        << member(Kind::IconGroup, {}, "MAINICON") << QByteArray("MAINICON");
    // The prefix keeps the two kinds of group apart in one program: icon group 5 is #5, cursor
    // group 5 is cursor#5.
    QTest::newRow("cursor group ID")
        << member(Kind::CursorGroup, 32512) << QByteArray("cursor#32512");
    QTest::newRow("named cursor group")
        << member(Kind::CursorGroup, {}, "HAND") << QByteArray("cursor:HAND");
    // Not empty, which would read as the whole file: FILE[/0], or FILE: error.
    QTest::newRow("icon group with an empty name")
        << member(Kind::IconGroup, {}, "") << QByteArray("\"\"");
    QTest::newRow("cursor group with an empty name")
        << member(Kind::CursorGroup, {}, "") << QByteArray("cursor:\"\"");
    // A frame is labelled by its bare number, without the # that marks the ID of a group.
    QTest::newRow("frame") << member(Kind::Frame, 3) << QByteArray("3");
}

void TestIconContainer::membersAreLabelled()
{
    QFETCH(MemberName, name);
    QFETCH(QByteArray, label);
    QCOMPARE(QByteArray::fromStdString(name.label()), label);
}

void TestIconContainer::animatedCursorShowsTheFrameItPlaysFirst()
{
    // The sizes differ, so opening the wrong frame would give a different image.
    const QList<QByteArray> frames = {square(16), square(24), square(32)};
    // Four steps over three frames. The first step plays frame 2, which makes that the main
    // member, not frame 0.
    const QByteArray content = animated(frames, {2, 0, 1, 0});
    MemorySource source(byteView(content));
    const IconContainer container(source);
    QVERIFY2(container.isValid(), container.failure().errorText.c_str());
    // Members are frames, not steps: 3, although the sequence has 4 entries.
    QCOMPARE(container.memberCount(), std::size_t(3));
    QCOMPARE(container.memberName(1).kind, MemberName::Kind::Frame);
    QCOMPARE(container.mainMember(), std::size_t(2));
    const auto main = container.open(container.mainMember());
    QCOMPARE(imageOf(forCell(main->icons())), imageOf(forCell(frames[2])));
}

void TestIconContainer::framesShareTheBoundOfImages_data()
{
    QTest::addColumn<bool>("lastFirst");
    QTest::newRow("opened in file order") << false;
    QTest::newRow("last opened first") << true;
}

// 100 images a frame: the third frame still starts within the 256 images of a file, the fourth
// starts past them and is refused unread, whatever order the frames are opened in.
void TestIconContainer::framesShareTheBoundOfImages()
{
    QFETCH(bool, lastFirst);
    const QByteArray frame = square(1, 100);
    // Counted through the file, the frames start at images 0, 100, 200 and 300.
    const QByteArray content = animated({frame, frame, frame, frame});
    CountingSource source(content);
    const IconContainer container(source);
    QVERIFY2(container.isValid(), container.failure().errorText.c_str());
    if (lastFirst) {
        // The container has already read from the source while it was constructed, so only reads
        // from here on may count.
        const int readsBefore = source.reads;
        const Picture refused = container.open(3)->icons().failure();
        QCOMPARE(refused.errorNumber(), int(ErrorCode::DamagedIconFile));
        QVERIFY2(refused.errorText.find("256 images") != std::string::npos,
                 refused.errorText.c_str());
        QCOMPARE(source.reads, readsBefore + 3); // each frame before it: its directory's count
    }
    // The third frame is kept whole: it starts at 200, below 256, and its images run on to 300.
    // With the last frame opened first, these results must not change.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto opened = container.open(i);
        QVERIFY2(opened->icons().isValid(), opened->icons().failure().errorText.c_str());
        QCOMPARE(opened->icons().imageCount(), std::size_t(100));
    }
    // Where the last frame was opened first, this opens it a second time, and it must be refused
    // again.
    QVERIFY(!container.open(3)->icons().isValid());
}

void TestIconContainer::framesThatAreNoIconAreDamaged_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("reason");
    const QByteArray noIcon("a frame that is no icon or cursor");
    QTest::newRow("empty") << QByteArray() << noIcon;
    QTest::newRow("text") << QByteArray("not an icon at all") << noIcon;
    // The 6 bytes are a valid header announcing one image, whose directory entry is then missing.
    // The frame is recognised as an icon, so the reason differs from that for text.
    QTest::newRow("an icon's header alone") << square(16).left(6) << QByteArray("directory");
}

// The animated cursor is the file the user opened: a frame that is no icon damages it, rather
// than making it no icon file.
void TestIconContainer::framesThatAreNoIconAreDamaged()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, reason);
    // The bad frame stands between two good ones: the container must still list all three, and the
    // frame after it must still open.
    const QByteArray content = animated({square(16), frame, square(16)});
    MemorySource source(byteView(content));
    const IconContainer container(source);
    QVERIFY2(container.isValid(), container.failure().errorText.c_str());
    QCOMPARE(container.memberCount(), std::size_t(3));
    const Picture refused = container.open(1)->icons().failure();
    QCOMPARE(refused.errorNumber(), int(ErrorCode::DamagedIconFile));
    // The reason is only part of the message, so the words around it may change.
    QVERIFY2(refused.errorText.find(reason.toStdString()) != std::string::npos,
             refused.errorText.c_str());
    QVERIFY(container.open(2)->icons().isValid());
}

QTEST_APPLESS_MAIN(TestIconContainer)
#include "tst_iconcontainer.moc"
