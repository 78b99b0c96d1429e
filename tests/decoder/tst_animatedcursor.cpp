// Animated cursors: the chunks of an .ani make frames, a play order and texts, whatever quirks
// the writers of real cursor packs left in them; what cannot be played is refused, saying why.

#include "icofixtures.h"

#include "decoder/animatedcursor.h"
#include "tools/aniwriter.h"

#include <QTest>
#include <QtEndian>

using namespace IcoFixtures;
using AniWriter::Animation;
using AniWriter::Chunk;
using IconDecoder::AnimatedCursor;

namespace {

// The third colour is half transparent (alpha 128), so the pixel comparisons cover alpha as well
// as colour.
const QList<QRgb> Colours = {qRgb(200, 10, 10), qRgb(10, 200, 10), qRgba(10, 10, 200, 128),
                             qRgb(250, 250, 20)};

// Each frame's picture and hot spot its own, so that a frame read in the wrong place shows.
QImage frameImage(int frame)
{
    QList<QRgb> colours = Colours;
    // Rotates a copy, so the shared list stays as it is. Frame 1 starts with the second colour,
    // and frame 4 would start with the first again, but its width, 20 rather than 16, still tells
    // it from frame 0.
    std::rotate(colours.begin(), colours.begin() + frame % colours.size(), colours.end());
    return pattern(16 + frame, 16, colours, 5);
}

// Frame 0 gets (1, 0) and frame 2 gets (3, 4). None gets (0, 0), the spot the tests expect from a
// frame stored as an icon, so a lost hot spot can't pass for a right one.
QPoint hotSpotOf(int frame)
{
    return {frame + 1, 2 * frame};
}

// The complete one-image file that goes into a frame's chunk. It depends on nothing but its
// arguments, so a test can build it again and compare it byte for byte with what was read.
QByteArray frameFile(int frame, IcoWriter::Type type)
{
    IcoWriter::Entry image = entry(frameImage(frame), 32);
    image.hotSpot = hotSpotOf(frame);
    return IcoWriter::write({image}, type);
}

QList<QByteArray> frameFiles(int count, IcoWriter::Type type = IcoWriter::Type::Cursor)
{
    QList<QByteArray> frames;
    for (int frame = 0; frame < count; ++frame)
        frames.append(frameFile(frame, type));
    return frames;
}

// Sets the frames and leaves the rest at the writer's defaults; the rows built on it expect 10
// jiffies a step unless they set another rate.
Animation animation(int frames)
{
    Animation result;
    result.frames = frameFiles(frames);
    return result;
}

// The data of a seq or rate chunk: each value takes four bytes, lowest first, whatever the host's
// byte order. {0, 1} becomes eight bytes, of which the fifth is 1 and the others 0.
QByteArray entries(const QList<quint32> &values)
{
    QByteArray out(values.size() * 4, '\0');
    for (qsizetype i = 0; i < values.size(); ++i)
        qToLittleEndian(values[i], out.data() + 4 * i);
    return out;
}

// Changes only the size the RIFF header states; the chunks themselves are still written whole.
QByteArray withStatedRiffSize(const Animation &cursor, quint32 size)
{
    Chunk riff = AniWriter::riff(cursor);
    riff.statedSize = size;
    return AniWriter::write(riff);
}

// The file's frame list inside `depth` lists of their own.
QByteArray withFramesNested(int depth)
{
    Chunk riff = AniWriter::riff(animation(2));
    Chunk &frames = riff.child("fram");
    // `frames` refers to the slot in the RIFF's children, so each round puts the list built so far
    // inside a new one in the same place. The braces copy the old list before the assignment
    // replaces it. With a depth of 2 the result is wrap, wrap, fram.
    for (int level = 0; level < depth; ++level)
        frames = Chunk::list("wrap", {frames});
    return AniWriter::write(riff);
}

// An INAM chunk, and a frame, of odd size, each followed by its pad byte or not.
QByteArray withOddChunks(bool padded)
{
    Animation cursor = animation(2);
    cursor.title = "Odds";
    cursor.artist = "Me";
    // With INFO ahead of everything else, a reader that loses its place after the odd INAM chunk
    // would miss the header and the frames too, not just the artist.
    cursor.infoFirst = true;
    // One byte more makes the frame's size odd. The picture still decodes, because an icon file's
    // directory gives its image's offset and size, and the extra byte lies after it.
    cursor.frames[0] += 'x';
    Chunk riff = AniWriter::riff(cursor);
    riff.child("INFO").child("INAM").padded = padded;
    riff.child("fram").children[0].padded = padded;
    return AniWriter::write(riff);
}

// Chunks no reader knows, at the top, among the frames and among the texts.
QByteArray withUnknownChunks()
{
    Animation cursor = animation(2);
    cursor.title = "Known";
    Chunk riff = AniWriter::riff(cursor);
    // The three bytes of "odd" also make this an odd chunk, and it comes before anih, so the
    // header can't be taken for granted as the first chunk.
    riff.children.prepend(Chunk::plain("junk", "odd"));
    riff.child("fram").children.insert(1, Chunk::plain("note", "a frame's note"));
    riff.child("INFO").children.prepend(Chunk::plain("ICOP", "(c)"));
    return AniWriter::write(riff);
}

// A second header and rate chunk after the first ones, saying otherwise.
QByteArray withRepeatedChunks()
{
    Animation first = animation(2);
    first.rates = {3, 4};
    // Copied before the values change, so that the two differ only in the header and the rates.
    // Were the second header used, its step count of 1 would cut the play order short; were the
    // second rates used, 99 would show up.
    Animation second = first;
    second.jiffies = 99;
    second.stepCount = 1;
    second.rates = {99, 99};
    Chunk riff = AniWriter::riff(first);
    const Chunk other = AniWriter::riff(second);
    riff.children.append(other.children.first()); // anih
    riff.children.append(other.children[1]);      // rate
    return AniWriter::write(riff);
}

// Frames in two lists: they all count, in file order.
QByteArray withTwoFrameLists()
{
    const QList<QByteArray> frames = frameFiles(4);
    Animation cursor;
    cursor.frames = frames.mid(0, 2);
    // Set for all four frames, though this list holds two: without a seq chunk, a step count below
    // the number of frames shortens the play order.
    cursor.stepCount = 4;
    Chunk riff = AniWriter::riff(cursor);
    riff.children.append(
        Chunk::list("fram", {Chunk::plain("icon", frames[2]), Chunk::plain("icon", frames[3])}));
    return AniWriter::write(riff);
}

QByteArray withEmptySequence()
{
    Chunk riff = AniWriter::riff(animation(3));
    // Index 1 is just after anih. A seq chunk of no entries has to count as no seq chunk, not as a
    // play order of no steps.
    riff.children.insert(1, Chunk::plain("seq ", {}));
    return AniWriter::write(riff);
}

// A cursor read from bytes in memory, kept together with them. Members are initialised in the
// order they are declared, and each is built from the one before, so data, source and cursor must
// stay in this order.
struct CursorBytes
{
    explicit CursorBytes(const QByteArray &content)
        : data(content)
        , source(byteView(data))
        , cursor(source)
    {
    }

