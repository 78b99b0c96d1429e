/*
 * Checks what IconImages::read makes of a file: a list of images with their form, pixels, size in
 * bytes and hot spot, or a failure. IcoWriter builds the bytes, an IconFolder holds the file, and
 * the path from its write goes to read. A damaged image stays in the list with its reason beside
 * the sound ones, but a file with no sound image fails as a whole and lists nothing. Repeated
 * entries test the two limits, on pixels decoded and on images listed.
 */
#include "tests/support/samepixels.h"
#include "tests/viewer/viewerfixtures.h"
#include "viewer/iconimages.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace ViewerFixtures;

// Tests share no state: each makes its own IconFolder and reads its file anew.
class TestIconImages : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryImage_data();
    void listsEveryImage();
    void imagesArePixelExact();
    void directoryFacts();
    void failingFiles_data();
    void failingFiles();
    void decodesWithinAPixelBudget();
    void countsTheImagesNotRead();
};

namespace {
// An image as the table writes it: "WxH BPP bmp|png", then " !" and the start of the reason for
// one that failed; "?" for one whose form is unknown.
QString describe(const IconImage &image)
{
    // The form is optional and has to be tested before use; an image may have failed and still
    // have one.
    QString text = image.form
                       ? QString::number(image.form->width) + QLatin1Char('x') +
                             QString::number(image.form->height) + QLatin1Char(' ') +
                             QString::number(image.form->bitsPerPixel) +
                             (image.form->png ? QStringLiteral(" png") : QStringLiteral(" bmp"))
                       : QStringLiteral("?");
    // The reason is cut at its first colon, so "Damaged icon file: ..." leaves "Damaged icon
    // file". Without a colon indexOf gives -1, and left(-1) returns the whole text.
    if (!image.isSound())
        text += QStringLiteral(" !") + image.failure.left(image.failure.indexOf(QLatin1Char(':')));
    return text;
}
} // namespace

void TestIconImages::listsEveryImage_data()
{
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<QStringList>("expected");
    // The position in the list of the image largestSound must pick, not a size.
    QTest::addColumn<int>("largest");

    QTest::newRow("multi-size, PNG after bitmaps")
        << applicationIcon()
        << QStringList{u"16x16 8 bmp"_s, u"32x32 32 bmp"_s, u"48x48 32 bmp"_s, u"256x256 32 png"_s}
        << 3;
    QTest::newRow("largest first") << IcoWriter::write({bitmap(48, 24), bitmap(16, 4)})
                                   << QStringList{u"48x48 24 bmp"_s, u"16x16 4 bmp"_s} << 0;
    // With equal sizes the depth decides: 32 bits beat 8 and 4. The winner stands first here and
    // second in the cursor row, so a fixed position would not pass both.
    QTest::newRow("one size, more colours wins")
        << IcoWriter::write({bitmap(32, 32), bitmap(32, 4), bitmap(32, 8)})
        << QStringList{u"32x32 32 bmp"_s, u"32x32 4 bmp"_s, u"32x32 8 bmp"_s} << 0;
    // The 256 x 256 PNG is the largest in the list, but it is damaged, so the 32 x 32 bitmap at
    // position 3 is picked. The cut PNG still gives its form; the cut bitmap does not and shows as
    // "?".
    QTest::newRow("damaged entries among sound ones")
        << IcoWriter::write({bitmap(16, 4), truncatedPng(256), truncatedBitmap(64), bitmap(32, 8)})
        << QStringList{u"16x16 4 bmp"_s, u"256x256 32 png !Damaged icon file"_s,
                       u"? !Damaged icon file"_s, u"32x32 8 bmp"_s}
        << 3;
    QTest::newRow("a header that cannot be read")
        << withUnknownDepth(IcoWriter::write({bitmap(48, 32), bitmap(32, 32)}), 0)
        << QStringList{u"? !Damaged icon file"_s, u"32x32 32 bmp"_s} << 1;
    QTest::newRow("cursor") << IcoWriter::write({bitmap(32, 1), bitmap(32, 32)},
                                                IcoWriter::Type::Cursor)
                            << QStringList{u"32x32 1 bmp"_s, u"32x32 32 bmp"_s} << 1;
    // A bare PNG with no icon directory: the content counts, not the name, and it is listed as a
    // single image.
    QTest::newRow("a PNG under an icon's name")
        << IcoWriter::imageFile(stripes(40), "PNG") << QStringList{u"40x40 32 png"_s} << 0;
}

void TestIconImages::listsEveryImage()
{
    QFETCH(QByteArray, icon);
    QFETCH(QStringList, expected);
    QFETCH(int, largest);
    const IconFolder folder;
    const IconImages images = IconImages::read(folder.write(QStringLiteral("test.ico"), icon));
    QVERIFY(!images.failed());
    QStringList described;
    for (const IconImage &image : images.images())
        described << describe(image);
    QCOMPARE(described, expected);
    QCOMPARE(images.largestSound(), std::optional<qsizetype>(largest));
    QCOMPARE(images.unreadCount(), 0);
}

