#pragma once

#include <QListView>

// The list of a file's images. Home and End go to the first and the last image, past the
// headings, which are no items to choose (the arrow keys pass over them as it is). Page Up and
// Page Down go to the image a page's height away, nearest to where it would be: a list view's
// own steps stall on tiles taller than half its height, as a 256-pixel image's is.
class ImageListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    // The image first in the list, or last.
    QModelIndex outermostImage(bool first) const;
    // The image whose tile lies nearest to `point`, in the viewport's coordinates.
    QModelIndex imageNearest(QPoint point) const;
};
