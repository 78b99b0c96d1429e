#include "frmicon/iconcell.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {
// A cell is an image to a screen reader, named by its file (see IconGrid::setName); an empty
// cell has no name.
QAccessibleInterface *cellAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(IconCell::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<IconCell *>(object), QAccessible::Graphic);
    return nullptr;
}
} // namespace

IconCell::IconCell(QWidget *parent)
    : QWidget(parent)
{
    static const bool accessibleInstalled = (QAccessible::installFactory(&cellAccessible), true);
    Q_UNUSED(accessibleInstalled);
}

void IconCell::setPicture(const QImage &picture)
{
    m_picture = picture;
    update();
}

void IconCell::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_picture);
}
