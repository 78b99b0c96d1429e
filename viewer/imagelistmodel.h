#pragma once

#include "viewer/iconimages.h"

#include <QAbstractListModel>
#include <QTemporaryDir>

#include <memory>

// The images of one icon file as a list: each item's text is its facts, read out as its name to
// a screen reader too, and a sound image can be dragged out as a PNG file.
class ImageListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        ImageRole = Qt::UserRole, // the QImage, null for an image that failed
        FailureRole,              // the decoder's reason, for an image that failed
    };

    // `fileName` is the icon file's name as shown, which the PNG files are named after.
    ImageListModel(IconImages images, QString fileName, QObject *parent = nullptr);
    ~ImageListModel() override;

    const IconImages &images() const { return m_images; }
    const QString &fileName() const { return m_fileName; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    // The one sound image among `indexes`, written as a PNG file for the drop to take.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

private:
    IconImages m_images;
    QString m_fileName;
    // The PNG files made for drags, for as long as the window lives: a file manager copies a
    // dropped file after the drop.
    mutable std::unique_ptr<QTemporaryDir> m_dragFolder;
};
