#include "toolkit/filelistbox.h"

#include "toolkit/paths.h"
#include "toolkit/workerthread.h"

#include <QFile>

FileListBox::FileListBox(QWidget *parent)
    : QWidget(parent)
{
    setVisible(false);
}

void FileListBox::setPath(const QString &path)
{
    setFolder(QFile::encodeName(path));
}

void FileListBox::setFolder(const QByteArray &folder)
{
    m_folder = folder;
    // A folder on a slow disk may take seconds to list: the windows paint meanwhile.
    m_files = WorkerThread().call([folder] { return FileList::read(folder); });
}

QByteArray FileListBox::filePath(qsizetype index) const
{
    return joinPath(m_folder, m_files.nameBytes(index));
}
