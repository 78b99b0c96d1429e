#include "frmdir/drivelistbox.h"

#include "frmdir/mounts.h"

#include <QSignalBlocker>

#include <algorithm>
#include <utility>

DriveListBox::DriveListBox(QWidget *parent)
    : QComboBox(parent)
{
    setDrives(mountedDrives());
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit driveChanged(drive()); });
    // Picking the drive that is already selected opens it again. After "Cancel" the directory
    // list is empty, and on a machine with one drive this is the only way back into it.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index == std::exchange(m_indexAtPopup, -1))
            emit driveChanged(drive());
    });
}

void DriveListBox::setDrives(const QStringList &drives)
{
    const QString before = drive();
    {
        const QSignalBlocker quiet(this);
        clear();
        addItems(drives);
        setCurrentIndex(std::max(0, findText(before)));
    }
    if (drive() != before)
        emit driveChanged(drive());
}

void DriveListBox::showPopup()
{
    setDrives(mountedDrives());
    m_indexAtPopup = currentIndex();
    QComboBox::showPopup();
}
