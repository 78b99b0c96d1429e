#include "frmdir/frmdir.h"

#include "core/filelist.h"
#include "frmdir/dirlistbox.h"
#include "frmdir/drivelistbox.h"
#include "frmdir/enterkeybutton.h"
#include "toolkit/designfont.h"
#include "toolkit/fixeddialog.h"
#include "toolkit/twips.h"
#include "toolkit/visiblename.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>

namespace {
// Neither button is the dialog's default, so Enter in the directory list opens a folder; Enter
// on a focused button presses it.
QPushButton *nonDefaultButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new EnterKeyButton(text, parent);
    button->setObjectName(name);
    return button;
}
} // namespace

FRMDir::FRMDir(FileList &mainFileList, QWidget *parent)
    : QDialog(parent, FixedDialogFlags)
    , m_mainFileList(mainFileList)
    , m_drives(new DriveListBox(this))
    , m_folders(new DirListBox(m_listings, this))
    , m_pathText(new QLineEdit(this))
{
    setObjectName(QStringLiteral("FRMDir"));
    setWindowTitle(QStringLiteral("Select Folder "));
    setFont(designFont(QStringLiteral("Arial"), 8.25, true));
    setGeometry(twipsRect(4755, 2565, 5160, 2280));
    setFixedSize(size());

    m_drives->setObjectName(QStringLiteral("DRVDir"));
    m_drives->setGeometry(twipsRect(120, 120, 2175, 330));
    m_drives->setAccessibleName(QStringLiteral("Drive"));

    m_folders->setObjectName(QStringLiteral("FLEDir"));
    m_folders->setGeometry(twipsRect(120, 480, 2175, 1710));
    m_folders->setFont(designFont(QStringLiteral("Arial"), 8.25, false));
    m_folders->setAccessibleName(QStringLiteral("Folders"));

    auto *label = new QLabel(QStringLiteral("Directory"), this);
    label->setObjectName(QStringLiteral("LBLDir"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(twipsRect(2520, 480, 2535, 255));
    // Names the path box for a screen reader; the caption has no access key, so none is made.
    label->setBuddy(m_pathText);

    m_pathText->setObjectName(QStringLiteral("TXTDir"));
    m_pathText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pathText->setGeometry(twipsRect(2400, 720, 2655, 855));

    auto *ok = m_ok = nonDefaultButton(QStringLiteral("OK"), QStringLiteral("CMDOK"), this);
    ok->setGeometry(twipsRect(2400, 1680, 1215, 495));
    auto *cancel = nonDefaultButton(QStringLiteral("Cancel"), QStringLiteral("CMDCancel"), this);
    cancel->setGeometry(twipsRect(3840, 1680, 1215, 495));

    setTabOrder(m_pathText, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, m_folders);
    setTabOrder(m_folders, m_drives);
    m_pathText->setFocus();

    connect(m_drives, &DriveListBox::driveChanged, this, &FRMDir::openSelectedDrive);
    connect(m_folders, &DirListBox::pathChanged, this, &FRMDir::echoPath);
    connect(m_folders, &DirListBox::listingChanged, this, &FRMDir::showWhetherListing);
    connect(ok, &QPushButton::clicked, this, &FRMDir::chooseFolder);
    connect(cancel, &QPushButton::clicked, this, &FRMDir::cancel);
    load();
}

QString FRMDir::chosenPath() const
{
    return m_folders->path();
}

bool FRMDir::isListing() const
{
    return m_listingFiles || m_folders->isListing();
}

// QDialog calls this for Escape and when the window is closed, so both clear the choice just as
// the Cancel button does.
void FRMDir::reject()
{
    cancel();
}

void FRMDir::load()
{
    m_folders->setPath(QStringLiteral("c:\\"));
}

void FRMDir::openSelectedDrive()
{
    m_folders->setPath(m_drives->drive());
}

void FRMDir::echoPath()
{
    m_pathText->setText(visibleName(m_folders->path()));
    // A folder listed while the user is in the text box, as the first one is when the chooser
    // opens, is selected there, as if the box had just been tabbed into: typing replaces it.
    if (focusWidget() == m_pathText)
        m_pathText->selectAll();
}

void FRMDir::chooseFolder()
{
    if (m_listingFiles)
        return;
    m_listingFiles = true;
    showWhetherListing();
    const int choice = ++m_choices;
    m_listings.run([folder = m_folders->pathBytes()] { return FileList::read(folder); },
                   // A listing that failed, running out of memory say, lists nothing.
                   [](std::exception_ptr) { return FileList(); },
                   [this, choice](FileList files) {
                       if (choice != m_choices)
                           return;
                       m_listingFiles = false;
                       showWhetherListing();
                       hide();
                       m_mainFileList = std::move(files);
                   });
}

void FRMDir::cancel()
{
    ++m_choices;
    m_listingFiles = false;
    hide();
    m_folders->setPath(QString());
    showWhetherListing();
}

void FRMDir::showWhetherListing()
{
    m_ok->setEnabled(!m_folders->isListing());
    // The files listed after "OK" are those of the folder open at the click: until they are in,
    // only "Cancel" takes input, so the folder chosen stays the one listed.
    for (QWidget *choice : std::initializer_list<QWidget *>{m_drives, m_folders, m_pathText})
        choice->setEnabled(!m_listingFiles);
    if (isListing())
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}
