// Reads through the block cache give what the file gives, wherever they fall on the blocks, and
// reads within the blocks kept cost the file nothing more.

#include "decoder/blockcache.h"
#include "pictureimage/pictureimage.h"

#include <QTest>

namespace {

constexpr quint64 Block = BlockCache::BlockSize;

QByteArray numbered(qsizetype size)
{
    QByteArray bytes(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + i / 251);
    return bytes;
}

// Counts the reads the cache asks of its file.
class CountingSource final : public ByteSource
{
public:
    explicit CountingSource(const QByteArray &data)
        : m_memory(byteView(data))
    {
    }

    std::uint64_t size() const override { return m_memory.size(); }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override
    {
        ++reads;
        if (failing)
            return Picture::failure(ErrorCode::DeviceError, "Device I/O error");
        return m_memory.read(offset, count);
    }

    int reads = 0;
    bool failing = false;

private:
    MemorySource m_memory;
};

QByteArray bytesOf(const Checked<Bytes> &read)
{
    return QByteArray(read->view().data(), qsizetype(read->size()));
}

} // namespace

class TestBlockCache : public QObject
{
    Q_OBJECT

private slots:
    void readsWhatTheFileHolds_data();
    void readsWhatTheFileHolds();
    void readsWithinKeptBlocksCostNothing();
    void beyondTheBlocksKeptReadsGoToTheFile();
    void failureOfTheFileIsPassedOn();
};

void TestBlockCache::readsWhatTheFileHolds_data()
{
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<quint64>("count");
    QTest::newRow("within a block") << quint64(10) << quint64(100);
    QTest::newRow("a whole block") << Block << Block;
    QTest::newRow("across two blocks") << Block - 3 << quint64(10);
    QTest::newRow("over three blocks") << Block - 3 << Block + 10;
    QTest::newRow("into the short last block") << 3 * Block - 5 << quint64(10);
    QTest::newRow("past the end") << 3 * Block + 90 << quint64(100);
    QTest::newRow("after the end") << 5 * Block << quint64(4);
}

void TestBlockCache::readsWhatTheFileHolds()
{
    QFETCH(quint64, offset);
    QFETCH(quint64, count);
    const QByteArray file = numbered(3 * Block + 100);
    CountingSource source(file);
    BlockCache cache(source);
    const Checked<Bytes> read = cache.read(offset, count);
    QVERIFY(read);
    QCOMPARE(bytesOf(read), file.mid(qsizetype(offset), qsizetype(count)));
}

void TestBlockCache::readsWithinKeptBlocksCostNothing()
{
    const QByteArray file = numbered(4 * Block);
    CountingSource source(file);
    BlockCache cache(source);
    for (quint64 offset = 0; offset + 16 <= 2 * Block; offset += 40)
        QVERIFY(cache.read(offset, 16));
    QCOMPARE(source.reads, 2);
}

void TestBlockCache::beyondTheBlocksKeptReadsGoToTheFile()
{
    const qsizetype blocks = qsizetype(BlockCache::MaxBlocks) + 2;
    const QByteArray file = numbered(blocks * qsizetype(Block));
    CountingSource source(file);
    BlockCache cache(source);
    for (qsizetype i = 0; i < blocks; ++i) {
        const Checked<Bytes> read = cache.read(quint64(i) * Block + 1, 8);
        QVERIFY(read);
        QCOMPARE(bytesOf(read), file.mid(i * qsizetype(Block) + 1, 8));
    }
    QCOMPARE(source.reads, blocks);
    QVERIFY(cache.read(Block * quint64(blocks - 1), 4));
    QCOMPARE(source.reads, blocks + 1);
}

void TestBlockCache::failureOfTheFileIsPassedOn()
{
    CountingSource source(numbered(2 * Block));
    source.failing = true;
    BlockCache cache(source);
    const Checked<Bytes> read = cache.read(Block - 2, 4);
    QVERIFY(!read);
    QCOMPARE(read.failure().errorCode, ErrorCode::DeviceError);
}

QTEST_APPLESS_MAIN(TestBlockCache)
#include "tst_blockcache.moc"
