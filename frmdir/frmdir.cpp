#include "frmdir/frmdir.h"

FRMDir::FRMDir(FileListBox &, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FRMDir"));
}

QString FRMDir::chosenPath() const
{
    return {};
}
