#pragma once

#include "toolkit/toolkit.h"

// The toolkit the program runs on: real Qt dialogs, the system beep and the default printer.
class QtToolkit final : public Toolkit
{
public:
    // When a modal dialog opens: as the display platform needs (see showModal), or, as on
    // Wayland, once its owner has the keyboard.
    enum class DialogOpening
    {
        AsThePlatformNeeds,
        AfterTheOwner,
    };

    explicit QtToolkit(DialogOpening opening = DialogOpening::AsThePlatformNeeds)
        : m_opening(opening)
    {
    }

    void messageBox(const QString &text, MessageStyle style, const QString &title) override;
    QString inputBox(const QString &prompt, const QString &title) override;
    void showModal(QDialog &dialog) override;
    void beep() override;
    QString programFolder() const override;
    PrinterLookup printerLookup() override;

private:
    DialogOpening m_opening;
};

// A printer for one sheet on the system's default destination, or none when there is none; it
// may be called on any thread.
std::unique_ptr<QPrinter> lookUpDefaultPrinter();

// The folder of the files the program reads at run time, for a program whose executable is in
// `executableFolder`: `dataFolder`, a path relative to it, where that folder exists (the program
// as installed, with its files in share/); else the executable's own folder (the build tree,
// where they lie beside it).
QString programFolderOf(const QString &executableFolder, const QString &dataFolder);
