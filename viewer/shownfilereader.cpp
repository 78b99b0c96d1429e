#include "viewer/shownfilereader.h"

#include "viewer/openfilelist.h"

#include <QFutureWatcher>

ShownFileReader::ShownFileReader(OpenFileList &files, ImageReader read, QObject *parent)
    : QObject(parent)
    , m_files(files)
    , m_read(read ? std::move(read) : ImageReader(&IconImages::read))
{
}

int ShownFileReader::shownRow() const
{
    return m_files.rowOf(*m_shownKey);
}

void ShownFileReader::setShownRow(int row)
{
    *m_shownKey = m_files.file(row).key;
}

void ShownFileReader::showNone()
{
    *m_shownKey = 0;
}

void ShownFileReader::readShown()
{
    const int row = shownRow();
    if (row >= 0 && m_files.file(row).reading == OpenFileList::Reading::None)
        read(row);
}

void ShownFileReader::rereadShown()
{
    const int row = shownRow();
    if (row < 0)
        return;
    m_files.dropImages(row);
    if (m_files.file(row).reading == OpenFileList::Reading::None)
        read(row);
    else
        m_files.setReading(row, OpenFileList::Reading::Stale);
}

void ShownFileReader::read(int row)
{
    m_files.setReading(row, OpenFileList::Reading::UnderWay);
    const OpenFileList::File &file = m_files.file(row);
    auto *reading = new QFutureWatcher<std::optional<IconImages>>(this);
    connect(reading, &QFutureWatcherBase::finished, this, [this, reading, key = file.key] {
        // A read the window drops as it closes gives none.
        if (reading->future().resultCount() > 0)
            fileRead(key, reading->result());
        reading->deleteLater();
    });
    // Holding Page Down passes over files: those left before their turn are not read.
    reading->setFuture(m_thread
                           .start([read = m_read, path = file.path, key = file.key,
                                   shown = m_shownKey]() -> std::optional<IconImages> {
                               if (*shown != key)
                                   return std::nullopt;
                               return read(path);
                           })
                           .future);
}

void ShownFileReader::fileRead(quint64 key, std::optional<IconImages> images)
{
    const int row = m_files.rowOf(key);
    if (row < 0)
        return; // closed meanwhile
    const OpenFileList::Reading reading = m_files.file(row).reading;
    m_files.setReading(row, OpenFileList::Reading::None);
    // A file left before it was read is read again when shown: it keeps no pixels unseen.
    if (key != *m_shownKey)
        return;
    if (!images || reading == OpenFileList::Reading::Stale) {
        read(row);
        return;
    }
    m_files.setImages(row, std::move(*images));
    emit shownFileRead();
}
