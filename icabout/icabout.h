#pragma once

#include <QDialog>

class Toolkit;

// The About box: the program's title and credits beside a picture. Each opening creates it
// afresh; closing it in any way destroys it.
class icabout : public QDialog
{
    Q_OBJECT

public:
    explicit icabout(Toolkit &toolkit, QWidget *parent = nullptr);

private:
    void onPictureClicked();

    Toolkit &m_toolkit;
};
