#pragma once

#include "toolkit/filelist.h"

#include <QFile>
#include <QWidget>

// A window's list of the "*.ico" files of one folder. It is never shown: the window reads the
// names from it. Setting the folder takes the list once; it does not follow later changes.
class FileListBox : public QWidget
{
    Q_OBJECT

public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString path() const { return QFile::decodeName(m_folder); }
    // An empty path empties the list.
    void setPath(const QString &path);
    // The same for a folder named by its bytes, which need not be valid UTF-8.
    void setFolder(const QByteArray &folder);

    qsizetype listCount() const { return m_files.count(); }
    // Why the folder could not be listed (an errno value), 0 when it was.
    int listError() const { return m_files.error(); }
    QString name(qsizetype index) const { return m_files.name(index); }
    // Where the file at `index` is, for opening.
    QByteArray filePath(qsizetype index) const;

private:
    QByteArray m_folder;
    FileList m_files;
};
