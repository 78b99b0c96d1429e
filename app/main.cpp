#include "frmicon/frmicon.h"
#include "resources/resources.h"
#include "toolkit/displayplatform.h"
#include "toolkit/maximiseallowance.h"
#include "toolkit/qttoolkit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    choosePreferredPlatform(argc, argv);
    QApplication app(argc, argv);
    allowFixedWindowsToMaximise(app);
    // Desktops find the program's entry and icon by this name (Wayland shows no icon without it).
    QGuiApplication::setDesktopFileName(QString::fromLatin1(ApplicationId));
    QtToolkit toolkit;
    FrmIcon window(toolkit);
    window.formLoad();
    return app.exec();
}
