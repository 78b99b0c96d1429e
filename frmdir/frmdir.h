#pragma once

#include "toolkit/workerthread.h"

#include <QDialog>

class DirListBox;
class DriveListBox;
class FileList;
class QLineEdit;
class QPushButton;

// The folder chooser: a drive list, a directory list and a text box echoing the open folder.
// It is created by its first show and only hidden afterwards, so its state carries over.
// "OK" lists the open folder's icon files into the main window's file list, then hides the
// chooser; "Cancel" empties the path. Folders are listed on a thread of the chooser's own, the
// windows painting meanwhile; "OK" is off while the directory list's path is still on its way,
// and the drive list, directory list and text box while the files are listed after "OK".
class FRMDir : public QDialog
{
    Q_OBJECT

public:
    explicit FRMDir(FileList &mainFileList, QWidget *parent = nullptr);

    // The path of the directory list: the chosen folder, or empty after "Cancel".
    QString chosenPath() const;
    // Whether a folder is being listed, for the directory list or, after "OK", for the main
    // window's file list.
    bool isListing() const;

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
    void showWhetherListing();

    FileList &m_mainFileList;
    WorkerThread m_listings{WorkerThread::Ending::LeaveWorkInHand};
    DriveListBox *m_drives;
    DirListBox *m_folders;
    QLineEdit *m_pathText;
    QPushButton *m_ok = nullptr;
    int m_choices = 0; // counts the clicks on "OK", so that a listing after "Cancel" is dropped
    bool m_listingFiles = false;
};
