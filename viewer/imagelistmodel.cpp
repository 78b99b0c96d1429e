#include "viewer/imagelistmodel.h"

#include "viewer/imageexport.h"

#include <QMimeData>

namespace {
QString sizeText(const StoredForm &form)
{
    return QString::number(form.width) + QStringLiteral(" × ") + QString::number(form.height);
}

QString storageText(const StoredForm &form)
{
    return form.png ? QStringLiteral("PNG") : QStringLiteral("bitmap");
}
} // namespace

ImageListModel::ImageListModel(IconImages images, QString fileName, QObject *parent)
    : QAbstractListModel(parent)
    , m_images(std::move(images))
    , m_fileName(std::move(fileName))
{
}

ImageListModel::~ImageListModel() = default;

int ImageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_images.images().size());
}

QVariant ImageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const IconImage &image = m_images.images().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return facts(image);
    case Qt::AccessibleTextRole:
        return spokenName(image);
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
    if (indexes.size() != 1)
        return nullptr;
    const QImage image = indexes.first().data(ImageRole).value<QImage>();
    if (image.isNull())
        return nullptr;
    if (!m_dragFolder)
        m_dragFolder = std::make_unique<QTemporaryDir>();
    // Without a file the drop still carries the picture, for programs that take one.
    QString file =
        ImageExport::freePath(m_dragFolder->path(), ImageExport::proposedName(m_fileName, image));
    if (!m_dragFolder->isValid() || !ImageExport::writePng(image, file).isEmpty())
        file.clear();
    return ImageExport::mimeData(image, file);
}

QString ImageListModel::facts(const IconImage &image) const
{
    QStringList lines;
    if (image.form)
        lines << sizeText(*image.form)
              << QString::number(image.form->bitsPerPixel) + QStringLiteral(" bits, ") +
                     storageText(*image.form);
    if (!image.isSound())
        lines << image.failure;
    return lines.join(QLatin1Char('\n'));
}

QString ImageListModel::spokenName(const IconImage &image) const
{
    QString name;
    if (image.form)
        name = sizeText(*image.form) + QStringLiteral(", ") +
               QString::number(image.form->bitsPerPixel) + QStringLiteral(" bits per pixel, ") +
               storageText(*image.form);
    if (!image.isSound())
        name += (name.isEmpty() ? QString() : QStringLiteral(", ")) + image.failure;
    return name;
}
