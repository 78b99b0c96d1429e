/*
 * Measures and paints the list's rows, which are of two kinds, told apart by HeadingRole: section
 * headings and image tiles. For each kind one layout function works out the rectangles, and both
 * sizeHint() and paint() use it, so a row is drawn as it was measured. The layouts take only the
 * top left corner from the option's rectangle, never its size. Backdrop, zoom and hot spot marks
 * are plain stored settings: changing one does not by itself make the view repaint or measure
 * again.
 */
#include "viewer/imagedelegate.h"

#include "viewer/contrast.h"
#include "viewer/crosshair.h"
#include "viewer/imagelistmodel.h"

#include <QAbstractScrollArea>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int Margin = 8;
constexpr int Spacing = 6;
// The facts of a small image get room for a line such as "32 bits per pixel, bitmap"; a reason
// for a failure wraps at this width.
constexpr int FactsWidth = 168;
// Images under this side are shown at twice their size.
constexpr int SmallSide = 32;
// Room above a heading, which sets it apart from the images of the section before.
constexpr int HeadingSpace = 14;

// The width of the list's viewport, which a heading takes.
int listWidth(const QStyleOptionViewItem &option)
{
    // Without a scroll area to ask, a heading is as wide as the narrowest tile, 168 + 2 * 8 = 184.
    const auto *list = qobject_cast<const QAbstractScrollArea *>(option.widget);
    return list ? list->viewport()->width() : FactsWidth + 2 * Margin;
}

QFont boldOf(const QFont &font)
{
    QFont bold(font);
    bold.setBold(true);
    return bold;
}

qreal ratioOf(const QStyleOptionViewItem &option)
{
    return option.widget ? option.widget->devicePixelRatioF() : 1.0;
}

// Rounds a length to whole device pixels.
qreal aligned(qreal length, qreal devicePixelRatio)
{
    return std::round(length * devicePixelRatio) / devicePixelRatio;
}
} // namespace

int ImageDelegate::devicePixelsPerPixel(QSize imageSize, qreal devicePixelRatio)
{
    // The longer side decides, so 16 x 32 is not doubled.
    const int zoom = std::max(imageSize.width(), imageSize.height()) < SmallSide ? 2 : 1;
    // At a ratio of 1.5 a 16-pixel image gets 3 device pixels a side, 48 in all or 32 logical; at
    // 1.25 the 2.5 rounds up to 3. The lower bound keeps an image visible at ratios under 0.5.
    return std::max(1, int(std::lround(devicePixelRatio * zoom)));
}

int ImageDelegate::shownDevicePixels(QSize imageSize, qreal devicePixelRatio) const
{
    // A chosen zoom already counts device pixels, so neither the image's size nor the screen's
    // ratio changes it.
    return m_zoom ? *m_zoom : devicePixelsPerPixel(imageSize, devicePixelRatio);
}

ImageDelegate::CaptionColours ImageDelegate::captionColours(const QPalette &palette, bool selected)
{
    const QColor background = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    // The text colour is fitted to this background, so the two belong together. paint() fills the
    // background for a selected tile only; otherwise the text relies on the view showing the Base
    // colour behind it.
    return {background, readableOn(background, palette.color(selected ? QPalette::HighlightedText
                                                                      : QPalette::Text))};
}

ImageDelegate::Layout ImageDelegate::layout(const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    const qreal ratio = ratioOf(option);
    const QImage image = index.data(ImageListModel::ImageRole).value<QImage>();
    // A null image has size 0 x 0, so the facts, here the failure's reason, move up to where the
    // picture would begin.
    const QSizeF shown = QSizeF(image.size()) * shownDevicePixels(image.size(), ratio) / ratio;
    // Rounded up so that the tile is never narrower than its picture: 256 pixels at a ratio of 1.5
    // are 341.3 wide and get 342.
    const int width = std::max(FactsWidth, int(std::ceil(shown.width())));
    // The rectangle's height of 0 does not limit the text: it wraps at the width, and the result
    // grows to the height needed.
    const QRect facts =
        option.fontMetrics.boundingRect(QRect(0, 0, width, 0), Qt::AlignHCenter | Qt::TextWordWrap,
                                        index.data(Qt::DisplayRole).toString());
    const QPointF origin = option.rect.topLeft() + QPointF(Margin, Margin);
    Layout result;
    if (!image.isNull())
        result.picture = QRectF(
            QPointF(aligned(origin.x() + (width - shown.width()) / 2, ratio), origin.y()), shown);
    // For a 16-pixel image at ratio 1, shown 32 wide in a tile at the origin, the picture starts
    // at x = 8 + (168 - 32) / 2 = 76 and the facts at y = 8 + 32 + 6 = 46.
    const int factsTop =
        int(std::ceil(origin.y() + shown.height())) + (image.isNull() ? 0 : Spacing);
    result.facts = QRect(int(origin.x()), factsTop, width, facts.height());
    return result;
}

