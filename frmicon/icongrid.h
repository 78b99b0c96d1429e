#pragma once

#include "frmicon/browserstate.h"

#include <QTimer>
#include <QWidget>

#include <array>

class IconCell;
class QLabel;

// The main window's client area: the 8 x 7 grid of picture cells `Picture1` with their name
// labels `Label1`, the folder line `Label2` and the page line `Label3`, all at fixed positions:
// nothing moves when the window is resized.
// Cells and labels are found by object name and their "index" property, 0 to 55.
class IconGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Columns = 7;

    explicit IconGrid(QWidget *parent = nullptr);

    IconCell &cell(int index) const { return *m_cells.at(index); }
    QLabel &nameLabel(int index) const { return *m_names.at(index); }
    QLabel &folderLine() const { return *m_folderLine; }
    QLabel &pageLine() const { return *m_pageLine; }

    // The name under cell `index`; it is also the cell's accessible name.
    void setName(int index, const QString &name);
    // Makes cell `index` and its name visible, for good.
    void showCell(int index);
    bool isCellShown(int index) const;
    // Every cell without picture and name; which cells are visible stays as it is.
    void clearCells();

    // Holds the grid's painting back for a frame at most, until resumePainting(): a page whose
    // files come quickly is painted once, filled, rather than once empty and once filled, and as
    // one area rather than as a region of a hundred rectangles.
    void holdPainting();
    void resumePainting();

    // While one lives, the cells shown appear on the screen together when it ends. Qt asks the
    // window system where the pointer is for every widget that appears in a window holding the
    // pointer, a round trip each; cells shown while their layer is hidden cost none, and the
    // layer shown again costs one. The cells shown before are off the screen meanwhile: the
    // window must neither handle events nor show a message while one lives.
    class ShownTogether
    {
    public:
        explicit ShownTogether(IconGrid &grid);
        ~ShownTogether();
        ShownTogether(const ShownTogether &) = delete;
        ShownTogether &operator=(const ShownTogether &) = delete;

    private:
        QWidget &m_layer;
        bool m_layerWasShown;
    };

private:
    QWidget *m_cellLayer; // the cells and their names, over the whole grid
    std::array<IconCell *, IconsPerPage> m_cells{};
    std::array<QLabel *, IconsPerPage> m_names{};
    QLabel *m_folderLine = nullptr;
    QLabel *m_pageLine = nullptr;
    QTimer m_paintingHeld;
};
