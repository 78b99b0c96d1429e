#include "viewer/imagelistview.h"

QModelIndex ImageListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction != MoveHome && cursorAction != MoveEnd)
        return QListView::moveCursor(cursorAction, modifiers);
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int step = cursorAction == MoveHome ? 1 : -1;
    for (int row = cursorAction == MoveHome ? 0 : rows - 1; row >= 0 && row < rows; row += step) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        if (index.flags() & Qt::ItemIsEnabled)
            return index;
    }
    return currentIndex();
}
