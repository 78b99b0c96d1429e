#include "frmicon/failuremessage.h"

#include "decoder/picture.h"
#include "toolkit/toolkit.h"

void showFailure(Toolkit &toolkit, const Picture &failure, const QString &name)
{
    toolkit.messageBox(failure.errorText + QStringLiteral(" - ") + name, MessageStyle::Stop,
                       errorTitle(failure.errorCode));
}

QString errorTitle(int code)
{
    return QStringLiteral("Error ") + QString::number(code);
}
