/*
 * Tests IconImages::read by writing icon, cursor, animated cursor and program files with known
 * pictures and reading them back. The writers build the bytes, IconFolder stores them and gives
 * the path, and the describe overloads turn a result into short strings that the tables can spell
 * out. A result is a list of sections, each holding images, and a failure may belong to the whole
 * file or to a single image among sound ones. The later tests go past the limits on pixels, images
 * and groups and check what is still listed, what is left out and the reason given.
 */
#include "decoder/iconcontainer.h"
#include "tests/support/samepixels.h"
#include "tests/viewer/viewerfixtures.h"
#include "viewer/iconimages.h"

#include <QHash>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace ViewerFixtures;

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
    void programGroupsAreSections_data();
    void programGroupsAreSections();
    void animatedCursorFramesAreSections();
    void theBudgetSpansEverySection();
    void listsSectionsUpTo_data();
    void listsSectionsUpTo();
};

namespace {
// An image as the table writes it: "WxH BPP bmp|png", then " !" and the start of the reason for
// one that failed; "?" for one whose form is unknown.
QString describe(const IconImage &image)
{
    // A damaged image still has a form when its header could be read, so "256x256 32 png !Damaged
    // icon file" carries both. Without a form the text starts with "?".
    QString text = image.form
                       ? QString::number(image.form->width) + QLatin1Char('x') +
                             QString::number(image.form->height) + QLatin1Char(' ') +
                             QString::number(image.form->bitsPerPixel) +
                             (image.form->png ? QStringLiteral(" png") : QStringLiteral(" bmp"))
                       : QStringLiteral("?");
    // An absent hot spot differs from one in the corner: a cursor pointing at its corner adds "
    // @0,0", an icon's image adds nothing.
    if (image.hotSpot)
        text += QStringLiteral(" @") + QString::number(image.hotSpot->x()) + QLatin1Char(',') +
                QString::number(image.hotSpot->y());
    // Cut at the first colon, so the tables need not repeat the details behind it. Without a colon
    // indexOf gives -1, and left(-1) keeps the whole text.
    if (!image.isSound())
        text += QStringLiteral(" !") + image.failure.left(image.failure.indexOf(QLatin1Char(':')));
    return text;
}

QStringList describe(const QList<IconImage> &images)
{
    QStringList described;
    for (const IconImage &image : images)
        described << describe(image);
    return described;
}

// A section as the tables write it: "icon #101: 16x16 4 bmp, 32x32 32 bmp", "cursor HAND: …",
// "frame 0: …".
QString describe(const IconSection &section)
{
    static const QHash<IconSection::Kind, QString> kinds{
        {IconSection::Kind::WholeFile, u"file"_s},
        {IconSection::Kind::IconGroup, u"icon"_s},
        {IconSection::Kind::CursorGroup, u"cursor"_s},
        {IconSection::Kind::Frame, u"frame"_s},
    };
    // A group follows its kind with a number or a name: id 101 gives "icon #101", and with no id
    // the name gives "icon MAINICON". A whole file gets neither. Since the hash is const, a kind
    // it lacks reads as an empty string.
    QString text = kinds[section.kind];
    // A frame without a number shows as 999, which no expected list contains, so the comparison
    // fails with a readable text.
    if (section.kind == IconSection::Kind::Frame)
        text += QLatin1Char(' ') + QString::number(section.id.value_or(999));
    else if (section.kind != IconSection::Kind::WholeFile && section.id)
        text += u" #"_s + QString::number(*section.id);
    else if (section.kind != IconSection::Kind::WholeFile)
        text += u" "_s + section.name;
    if (!section.failure.isEmpty())
        text += u" !"_s + section.failure.left(section.failure.indexOf(QLatin1Char(':')));
    return text + u": "_s + describe(section.images).join(u", "_s);
}

QStringList describe(const IconImages &images)
{
    QStringList described;
    for (const IconSection &section : images.sections())
        described << describe(section);
    return described;
}
} // namespace

