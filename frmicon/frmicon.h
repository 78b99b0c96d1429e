#pragma once

#include <QMainWindow>

class Toolkit;

// The main window: a fixed grid of 56 icon cells with their file names, two status lines and
// the menu bar through which every command is reached.
class FrmIcon : public QMainWindow
{
    Q_OBJECT

public:
    explicit FrmIcon(Toolkit &toolkit, QWidget *parent = nullptr);

    // The start-up sequence: maximised, shown, then Load Icons.
    void formLoad();

private:
    Toolkit &m_toolkit;
};
