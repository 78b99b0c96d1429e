#pragma once

#include "toolkit/workerthread.h"
#include "viewer/iconimages.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class OpenFileList;

// How a window reads a file: IconImages::read, or in tests a reader that waits.
using ImageReader = std::function<IconImages(const QByteArray &path)>;

// Reads the file a window shows, on a thread of its own, into the window's OpenFileList. Only
// the file shown is read: one left before its turn came is passed over, and read when shown
// again.
class ShownFileReader : public QObject
{
    Q_OBJECT

public:
    ShownFileReader(OpenFileList &files, ImageReader read, QObject *parent = nullptr);

    // The row of the file shown, -1 for none.
    int shownRow() const;
    void setShownRow(int row);
    void showNone();

    // Reads the file shown unless it is being read already.
    void readShown();
    // Drops the images of the file shown and reads it again; a read under way is followed by
    // another, as what it reads is already old.
    void rereadShown();

signals:
    // The file shown has its images now.
    void shownFileRead();

private:
    void read(int row);
    // The file's images, or none when the file was no longer shown when its turn came.
    void fileRead(quint64 key, std::optional<IconImages> images);

    OpenFileList &m_files;
    ImageReader m_read;
    WorkerThread m_thread;
    // The file shown, 0 for none; the reading thread passes over a file no longer shown.
    std::shared_ptr<std::atomic<quint64>> m_shownKey = std::make_shared<std::atomic<quint64>>(0);
};