void TestIconImages::listsEveryImage_data()
{
    QTest::addColumn<QByteArray>("icon");
    QTest::addColumn<QStringList>("expected");
    // The index of the largest sound image in its section, not its size.
    QTest::addColumn<int>("largest");

    QTest::newRow("multi-size, PNG after bitmaps")
        << applicationIcon()
        << QStringList{u"16x16 8 bmp"_s, u"32x32 32 bmp"_s, u"48x48 32 bmp"_s, u"256x256 32 png"_s}
        << 3;
    QTest::newRow("largest first") << IcoWriter::write({bitmap(48, 24), bitmap(16, 4)})
                                   << QStringList{u"48x48 24 bmp"_s, u"16x16 4 bmp"_s} << 0;
    // Equal sizes are settled by depth. The deepest image comes first, so a rule that let the last
    // of equals win would give 2 instead of 0.
    QTest::newRow("one size, more colours wins")
        << IcoWriter::write({bitmap(32, 32), bitmap(32, 4), bitmap(32, 8)})
        << QStringList{u"32x32 32 bmp"_s, u"32x32 4 bmp"_s, u"32x32 8 bmp"_s} << 0;
    // The answer is 3, not 1: the 256x256 image is larger but damaged, and only sound ones count.
    // Both damaged entries keep their place in the list, so the indexes still match the file's.
    QTest::newRow("damaged entries among sound ones")
        << IcoWriter::write({bitmap(16, 4), truncatedPng(256), truncatedBitmap(64), bitmap(32, 8)})
        << QStringList{u"16x16 4 bmp"_s, u"256x256 32 png !Damaged icon file"_s,
                       u"? !Damaged icon file"_s, u"32x32 8 bmp"_s}
        << 3;
    // The unreadable first image is passed over, so the choice falls on index 1 although its 32x32
    // is smaller than the 48x48 that was written.
    QTest::newRow("a header that cannot be read")
        << withUnknownDepth(IcoWriter::write({bitmap(48, 32), bitmap(32, 32)}), 0)
        << QStringList{u"? !Damaged icon file"_s, u"32x32 32 bmp"_s} << 1;
    QTest::newRow("cursor") << IcoWriter::write({bitmap(32, 1), bitmap(32, 32)},
                                                IcoWriter::Type::Cursor)
                            << QStringList{u"32x32 1 bmp @0,0"_s, u"32x32 32 bmp @0,0"_s} << 1;
    // The content decides, not the name: a bare PNG called test.ico gives one section with one
    // image and still counts as an icon file.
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
    QCOMPARE(images.kind(), IconImages::Kind::IconFile);
    QCOMPARE(images.sections().size(), 1);
    const IconSection &file = images.sections()[0];
    QCOMPARE(file.kind, IconSection::Kind::WholeFile);
    QCOMPARE(describe(file.images), expected);
    QCOMPARE(file.largestSound(), std::optional<qsizetype>(largest));
    QCOMPARE(images.firstShown(), (ImagePlace{0, largest}));
    QCOMPARE(file.unreadCount, 0);
    // Steps are the play order of an animation, which a still file does not have.
    QVERIFY(images.steps().isEmpty());
}

void TestIconImages::imagesArePixelExact()
{
    const QList<IcoWriter::Entry> entries{bitmap(16, 4), bitmap(24, 8), bitmap(32, 32), png(64)};
    const IconFolder folder;
    const IconImages images =
        IconImages::read(folder.write(QStringLiteral("test.ico"), IcoWriter::write(entries)));
    const QList<IconImage> &decoded = images.sections()[0].images;
    // Compared before the loop, which uses the indexes of the written entries on the decoded list.
    // Images come back in the order they were written.
    QCOMPARE(decoded.size(), entries.size());
    for (qsizetype index = 0; index < entries.size(); ++index)
        QVERIFY2(samePixels(decoded[index].image, entries[index].image),
                 qPrintable(QString::number(index)));
}

void TestIconImages::directoryFacts()
{
    // The same entry, hot spot included, is written as an icon and as a cursor, so the difference
    // in what is read comes from the file's type alone.
    IcoWriter::Entry pointer = bitmap(32, 4);
    pointer.hotSpot = QPoint(9, 2);
    const IconFolder folder;
    const IconImages icon =
        IconImages::read(folder.write(QStringLiteral("icon.ico"), IcoWriter::write({pointer})));
    const IconImage &iconImage = icon.sections()[0].images[0];
    QCOMPARE(iconImage.byteSize, quint32(IcoWriter::imageData(pointer).size()));
    QCOMPARE(iconImage.hotSpot, std::nullopt); // an icon's entries have none
    const IconImages cursor = IconImages::read(folder.write(
        QStringLiteral("pointer.cur"), IcoWriter::write({pointer}, IcoWriter::Type::Cursor)));
    QCOMPARE(cursor.sections()[0].images[0].hotSpot, QPoint(9, 2));
    const IconImages picture = IconImages::read(
        folder.write(QStringLiteral("picture.ico"), IcoWriter::imageFile(stripes(8), "PNG")));
    // A bare PNG has no icon directory to state a size or a hot spot, so both stay unset instead
    // of becoming 0.
    QCOMPARE(picture.sections()[0].images[0].byteSize, std::nullopt);
    QCOMPARE(picture.sections()[0].images[0].hotSpot, std::nullopt);
}

