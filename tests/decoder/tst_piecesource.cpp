// A file made of pieces reads as their bytes laid one after another: a read within one piece
// borrows what the other source lends, a read across pieces copies, and a piece that fails makes
// every read that touches it fail.

#include "decoder/piecesource.h"
#include "pictureimage/pictureimage.h"

#include <QTest>

#include <optional>

namespace {

// Reads made files at chosen offsets and compares the bytes, the address they are lent from, or
// the failure. A byte of Program tells its own position: the digits stand at 0 to 9, the letters a
// to j at 10 to 19. Three of the tests read the one layout that MadeFile builds; the last puts its
// own pieces over a source too short for them.
const QByteArray Program = "0123456789abcdefghij";

Picture missing()
{
    return Picture::damaged("image missing");
}

// "head" + Program[4, 10) + "tail" + 3 failing bytes + Program[15, 20).
struct MadeFile
{
    // The pieces lie at 0-3, 4-9, 10-13, 14-16 and 17-21, which makes 22 bytes. The offsets in the
    // test tables depend on this.
    MadeFile()
        : source(byteView(Program))
        , made(source)
    {
        made.appendBytes("head");
        made.appendRange(4, 6);
        // An empty piece takes up no offset, and a read from the range into "tail" must pass over
        // it.
        made.appendBytes("");
        made.appendBytes("tail");
        made.appendFailure(3, missing());
        made.appendRange(15, 5);
    }

    // Declared before made, which is constructed from it and reads through it.
    MemorySource source;
    PieceSource made;
};

} // namespace

class TestPieceSource : public QObject
{
    Q_OBJECT

private slots:
    void readsThePiecesInTurn_data();
    void readsThePiecesInTurn();
    void readWithinARangeBorrows();
    void failingPieceFailsTheReadsThatTouchIt_data();
    void failingPieceFailsTheReadsThatTouchIt();
    void rangeOfAShrunkSourceReadsShort();
};

void TestPieceSource::readsThePiecesInTurn_data()
{
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("own bytes") << quint64(1) << quint64(2) << QByteArray("ea");
    QTest::newRow("range") << quint64(5) << quint64(4) << QByteArray("5678");
    QTest::newRow("own bytes into a range") << quint64(2) << quint64(4) << QByteArray("ad45");
    QTest::newRow("over three pieces") << quint64(2) << quint64(12) << QByteArray("ad456789tail");
    QTest::newRow("last piece") << quint64(17) << quint64(5) << QByteArray("fghij");
    // Offset 21 is the last byte, so one byte comes back of the five asked for.
    QTest::newRow("past the end") << quint64(21) << quint64(5) << QByteArray("j");
    // Reading wholly past the end succeeds with no bytes; it is not a failure.
    QTest::newRow("after the end") << quint64(40) << quint64(5) << QByteArray();
}

void TestPieceSource::readsThePiecesInTurn()
{
    QFETCH(quint64, offset);
    QFETCH(quint64, count);
    QFETCH(QByteArray, expected);
    MadeFile file;
    QCOMPARE(file.made.size(), quint64(22));
    const Checked<Bytes> read = file.made.read(offset, count);
    QVERIFY(read);
    QCOMPARE(QByteArray(read->view().data(), qsizetype(read->size())), expected);
}

void TestPieceSource::readWithinARangeBorrows()
{
    MadeFile file;
    // The range starts at 4 both in Program and in the made file, so offset 5 is Program[5].
    const Checked<Bytes> read = file.made.read(5, 4);
    QVERIFY(read);
    // Compared as void pointers, because QCOMPARE compares char pointers by their text, and a copy
    // would then pass as well.
    QCOMPARE(static_cast<const void *>(read->view().data()),
             static_cast<const void *>(Program.constData() + 5));
}

void TestPieceSource::failingPieceFailsTheReadsThatTouchIt_data()
{
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<quint64>("count");
    QTest::addColumn<bool>("fails");
    // Ends at 13, the last byte before the failing piece at 14-16; the row "after it" starts at
    // 17, the first byte behind it.
    QTest::newRow("before it") << quint64(10) << quint64(4) << false;
    QTest::newRow("into it") << quint64(12) << quint64(4) << true;
    QTest::newRow("within it") << quint64(15) << quint64(1) << true;
    QTest::newRow("over it") << quint64(12) << quint64(8) << true;
    QTest::newRow("after it") << quint64(17) << quint64(2) << false;
}

void TestPieceSource::failingPieceFailsTheReadsThatTouchIt()
{
    QFETCH(quint64, offset);
    QFETCH(quint64, count);
    QFETCH(bool, fails);
    MadeFile file;
    const Checked<Bytes> read = file.made.read(offset, count);
    QCOMPARE(!read, fails);
    if (fails)
        QCOMPARE(read.failure().errorText, missing().errorText);
}

void TestPieceSource::rangeOfAShrunkSourceReadsShort()
{
    MemorySource source(byteView(Program));
    PieceSource made(source);
    made.appendBytes("ab");
    // Asks for bytes 18 to 27 of a source that ends at 20, so only "ij" is there, while the pieces
    // claim 2 + 10 + 2 = 14 bytes.
    made.appendRange(18, 10);
    made.appendBytes("cd");
    const Checked<Bytes> read = made.read(0, 14);
    QVERIFY(read);
    // The read stops where the range runs short. Going on would put "cd" at offset 4 instead of
    // its own offset 12.
    QCOMPARE(read->view(), "abij");
}

QTEST_APPLESS_MAIN(TestPieceSource)
#include "tst_piecesource.moc"
