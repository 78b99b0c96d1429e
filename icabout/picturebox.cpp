#include "icabout/picturebox.h"

#include "toolkit/accessiblefactory.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace {
// The picture is an image to a screen reader, and one that can be pressed as a click does.
class PictureAccessible : public QAccessibleWidget
{
public:
    explicit PictureAccessible(PictureBox *picture)
        : QAccessibleWidget(picture, QAccessible::Graphic)
    {
    }

    QStringList actionNames() const override
    {
        return QStringList(pressAction()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            emit static_cast<PictureBox *>(widget())->clicked();
        else
            QAccessibleWidget::doAction(action);
    }
};
} // namespace

PictureBox::PictureBox(QWidget *parent)
    : QLabel(parent)
{
    installAccessibleInterface<PictureBox, PictureAccessible>();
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

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space) {
        QLabel::keyPressEvent(event);
        return;
    }
    // Holding Space down repeats the press, not the click.
    if (!event->isAutoRepeat())
        m_spaceDown = true;
    event->accept();
}

void PictureBox::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Space) {
        QLabel::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat() && std::exchange(m_spaceDown, false))
        emit clicked();
}

void PictureBox::focusOutEvent(QFocusEvent *event)
{
    // Tabbing away with Space held takes the press back, as a button does.
    m_spaceDown = false;
    QLabel::focusOutEvent(event);
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // Dots of black and white two pixels wide, over the frame and the picture's edge: seen on
    // any picture and any background.
    QPainter painter(this);
    const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(ring);
    painter.setPen(QPen(Qt::black, 2, Qt::DotLine));
    painter.drawRect(ring);
}
