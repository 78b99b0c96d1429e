// The program as a user on a desktop meets it, set up as main() sets it up, with a script in
// place of the user: it reports what it finds on its standard output, one line at a time, for
// tst_desktopsession to check. On "keys" it waits for the test to type "xyz" on the keyboard.

#include "frmicon/frmicon.h"
#include "tests/support/modalwatcher.h"
#include "toolkit/displayplatform.h"
#include "toolkit/maximiseallowance.h"
#include "toolkit/qttoolkit.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

#include <cstdio>

namespace {
constexpr int WaitMilliseconds = 10'000;

void report(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

bool waitFor(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(WaitMilliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// How a modal dialog opened: which control has the focus, whether its window has the keyboard,
// and whether it holds the rest of the program.
void reportOpening(const QString &name, QWidget &dialog)
{
    const bool active = waitFor([&] {
        return dialog.isActiveWindow() && QApplication::focusWidget() &&
               QApplication::focusWidget()->window() == &dialog;
    });
    const QWidget *focus = QApplication::focusWidget();
    report(name + QStringLiteral(" focus=") +
           (focus ? focus->objectName() : QStringLiteral("none")) + QStringLiteral(" active=") +
           yesNo(active) + QStringLiteral(" modal=") +
           yesNo(QGuiApplication::modalWindow() == dialog.windowHandle() &&
                 dialog.windowModality() == Qt::ApplicationModal));
}

// Asks for the dialog to be maximised and normal again, as the maximise button of Qt's own frame
// does; a compositor that finds the dialog wrongly sized ends the program.
void reportMaximise(const QString &name, QWidget &dialog)
{
    const QSize fixedSize = dialog.size();
    QWindow &window = *dialog.windowHandle();
    window.setWindowStates(window.windowStates() ^ Qt::WindowMaximized);
    const bool maximised =
        waitFor([&] { return dialog.isMaximized() && dialog.size() != fixedSize; });
    window.setWindowStates(window.windowStates() ^ Qt::WindowMaximized);
    const bool restored = waitFor([&] {
        return !dialog.isMaximized() && dialog.size() == fixedSize &&
               window.minimumSize() == window.maximumSize();
    });
    report(name + QStringLiteral(" maximised=") + yesNo(maximised) + QStringLiteral(" restored=") +
           yesNo(restored));
}

void reportPosition(const QString &name, QWidget &dialog)
{
    const QPoint clientArea = dialog.mapToGlobal(QPoint(0, 0));
    report(name + QStringLiteral(" at=") + QString::number(clientArea.x()) + QLatin1Char(',') +
           QString::number(clientArea.y()));
}

void tourTheChooser(QWidget &chooser)
{
    reportOpening(QStringLiteral("chooser"), chooser);
    reportPosition(QStringLiteral("chooser"), chooser);
    auto *pathText = chooser.findChild<QLineEdit *>(QStringLiteral("TXTDir"));
    report(QStringLiteral("keys"));
    waitFor([&] { return pathText->text() == QLatin1String("xyz"); });
    report(QStringLiteral("chooser typed=") + pathText->text());
    reportMaximise(QStringLiteral("chooser"), chooser);
    chooser.findChild<QPushButton *>(QStringLiteral("CMDCancel"))->click();
}

void tourTheAboutBox(QWidget &about)
{
    reportOpening(QStringLiteral("about"), about);
    reportMaximise(QStringLiteral("about"), about);
    about.findChild<QPushButton *>(QStringLiteral("CmdOK"))->click();
}
} // namespace

int main(int argc, char *argv[])
{
    choosePreferredPlatform(argc, argv);
    QApplication app(argc, argv);
    allowFixedWindowsToMaximise(app);
    report(QStringLiteral("platform ") + QGuiApplication::platformName());

    QtToolkit toolkit;
    FrmIcon window(toolkit);
    whenModalShown(tourTheChooser);
    window.formLoad();

    whenModalShown(tourTheAboutBox);
    window.findChild<QAction *>(QStringLiteral("MNUAbout"))->trigger();

    QMetaObject::invokeMethod(
        &window, [&window] { window.findChild<QAction *>(QStringLiteral("MNUExit"))->trigger(); },
        Qt::QueuedConnection);
    const int status = app.exec();
    report(QStringLiteral("ended"));
    return status;
}
