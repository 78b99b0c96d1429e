/*
 * Flattens the sections of one file into a single list of rows and answers a view's questions
 * about them. The constructor builds the row table once, and the lookups translate through it
 * between a row and an image's place in its section. data() words a row's facts for the eye and
 * for a screen reader, while mimeData() writes a dragged image to a temporary PNG file. Images and
 * rows stay as built for the model's life, so a reference from image() holds that long.
 */
#include "viewer/imagelistmodel.h"

#include "toolkit/visiblename.h"
#include "viewer/countedtext.h"
#include "viewer/imageexport.h"

#include <QMimeData>

namespace {
// The size, then the depth and the stored form: "32 × 32", "1 bit per pixel, bitmap".
QStringList formFacts(const IconImage &image)
{
    const std::optional<StoredForm> &form = image.form;
    if (!form)
        return {};
    // The size comes from the stored form and not from the picture, so an image that failed can
    // still state it.
    return {QString::number(form->width) + QStringLiteral(" × ") + QString::number(form->height),
            counted(form->bitsPerPixel, QStringLiteral("bit per pixel"),
                    QStringLiteral("bits per pixel")) +
                (form->png ? QStringLiteral(", PNG") : QStringLiteral(", bitmap"))};
}

// What the file's directory says of the image.
QStringList directoryFacts(const IconImage &image)
{
    QStringList facts;
    if (image.byteSize)
        facts << counted(*image.byteSize, QStringLiteral("byte"), QStringLiteral("bytes"));
    if (image.hotSpot)
        facts << QStringLiteral("hot spot ") + QString::number(image.hotSpot->x()) +
                     QStringLiteral(", ") + QString::number(image.hotSpot->y());
    return facts;
}

// A list and not a string, so that a sound image adds no empty line when data() joins the facts.
QStringList failure(const IconImage &image)
{
    return image.isSound() ? QStringList() : QStringList{image.failure};
}

// The heading, and what keeps the section from showing all its images.
QStringList headingLines(const IconSection &section)
{
    // With three images unread, the last line reads "3 more images not read: " and the reason.
    QStringList lines{sectionHeading(section)};
    if (!section.failure.isEmpty())
        lines << section.failure;
    if (section.unreadCount > 0)
        lines << counted(section.unreadCount, QStringLiteral("more image"),
                         QStringLiteral("more images")) +
                     QStringLiteral(" not read: ") + section.unreadReason;
    return lines;
}

// A group's images stand under its heading; a frame's images say which frame they are, as a
// film strip does.
bool hasHeading(const IconSection &section)
{
    // The constructor, indexOf() and isHeading() must agree on this, since a heading shifts a
    // section's images down by one row.
    return section.kind == IconSection::Kind::IconGroup ||
           section.kind == IconSection::Kind::CursorGroup;
}

QStringList caption(const IconSection &section)
{
    return section.kind == IconSection::Kind::Frame ? QStringList{sectionHeading(section)}
                                                    : QStringList();
}

// How the section's images are told apart in file names: "101", "IDI_APP", "cursor32512",
// "frame3".
QString namePart(const IconSection &section)
{
    // The name goes in raw, because ImageExport::proposedName() replaces the characters that a
    // file name can't take.
    const QString id = section.id ? QString::number(*section.id) : section.name;
    switch (section.kind) {
    case IconSection::Kind::IconGroup:
        return id;
    case IconSection::Kind::CursorGroup:
        // A number follows directly, as in "cursor32512"; a name gets a hyphen, as in
        // "cursor-ARROW".
        return QStringLiteral("cursor") + (section.id ? id : QLatin1Char('-') + id);
    case IconSection::Kind::Frame:
        // Ids of frames count from 0, so id 2 gives "frame3"; without an id it is "frame1".
        return QStringLiteral("frame") + QString::number(section.id.value_or(0) + 1);
    case IconSection::Kind::WholeFile:
        break;
    }
    return {};
}
} // namespace

QString sectionHeading(const IconSection &section)
{
    // The "#" tells the number 101 from a group whose name is the text "101".
    const QString id =
        section.id ? QLatin1Char('#') + QString::number(*section.id) : visibleName(section.name);
    switch (section.kind) {
    case IconSection::Kind::IconGroup:
        return QStringLiteral("Icon group ") + id;
    case IconSection::Kind::CursorGroup:
        return QStringLiteral("Cursor group ") + id;
    case IconSection::Kind::Frame:
        // Counted from 1, as the steps are.
        return QStringLiteral("Frame ") + QString::number(section.id.value_or(0) + 1);
    case IconSection::Kind::WholeFile:
        break;
    }
    return {};
}

ImageListModel::ImageListModel(IconImages images, QString fileName, QObject *parent)
    : QAbstractListModel(parent)
    , m_images(std::move(images))
    , m_fileName(std::move(fileName))
{
    // Read from the member, as the parameter has been moved from.
    const QList<IconSection> &sections = m_images.sections();
    for (qsizetype section = 0; section < sections.size(); ++section) {
        // Noted before the section's rows are added, so it is the row of the heading or, without
        // one, of the first tile. Two groups of two images and one image give the rows heading,
        // image, image, heading, image, and first rows 0 and 3. A section adds at least one row,
        // so no two share a first row.
        m_firstRows << int(m_rows.size());
        // A frame without images still takes a tile, which says why.
        if (hasHeading(sections[section]) || sections[section].images.isEmpty())
            m_rows << Row{section, std::nullopt};
        for (qsizetype image = 0; image < sections[section].images.size(); ++image)
            m_rows << Row{section, image};
    }
}

// Deleting the QTemporaryDir removes the folder with the PNG files made for drags.
ImageListModel::~ImageListModel() = default;

