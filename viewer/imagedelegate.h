#pragma once

#include "viewer/backdrop.h"

#include <QStyledItemDelegate>

#include <optional>

// Draws one image of the list as a tile: the picture over the backdrop, a cursor's hot spot
// marked on it, and its facts under it; for an image that failed, the decoder's reason in its
// place. A section's heading takes a row of the list's width of its own, so the section's
// images start a row below it.
//
// Until a zoom is chosen, an image is shown at its own size, and one under 32 pixels at twice
// that. Each of its pixels covers a whole number of device pixels, without smoothing, so it
// stays sharp at 1.5 x and 2 x: at 1.5 x a 32-pixel image is drawn 64 device pixels wide.
class ImageDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setBackdrop(Backdrop backdrop) { m_backdrop = backdrop; }
    Backdrop backdrop() const { return m_backdrop; }
    void setHotSpotsShown(bool shown) { m_hotSpotsShown = shown; }
    bool hotSpotsShown() const { return m_hotSpotsShown; }

    // Device pixels a side of one image pixel covers on a screen of `devicePixelRatio` before a
    // zoom is chosen.
    static int devicePixelsPerPixel(QSize imageSize, qreal devicePixelRatio);
    // Every image at one of the zoom steps, or with none, each by its size as above.
    void setZoom(std::optional<int> devicePixels) { m_zoom = devicePixels; }
    std::optional<int> zoom() const { return m_zoom; }
    int shownDevicePixels(QSize imageSize, qreal devicePixelRatio) const;

    // What a tile's facts are drawn on, and in: the palette's colours where they read at 4.5:1
    // at least, else black or white text.
    struct CaptionColours
    {
        QColor background;
        QColor text;
    };
    static CaptionColours captionColours(const QPalette &palette, bool selected);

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
    bool m_hotSpotsShown = true;
    std::optional<int> m_zoom;
};
