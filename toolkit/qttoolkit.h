#pragma once

#include "toolkit/toolkit.h"

// The toolkit the program runs on: real Qt dialogs, the system beep and the default printer.
class QtToolkit final : public Toolkit
{
public:
    void messageBox(const QString &text, MessageStyle style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    void showModal(QDialog &dialog) override;
    void beep() override;
    QString programFolder() const override;
    std::unique_ptr<QPrinter> defaultPrinter() override;
};