QModelIndex ImageListModel::indexOf(const ImagePlace &place) const
{
    const QModelIndex start = sectionStart(place.section);
    if (!start.isValid())
        return {};
    const bool headed = hasHeading(m_images.sections()[place.section]);
    // In a group starting at row 3, image 1 is at row 3 + 1 + 1 = 5; in a frame starting there, at
    // row 4. Image 0 of a frame without images gives its tile.
    return index(start.row() + int(headed) + int(place.image));
}

QModelIndex ImageListModel::sectionStart(qsizetype section) const
{
    // A section out of range gives an invalid index, which indexOf() passes on.
    return section >= 0 && section < m_firstRows.size() ? index(m_firstRows[section])
                                                        : QModelIndex();
}

std::optional<qsizetype> ImageListModel::sectionOf(const QModelIndex &index) const
{
    // Turns away invalid indexes, another model's and rows out of range, before the row table is
    // read.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return std::nullopt;
    return m_rows[index.row()].section;
}

bool ImageListModel::isHeading(const QModelIndex &index) const
{
    // A missing image is not enough to tell: the tile of a frame without images has none either.
    return checkIndex(index, CheckIndexOption::IndexIsValid) && !m_rows[index.row()].image &&
           hasHeading(m_images.sections()[m_rows[index.row()].section]);
}

std::optional<ImagePlace> ImageListModel::placeOf(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return std::nullopt;
    const Row &row = m_rows[index.row()];
    if (!row.image)
        return std::nullopt;
    return ImagePlace{row.section, *row.image};
}

const IconImage &ImageListModel::image(const ImagePlace &place) const
{
    // The place is not checked here, so it must be one that exists, such as placeOf() returns.
    return m_images.sections()[place.section].images[place.image];
}

QString ImageListModel::proposedName(const ImagePlace &place) const
{
    return ImageExport::proposedName(m_fileName, image(place).image,
                                     namePart(m_images.sections()[place.section]));
}

int ImageListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has rows only under the invalid root index.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Row &row = m_rows[index.row()];
    const IconSection &section = m_images.sections()[row.section];
    // Headings must be dealt with first, because they have no image either and would pass for the
    // tile of an empty section below.
    if (isHeading(index)) {
        switch (role) {
        case Qt::DisplayRole:
            return headingLines(section).join(QLatin1Char('\n'));
        case Qt::AccessibleTextRole:
            return headingLines(section).join(QStringLiteral(", "));
        case HeadingRole:
            return true;
        default:
            return {};
        }
    }
    if (!row.image) {
        switch (role) {
        case Qt::DisplayRole:
            // caption() is empty except for a frame, so another section's tile shows the failure
            // alone.
            return (caption(section) << section.failure).join(QLatin1Char('\n'));
        case Qt::AccessibleTextRole:
            return (caption(section) << section.failure).join(QStringLiteral(", "));
        case FailureRole:
            return section.failure;
        case HeadingRole:
            return false;
        default:
            return {};
        }
    }
    const IconImage &image = section.images[*row.image];
    switch (role) {
    case Qt::DisplayRole:
        // A frame's image may read "Frame 3", "32 × 32", "8 bits per pixel, PNG", its bytes, its
        // hot spot and last its failure, one to a line.
        return (caption(section) + formFacts(image) + directoryFacts(image) + failure(image))
            .join(QLatin1Char('\n'));
    // A screen reader names the image by its size and depth, a frame's by its number first,
    // and says the rest after: a group's image its group first, whose heading the keyboard
    // passes over.
    case Qt::AccessibleTextRole:
        return (caption(section) + formFacts(image) + failure(image)).join(QStringLiteral(", "));
    case Qt::AccessibleDescriptionRole:
        return ((hasHeading(section) ? QStringList{sectionHeading(section)} : QStringList()) +
                directoryFacts(image))
            .join(QStringLiteral(", "));
    case ImageRole:
        return image.image;
    case HotSpotRole:
        // A hot spot outside the picture marks nothing.
        if (image.hotSpot && image.image.rect().contains(*image.hotSpot))
            return *image.hotSpot;
        // A null picture has an empty rectangle that contains no point, so it ends here too.
        return {};
    case FailureRole:
        return image.failure;
    case HeadingRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags ImageListModel::flags(const QModelIndex &index) const
{
    // Without flags a heading is not enabled, which is what ImageListView tests to pass over it.
    if (isHeading(index))
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    const std::optional<ImagePlace> place = placeOf(index);
    // A failed image can still be selected, to read why, but not dragged.
    return place && image(*place).isSound() ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList ImageListModel::mimeTypes() const
{
    return {QStringLiteral("image/png"), QStringLiteral("text/uri-list")};
}

QMimeData *ImageListModel::mimeData(const QModelIndexList &indexes) const
{
    // Null tells the view that there is nothing to drag.
    if (indexes.size() != 1)
        return nullptr;
    const std::optional<ImagePlace> place = placeOf(indexes.first());
    if (!place || !image(*place).isSound())
        return nullptr;
    const QImage &picture = image(*place).image;
    // Made at the first drag and shared by later ones.
    if (!m_dragFolder)
        m_dragFolder = std::make_unique<QTemporaryDir>();
    // Without a file the drop still carries the picture, for programs that take one.
    QString file = ImageExport::freePath(m_dragFolder->path(), proposedName(*place));
    // The path is a free one, so a second drag of the same image writes "BASE-2.png" and leaves
    // alone the first file, which a file manager may still be copying. An empty answer from
    // writePng() means success, and nothing is written when the folder could not be made.
    if (!m_dragFolder->isValid() || !ImageExport::writePng(picture, file).isEmpty())
        file.clear();
    return ImageExport::mimeData(picture, file);
}
