#pragma once

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QPrinter;

// The icon a message box shows beside its text and its one OK button.
enum class MessageStyle
{
    Stop = 16,
    Exclamation = 48,
};

// Finds the printer for one sheet on the system's default destination, or none when there is
// none. It asks the print system, which may take its time or never answer: it runs on a thread of
// its own and may outlive the toolkit and every window, so it holds nothing of either.
using PrinterLookup = std::function<std::unique_ptr<QPrinter>()>;

// Everything the windows do that blocks, makes a sound, prints or depends on where the program
// was installed goes through this interface, so that tests can script it. Every call is made on
// the windows' thread; only the printer lookup that printerLookup() hands out runs elsewhere.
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

    // How the next sheet finds its printer (see PrinterLookup).
    virtual PrinterLookup printerLookup() = 0;
};
