#pragma once

#include "toolkit/filelist.h"

#include <QWidget>

// A window's list of the "*.ico" files of one folder. It is never shown: the window reads the
// names from it. Setting the folder takes the list once; it does not follow later changes.
class FileListBox : public QWidget
{
    Q_OBJECT

public:
    explicit FileListBox(QWidget *parent = nullptr);

    QString path() const { return m_path; }
    // An empty path empties the list.
    void setPath(const QString &path);

    qsizetype listCount() const { return m_files.count(); }
    QString name(qsizetype index) const { return m_files.name(index); }
    QByteArray nameBytes(qsizetype index) const { return m_files.nameBytes(index); }

private:
    QString m_path;
    FileList m_files;
};
