#include "frmdir/drivelistbox.h"

#include "frmdir/mounts.h"

#include <QSignalBlocker>

#include <algorithm>

DriveListBox::DriveListBox(QWidget *parent)
    : QComboBox(parent)
{
    setDrives(mountedDrives());
    connect(this, &QComboBox::currentIndexChanged, this, [this] { emit driveChanged(drive()); });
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
    QComboBox::showPopup();
}
