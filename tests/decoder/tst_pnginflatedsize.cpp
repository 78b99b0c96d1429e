/*
 * Checks Png::inflatedSize, which tells how many bytes a zlib stream unpacks to, against streams
 * made with qCompress from data of known length. The cases cover different compression levels, the
 * limit passed in, damaged streams, which must give no size, and a stream cut short, which must
 * still give one.
 */
#include "decoder/pnginflatedsize.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QTest>

namespace {

// qCompress writes the length in four bytes, then a zlib stream.
QByteArray zlibStream(const QByteArray &data, int level)
{
    return qCompress(data, level).mid(4);
}

QByteArray noise(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(4711);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Compresses well, unlike noise: the values stay below 23 and repeat every 161 bytes, since (i +
// 161)² / 7 is i² / 7 + 46 * i + 3703, and both added terms are multiples of 23.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * i / 7) % 23);
    return bytes;
}

} // namespace

class TestPngInflatedSize : public QObject
{
    Q_OBJECT

private slots:
    void countsWhatZlibWrote_data();
    void countsWhatZlibWrote();
    void stopsBeyondTheLimit();
    void refusesWhatIsNotAZlibStream();
    void countsAStreamCutShortAsFarAsItGoes();
};

void TestPngInflatedSize::countsWhatZlibWrote_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("level");
    QTest::newRow("one byte") << QByteArray("x") << 6;
    // Level 0 writes stored blocks, level 1 mostly fixed codes, level 9 dynamic ones.
    for (const int level : {0, 1, 6, 9}) {
        QTest::addRow("noise, level %d", level) << noise(200000) << level;
        QTest::addRow("pattern, level %d", level) << pattern(300000) << level;
    }
    QTest::newRow("zeros") << QByteArray(1 << 20, '\0') << 9;
}

void TestPngInflatedSize::countsWhatZlibWrote()
{
    QFETCH(QByteArray, data);
    QFETCH(int, level);
    const std::optional<quint64> size = Png::inflatedSize(zlibStream(data, level), 1 << 30);
    QVERIFY(size.has_value());
    QCOMPARE(*size, quint64(data.size()));
}

void TestPngInflatedSize::stopsBeyondTheLimit()
{
    const QByteArray stream = zlibStream(pattern(100000), 9);
    // The limit itself is still allowed; one byte less gives no size.
    QCOMPARE(Png::inflatedSize(stream, 100000), std::optional<quint64>(100000));
    QCOMPARE(Png::inflatedSize(stream, 99999), std::nullopt);
}

void TestPngInflatedSize::refusesWhatIsNotAZlibStream()
{
    QByteArray stream = zlibStream(pattern(1000), 9);
    QCOMPARE(Png::inflatedSize(QByteArray(), 1000), std::nullopt);
    // A zlib header read as a big-endian number must be a multiple of 31; 0x7802 is 30722, which
    // leaves 1.
    QCOMPARE(Png::inflatedSize(QByteArray(QByteArray("\x78\x02", 2) + stream.mid(2)), 1000),
             std::nullopt);
    QByteArray wrongChecksum = stream;
    wrongChecksum.back() = char(wrongChecksum.back() ^ 1); // Qt's PNG reader refuses it too
    QCOMPARE(Png::inflatedSize(wrongChecksum, 1000), std::nullopt);
    // Byte 2 is the first after the zlib header. Its lowest bit marks the last block and the next
    // two hold the type, so setting both makes type 3.
    stream[2] = char(stream[2] | 0x06); // block type 3 does not exist
    QCOMPARE(Png::inflatedSize(stream, 1000), std::nullopt);
}

void TestPngInflatedSize::countsAStreamCutShortAsFarAsItGoes()
{
    // Level 0 stores the bytes as they are, so half the stream still holds whole data to count.
    const QByteArray stream = zlibStream(noise(50000), 0);
    const std::optional<quint64> size = Png::inflatedSize(stream.left(stream.size() / 2), 1 << 20);
    QVERIFY(size.has_value());
    QVERIFY(*size < 50000);
}

QTEST_MAIN(TestPngInflatedSize)
#include "tst_pnginflatedsize.moc"
