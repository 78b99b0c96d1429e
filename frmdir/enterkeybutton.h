#pragma once

#include <QPushButton>

// A push button that Enter and the keypad's Enter press while it has the focus, as Space does,
// without making it the dialog's default button: with the focus anywhere else, Enter leaves it
// alone.
class EnterKeyButton : public QPushButton
{
    Q_OBJECT

public:
    explicit EnterKeyButton(const QString &text, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
