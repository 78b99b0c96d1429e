#include "toolkit/qttoolkit.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>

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
    // The destination `lp` prints to: the user's lpoptions or PRINTER, else the scheduler's
    // default. Without one, a QPrinter would silently become a PDF writer with no file name.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}
