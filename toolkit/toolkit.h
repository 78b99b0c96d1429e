#pragma once

#include <QString>

#include <memory>

class QDialog;
class QPrinter;

// The icon a message box shows beside its text and its one OK button.
enum class MessageStyle
{
    Stop = 16,
    Exclamation = 48,
};

// Everything the windows do that blocks, makes a sound, prints or depends on where the program
// was installed goes through this interface, so that tests can script it.
class Toolkit
{
public:
    virtual ~Toolkit() = default;

    // Shows a modal message box with one OK button and returns when it is dismissed.
    // The text is shown as plain text, never as markup.
    virtual void messageBox(const QString &text, MessageStyle style, const QString &title) = 0;

    // Shows a modal one-line input box with an empty field; returns the typed text, or an
    // empty string when the user cancels.
    virtual QString inputBox(const QString &prompt, const QString &title) = 0;

    // Shows the dialog modally and returns once it has been hidden or destroyed.
    virtual void showModal(QDialog &dialog) = 0;

    virtual void beep() = 0;

    // The folder of the files the program reads at run time: its placeholder icons.
    virtual QString programFolder() const = 0;

    // A printer for one sheet on the system's default destination, or none when there is none.
    virtual std::unique_ptr<QPrinter> defaultPrinter() = 0;
};
