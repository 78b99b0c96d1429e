#pragma once

#include <QImage>
#include <QWidget>

// One picture cell of the grid: shows its picture at the picture's own size from the top-left
// corner, clipped to the cell, and no text. The picture carries its device pixel ratio, so an
// image loaded for a 2x screen draws at the same size, only sharper.
class IconCell : public QWidget
{
    Q_OBJECT

public:
    explicit IconCell(QWidget *parent = nullptr);

    // A null image shows no picture.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};