    QByteArray data;
    MemorySource source;
    AnimatedCursor cursor;
};

// The play order as plain ints, which QCOMPARE can set against a test row's list.
QList<int> framesPlayed(const AnimatedCursor &cursor)
{
    QList<int> frames;
    for (const IconDecoder::AnimationStep &step : cursor.steps())
        frames.append(int(step.frame));
    return frames;
}

QList<int> jiffiesPlayed(const AnimatedCursor &cursor)
{
    QList<int> jiffies;
    for (const IconDecoder::AnimationStep &step : cursor.steps())
        jiffies.append(int(step.jiffies));
    return jiffies;
}

// Cuts a frame out of the original bytes by the range the cursor reports, so a wrong offset or
// size shows up as wrong bytes. The index isn't checked here: callers compare the number of frames
// first.
QByteArray frameBytes(const CursorBytes &file, std::size_t frame)
{
    const IconDecoder::ByteRange range = file.cursor.frames()[frame];
    return file.data.mid(qsizetype(range.offset), qsizetype(range.size));
}

QByteArray utf8(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

constexpr int Shortest = int(AnimatedCursor::ShortestJiffies);

} // namespace

// Qt Test runs each test once for every row its `_data` function adds. The first two pairs cover
// files that must play, the third those that must be refused; the last two tests cover a missing
// file and how much is read.
class TestAnimatedCursor : public QObject
{
    Q_OBJECT

private slots:
    void readsFramesAndPlayOrder_data();
    void readsFramesAndPlayOrder();
    void cutsChunksAtTheirListsEnd_data();
    void cutsChunksAtTheirListsEnd();
    void refusesWhatCannotPlay_data();
    void refusesWhatCannotPlay();
    void reportsWhatTheFileSystemSays();
    void readsChunksNotFrames();
};

// `order` and `jiffies` have one entry for each step, not for each frame, and the texts are
// expected as UTF-8. The `cursor` variable is reused from row to row: where a row doesn't assign
// it anew, it keeps what earlier rows set.
void TestAnimatedCursor::readsFramesAndPlayOrder_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("jiffies");
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("artist");
    QTest::addColumn<bool>("cursorFrames");

