// The programs our writer makes are the ones Windows tools read: icoutils' wrestool lists their
// resources and rebuilds from them the icon files they were made of.

#include "tests/support/wrestool.h"
#include "tools/icowriter.h"
#include "tools/programwriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using ProgramWriter::Format;
using ProgramWriter::Program;

namespace {

// Every third diagonal is transparent, from pixel (0, 0) on, so the images have both opaque and
// clear pixels. The rest change by column: with sides up to 48, x * 0x010203 reaches at most
// 0x2f5e8d, so the XOR leaves the alpha byte of the colour alone.
QImage pattern(int side, QRgb colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, (x + y) % 3 == 0 ? qRgba(0, 0, 0, 0) : colour ^ (x * 0x010203));
    }
    return image;
}

IcoWriter::Entry entry(int side, int bitsPerPixel, QPoint hotSpot = {})
{
    IcoWriter::Entry result;
    result.image = pattern(side, bitsPerPixel == 1 ? qRgb(255, 255, 255) : qRgb(200, 40, 90));
    result.bitsPerPixel = bitsPerPixel;
    result.hotSpot = hotSpot;
    return result;
}

// Differs from a plain 32-bit entry of the same side only in the flag, so the pixels are those of
// pattern().
IcoWriter::Entry pngEntry(int side)
{
    IcoWriter::Entry result = entry(side, 32);
    result.png = true;
    return result;
}

// Icon and cursor groups named and numbered, other resources beside them, and in a PE one group
// in a second language. Images are numbered in group order: 101 holds 1 and 2, MAINICON 3,
// 32512 4, HAND 5 and 6, the German 101 7.
Program sample(Format format)
{
    using ProgramWriter::Group;
    using ProgramWriter::Resource;
    Program program;
    program.format = format;
    const auto icon = IcoWriter::Type::Icon;
    const auto cursor = IcoWriter::Type::Cursor;
    // The tests pick groups by position, MAINICON as groups[1] and HAND as groups[3], and the
    // image numbers follow from this order. A group put in between shifts both.
    program.groups = {
        Group{icon, 101, 0x0409, {entry(16, 4), entry(32, 32)}},
        Group{icon, QStringLiteral("MAINICON"), 0x0409, {pngEntry(48)}},
        Group{cursor, 32512, 0x0409, {entry(32, 1, {5, 7})}},
        Group{
            cursor, QStringLiteral("HAND"), 0x0409, {entry(32, 1, {9, 1}), entry(48, 32, {20, 3})}},
    };
    // It comes last so that images 1 to 6 and the positions above are the same in all three
    // formats. An NE resource is named without a language here, so a second icon group 101 could
    // not be told from the first.
    if (format != Format::Ne)
        program.groups.append(Group{icon, 101, 0x0407, {entry(24, 8)}});
    // One type has a number and one a name, and neither is a group, so the listing has to cover
    // both kinds of type beside the icons and cursors.
    program.resources = {
        Resource{ProgramWriter::ResourceType::Version, 1, 0x0409, QByteArray(40, 'v')},
        Resource{QStringLiteral("PNG"), 7, 0x0409, QByteArray(5, 'p')},
    };
    return program;
}

// How wrestool names one of our resources.
Wrestool::Resource resource(quint16 type, const ProgramWriter::ResourceId &id, quint16 language,
                            Format format)
{
    // Quotes mark a name: HAND becomes 'HAND' in quotes, while the number 32512 stays bare.
    const QString name = id.isNamed() ? QLatin1Char('\'') + id.name() + QLatin1Char('\'')
                                      : QString::number(id.number());
    return {QString::number(type), name,
            format == Format::Ne ? QString() : QString::number(language)};
}

QStringList listed(const QString &path)
{
    QStringList texts;
    for (const Wrestool::Resource &resource : Wrestool::list(path))
        texts.append(resource.text());
    return texts;
}

// Nothing checks the offset, so the caller must first make sure that two bytes are there.
quint16 u16At(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

quint32 u32At(const QByteArray &data, qsizetype offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

// The row names also end up in the names of the files that writeProgram() makes.
void addFormatRows()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("PE32") << Format::Pe32;
    QTest::newRow("PE32+") << Format::Pe32Plus;
    QTest::newRow("NE") << Format::Ne;
}

} // namespace

class TestProgramWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrestoolListsEveryResource_data();
    void wrestoolListsEveryResource();
    void wrestoolRebuildsTheIconFiles_data() { addFormatRows(); }
    void wrestoolRebuildsTheIconFiles();
    void cursorImagesStartWithTheirHotSpots_data() { addFormatRows(); }
    void cursorImagesStartWithTheirHotSpots();
    void largeProgramHoldsItsResourcesAtTheEnd_data() { addFormatRows(); }
    void largeProgramHoldsItsResourcesAtTheEnd();

private:
    // A test that writes two programs in one row must give them different names, or the second
    // takes the path of the first.
    QString writeProgram(const Program &program, const QString &name = QStringLiteral("program"));

    // The folder and the programs in it, the large ones included, go when the test object is
    // destroyed.
    QTemporaryDir m_folder;
};

// Runs before the other tests, and a failure here keeps them from running, as each of them needs
// both wrestool and the folder.
void TestProgramWriter::initTestCase()
{
    QVERIFY2(!Wrestool::path().isEmpty(), "wrestool is not installed (Debian package icoutils)");
    QVERIFY(m_folder.isValid());
}

// Each program in a file of its own, for wrestool to read.
QString TestProgramWriter::writeProgram(const Program &program, const QString &name)
{
    // The function and the row keep tests apart, as in program-wrestoolListsEveryResource-NE.
    const QString path = m_folder.filePath(
        name + QLatin1Char('-') + QString::fromLatin1(QTest::currentTestFunction()) +
        QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag()));
    if (!ProgramWriter::layOut(program).save(path))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

void TestProgramWriter::wrestoolListsEveryResource_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QStringList>("resources");
    // Named types first, then IDs from the lowest; names, IDs, then languages the same way.
    const QStringList pe =
        QStringLiteral("'PNG' 7 1033,1 4 1033,1 5 1033,1 6 1033,3 1 1033,3 2 1033,3 3 1033,"
                       "3 7 1031,12 'HAND' 1033,12 32512 1033,14 'MAINICON' 1033,14 101 1031,"
                       "14 101 1033,16 1 1033")
            .split(QLatin1Char(','));
    // The PE list without languages, and without icon 7 and the second group 101, which sample()
    // leaves out of an NE program.
    const QStringList ne = QStringLiteral("'PNG' 7,1 4,1 5,1 6,3 1,3 2,3 3,12 'HAND',12 32512,"
                                          "14 'MAINICON',14 101,16 1")
                               .split(QLatin1Char(','));
    QTest::newRow("PE32") << Format::Pe32 << pe;
    QTest::newRow("PE32+") << Format::Pe32Plus << pe;
    QTest::newRow("NE") << Format::Ne << ne;
}

void TestProgramWriter::wrestoolListsEveryResource()
{
    QFETCH(Format, format);
    QFETCH(QStringList, resources);
    // Whole lists are compared, so a missing resource, an extra one or a wrong order fails alike.
    QCOMPARE(listed(writeProgram(sample(format))), resources);
}

void TestProgramWriter::wrestoolRebuildsTheIconFiles()
{
    QFETCH(Format, format);
    const Program program = sample(format);
    const QString path = writeProgram(program);
    for (const ProgramWriter::Group &group : program.groups) {
        // Cursor groups are checked from their raw resources in
        // cursorImagesStartWithTheirHotSpots().
        if (group.type != IcoWriter::Type::Icon)
            continue;
        // The language is needed in a PE, where icon group 101 exists in both 1033 and 1031 with
        // different images.
        const Wrestool::Resource listed =
            resource(ProgramWriter::ResourceType::GroupIcon, group.id, group.language, format);
        const QByteArray extracted = Wrestool::extract(path, listed, Wrestool::Form::File);
        const QByteArray expected = IcoWriter::write(group.entries);
        // wrestool writes a few bytes of its own past the icon file it builds, where no entry
        // of the file's directory looks.
        QVERIFY2(extracted.size() >= expected.size(), qPrintable(listed.text()));
        QCOMPARE(extracted.left(expected.size()), expected);
    }
}

