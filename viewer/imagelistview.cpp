/*
 * Works out where the keyboard takes the selection in a list whose headings can't be chosen. Home
 * and End scan the rows from either end, Page Up and Page Down measure distances between tiles,
 * and other keys go to QListView.
 */
#include "viewer/imagelistview.h"

#include <limits>

namespace {
// Headings are the rows without flags; the tile of a frame without images is enabled and counts
// too.
bool isImage(const QModelIndex &index)
{
    return index.flags() & Qt::ItemIsEnabled;
}
} // namespace

QModelIndex ImageListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const int page = viewport()->height();
    switch (cursorAction) {
    case MoveHome:
        return outermostImage(true);
    case MoveEnd:
        return outermostImage(false);
    case MovePageUp:
    case MovePageDown:
        // In a viewport 600 high, Page Down from a tile centred at y 100 aims at y 700.
        if (currentIndex().isValid())
            return imageNearest(visualRect(currentIndex()).center() +
                                QPoint(0, cursorAction == MovePageUp ? -page : page));
        break;
    default:
        break;
    }
    return QListView::moveCursor(cursorAction, modifiers);
}

QModelIndex ImageListView::outermostImage(bool first) const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    for (int step = 0; step < rows; ++step) {
        const QModelIndex index =
            model()->index(first ? step : rows - 1 - step, modelColumn(), rootIndex());
        if (isImage(index))
            return index;
    }
    // Without a row to choose, the cursor stays.
    return currentIndex();
}

QModelIndex ImageListView::imageNearest(QPoint point) const
{
    QModelIndex nearest = currentIndex();
    qint64 nearestDistance = std::numeric_limits<qint64>::max();
    const int rows = model()->rowCount(rootIndex());
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        if (!isImage(index))
            continue;
        const QPoint offset = visualRect(index).center() - point;
        // Widened before multiplying: an offset of 50000 squared overflows an int.
        const qint64 distance = qint64(offset.x()) * offset.x() + qint64(offset.y()) * offset.y();
        // Of two tiles equally near, the earlier one wins.
        if (distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    return nearest;
}