    const QByteArray none;
    Animation cursor = animation(3);
    QTest::newRow("stored order") << AniWriter::write(cursor) << 3 << QList<int>{0, 1, 2}
                                  << QList<int>{10, 10, 10} << none << none << true;

    cursor = animation(3);
    // Four steps over three frames. The rates belong to the steps, so frame 0 shows for 2 jiffies
    // the first time and 4 the second.
    cursor.sequence = {2, 0, 1, 0};
    cursor.rates = {1, 2, 3, 4};
    QTest::newRow("seq and rate") << AniWriter::write(cursor) << 3 << QList<int>{2, 0, 1, 0}
                                  << QList<int>{1, 2, 3, 4} << none << none << true;
    // Now the play order is read after the frames it refers to; the result must be the same.
    cursor.playOrderLast = true;
    QTest::newRow("seq and rate after the frames")
        << AniWriter::write(cursor) << 3 << QList<int>{2, 0, 1, 0} << QList<int>{1, 2, 3, 4} << none
        << none << true;

    cursor = animation(2);
    // The seq chunk's length decides the number of steps, here three for two frames, and the
    // header's rate of 7 serves them all.
    cursor.sequence = {1, 1, 0};
    cursor.jiffies = 7;
    QTest::newRow("seq without rate") << AniWriter::write(cursor) << 2 << QList<int>{1, 1, 0}
                                      << QList<int>{7, 7, 7} << none << none << true;

    cursor = animation(3);
    cursor.rates = {5, 6, 7};
    QTest::newRow("rate without seq") << AniWriter::write(cursor) << 3 << QList<int>{0, 1, 2}
                                      << QList<int>{5, 6, 7} << none << none << true;
    // The header's rate fills in where the chunk ends: 5 comes from the chunk, then 9 twice from
    // the header.
    cursor.rates = {5};
    cursor.jiffies = 9;
    QTest::newRow("rate shorter than the play order")
        << AniWriter::write(cursor) << 3 << QList<int>{0, 1, 2} << QList<int>{5, 9, 9} << none
        << none << true;
    cursor.rates = {5, 6, 7, 8, 9};
    QTest::newRow("rate longer than the play order")
        << AniWriter::write(cursor) << 3 << QList<int>{0, 1, 2} << QList<int>{5, 6, 7} << none
        << none << true;
    // A zero is raised to the shortest step wherever it comes from: the first step's is in the
    // chunk, while the third step, past the chunk's end, takes the header's.
    cursor.rates = {0, 4};
    cursor.jiffies = 0;
    QTest::newRow("rates of 0") << AniWriter::write(cursor) << 3 << QList<int>{0, 1, 2}
                                << QList<int>{Shortest, 4, Shortest} << none << none << true;

