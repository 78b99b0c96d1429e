#pragma once

#include <QLabel>

// A picture in a thin frame that reports a click: the left button pressed on it and released
// over it, or, while it has the focus, Space pressed and released, as on a push button. The
// focus shows as a dotted ring over the frame.
class PictureBox : public QLabel
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget *parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_spaceDown = false;
};