void TestProgramWriter::cursorImagesStartWithTheirHotSpots()
{
    QFETCH(Format, format);
    const Program program = sample(format);
    const QString path = writeProgram(program);
    // HAND has two entries that differ in size, depth and hot spot, so mixed-up entries show.
    const ProgramWriter::Group &hand = program.groups[3];
    const QByteArray directory = Wrestool::extract(
        path, resource(ProgramWriter::ResourceType::GroupCursor, hand.id, hand.language, format),
        Wrestool::Form::Raw);
    // A header of 6 bytes and two entries of 14 make 34, which covers the last read below, the ID
    // at 6 + 14 + 12.
    QVERIFY(directory.size() >= 6 + 2 * 14);
    QCOMPARE(u16At(directory, 2), quint16(IcoWriter::Type::Cursor));
    QCOMPARE(u16At(directory, 4), quint16(2));
    for (qsizetype i = 0; i < hand.entries.size(); ++i) {
        const IcoWriter::Entry &entry = hand.entries[i];
        const qsizetype at = 6 + 14 * i;
        const QByteArray image = IcoWriter::imageData(entry);
        // The groups before HAND hold 2 + 1 + 1 images, so its own are numbered 5 and 6.
        const auto id = quint16(5 + i);
        QCOMPARE(u16At(directory, at), quint16(entry.image.width()));
        // The height counts the AND mask as well as the image: 64 for the 32-pixel cursor, 96 for
        // the 48-pixel one.
        QCOMPARE(u16At(directory, at + 2), quint16(2 * entry.image.height()));
        QCOMPARE(u16At(directory, at + 6), quint16(entry.bitsPerPixel));
        // The 4 bytes are the hot spot, which stands before the image and counts towards the
        // resource's size.
        QCOMPARE(u32At(directory, at + 8), quint32(4 + image.size()));
        QCOMPARE(u16At(directory, at + 12), id);

        const QByteArray cursor = Wrestool::extract(
            path, resource(ProgramWriter::ResourceType::Cursor, id, hand.language, format),
            Wrestool::Form::Raw);
        // A longer resource passes, since only the hot spot and the image's own bytes are
        // compared.
        QVERIFY(cursor.size() >= 4 + image.size());
        // The hot spots (9, 1) and (20, 3) have unequal coordinates, so a swap of x and y would
        // fail.
        QCOMPARE(u16At(cursor, 0), quint16(entry.hotSpot.x()));
        QCOMPARE(u16At(cursor, 2), quint16(entry.hotSpot.y()));
        QCOMPARE(cursor.mid(4, image.size()), image);
    }
}

void TestProgramWriter::largeProgramHoldsItsResourcesAtTheEnd()
{
    QFETCH(Format, format);
    Program program = sample(format);
    // 100 MiB, or 104,857,600 bytes. The layout is a SparseFile, whose size is checked before
    // anything is written.
    program.fileSize = 100 * 1024 * 1024;
    const ProgramWriter::SparseFile file = ProgramWriter::layOut(program);
    // The requested size is a lower bound: the file may pass it, but by less than 64 KiB.
    QVERIFY(file.size() >= program.fileSize);
    QVERIFY(file.size() < program.fileSize + 64 * 1024);

    const QString path = writeProgram(program, QStringLiteral("large"));
    QCOMPARE(QFile(path).size(), qint64(file.size()));
    // The size must not change what is listed. The small program is the same sample, whose list
    // wrestoolListsEveryResource() checks against fixed text.
    QCOMPARE(listed(path), listed(writeProgram(sample(format), QStringLiteral("small"))));
    // MAINICON, a single 48-pixel PNG image. Extracting it shows that the data is found in the
    // large file too, not just the directory that lists it.
    const ProgramWriter::Group &main = program.groups[1];
    const QByteArray expected = IcoWriter::write(main.entries);
    const QByteArray extracted = Wrestool::extract(
        path, resource(ProgramWriter::ResourceType::GroupIcon, main.id, main.language, format),
        Wrestool::Form::File);
    QCOMPARE(extracted.left(expected.size()), expected);
}

QTEST_GUILESS_MAIN(TestProgramWriter)
#include "tst_programwriter.moc"