    cursor = animation(3);
    cursor.stepCount = 2;
    QTest::newRow("nSteps fewer than the frames, no seq")
        << AniWriter::write(cursor) << 3 << QList<int>{0, 1} << QList<int>{10, 10} << none << none
        << true;
    // Both counts promise more than is stored, so the play order stops at the three frames that
    // exist.
    cursor.stepCount = 9;
    cursor.frameCount = 7;
    QTest::newRow("nSteps and nFrames more than the frames")
        << AniWriter::write(cursor) << 3 << QList<int>{0, 1, 2} << QList<int>{10, 10, 10} << none
        << none << true;
    cursor = animation(3);
    // The flags announce a seq chunk that the file doesn't have; the frames then play in stored
    // order.
    cursor.flags = 3;
    QTest::newRow("sequence flag without seq")
        << AniWriter::write(cursor) << 3 << QList<int>{0, 1, 2} << QList<int>{10, 10, 10} << none
        << none << true;
    QTest::newRow("empty seq") << withEmptySequence() << 3 << QList<int>{0, 1, 2}
                               << QList<int>{10, 10, 10} << none << none << true;
    cursor = animation(2);
    cursor.frames = frameFiles(2, IcoWriter::Type::Icon);
    QTest::newRow("frames stored as icons") << AniWriter::write(cursor) << 2 << QList<int>{0, 1}
                                            << QList<int>{10, 10} << none << none << false;

    cursor = animation(2);
    cursor.title = "Spinner";
    cursor.artist = "Someone";
    QTest::newRow("INFO after the frames")
        << AniWriter::write(cursor) << 2 << QList<int>{0, 1} << QList<int>{10, 10}
        << QByteArray("Spinner") << QByteArray("Someone") << true;
    cursor.infoFirst = true;
    QTest::newRow("INFO before anih")
        << AniWriter::write(cursor) << 2 << QList<int>{0, 1} << QList<int>{10, 10}
        << QByteArray("Spinner") << QByteArray("Someone") << true;
    // These bytes aren't valid UTF-8, so they are read as Windows-1252: 0xe9 is é, 0x80 is € and
    // 0x9f is Ÿ. 0x81 has no character there and becomes U+0081, in UTF-8 the bytes c2 81.
    cursor.title = "Caf\xe9 \x80\x9f\x81";
    cursor.artist = "\xa9 1997";
    QTest::newRow("8-bit texts") << AniWriter::write(cursor) << 2 << QList<int>{0, 1}
                                 << QList<int>{10, 10} << QByteArray("Café €Ÿ\xc2\x81")
                                 << QByteArray("© 1997") << true;
    cursor.title = "Café ✓";
    // The length is given because a QByteArray made from the literal alone would stop at the NUL
    // and leave nothing after it to test.
    cursor.artist = QByteArray("Arrow\0junk", 10);
    QTest::newRow("UTF-8 text, text ended by a NUL")
        << AniWriter::write(cursor) << 2 << QList<int>{0, 1} << QList<int>{10, 10}
        << QByteArray("Café ✓") << QByteArray("Arrow") << true;
    // Cut where the bytes read end: a UTF-8 character the cut splits is left out.
    const QByteArray text(AnimatedCursor::MaxTextBytes - 2, 'a');
    // 'a' and `text` make MaxTextBytes - 1 bytes, so the limit falls between the two bytes of é,
    // and the half character is dropped.
    cursor.title = 'a' + text + "é and more";
    // In the 8-bit text the second é is one byte, the last within the limit, so it is kept. The
    // expected UTF-8 is longer than the limit, since each é becomes two bytes after the cut.
    cursor.artist = "\xe9" + text + "\xe9 and more";
    QTest::newRow("texts longer than are read")
        << AniWriter::write(cursor) << 2 << QList<int>{0, 1} << QList<int>{10, 10}
        << QByteArray('a' + text) << QByteArray("é" + text + "é") << true;