void TestIconImages::imagesArePixelExact()
{
    const QList<IcoWriter::Entry> entries{bitmap(16, 4), bitmap(24, 8), bitmap(32, 32), png(64)};
    const IconFolder folder;
    const IconImages images =
        IconImages::read(folder.write(QStringLiteral("test.ico"), IcoWriter::write(entries)));
    // The counts must agree before the loop, which uses the entries' positions to index the
    // images; a mismatch ends the test here.
    QCOMPARE(images.images().size(), entries.size());
    for (qsizetype index = 0; index < entries.size(); ++index)
        QVERIFY2(samePixels(images.images()[index].image, entries[index].image),
                 qPrintable(QString::number(index)));
}

void TestIconImages::directoryFacts()
{
    // One entry, hot spot included, is written both as an icon and as a cursor, so the file's type
    // alone decides whether the hot spot is reported.
    IcoWriter::Entry pointer = bitmap(32, 4);
    pointer.hotSpot = QPoint(9, 2);
    const IconFolder folder;
    const IconImages icon =
        IconImages::read(folder.write(QStringLiteral("icon.ico"), IcoWriter::write({pointer})));
    QCOMPARE(icon.images()[0].byteSize, quint32(IcoWriter::imageData(pointer).size()));
    QCOMPARE(icon.images()[0].hotSpot, std::nullopt); // an icon's entries have none
    const IconImages cursor = IconImages::read(folder.write(
        QStringLiteral("pointer.cur"), IcoWriter::write({pointer}, IcoWriter::Type::Cursor)));
    QCOMPARE(cursor.images()[0].hotSpot, QPoint(9, 2));
    // A bare PNG has no directory entry to give these facts, so both are unset rather than zero.
    const IconImages picture = IconImages::read(
        folder.write(QStringLiteral("picture.ico"), IcoWriter::imageFile(stripes(8), "PNG")));
    QCOMPARE(picture.images()[0].byteSize, std::nullopt);
    QCOMPARE(picture.images()[0].hotSpot, std::nullopt);
}

void TestIconImages::failingFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("code");
    // The start of the message; details may follow, as after "Damaged icon file: ".
    QTest::addColumn<QString>("text");

    QTest::newRow("text") << QByteArray("not an icon at all\n") << false << 481
                          << QStringLiteral("Not an icon file");
    // Unlike the damaged entries in listsEveryImage_data, these have no sound image beside them,
    // so the file itself fails.
    QTest::newRow("every image damaged")
        << IcoWriter::write({truncatedPng(48), truncatedBitmap(32)}) << false << 3718
        << QStringLiteral("Damaged icon file: ");
    QTest::newRow("missing") << QByteArray() << false << 53 << QStringLiteral("File not found");
    QTest::newRow("a folder") << QByteArray() << true << 75
                              << QStringLiteral("Path/File access error");
}

void TestIconImages::failingFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    QFETCH(int, code);
    QFETCH(QString, text);
    const IconFolder icons;
    QByteArray path = QFile::encodeName(icons.filePath(QStringLiteral("test.ico")));
    // The folder is tested first, because its row has empty content too. When neither branch is
    // taken nothing is created, and the path names a missing file.
    if (folder)
        QVERIFY(QDir(icons.path()).mkdir(QStringLiteral("test.ico")));
    else if (!content.isEmpty())
        path = icons.write(QStringLiteral("test.ico"), content);
    const IconImages images = IconImages::read(path);
    QVERIFY(images.failed());
    QCOMPARE(images.failureCode(), code);
    QVERIFY2(images.failureText().startsWith(text), qPrintable(images.failureText()));
    QVERIFY(images.images().isEmpty());
    QCOMPARE(images.largestSound(), std::nullopt);
}

void TestIconImages::decodesWithinAPixelBudget()
{
    // One 1024 x 1024 image, repeated: only as many as the budget holds are decoded.
    const int decodable = int(IconImages::PixelBudget / (1024 * 1024));
    const IconFolder folder;
    const IconImages images = IconImages::read(folder.write(
        QStringLiteral("large.ico"), IcoWriter::writeRepeated(png(1024), decodable + 3)));
    QCOMPARE(images.images().size(), decodable + 3);
    // The budget is spent in the order of the list: images before position decodable are sound,
    // and the last three are listed with their width but without being decoded.
    for (qsizetype index = 0; index < images.images().size(); ++index) {
        const IconImage &image = images.images()[index];
        QCOMPARE(image.isSound(), index < decodable);
        QCOMPARE(image.form->width, 1024); // known without decoding
    }
    QVERIFY(images.images().last().failure.startsWith(QStringLiteral("Not decoded")));
}

void TestIconImages::countsTheImagesNotRead()
{
    const IconFolder folder;
    // All 1000 images together hold 256,000 pixels, fewer than a single image of the test above,
    // so it is the limit on their number that is reached.
    const IconImages images = IconImages::read(
        folder.write(QStringLiteral("many.ico"), IcoWriter::writeRepeated(bitmap(16, 4), 1000)));
    QCOMPARE(images.images().size(), IconImages::MaxImages);
    QCOMPARE(images.unreadCount(), 1000 - IconImages::MaxImages);
    // The text names the limit as a number, so a change to MaxImages needs a change here too. At
    // 256, 744 images are left unread.
    QVERIFY2(images.unreadReason().contains(QStringLiteral("more than 256 images")),
             qPrintable(images.unreadReason()));
}

QTEST_GUILESS_MAIN(TestIconImages)
#include "tst_iconimages.moc"
