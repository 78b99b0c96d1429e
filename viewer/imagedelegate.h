#pragma once

#include "viewer/backdrop.h"

#include <QStyledItemDelegate>

// Draws one image of the list as a tile: the picture over the backdrop, and its facts under it;
// for an image that failed, the decoder's reason in its place. A section's heading takes a row
// of the list's width of its own, so the section's images start a row below it.
//
// An image is shown at its own size, and one under 32 pixels at twice that. Each of its pixels
// covers a whole number of device pixels, without smoothing, so it stays sharp at 1.5 x and
// 2 x: at 1.5 x a 32-pixel image is drawn 64 device pixels wide.
class ImageDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setBackdrop(Backdrop backdrop) { m_backdrop = backdrop; }
    Backdrop backdrop() const { return m_backdrop; }

    // Device pixels a side of one image pixel covers on a screen of `devicePixelRatio`.
    static int devicePixelsPerPixel(QSize imageSize, qreal devicePixelRatio);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Layout
    {
        QRectF picture; // the image's place, device-pixel aligned; empty for one that failed
        QRect facts;
    };
    Layout layout(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    struct HeadingLayout
    {
        QString title; // the section's name, in bold
        QRect titleRect;
        QString details; // why the section shows fewer images than it has, if it does
        QRect detailsRect;
    };
    static HeadingLayout headingLayout(const QStyleOptionViewItem &option,
                                       const QModelIndex &index);
    static void paintHeading(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index);

    Backdrop m_backdrop = Backdrop::Checkerboard;
};