void TestIconImages::failingFiles_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("text") << QByteArray("not an icon at all\n") << false << 481
                          << QStringLiteral("Not an icon file");
    // With no sound image left the file as a whole fails, unlike the damaged entries in
    // listsEveryImage, which stand beside sound ones.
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
    // Nothing exists at this path yet. The folder row makes a folder there, rows with content
    // write the file, and "missing" leaves it as it is.
    QByteArray path = QFile::encodeName(icons.filePath(QStringLiteral("test.ico")));
    if (folder)
        QVERIFY(QDir(icons.path()).mkdir(QStringLiteral("test.ico")));
    else if (!content.isEmpty())
        path = icons.write(QStringLiteral("test.ico"), content);
    const IconImages images = IconImages::read(path);
    QVERIFY(images.failed());
    QCOMPARE(images.failureCode(), code);
    QVERIFY2(images.failureText().startsWith(text), qPrintable(images.failureText()));
    QVERIFY(images.sections().isEmpty());
    QCOMPARE(images.firstShown(), std::nullopt);
}

void TestIconImages::decodesWithinAPixelBudget()
{
    // One 1024 x 1024 image, repeated: only as many as the budget holds are decoded.
    const int decodable = int(IconImages::PixelBudget / (1024 * 1024));
    const IconFolder folder;
    const IconImages images = IconImages::read(folder.write(
        QStringLiteral("large.ico"), IcoWriter::writeRepeated(png(1024), decodable + 3)));
    const QList<IconImage> &listed = images.sections()[0].images;
    QCOMPARE(listed.size(), decodable + 3);
    for (qsizetype index = 0; index < listed.size(); ++index) {
        // Images are decoded in order until the budget is used up, so soundness changes once, at
        // index decodable. The three images after that are listed all the same.
        QCOMPARE(listed[index].isSound(), index < decodable);
        QCOMPARE(listed[index].form->width, 1024); // known without decoding
    }
    QVERIFY(listed.last().failure.startsWith(QStringLiteral("Not decoded")));
}

void TestIconImages::countsTheImagesNotRead()
{
    const IconFolder folder;
    const IconImages images = IconImages::read(
        folder.write(QStringLiteral("many.ico"), IcoWriter::writeRepeated(bitmap(16, 4), 1000)));
    const IconSection &file = images.sections()[0];
    // With the 256 images that the reason names, 1000 written leave 744 counted as unread.
    QCOMPARE(file.images.size(), IconImages::MaxImages);
    QCOMPARE(file.unreadCount, 1000 - IconImages::MaxImages);
    QVERIFY2(file.unreadReason.contains(QStringLiteral("more than 256 images")),
             qPrintable(file.unreadReason));
}

void TestIconImages::programGroupsAreSections_data()
{
    QTest::addColumn<ProgramWriter::Format>("format");
    QTest::newRow("PE32") << ProgramWriter::Format::Pe32;
    QTest::newRow("PE32+") << ProgramWriter::Format::Pe32Plus;
    QTest::newRow("NE") << ProgramWriter::Format::Ne;
}

void TestIconImages::programGroupsAreSections()
{
    QFETCH(ProgramWriter::Format, format);
    const ProgramWriter::Program program = sampleProgram(format);
    const IconFolder folder;
    const IconImages images =
        IconImages::read(folder.write(u"sample.dll"_s, ProgramWriter::write(program)));
    QVERIFY2(!images.failed(), qPrintable(images.failureText()));
    QCOMPARE(images.kind(), IconImages::Kind::Program);
    // Icon groups come before cursor groups here and, within each kind, the named group before the
    // numbered one, which is not the order they were written in.
    QCOMPARE(describe(images), (QStringList{u"icon MAINICON: 48x48 32 png"_s,
                                            u"icon #101: 16x16 4 bmp, 32x32 32 bmp"_s,
                                            u"cursor HAND: 32x32 1 bmp @9,1, 48x48 32 bmp @20,3"_s,
                                            u"cursor #32512: 32x32 1 bmp @5,7"_s}));
    // Each group shows the images of the icon or cursor file it was written as.
    const int writtenAs[] = {3, 1, 2, 0};
    for (qsizetype section = 0; section < images.sections().size(); ++section) {
        // writtenAs leads from a section to its group in the sample: section 0, MAINICON, was
        // written as group 3, and section 3, cursor #32512, as group 0.
        const ProgramWriter::Group &group = program.groups[writtenAs[section]];
        // Reading the same entries as a plain file gives the expected pictures. A group joined to
        // the wrong images would differ here even if its sizes and depths matched.
        const IconImages file = IconImages::read(
            folder.write(u"group.ico"_s, IcoWriter::write(group.entries, group.type)));
        const QList<IconImage> &decoded = images.sections()[section].images;
        QCOMPARE(decoded.size(), file.sections()[0].images.size());
        for (qsizetype image = 0; image < decoded.size(); ++image)
            QVERIFY(samePixels(decoded[image].image, file.sections()[0].images[image].image));
    }
    // The program's icon is its first icon group.
    QCOMPARE(images.firstShown(), (ImagePlace{0, 0}));
    QCOMPARE(images.unlistedSections(), 0);
    QVERIFY(images.steps().isEmpty());
}

