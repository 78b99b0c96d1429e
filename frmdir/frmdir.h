#pragma once

#include <QDialog>

class FileListBox;

// The folder chooser: a drive list, a directory list and a text box echoing the open folder.
// It is created by its first show and only hidden afterwards, so its state carries over.
// "OK" points the main window's file list at the open folder; "Cancel" empties the path.
class FRMDir : public QDialog
{
    Q_OBJECT

public:
    explicit FRMDir(FileListBox &mainFileList, QWidget *parent = nullptr);

    // The path of the directory list: the chosen folder, or empty after "Cancel".
    QString chosenPath() const;
};
