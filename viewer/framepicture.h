#pragma once

#include "viewer/backdrop.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <optional>

// The frame an animated cursor shows, enlarged so that its pixels can be told apart, over the
// backdrop, its hot spot marked with a crosshair unless hidden. Each pixel covers a whole number
// of device pixels, without smoothing. A frame without a picture shows why in its place.
// Dragging the picture asks for a drag of the image shown.
class FramePicture : public QWidget
{
    Q_OBJECT

public:
    explicit FramePicture(QWidget *parent = nullptr);

    void setBackdrop(Backdrop backdrop);
    void setHotSpotShown(bool shown);
    // Shows the image, its hot spot marked; when the image is null, `failure` instead.
    void showFrame(const QImage &image, std::optional<QPoint> hotSpot, const QString &failure);
    const QImage &image() const { return m_image; }

    // How many times its size an image is shown: a cursor of 32 pixels four times.
    static int zoom(QSize imageSize);
    // Keeps room for a picture shown `size` large (the largest of the frames'), so that the
    // window's layout holds still while the frames play.
    void reserveRoom(QSize size);

    QSize sizeHint() const override;

signals:
    void dragRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    // Where the image lies, device-pixel aligned, centred in the widget.
    QRectF pictureRect() const;

    Backdrop m_backdrop = Backdrop::Checkerboard;
    QImage m_image;
    std::optional<QPoint> m_hotSpot;
    bool m_hotSpotShown = true;
    QString m_failure;
    QSize m_room;
    std::optional<QPoint> m_pressedAt;
};
