#pragma once

#include "frmicon/browserstate.h"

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
    // Every cell without picture and name; which cells are visible stays as it is.
    void clearCells();

private:
    std::array<IconCell *, IconsPerPage> m_cells{};
    std::array<QLabel *, IconsPerPage> m_names{};
    QLabel *m_folderLine = nullptr;
    QLabel *m_pageLine = nullptr;
};
