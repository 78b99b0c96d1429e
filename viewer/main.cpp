#include "resources/resources.h"
#include "toolkit/displayplatform.h"
#include "toolkit/qttoolkit.h"
#include "toolkit/visiblename.h"
#include "viewer/viewerwindow.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {
constexpr char Usage[] = "usage: trovella-view [FILE...]\n";
} // namespace

int main(int argc, char *argv[])
{
    choosePreferredPlatform(argc, argv);
    // Qt takes its own options (-platform and the like) out of the arguments; the rest are files,
    // kept as bytes so that any name opens.
    QApplication app(argc, argv);
    QByteArrayList paths;
    bool options = true;
    for (int index = 1; index < argc; ++index) {
        const char *argument = argv[index];
        if (options && std::strcmp(argument, "--") == 0) {
            options = false;
        } else if (options &&
                   (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0)) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (options && argument[0] == '-' && argument[1] != '\0') {
            // Shown as codes where it holds control characters, as every name we print.
            std::fprintf(stderr, "trovella-view: unknown option %s\n%s",
                         visibleName(QString::fromLocal8Bit(argument)).toLocal8Bit().constData(),
                         Usage);
            return 2;
        } else {
            paths.append(QByteArray(argument));
        }
    }
    // Desktops find the program's entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VIEWER_ID));
    // The settings (the recent files) live in the XDG config folder, Trovella/trovella-view.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("Trovella"));
    QCoreApplication::setApplicationName(QStringLiteral("trovella-view"));
    QApplication::setWindowIcon(programIcon());
    QtToolkit toolkit;
    // Every file of one start shares the window; another start is a process of its own.
    ViewerWindow window(toolkit);
    window.show();
    window.open(paths);
    return app.exec();
}
