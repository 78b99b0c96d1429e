#pragma once

#include "viewer/iconimages.h"
#include "viewer/pixelbudget.h"

#include <QAbstractListModel>
#include <QByteArrayList>

#include <optional>

// The files a window holds, in the order they were opened, each with its images once read. The
// files' decoded pixels share one PixelBudget: a file that needs room takes it from those used
// longest ago, which read their file again when shown.
class OpenFileList : public QAbstractListModel
{
    Q_OBJECT

public:
    // Whether the file is being read, and whether it changed since that read began.
    enum class Reading
    {
        None,
        UnderWay,
        Stale, // what it reads is already old: the file is read again after it
    };

    struct File
    {
        quint64 key = 0; // the file's own for as long as it is open, never reused
        QByteArray path; // as given, bytes and all
        QString name;    // the file's name as shown
        std::optional<IconImages> images;
        Reading reading = Reading::None;
    };

    explicit OpenFileList(QObject *parent = nullptr);

    // Adds the paths not open already, at the end. Returns the row of the first of `paths`,
    // -1 when there is none.
    int add(const QByteArrayList &paths);
    void remove(int row);

    const File &file(int row) const { return m_files[row]; }
    int rowOf(quint64 key) const;
    // The rows of the files opened by `path` (decoded as file names are).
    QList<int> rowsOf(const QString &path) const;

    void setReading(int row, Reading reading);
    // Keeps the file's images; files used longest ago drop theirs if the budget asks.
    void setImages(int row, IconImages images);
    void dropImages(int row);
    // The file is shown: it drops its images last.
    void touch(int row);
    const PixelBudget &budget() const { return m_budget; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<File> m_files;
    quint64 m_nextKey = 1;
    PixelBudget m_budget;
};
