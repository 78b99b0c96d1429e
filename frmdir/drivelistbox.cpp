#include "frmdir/drivelistbox.h"

#include "core/mounts.h"
#include "toolkit/accessiblefactory.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {
// Qt names a combo box on this system by its value, so a listener would hear "/" and not which
// list it is. This one is named by its accessible name; its value is the drive, and its child
// is the list that drops down.
class DriveListAccessible : public QAccessibleWidget
{
public:
    explicit DriveListAccessible(DriveListBox *drives)
        : QAccessibleWidget(drives, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return drives()->drive();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = drives()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(drives()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == drives()->view() ? 0 : -1;
    }

    QStringList actionNames() const override
    {
        return QStringList(showMenuAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction())
            drives()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    DriveListBox *drives() const { return static_cast<DriveListBox *>(widget()); }
};
} // namespace

DriveListBox::DriveListBox(QWidget *parent)
    : QComboBox(parent)
{
    installAccessibleInterface<DriveListBox, DriveListAccessible>();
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
