/*
 * Presents the decoded images of one file to a list view, one row each in file order. Text roles
 * are put together from three short lists of facts, any of which may be empty, so a damaged image
 * simply has fewer lines. Dragging a row writes its image as a PNG into a temporary folder that
 * belongs to the model.
 */
#include "viewer/imagelistmodel.h"

#include "viewer/imageexport.h"

#include <QMimeData>

namespace {
// The size, then the depth and stored form with `bits` between them.
QStringList formFacts(const IconImage &image, const QString &bits)
{
    const std::optional<StoredForm> &form = image.form;
    // Without a readable header there is no size or depth to state, and the failure reason has to
    // stand for them.
    if (!form)
        return {};
    return {QString::number(form->width) + QStringLiteral(" × ") + QString::number(form->height),
            QString::number(form->bitsPerPixel) + bits +
                (form->png ? QStringLiteral("PNG") : QStringLiteral("bitmap"))};
}

// What the file's directory says of the image.
QStringList directoryFacts(const IconImage &image)
{
    QStringList facts;
    if (image.byteSize)
        facts << QString::number(*image.byteSize) + QStringLiteral(" bytes");
    if (image.hotSpot)
        facts << QStringLiteral("hot spot ") + QString::number(image.hotSpot->x()) +
                     QStringLiteral(", ") + QString::number(image.hotSpot->y());
    return facts;
}

QStringList failure(const IconImage &image)
{
    return image.isSound() ? QStringList() : QStringList{image.failure};
}
} // namespace

ImageListModel::ImageListModel(IconImages images, QString fileName, QObject *parent)
    : QAbstractListModel(parent)
    , m_images(std::move(images))
    , m_fileName(std::move(fileName))
{
}

// Dropping m_dragFolder here removes the folder and the PNG files in it.
ImageListModel::~ImageListModel() = default;

int ImageListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: items have no children.
    return parent.isValid() ? 0 : int(m_images.images().size());
}

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const IconImage &image = m_images.images().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A sound 48 x 48 image reads "48 × 48", "32 bits, PNG", "9640 bytes" on three lines; a
        // failed one ends with its reason.
        return (formFacts(image, QStringLiteral(" bits, ")) + directoryFacts(image) +
                failure(image))
            .join(QLatin1Char('\n'));
    // A screen reader names the image by its size and depth, and says the rest after.
    case Qt::AccessibleTextRole:
        return (formFacts(image, QStringLiteral(" bits per pixel, ")) + failure(image))
            .join(QStringLiteral(", "));
    case Qt::AccessibleDescriptionRole:
        return directoryFacts(image).join(QStringLiteral(", "));
    case ImageRole:
        return image.image;
    case FailureRole:
        return image.failure;
    default:
        return {};
    }
}

Qt::ItemFlags ImageListModel::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags flags = QAbstractListModel::flags(index);
    // Validity is tested first, as at() needs a row that exists. A failed image can still be
    // selected but not dragged.
    if (!index.isValid() || !m_images.images().at(index.row()).isSound())
        return flags;
    return flags | Qt::ItemIsDragEnabled;
}

QStringList ImageListModel::mimeTypes() const
{
    return {QStringLiteral("image/png"), QStringLiteral("text/uri-list")};
}

QMimeData *ImageListModel::mimeData(const QModelIndexList &indexes) const
{
    // Returning null makes the view start no drag.
    if (indexes.size() != 1)
        return nullptr;
    const QImage image = indexes.first().data(ImageRole).value<QImage>();
    if (image.isNull())
        return nullptr;
    // The folder is made at the first drag and kept for later ones. Dragging the same image again
    // finds its earlier file there, so freePath() gives the new one a "-2" name.
    if (!m_dragFolder)
        m_dragFolder = std::make_unique<QTemporaryDir>();
    // Without a file the drop still carries the picture, for programs that take one.
    QString file =
        ImageExport::freePath(m_dragFolder->path(), ImageExport::proposedName(m_fileName, image));
    // The folder is checked before writing: if it could not be made, the path lies in no temporary
    // folder and nothing may be written there.
    if (!m_dragFolder->isValid() || !ImageExport::writePng(image, file).isEmpty())
        file.clear();
    return ImageExport::mimeData(image, file);
}