void TestIconImages::animatedCursorFramesAreSections()
{
    const IconFolder folder;
    const IconImages images =
        IconImages::read(folder.write(u"busy.ani"_s, AniWriter::write(sampleAnimation())));
    QVERIFY2(!images.failed(), qPrintable(images.failureText()));
    QCOMPARE(images.kind(), IconImages::Kind::AnimatedCursor);
    QCOMPARE(describe(images),
             (QStringList{u"frame 0: 32x32 32 bmp @3,4"_s, u"frame 1: 32x32 8 bmp @10,20"_s,
                          u"frame 2: 32x32 4 bmp @31,0"_s}));
    const QList<IcoWriter::Entry> frames = animationFrames();
    for (qsizetype frame = 0; frame < frames.size(); ++frame)
        QVERIFY(samePixels(images.sections()[frame].images[0].image, frames[frame].image));
    // The first number of a step is the frame: 1, 0, 2, 0. Frame 0 plays twice but is one section,
    // and the sections keep the stored order, not the order of play.
    QCOMPARE(images.steps(), (QList<PlayStep>{{1, 6}, {0, 12}, {2, 3}, {0, 30}}));
    // The first frame played shows first.
    QCOMPARE(images.firstShown(), (ImagePlace{1, 0}));
    QCOMPARE(images.title(), u"Busy"_s);
    QCOMPARE(images.artist(), u"Trovella"_s);
}

void TestIconImages::theBudgetSpansEverySection()
{
    // A group of one 1024 x 1024 image after another: as many as the budget holds decode.
    const int decodable = int(IconImages::PixelBudget / (1024 * 1024));
    ProgramWriter::Program program;
    // Two groups more than the budget holds, with one image each. A budget that started afresh for
    // each section would decode them all.
    for (int group = 0; group < decodable + 2; ++group)
        program.groups << ProgramWriter::Group{
            IcoWriter::Type::Icon, quint16(1 + group), 0x0409, {png(1024)}};
    const IconFolder folder;
    const IconImages images =
        IconImages::read(folder.write(u"large.dll"_s, ProgramWriter::write(program)));
    QCOMPARE(images.sections().size(), decodable + 2);
    for (qsizetype section = 0; section < images.sections().size(); ++section) {
        const IconImage &image = images.sections()[section].images[0];
        QCOMPARE(image.isSound(), section < decodable);
        if (!image.isSound())
            QVERIFY(image.failure.startsWith(u"Not decoded"_s));
    }
}

void TestIconImages::listsSectionsUpTo_data()
{
    QTest::addColumn<int>("groups");
    QTest::addColumn<int>("imagesEach");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("reason");
    // The reasons name 8192 images for a file and 256 for a group, which makes 32 full groups: 35
    // are written, 32 listed and 3 left out.
    const int full = int(IconImages::MaxListedImages / IconImages::MaxImages);
    QTest::newRow("the images the viewer lists")
        << full + 3 << int(IconImages::MaxImages) << full
        << u"the viewer lists at most 8192 images of a file"_s;
    // One image each keeps the 4098 images under the 8192 that can be listed, so the limit of 4096
    // groups is the one met. Two groups are left out.
    QTest::newRow("the groups the decoder reads")
        << int(IconDecoder::IconContainer::MaxGroups) + 2 << 1
        << int(IconDecoder::IconContainer::MaxGroups) << u"Damaged icon file: more than 4096"_s;
}

void TestIconImages::listsSectionsUpTo()
{
    QFETCH(int, groups);
    QFETCH(int, imagesEach);
    QFETCH(int, listed);
    QFETCH(QString, reason);
    // A single pixel keeps even 35 groups of 256 images at 8960 pixels, so the counts are what
    // reach a limit, not the pixels.
    const IcoWriter::Entry dot = bitmap(1, 1);
    ProgramWriter::Program program;
    for (int group = 0; group < groups; ++group)
        program.groups << ProgramWriter::Group{IcoWriter::Type::Icon, quint16(1 + group), 0x0409,
                                               QList<IcoWriter::Entry>(imagesEach, dot)};
    const IconFolder folder;
    const IconImages images =
        IconImages::read(folder.write(u"many.dll"_s, ProgramWriter::write(program)));
    QCOMPARE(images.sections().size(), listed);
    // Counts the images of listed sections; those in groups left out are not part of it.
    QCOMPARE(images.imageCount(), listed * imagesEach);
    QCOMPARE(images.unlistedSections(), groups - listed);
    QVERIFY2(images.unlistedReason().startsWith(reason), qPrintable(images.unlistedReason()));
}

QTEST_GUILESS_MAIN(TestIconImages)
#include "tst_iconimages.moc"
