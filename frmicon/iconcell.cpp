#include "frmicon/iconcell.h"

#include "toolkit/accessiblefactory.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace {
// A cell is an image to a screen reader, named by its file (see IconGrid::setName); an empty
// cell has no name.
class CellAccessible : public QAccessibleWidget
{
public:
    explicit CellAccessible(IconCell *cell)
        : QAccessibleWidget(cell, QAccessible::Graphic)
    {
    }
};
} // namespace

IconCell::IconCell(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleInterface<IconCell, CellAccessible>();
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