    QTest::newRow("odd chunks with their pad bytes")
        << withOddChunks(true) << 2 << QList<int>{0, 1} << QList<int>{10, 10} << QByteArray("Odds")
        << QByteArray("Me") << true;
    // RIFF pads odd chunks to an even length, but here the next chunk starts right after the odd
    // one, and the reader has to find it there.
    QTest::newRow("odd chunks without their pad bytes")
        << withOddChunks(false) << 2 << QList<int>{0, 1} << QList<int>{10, 10} << QByteArray("Odds")
        << QByteArray("Me") << true;
    QTest::newRow("unknown chunks") << withUnknownChunks() << 2 << QList<int>{0, 1}
                                    << QList<int>{10, 10} << QByteArray("Known") << none << true;
    QTest::newRow("repeated chunks: the first counts")
        << withRepeatedChunks() << 2 << QList<int>{0, 1} << QList<int>{3, 4} << none << none
        << true;
    QTest::newRow("two frame lists") << withTwoFrameLists() << 4 << QList<int>{0, 1, 2, 3}
                                     << QList<int>{10, 10, 10, 10} << none << none << true;
    // The fram list is itself one level, so one wrapper fewer than the limit still fits. The
    // refusal test uses one more.
    QTest::newRow("frames nested as deep as may be")
        << withFramesNested(AnimatedCursor::MaxListDepth - 1) << 2 << QList<int>{0, 1}
        << QList<int>{10, 10} << none << none << true;

    cursor = animation(2);
    cursor.title = "Sized";
    // A RIFF size leaves out the eight bytes of the chunk's name and the size itself.
    const auto size = quint32(AniWriter::write(cursor).size() - 8);
    // 0 covers nothing, `size` + 8 is the length of the whole file, and 4 covers only the form
    // type. All three must read like the right size, so the stated size can't decide where the
    // chunks end.
    for (const auto &[name, stated] : {std::pair{"RIFF size 0", 0u},
                                       {"RIFF size counting its header", size + 8},
                                       {"RIFF size short of the chunks", 4u}}) {
        QTest::newRow(name) << withStatedRiffSize(cursor, stated) << 2 << QList<int>{0, 1}
                            << QList<int>{10, 10} << QByteArray("Sized") << none << true;
    }
    QTest::newRow("junk after the chunks")
        << AniWriter::write(cursor) + "\xfc\x1f\xe1\xff and so on" << 2 << QList<int>{0, 1}
        << QList<int>{10, 10} << QByteArray("Sized") << none << true;
    // Taken as a chunk, this has the name JUNK and a size made of the letters JUNK, over a billion
    // bytes, with four bytes left in the file. That must not spoil the frames already found.
    QTest::newRow("junk like a chunk after the chunks")
        << AniWriter::write(cursor) + "JUNKJUNKJUNK" << 2 << QList<int>{0, 1} << QList<int>{10, 10}
        << QByteArray("Sized") << none << true;
    // Read as chunk headers, the zeros would be 512 empty chunks, well below the limit on chunks.
    QTest::newRow("zeros after the chunks")
        << AniWriter::write(cursor) + QByteArray(4096, '\0') << 2 << QList<int>{0, 1}
        << QList<int>{10, 10} << QByteArray("Sized") << none << true;
}

