// Real cursor packs' files, read from a folder outside the tree (ANI_CORPUS): every file plays as
// its play.tsv says (frames, play order, rates, hot spots), and every image of its frames
// decodes to what its truth.tsv says, or is refused where that says so.

#include "decoder/animatedcursor.h"
#include "decoder/iconfile.h"
#include "icocheck/imagehash.h"

#include <QFile>
#include <QHash>
#include <QTest>

#include <memory>

using IconDecoder::AnimatedCursor;
using IconDecoder::IconFile;

namespace {

// A path in the corpus, as the bytes the tables hold.
QByteArray corpusPath(const QByteArray &name)
{
    return QByteArray(ANI_CORPUS) + '/' + name;
}

// The rows of a TSV file of the corpus, each field by its column's name.
using Row = QHash<QByteArray, QByteArray>;

QList<Row> readTable(const QByteArray &name)
{
    QFile file(QFile::decodeName(corpusPath(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    const QList<QByteArray> columns = file.readLine().trimmed().split('\t');
    QList<Row> rows;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().chopped(1).split('\t');
        Row row;
        for (qsizetype i = 0; i < std::min(columns.size(), fields.size()); ++i)
            row.insert(columns[i], fields[i]);
        rows.append(row);
    }
    return rows;
}

QByteArray joined(const QList<QByteArray> &parts, char separator)
{
    return parts.join(separator);
}

// A file of the corpus and its frames: an animated cursor's, or a plain cursor as frame 0.
class CorpusFile
{
public:
    explicit CorpusFile(const QByteArray &file)
        : m_source(corpusPath(file).toStdString())
    {
        const Checked<Bytes> start = m_source.read(0, 12);
        if (start && AnimatedCursor::hasSignature(start->view()))
            m_cursor = std::make_unique<AnimatedCursor>(m_source);
    }

    const AnimatedCursor *cursor() const { return m_cursor.get(); }

    std::size_t frameCount() const { return m_cursor ? m_cursor->frames().size() : 1; }

    // The frame's bytes, as the icon file they make.
    std::unique_ptr<IconFile> frame(std::size_t index)
    {
        if (!m_cursor)
            return std::make_unique<IconFile>(m_source);
        const IconDecoder::ByteRange range = m_cursor->frames()[index];
        const Checked<Bytes> bytes = m_source.read(range.offset, range.size);
        m_frameBytes = bytes ? std::string(bytes->view()) : std::string();
        m_frameSource = std::make_unique<MemorySource>(m_frameBytes);
        return std::make_unique<IconFile>(*m_frameSource);
    }

private:
    FileSource m_source;
    std::unique_ptr<AnimatedCursor> m_cursor;
    std::string m_frameBytes;
    std::unique_ptr<MemorySource> m_frameSource;
};

// Each entry's hot spot, `/` between entries.
QByteArray hotSpots(const IconFile &icons)
{
    QList<QByteArray> spots;
    for (std::size_t i = 0; i < icons.imageCount(); ++i) {
        const IconDecoder::HotSpot spot = icons.directoryEntry(i)->hotSpot;
        spots.append(QByteArray::number(spot.x) + ',' + QByteArray::number(spot.y));
    }
    return joined(spots, '/');
}

// As the table writes jiffies: a step of 0 is ours to lengthen.
QByteArray recordedJiffies(const QByteArray &rates)
{
    QList<QByteArray> jiffies;
    for (const QByteArray &rate : rates.split(','))
        jiffies.append(
            QByteArray::number(std::max(rate.toUInt(), AnimatedCursor::ShortestJiffies)));
    return joined(jiffies, ',');
}

// The entry, and why it failed.
QByteArray failed(const QByteArray &entry, const Picture &failure)
{
    return entry + ": " + QByteArray::fromStdString(failure.errorText);
}

QByteArray imageTruth(const Picture &picture)
{
    const Image &image = picture.image;
    return QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + ':' +
           QByteArray::fromStdString(rgbaSha256(pixelView(image)));
}

} // namespace

class TestAniCorpus : public QObject
{
    Q_OBJECT

private slots:
    void playsAsRecorded_data();
    void playsAsRecorded();
    void framesDecodeAsRecorded_data();
    void framesDecodeAsRecorded();
};

void TestAniCorpus::playsAsRecorded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Row>("play");
    for (const Row &row : readTable("play.tsv"))
        QTest::newRow(row["file"].constData()) << row["file"] << row;
}

void TestAniCorpus::playsAsRecorded()
{
    QFETCH(QByteArray, file);
    QFETCH(Row, play);
    CorpusFile corpus(file);
    if (const AnimatedCursor *cursor = corpus.cursor()) {
        QVERIFY2(cursor->isValid(), cursor->failure().errorText.c_str());
        QList<QByteArray> order;
        QList<QByteArray> jiffies;
        for (const IconDecoder::AnimationStep &step : cursor->steps()) {
            order.append(QByteArray::number(step.frame));
            jiffies.append(QByteArray::number(step.jiffies));
        }
        QCOMPARE(joined(order, ','), play["play_order"]);
        QCOMPARE(joined(jiffies, ','), recordedJiffies(play["rates_jiffies"]));
    } else {
        QCOMPARE(play["play_order"], QByteArray("0"));
    }
    QCOMPARE(QByteArray::number(corpus.frameCount()), play["frames"]);
    QList<QByteArray> spots;
    for (std::size_t frame = 0; frame < corpus.frameCount(); ++frame)
        spots.append(hotSpots(*corpus.frame(frame)));
    QCOMPARE(joined(spots, ';'), play["hotspots"]);
}

void TestAniCorpus::framesDecodeAsRecorded_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<Row>>("truth");
    QList<QByteArray> files;
    QHash<QByteArray, QList<Row>> truthOf;
    for (const Row &row : readTable("truth.tsv")) {
        if (!truthOf.contains(row["file"]))
            files.append(row["file"]);
        truthOf[row["file"]].append(row);
    }
    for (const QByteArray &file : files)
        QTest::newRow(file.constData()) << file << truthOf[file];
}

