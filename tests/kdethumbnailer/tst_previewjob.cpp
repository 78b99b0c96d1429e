// KIO's own preview job, as Dolphin runs it, with our plug-in alone enabled: the thumbnails of
// the icons kdethumbnailer_fixtures writes, at the sizes Dolphin asks for.

#include "decoder/iconcontainer.h"
#include "pictureimage/pictureimage.h"
#include "tests/support/samepixels.h"
#include "thumbnailer/thumbnail.h"

#include <KFileItem>
#include <KIO/PreviewJob>
#include <KPluginMetaData>

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr char PluginId[] = "trovellathumbnail";
// The sides of the freedesktop thumbnail cache's normal, large, x-large and xx-large folders.
const QList<int> CacheSizes{128, 256, 512, 1024};

struct Preview
{
    bool done = false;
    std::optional<QImage> image; // none when the job reported the file failed
    QString mimeType;
};

// What the preview job gives for `path` at `size` pixels on a screen of `scale`.
Preview preview(const QString &path, int size, qreal scale)
{
    const QStringList plugins{QLatin1String(PluginId)};
    auto *job = new KIO::PreviewJob(KFileItemList{KFileItem(QUrl::fromLocalFile(path))},
                                    QSize(size, size), &plugins);
    job->setDevicePixelRatio(scale);
    Preview result;
    QObject::connect(job, &KIO::PreviewJob::gotPreview,
                     [&result](const KFileItem &item, const QPixmap &pixmap) {
                         result.image = pixmap.toImage();
                         result.mimeType = item.mimetype();
                     });
    QObject::connect(job, &KIO::PreviewJob::failed,
                     [&result](const KFileItem &item) { result.mimeType = item.mimetype(); });
    QSignalSpy finished(job, &KJob::result);
    result.done = finished.wait(60000);
    return result;
}

// What trovella-thumbnailer draws of the file at `size`, as the preview job shows it.
QImage ourThumbnail(const QString &path, int size)
{
    const IconDecoder::ContainerFile file(QFile::encodeName(path).toStdString());
    return toQImage(Thumbnail::render(file.container(), size).image);
}

} // namespace

class TestPreviewJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ourPluginIsFound();
    void claimsTheThumbnailersTypes();
    void thumbnail_data();
    void thumbnail();

private:
    QDir m_fixtures;
    QTemporaryDir m_cache;
    QTemporaryDir m_runtime;
};

void TestPreviewJob::initTestCase()
{
    // A thumbnail cache of the test's own, so that each run asks the plug-in afresh, and a
    // runtime folder short enough for the paths of KF6's worker sockets.
    QVERIFY(m_cache.isValid());
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    m_fixtures.setPath(QString::fromLocal8Bit(qgetenv("TROVELLA_PREVIEW_FIXTURES")));
    QVERIFY2(m_fixtures.exists(QStringLiteral("cases.tsv")),
             "TROVELLA_PREVIEW_FIXTURES names no folder of fixtures");
}

void TestPreviewJob::ourPluginIsFound()
{
    QVERIFY(KIO::PreviewJob::availablePlugins().contains(QLatin1String(PluginId)));
}

// KIO never picks a plug-in for an alias: the plug-in claims every type of trovella-thumbnailer's
// by the name this system gives it, and nothing the thumbnailer does not claim.
void TestPreviewJob::claimsTheThumbnailersTypes()
{
    const KPluginMetaData plugin = KPluginMetaData::findPluginById(
        QStringLiteral("kf%1/thumbcreator").arg(QT_VERSION_MAJOR), QLatin1String(PluginId));
    QVERIFY(plugin.isValid());
    const QStringList claimed = plugin.mimeTypes();

    QFile entry(QStringLiteral(THUMBNAILER_ENTRY));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QStringList entryTypes;
    while (!entry.atEnd()) {
        const QByteArray line = entry.readLine().trimmed();
        if (line.startsWith("MimeType="))
            entryTypes = QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    QVERIFY(!entryTypes.isEmpty());
    const QMimeDatabase types;
    for (const QString &name : std::as_const(entryTypes)) {
        if (types.mimeTypeForName(name).name() == name)
            QVERIFY2(claimed.contains(name), qPrintable(name));
    }
    for (const QString &name : claimed)
        QVERIFY2(entryTypes.contains(name), qPrintable(name));
}

void TestPreviewJob::thumbnail_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("side");
    QTest::addColumn<QRgb>("colour");

    QFile table(m_fixtures.filePath(QStringLiteral("cases.tsv")));
    QVERIFY(table.open(QIODevice::ReadOnly));
    // Dolphin's smallest and largest icon sizes and some between, and its two largest on a
    // screen of twice the density: 512 and 1024 device pixels.
    const QList<std::pair<int, qreal>> sizes{{48, 1},  {64, 1},  {128, 1},
                                             {256, 1}, {256, 2}, {512, 2}};
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().trimmed().split('\t');
        QCOMPARE(fields.size(), 3);
        for (const auto &[size, scale] : sizes) {
            QTest::addRow("%s at %d x%g", fields[0].constData(), size, scale)
                << m_fixtures.filePath(QString::fromUtf8(fields[0])) << size << scale
                << fields[1].toInt() << QRgb(fields[2].toUInt(nullptr, 16));
        }
    }
}

void TestPreviewJob::thumbnail()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(qreal, scale);
    QFETCH(int, side);
    QFETCH(QRgb, colour);

    const Preview result = preview(path, size, scale);
    QVERIFY(result.done);
    if (side == 0) {
        QVERIFY2(!result.image, "a damaged file got a thumbnail");
        return;
    }
    QVERIFY2(result.image, qPrintable(QStringLiteral("no thumbnail of ") + result.mimeType));
    const QImage image = result.image->convertToFormat(QImage::Format_ARGB32);
    // Shown at its own size when smaller than asked for, never blown up.
    const int deviceSize = qRound(size * scale);
    const int expectedSide = std::min(side, deviceSize);
    QCOMPARE(image.size(), QSize(expectedSide, expectedSide));
    // Transparent on the left, opaque in the colour on the right: the mask and the right image.
    QCOMPARE(qAlpha(image.pixel(0, expectedSide / 2)), 0);
    QCOMPARE(image.pixel(expectedSide - 1, expectedSide / 2), colour);
    // KIO asks the plug-in for the thumbnail cache's sizes and scales down to smaller ones
    // itself: at those sizes the pixels are, pixel for pixel, what trovella-thumbnailer draws.
    if (CacheSizes.contains(deviceSize)) {
        const QImage ours = ourThumbnail(path, deviceSize).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(samePixels(image, ours));
    }
}

QTEST_MAIN(TestPreviewJob)
#include "tst_previewjob.moc"