// Each frame's bytes are the .ico or .cur the encoder put there: its image and hot spot.
void TestAnimatedCursor::readsFramesAndPlayOrder()
{
    QFETCH(QByteArray, file);
    QFETCH(int, frames);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, jiffies);
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, artist);
    QFETCH(bool, cursorFrames);
    const CursorBytes read(file);
    QVERIFY2(read.cursor.isValid(), read.cursor.failure().errorText.c_str());
    // Must come before the loop, which uses `frames` to index what was read.
    QCOMPARE(read.cursor.frames().size(), std::size_t(frames));
    QCOMPARE(framesPlayed(read.cursor), order);
    QCOMPARE(jiffiesPlayed(read.cursor), jiffies);
    QCOMPARE(utf8(read.cursor.title()), title);
    QCOMPARE(utf8(read.cursor.artist()), artist);
    for (int frame = 0; frame < frames; ++frame) {
        const IconBytes icons(frameBytes(read, std::size_t(frame)));
        QVERIFY2(icons.file.isValid(), icons.file.failure().errorText.c_str());
        QCOMPARE(icons.file.imageCount(), std::size_t(1));
        QCOMPARE(icons.file.isCursor(), cursorFrames);
        const QPoint hotSpot = cursorFrames ? hotSpotOf(frame) : QPoint();
        // From here to the end of the loop body `read` is the hot spot and hides the cursor of
        // that name, so the frame's bytes have to be fetched above.
        const IconDecoder::HotSpot read = icons.file.directoryEntry(0)->hotSpot;
        QCOMPARE(QPoint(read.x, read.y), hotSpot);
        const Picture picture = icons.file.decodeImage(0);
        QVERIFY2(picture.isValid(), picture.errorText.c_str());
        COMPARE_PIXELS(imageOf(picture), frameImage(frame));
    }
}

void TestAnimatedCursor::cutsChunksAtTheirListsEnd_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<qint64>("lastFrameCut");

    // As a real pack's writer did: the list's size 32 bytes short, the rest of its last
    // frame left as junk after it.
    Chunk riff = AniWriter::riff(animation(3));
    Chunk &frames = riff.child("fram");
    // The size is worked out while none is stated yet: the written list less its 8-byte header is
    // the true size, and 32 less than that leaves the last frame's end outside the list.
    frames.statedSize = quint32(AniWriter::write(frames).size() - 8 - 32);
    QTest::newRow("list short of its last frame") << AniWriter::write(riff) << qint64(32);

    riff = AniWriter::riff(animation(3));
    // The last frame ends where its list does, so cutting the oversized chunk there loses nothing,
    // and 0 bytes are expected to be missing.
    riff.child("fram").children.last().statedSize = 0xfffffff0;
    QTest::newRow("last frame past the end of the file") << AniWriter::write(riff) << qint64(0);

    riff = AniWriter::riff(animation(3));
    riff.child("fram").statedSize = 0xfffffff0;
    QTest::newRow("list past the end of the file") << AniWriter::write(riff) << qint64(0);
}

// A chunk ends where its list does, or the file; the frames before are whole.
void TestAnimatedCursor::cutsChunksAtTheirListsEnd()
{
    QFETCH(QByteArray, file);
    QFETCH(qint64, lastFrameCut);
    const CursorBytes read(file);
    QVERIFY2(read.cursor.isValid(), read.cursor.failure().errorText.c_str());
    QCOMPARE(read.cursor.frames().size(), std::size_t(3));
    QCOMPARE(framesPlayed(read.cursor), QList<int>({0, 1, 2}));
    for (int frame = 0; frame < 3; ++frame) {
        const QByteArray whole = frameFile(frame, IcoWriter::Type::Cursor);
        const QByteArray bytes = frameBytes(read, std::size_t(frame));
        // Only the last frame may be short. With a cut of 32 it must equal the original less its
        // last 32 bytes; with a cut of 0 it must be whole.
        QCOMPARE(bytes, frame < 2 ? whole : whole.chopped(lastFrameCut));
    }
}