// "F/N" is image N of frame F, "F/*" frame F as a whole, "*" the whole file.
void TestAniCorpus::framesDecodeAsRecorded()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<Row>, truth);
    CorpusFile corpus(file);
    QHash<std::size_t, std::size_t> imagesOfFrame;
    for (const Row &row : truth) {
        const QByteArray entry = row["entry"];
        const bool decodes = row["expect"] == "decode";
        if (entry == "*") {
            const bool valid =
                corpus.cursor() ? corpus.cursor()->isValid() : corpus.frame(0)->isValid();
            if (row["expect"] != "either")
                QCOMPARE(valid, decodes);
            continue;
        }
        const QList<QByteArray> parts = entry.split('/');
        const std::size_t frame = parts[0].toULong();
        QVERIFY2(frame < corpus.frameCount(), entry.constData());
        const std::unique_ptr<IconFile> icons = corpus.frame(frame);
        if (parts[1] == "*") {
            QVERIFY2(icons->isValid() == decodes, entry.constData());
            continue;
        }
        QVERIFY2(icons->isValid(), failed(entry, icons->failure()).constData());
        const std::size_t image = parts[1].toULong();
        ++imagesOfFrame[frame];
        QVERIFY2(image < icons->imageCount(), entry.constData());
        const Picture picture = icons->decodeImage(image);
        if (decodes) {
            QVERIFY2(picture.isValid(), failed(entry, picture).constData());
            QCOMPARE(imageTruth(picture), row["images"]);
        } else {
            QVERIFY2(!picture.isValid(), entry.constData());
        }
    }
    for (auto frame = imagesOfFrame.cbegin(); frame != imagesOfFrame.cend(); ++frame)
        QCOMPARE(corpus.frame(frame.key())->imageCount(), frame.value());
}

QTEST_GUILESS_MAIN(TestAniCorpus)
#include "tst_anicorpus.moc"
