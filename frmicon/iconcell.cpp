#include "frmicon/iconcell.h"

#include <QPainter>

IconCell::IconCell(QWidget *parent)
    : QWidget(parent)
{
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
