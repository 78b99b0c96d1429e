/*
 * Paints one image magnified by whole device pixels, or the text that says why there is none, and
 * turns a left-button drag on the picture into a signal. The setters store their value and
 * schedule a repaint. Painting and mouse handling both take the picture's place from
 * pictureRect(), so a press is tested against what is seen. Showing another frame leaves the
 * layout alone; reserveRoom() is what changes the size hint.
 */
#include "viewer/framepicture.h"

#include "toolkit/accessiblefactory.h"
#include "viewer/crosshair.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// The side an image is enlarged towards.
constexpr int ShownSide = 128;
constexpr int Margin = 8;

// The picture is an image to a screen reader, named by what it shows.
class PictureAccessible : public QAccessibleWidget
{
public:
    explicit PictureAccessible(FramePicture *picture)
        : QAccessibleWidget(picture, QAccessible::Graphic)
    {
    }
};

qreal aligned(qreal length, qreal devicePixelRatio)
{
    return std::round(length * devicePixelRatio) / devicePixelRatio;
}
} // namespace

FramePicture::FramePicture(QWidget *parent)
    : QWidget(parent)
{
    installAccessibleInterface<FramePicture, PictureAccessible>();
    setFocusPolicy(Qt::StrongFocus);
}

void FramePicture::setBackdrop(Backdrop backdrop)
{
    m_backdrop = backdrop;
    update();
}

void FramePicture::setHotSpotShown(bool shown)
{
    m_hotSpotShown = shown;
    update();
}

void FramePicture::showFrame(const QImage &image, std::optional<QPoint> hotSpot,
                             const QString &failure)
{
    m_image = image;
    m_hotSpot = hotSpot;
    m_failure = failure;
    update();
}

int FramePicture::zoom(QSize imageSize)
{
    // Integer division rounds down, so an enlarged image stays within ShownSide: 48 pixels give 2,
    // shown as 96. A side over 128 gives 0, raised to 1. The 1 in the inner list keeps a null
    // image from dividing by zero.
    return std::max(1, ShownSide / std::max({imageSize.width(), imageSize.height(), 1}));
}

void FramePicture::reserveRoom(QSize size)
{
    m_room = size;
    updateGeometry();
}

QSize FramePicture::sizeHint() const
{
    return m_room.expandedTo(QSize(ShownSide, ShownSide)) + QSize(2 * Margin, 2 * Margin);
}

QRectF FramePicture::pictureRect() const
{
    const qreal ratio = devicePixelRatioF();
    // Rounding happens in device pixels, then the size goes back to logical ones: at a ratio of
    // 1.5 a 48-pixel image has zoom 2, so 3 device pixels a side, and is 48 * 3 / 1.5 = 96 wide.
    const int devicePixels = std::max(1, int(std::lround(ratio * zoom(m_image.size()))));
    const QSizeF shown = QSizeF(m_image.size()) * devicePixels / ratio;
    const QPointF topLeft((width() - shown.width()) / 2, (height() - shown.height()) / 2);
    return QRectF(QPointF(aligned(topLeft.x(), ratio), aligned(topLeft.y(), ratio)), shown);
}

void FramePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
    if (m_image.isNull()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(Margin, Margin, -Margin, -Margin),
                         Qt::AlignCenter | Qt::TextWordWrap, m_failure);
        return;
    }
    const QRectF picture = pictureRect();
    paintBackdrop(painter, picture, m_backdrop);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(picture, m_image);
    if (m_hotSpotShown && m_hotSpot && QRect(QPoint(0, 0), m_image.size()).contains(*m_hotSpot)) {
        // The half pixel aims at the middle of the hot spot's pixel: at scale 4, hot spot 10 lies
        // 42 from the picture's edge.
        const qreal scale = picture.width() / m_image.width();
        paintCrosshair(painter,
                       picture.topLeft() + (QPointF(*m_hotSpot) + QPointF(0.5, 0.5)) * scale);
    }
}

void FramePicture::mousePressEvent(QMouseEvent *event)
{
    // A null image has an empty rectangle, which contains no point, so a failure's text cannot be
    // dragged.
    if (event->button() == Qt::LeftButton && pictureRect().contains(event->position()))
        m_pressedAt = event->position().toPoint();
    else
        QWidget::mousePressEvent(event);
}

void FramePicture::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedAt || !(event->buttons() & Qt::LeftButton)) {
        m_pressedAt.reset();
        return;
    }
    if ((event->position().toPoint() - *m_pressedAt).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Forgetting the press before the signal makes one press ask for one drag, however far the
    // mouse moves on.
    m_pressedAt.reset();
    emit dragRequested();
}
