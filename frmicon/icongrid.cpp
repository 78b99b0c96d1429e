/*
 * Lays out the cells and labels once, at places worked out from their index, and limits repainting
 * while a page is filled. Cells and names are created hidden on a layer of their own, so hiding
 * that layer takes them off the screen in one step and leaves the status lines standing. Painting
 * that is held back comes on again by the caller or by the timer, whichever is first.
 */
#include "frmicon/icongrid.h"

#include "frmicon/iconcell.h"
#include "toolkit/designfont.h"
#include "toolkit/twips.h"
#include "toolkit/visiblename.h"

#include <QLabel>

namespace {
constexpr int FrameMs = 16; // about a frame at 60 Hz

// Cells run row by row: index 9 is row 1, column 2, so its left edge is 1440 + 1440 * 2 = 4320
// twips and its top 720 + 960 = 1680.
QRect cellRect(int index)
{
    const int row = index / IconGrid::Columns;
    const int column = index % IconGrid::Columns;
    return twipsRect(1440 + 1440 * column, 720 + 960 * row, 495, 495);
}

// A name starts 105 twips below its cell's lower edge (1320 - 720 - 495) and leaves 105 to the
// next column's name (1440 - 1335).
QRect nameRect(int index)
{
    const int row = index / IconGrid::Columns;
    const int column = index % IconGrid::Columns;
    return twipsRect(960 + 1440 * column, 1320 + 960 * row, 1335, 255);
}

// File and folder names are shown as they are, never read as markup.
QLabel *plainLabel(QWidget *parent, const QString &objectName, const QRect &geometry,
                   Qt::Alignment alignment)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}
} // namespace

IconGrid::IconGrid(QWidget *parent)
    : QWidget(parent)
    , m_cellLayer(new QWidget(this))
{
    const QFont nameFont = designFont(QStringLiteral("MS Serif"), 8.25, false);
    QRect cellArea;
    for (int i = 0; i < IconsPerPage; ++i) {
        auto *cell = new IconCell(m_cellLayer);
        cell->setObjectName(QStringLiteral("Picture1"));
        cell->setProperty("index", i);
        cell->setGeometry(cellRect(i));
        cell->hide();
        m_cells[i] = cell;

        QLabel *name =
            plainLabel(m_cellLayer, QStringLiteral("Label1"), nameRect(i), Qt::AlignHCenter);
        name->setProperty("index", i);
        name->setFont(nameFont);
        name->setText(QStringLiteral("mmmmmmmm.mmm"));
        name->hide();
        m_names[i] = name;
        // The first union is with a null rectangle, which adds nothing.
        cellArea |= cellRect(i) | nameRect(i);
    }
    // The layer starts where the grid does, so that the cells keep the grid's coordinates.
    m_cellLayer->setGeometry(QRect(QPoint(0, 0), cellArea.bottomRight()));
    m_folderLine =
        plainLabel(this, QStringLiteral("Label2"), twipsRect(1320, 120, 5655, 375), Qt::AlignLeft);
    m_pageLine =
        plainLabel(this, QStringLiteral("Label3"), twipsRect(7080, 120, 3615, 375), Qt::AlignRight);
    // A status line is named by its text, which is empty until a folder is shown; the
    // description tells the two apart.
    m_folderLine->setAccessibleDescription(QStringLiteral("Folder"));
    m_pageLine->setAccessibleDescription(QStringLiteral("Page"));

    m_paintingHeld.setInterval(FrameMs);
    m_paintingHeld.setSingleShot(true);
    connect(&m_paintingHeld, &QTimer::timeout, this, &IconGrid::resumePainting);
}

void IconGrid::setName(int index, const QString &name)
{
    const QString shown = visibleName(name);
    m_names.at(index)->setText(shown);
    m_cells.at(index)->setAccessibleName(shown);
}

void IconGrid::showCell(int index)
{
    m_cells.at(index)->show();
    m_names.at(index)->show();
}

bool IconGrid::isCellShown(int index) const
{
    // Asks for the cell's own state: isVisible() would also be false for a shown cell whose layer
    // or window is hidden.
    return !m_cells.at(index)->isHidden();
}

void IconGrid::holdPainting()
{
    setUpdatesEnabled(false);
    // Starting a running timer restarts it, so holding again gives a full interval from now.
    m_paintingHeld.start();
}

void IconGrid::resumePainting()
{
    m_paintingHeld.stop();
    // Qt schedules a repaint when updates come back on, which shows the changes made meanwhile.
    setUpdatesEnabled(true);
}

IconGrid::ShownTogether::ShownTogether(IconGrid &grid)
    : m_layer(*grid.m_cellLayer)
    , m_layerWasShown(!m_layer.isHidden())
{
    m_layer.hide();
}

IconGrid::ShownTogether::~ShownTogether()
{
    // One created while another lives finds the layer already hidden and leaves showing it to the
    // outer one.
    if (m_layerWasShown)
        m_layer.show();
}

void IconGrid::clearCells()
{
    for (int i = 0; i < IconsPerPage; ++i) {
        m_cells[i]->setPicture(QImage());
        setName(i, QString());
    }
}