// The rows come in two kinds: without a whole, right signature the file is no icon file at all,
// while anything wrong after that makes it a damaged one, with the reason in the text.
void TestAnimatedCursor::refusesWhatCannotPlay_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("text");

    const int notAnIcon = int(ErrorCode::NotAnIconFile);
    const int damaged = int(ErrorCode::DamagedIconFile);
    const QByteArray sound = AniWriter::write(animation(3));
    QTest::newRow("empty") << QByteArray() << notAnIcon << QByteArray("Not an icon file");
    // Eight bytes hold RIFF and the size but not the form type that makes it a cursor.
    QTest::newRow("RIFF header cut")
        << sound.left(8) << notAnIcon << QByteArray("Not an icon file");
    QTest::newRow("big-endian RIFF")
        << QByteArray("RIFX" + sound.mid(4)) << notAnIcon << QByteArray("Not an icon file");
    QTest::newRow("a RIFF of sound") << QByteArray(sound.left(8) + "WAVE" + sound.mid(12))
                                     << notAnIcon << QByteArray("Not an icon file");

    Chunk riff = AniWriter::riff(animation(3));
    riff.removeChild("anih");
    QTest::newRow("no anih") << AniWriter::write(riff) << damaged
                             << QByteArray("Damaged animated cursor: no anih header chunk");
    riff = AniWriter::riff(animation(3));
    riff.child("anih").data.truncate(20);
    QTest::newRow("anih too short") << AniWriter::write(riff) << damaged
                                    << QByteArray("Damaged animated cursor: the anih chunk is "
                                                  "too short");
    // 12 bytes of RIFF header, 8 of chunk header and 20 of data. As in the row before, 20 bytes of
    // anih are there, but here the chunk states more, so the file's end is what gets reported.
    QTest::newRow("anih past the end of the file")
        << sound.left(12 + 8 + 20) << damaged
        << QByteArray("Damaged animated cursor: the anih chunk runs past the end of the file");

    Animation cursor = animation(3);
    cursor.sequence = {0, 1, 2};
    cursor.rates = {1, 2, 3};
    cursor.playOrderLast = true;
    riff = AniWriter::riff(cursor);
    // Three entries take 12 bytes, so 16 reaches past the file's end. Unlike a frame, a play order
    // isn't cut to fit but refused.
    riff.child("seq ").statedSize = 16;
    QTest::newRow("seq past the end of the file")
        << AniWriter::write(riff) << damaged
        << QByteArray("Damaged animated cursor: the seq chunk runs past the end of the file");
    // The seq chunk still states its wrong size, so it has to go before the rate chunk can be the
    // one at fault. 0x10000 bytes would be 16384 entries, below the limit on steps, so the length
    // is what is refused.
    riff.removeChild("seq ");
    riff.child("rate").statedSize = 0x10000;
    QTest::newRow("rate past the end of the file")
        << AniWriter::write(riff) << damaged
        << QByteArray("Damaged animated cursor: the rate chunk runs past the end of the file");
    // Steps and frames count from 0: step 2 is the third, and frame 3 would be a fourth.
    cursor.sequence = {0, 1, 3};
    QTest::newRow("seq naming a missing frame")
        << AniWriter::write(cursor) << damaged
        << QByteArray("Damaged animated cursor: step 2 shows frame 3, but there are only 3 "
                      "frames");

    const QByteArray noFrames = "Damaged animated cursor: no frames";
    QTest::newRow("empty frame list") << AniWriter::write(animation(0)) << damaged << noFrames;
    riff = AniWriter::riff(animation(2));
    riff.removeChild("fram");
    QTest::newRow("no frame list") << AniWriter::write(riff) << damaged << noFrames;
    riff = AniWriter::riff(animation(2));
    // A copy, taken before the top-level list grows and the fram list is removed. The icon chunks
    // stay in the file, but outside a fram list they don't count as frames.
    const QList<Chunk> icons = riff.child("fram").children;
    riff.children += icons;
    riff.removeChild("fram");
    QTest::newRow("icon chunks outside a frame list")
        << AniWriter::write(riff) << damaged << noFrames;

    QTest::newRow("lists nested too deep")
        << withFramesNested(AnimatedCursor::MaxListDepth) << damaged
        << QByteArray("Damaged animated cursor: lists nested more than 4 deep");

    riff = AniWriter::riff(animation(2));
    riff.children.append(Chunk::plain("seq ", entries({0, 1})));
    // Only two entries are stored; the size alone claims one step too many. The expected text
    // names the limit, not the file's end, so the limit is checked first.
    riff.children.last().statedSize = quint32(4 * (AnimatedCursor::MaxSteps + 1));
    QTest::newRow("more steps than any cursor has")
        << AniWriter::write(riff) << damaged
        << QByteArray("Damaged animated cursor: more than 65536 steps");
    riff = AniWriter::riff(animation(1));
    // Empty chunks keep the file small, and 4097 of them stay below the limit on chunks, so it is
    // the limit on frames that refuses the file.
    riff.child("fram").children.fill(Chunk::plain("icon", {}), AnimatedCursor::MaxFrames + 1);
    QTest::newRow("more frames than any cursor has")
        << AniWriter::write(riff) << damaged
        << QByteArray("Damaged animated cursor: more than 4096 frames");
    riff = AniWriter::riff(animation(1));
    riff.children += QList<Chunk>(AnimatedCursor::MaxChunks, Chunk::plain("junk", {}));
    QTest::newRow("more chunks than any cursor has")
        << AniWriter::write(riff) << damaged
        << QByteArray("Damaged animated cursor: more than 16384 chunks");
}