ImageDelegate::HeadingLayout ImageDelegate::headingLayout(const QStyleOptionViewItem &option,
                                                          const QModelIndex &index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    HeadingLayout result;
    // Without a newline the position is -1, for which left() returns the whole text. Only the
    // first newline divides, so the details may have several lines.
    result.title = text.left(newline);
    result.details = newline < 0 ? QString() : text.mid(newline + 1);
    const int width = std::max(1, listWidth(option) - 2 * Margin);
    // The title is measured in the bold font it is painted in; the plain one is usually narrower
    // and could give too few lines.
    const QFontMetrics bold(boldOf(option.font));
    const int flags = Qt::AlignLeft | Qt::TextWordWrap;
    const QPoint origin = option.rect.topLeft() + QPoint(Margin, HeadingSpace);
    result.titleRect =
        QRect(origin,
              QSize(width, bold.boundingRect(QRect(0, 0, width, 0), flags, result.title).height()));
    // Without details the rectangle stays null, which sizeHint() relies on when it unites the two.
    // The added 1 is needed because QRect's bottom is its last row, not the one after it.
    if (!result.details.isEmpty())
        result.detailsRect =
            QRect(result.titleRect.bottomLeft() + QPoint(0, 1),
                  QSize(width, option.fontMetrics
                                   .boundingRect(QRect(0, 0, width, 0), flags, result.details)
                                   .height()));
    return result;
}

void ImageDelegate::paintHeading(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const HeadingLayout places = headingLayout(option, index);
    painter->save();
    // A heading is no item to choose, so the list shows it disabled; it reads as text all the
    // same.
    painter->setPen(option.palette.color(QPalette::Active, QPalette::Text));
    painter->setFont(boldOf(option.font));
    painter->drawText(places.titleRect, Qt::AlignLeft | Qt::TextWordWrap, places.title);
    painter->setFont(option.font);
    painter->drawText(places.detailsRect, Qt::AlignLeft | Qt::TextWordWrap, places.details);
    painter->restore();
}

void ImageDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    if (index.data(ImageListModel::HeadingRole).toBool()) {
        paintHeading(painter, option, index);
        return;
    }
    const Layout places = layout(option, index);
    // The view may give the item more room than it asked for; the tile keeps to its own.
    const QRect tile(option.rect.topLeft(), places.facts.bottomRight() + QPoint(Margin, Margin));
    const bool selected = option.state & QStyle::State_Selected;
    const CaptionColours colours = captionColours(option.palette, selected);
    // The view uses one painter for many items, so the font, pen and render hint set here must not
    // reach the next one.
    painter->save();
    if (selected)
        painter->fillRect(tile, colours.background);
    if (!places.picture.isEmpty()) {
        const QImage image = index.data(ImageListModel::ImageRole).value<QImage>();
        paintBackdrop(*painter, places.picture, m_backdrop);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->drawImage(places.picture, image);
        const QVariant hotSpot = index.data(ImageListModel::HotSpotRole);
        if (m_hotSpotsShown && hotSpot.isValid()) {
            // Taken from the rectangle drawn, so it includes the rounding to device pixels and the
            // mark stays on its pixel at any zoom.
            const qreal scale = places.picture.width() / image.width();
            paintCrosshair(*painter, places.picture.topLeft() +
                                         (hotSpot.toPointF() + QPointF(0.5, 0.5)) * scale);
        }
    }
    painter->setFont(option.font);
    const QColor text = colours.text;
    painter->setPen(text);
    painter->drawText(places.facts, Qt::AlignHCenter | Qt::TextWordWrap,
                      index.data(Qt::DisplayRole).toString());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(text, 1, Qt::DotLine));
        // An outline of pen width 1 reaches one pixel past the rectangle's size, so 2 is taken off
        // at the right and bottom to leave one free pixel on each side.
        painter->drawRect(tile.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

QSize ImageDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem at(option);
    // With the row at the origin, the right and bottom edges found by the layouts can be read as
    // width and height.
    at.rect.moveTopLeft(QPoint(0, 0));
    if (index.data(ImageListModel::HeadingRole).toBool()) {
        const HeadingLayout places = headingLayout(at, index);
        const QRect text = places.titleRect.united(places.detailsRect);
        // A one-line title 16 high covers rows 14 to 29, so the heading asks for 29 + 1 + 6 = 36.
        return QSize(listWidth(option), text.bottom() + 1 + Spacing);
    }
    const Layout places = layout(at, index);
    return QSize(places.facts.right() + 1 + Margin, places.facts.bottom() + 1 + Margin);
}
