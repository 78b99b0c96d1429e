#include "toolkit/qttoolkit.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QWindow>

void QtToolkit::messageBox(const QString &text, int style, const QString &title)
{
    QMessageBox box(style == StopStyle ? QMessageBox::Critical : QMessageBox::Warning, title, text,
                    QMessageBox::Ok, QApplication::activeWindow());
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
    // A window shown a moment ago is on the screen only once the compositor has answered. A
    // Wayland compositor hands the keyboard to whichever of the two windows arrives last, so the
    // dialog waits for its owner, for a while; the user's input waits with it.
    const QWidget *owner = dialog.parentWidget();
    const QWindow *ownerWindow =
        owner && owner->isVisible() ? owner->window()->windowHandle() : nullptr;
    if (ownerWindow && !ownerWindow->isActive()) {
        QTimer giveUp;
        giveUp.setSingleShot(true);
        giveUp.start(std::chrono::seconds(2));
        while (!ownerWindow->isActive() && giveUp.isActive())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
    }
    dialog.exec();
}

void QtToolkit::beep()
{
    QApplication::beep();
}

QString QtToolkit::programFolder() const
{
    return QCoreApplication::applicationDirPath();
}

std::unique_ptr<QPrinter> QtToolkit::defaultPrinter()
{
    // A QPrinter without any printer behind it silently becomes a PDF writer with no file name.
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (printers.isEmpty())
        return nullptr;
    // Where printers are set up but none is the default, the first one serves.
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        info = QPrinterInfo::printerInfo(printers.constFirst());
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}
