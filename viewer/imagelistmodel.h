#pragma once

#include "viewer/iconimages.h"

#include <QAbstractListModel>
#include <QTemporaryDir>

#include <memory>
#include <optional>

// The images of one file as a list: a program's groups each under a heading row that names it,
// an animated cursor's frames each image saying which frame it is (a frame without images a
// tile of its own, saying why), an icon file's images alone. An image's text is its facts,
// read out as its name to a screen reader too, and a sound image can be dragged out as a PNG
// file. A heading is no item of its own to choose: it is shown and read out, and the keyboard
// passes over it.
class ImageListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        ImageRole = Qt::UserRole, // the QImage, null for an image that failed and a heading
        FailureRole,              // the decoder's reason, for an image that failed
        HeadingRole,              // true for a section's heading
        HotSpotRole,              // a cursor image's hot spot, a QPoint within the picture
    };

    // `fileName` is the file's name as shown, which the PNG files are named after.
    ImageListModel(IconImages images, QString fileName, QObject *parent = nullptr);
    ~ImageListModel() override;

    const IconImages &images() const { return m_images; }
    const QString &fileName() const { return m_fileName; }

    // The row of an image, and the image of a row (none for a heading).
    QModelIndex indexOf(const ImagePlace &place) const;
    // The section's first row: its heading, its first image, or the tile of a frame that has
    // none.
    QModelIndex sectionStart(qsizetype section) const;
    std::optional<qsizetype> sectionOf(const QModelIndex &index) const;
    bool isHeading(const QModelIndex &index) const;
    std::optional<ImagePlace> placeOf(const QModelIndex &index) const;
    const IconImage &image(const ImagePlace &place) const;

    // The name proposed for saving an image: the file's name, the section's and the image's
    // size, as in "shell32-101-48x48.png".
    QString proposedName(const ImagePlace &place) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    // The one sound image among `indexes`, written as a PNG file for the drop to take.
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

private:
    // A row is one of a section's images, or without one, a group's heading or the tile of a
    // frame without images.
    struct Row
    {
        qsizetype section = 0;
        std::optional<qsizetype> image;
    };

    IconImages m_images;
    QString m_fileName;
    QList<Row> m_rows;
    QList<int> m_firstRows; // each section's first row: its heading, or its first image
    // The PNG files made for drags, for as long as the window lives: a file manager copies a
    // dropped file after the drop.
    mutable std::unique_ptr<QTemporaryDir> m_dragFolder;
};

// How a section is named to the user: "Icon group #101", "Cursor group ARROW", "Frame 3";
// empty for an icon file's one section.
QString sectionHeading(const IconSection &section);
