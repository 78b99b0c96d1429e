#pragma once

#include <QDialog>

class DirListBox;
class DriveListBox;
class FileList;
class QLineEdit;

// The folder chooser: a drive list, a directory list and a text box echoing the open folder.
// It is created by its first show and only hidden afterwards, so its state carries over.
// "OK" lists the open folder's icon files into the main window's file list; "Cancel" empties the
// path.
class FRMDir : public QDialog
{
    Q_OBJECT

public:
    explicit FRMDir(FileList &mainFileList, QWidget *parent = nullptr);

    // The path of the directory list: the chosen folder, or empty after "Cancel".
    QString chosenPath() const;

    // Escape and the close box do what "Cancel" does: hiding the chooser any other way would
    // leave a folder in its directory list that the main window's file list does not hold.
    void reject() override;

private:
    // The handlers: the dialog's load, a change of drive or of folder, and the two buttons.
    void load();
    void openSelectedDrive();
    void echoPath();
    void chooseFolder();
    void cancel();

    FileList &m_mainFileList;
    DriveListBox *m_drives;
    DirListBox *m_folders;
    QLineEdit *m_pathText;
};
