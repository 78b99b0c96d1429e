#include "toolkit/qttoolkit.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QWindow>

namespace {
QMessageBox::Icon iconFor(MessageStyle style)
{
    switch (style) {
    case MessageStyle::Stop:
        return QMessageBox::Critical;
    case MessageStyle::Exclamation:
        return QMessageBox::Warning;
    }
    Q_UNREACHABLE();
}
} // namespace

void QtToolkit::messageBox(const QString &text, MessageStyle style, const QString &title)
{
    QMessageBox box(iconFor(style), title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString QtToolkit::inputBox(const QString &prompt, const QString &title)
{
    QInputDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

void QtToolkit::showModal(QDialog &dialog)
{
    // A window shown a moment ago has the keyboard only once the compositor has answered, and
    // mutter on Wayland hands it to the main window even where its dialog came first: typed text
    // then went nowhere. So on Wayland the dialog waits until its owner has the keyboard, two
    // seconds at most; what the user types meanwhile waits too. Elsewhere an owner without the
    // keyboard means the user is in another program, or the window manager does not focus new
    // windows, and waiting would only hold the dialog back.
    const bool waitForOwner = m_opening == DialogOpening::AfterTheOwner ||
                              QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const QWidget *owner = dialog.parentWidget();
    // Events processed while waiting may destroy the owner's window, and the dialog itself.
    const QPointer<QWindow> ownerWindow =
        owner && owner->isVisible() ? owner->window()->windowHandle() : nullptr;
    const QPointer<QDialog> stillThere(&dialog);
    if (waitForOwner && ownerWindow && !ownerWindow->isActive()) {
        QTimer giveUp;
        giveUp.setSingleShot(true);
        giveUp.start(std::chrono::seconds(2));
        while (stillThere && ownerWindow && !ownerWindow->isActive() && giveUp.isActive())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
    }
    if (stillThere)
        dialog.exec();
}

void QtToolkit::beep()
{
    QApplication::beep();
}

QString programFolderOf(const QString &executableFolder, const QString &dataFolder)
{
    const QString installed = QDir::cleanPath(QDir(executableFolder).filePath(dataFolder));
    return QFileInfo(installed).isDir() ? installed : executableFolder;
}

QString QtToolkit::programFolder() const
{
    // TROVELLA_DATA_FROM_BIN is the install's data folder relative to its bin folder.
    return programFolderOf(QCoreApplication::applicationDirPath(),
                           QStringLiteral(TROVELLA_DATA_FROM_BIN));
}

PrinterLookup QtToolkit::printerLookup()
{
    return lookUpDefaultPrinter;
}

std::unique_ptr<QPrinter> lookUpDefaultPrinter()
{
    // The destination `lp` prints to: the user's lpoptions or PRINTER, else the scheduler's
    // default. Where printers are set up but none is the default, the first one serves. Without
    // any, a QPrinter would silently become a PDF writer with no file name.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        if (!printers.isEmpty())
            info = QPrinterInfo::printerInfo(printers.constFirst());
    }
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}
