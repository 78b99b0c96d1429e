#include "frmicon/frmicon.h"

FrmIcon::FrmIcon(Toolkit &toolkit, QWidget *parent)
    : QMainWindow(parent)
    , m_toolkit(toolkit)
{
    setObjectName(QStringLiteral("FrmIcon"));
}

void FrmIcon::formLoad()
{
    showMaximized();
}
