#include "toolkit/filelistbox.h"

#include <QFile>

FileListBox::FileListBox(QWidget *parent)
    : QWidget(parent)
{
    setVisible(false);
}

void FileListBox::setPath(const QString &path)
{
    m_path = path;
    m_files = FileList::read(QFile::encodeName(path));
}
