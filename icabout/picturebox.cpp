#include "icabout/picturebox.h"

#include <QMouseEvent>

PictureBox::PictureBox(QWidget *parent)
    : QLabel(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAlignment(Qt::AlignCenter);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    // A label passes presses on to its window; the picture keeps the left button's for itself.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing the button away from the picture takes the click back.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
