#pragma once

#include <QListView>

// The list of a file's images. Home and End go to the first and the last image, past the
// headings, which are no items to choose; the arrow keys pass over them as it is.
class ImageListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
};
