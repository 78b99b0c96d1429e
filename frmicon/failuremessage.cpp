#include "frmicon/failuremessage.h"

#include "decoder/picture.h"
#include "pictureimage/pictureimage.h"
#include "toolkit/toolkit.h"
#include "toolkit/visiblename.h"

void showFailure(Toolkit &toolkit, const Picture &failure, const QString &name)
{
    toolkit.messageBox(errorText(failure) + QStringLiteral(" - ") + visibleName(name),
                       MessageStyle::Stop, errorTitle(failure.errorNumber()));
}

QString errorTitle(int code)
{
    return QStringLiteral("Error ") + QString::number(code);
}