void TestAnimatedCursor::refusesWhatCannotPlay()
{
    QFETCH(QByteArray, file);
    QFETCH(int, code);
    QFETCH(QByteArray, text);
    const CursorBytes read(file);
    QVERIFY(!read.cursor.isValid());
    QCOMPARE(read.cursor.failure().errorNumber(), code);
    QCOMPARE(utf8(read.cursor.failure().errorText), text);
    // A refused cursor must not offer the frames or steps found before the fault.
    QVERIFY(read.cursor.frames().empty());
    QVERIFY(read.cursor.steps().empty());
}

// The source's own error has to come through, rather than the one for a file that isn't an icon.
void TestAnimatedCursor::reportsWhatTheFileSystemSays()
{
    FileSource source("/nonexistent/cursor.ani");
    const AnimatedCursor cursor(source);
    QCOMPARE(cursor.failure().errorCode, ErrorCode::FileNotFound);
}

// A header read for each chunk and the small chunks read whole: nothing of the frames.
void TestAnimatedCursor::readsChunksNotFrames()
{
    Animation cursor;
    for (int frame = 0; frame < 8; ++frame) {
        IcoWriter::Entry image = entry(noise(64), 32);
        cursor.frames.append(IcoWriter::write({image}, IcoWriter::Type::Cursor));
    }
    cursor.sequence = {0, 1, 2, 3, 4, 5, 6, 7, 6, 5};
    // Ten rates of 5, one for each step; with braces it would be the two rates 10 and 5.
    cursor.rates = QList<quint32>(10, 5);
    cursor.title = "Big";
    cursor.artist = "Someone";
    CountingSource source(AniWriter::write(cursor));
    const AnimatedCursor read(source);
    QVERIFY2(read.isValid(), read.failure().errorText.c_str());
    QCOMPARE(read.frames().size(), std::size_t(8));
    const int chunks = 15; // anih, rate, seq, the frame list and its 8, INFO and its 2
    // One read for the RIFF header and at most two for each chunk, its header and its data, so 31
    // in all.
    QCOMPARE_LE(source.reads, 1 + 2 * chunks);
    // The 15 chunk headers take 120 bytes, and seq and rate 40 each, so the limit leaves room for
    // the header and texts but not for one frame's pixels, 16384 bytes.
    QCOMPARE_LE(source.bytes, quint64(512));
    // Makes sure the file is far larger than the limit above, at more than 131072 bytes; in a
    // small file, reading the frames might go unnoticed.
    QCOMPARE_GT(source.size(), std::uint64_t(8 * 64 * 64 * 4));
}

// QImage works without a GUI application, so the test can run where there is no display.
QTEST_GUILESS_MAIN(TestAnimatedCursor)
#include "tst_animatedcursor.moc"
