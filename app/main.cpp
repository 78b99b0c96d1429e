#include "frmicon/frmicon.h"
#include "toolkit/qttoolkit.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QtToolkit toolkit;
    FrmIcon window(toolkit);
    window.formLoad();
    return app.exec();
}
