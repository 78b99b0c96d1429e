#pragma once

#include <QComboBox>
#include <QStringList>

// A drop-down list of the machine's drives (see core/mounts.h) with one of them selected. Its value
// is the selected drive's mount point. It signals a change when another drive is selected, and
// when the user picks the selected drive again from the list.
class DriveListBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString drive READ drive NOTIFY driveChanged)

public:
    // Offers the drives mounted now, the first ("/") selected.
    explicit DriveListBox(QWidget *parent = nullptr);

    QString drive() const { return currentText(); }

    // Offers these drives. The selected drive stays selected while it is offered; otherwise the
    // first one is, and that is a change.
    void setDrives(const QStringList &drives);

    // Reads the drives again first, so that a disk mounted since the last look is offered.
    void showPopup() override;

signals:
    void driveChanged(const QString &drive);

private:
    int m_indexAtPopup = -1; // the selection when the list was last opened; -1 once picked
};
