#include "resources/resources.h"
#include "toolkit/displayplatform.h"
#include "toolkit/qttoolkit.h"
#include "viewer/viewersession.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {
constexpr char Usage[] = "usage: trovella-view FILE...\n";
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
            std::fprintf(stderr, "trovella-view: unknown option %s\n%s", argument, Usage);
            return 2;
        } else {
            paths.append(QByteArray(argument));
        }
    }
    if (paths.isEmpty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    // Desktops find the program's entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VIEWER_ID));
    // The windows open one by one: the program ends once they all have, and have been closed.
    QApplication::setQuitOnLastWindowClosed(false);
    // Every window's icon, decoded once rather than for each of a hundred windows.
    QApplication::setWindowIcon(programIcon());
    QtToolkit toolkit;
    ViewerSession session(toolkit);
    QObject::connect(&session, &ViewerSession::finished, &app, &QCoreApplication::quit);
    session.open(paths);
    return app.exec();
}
