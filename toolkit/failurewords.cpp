/*
 * Words a failed file's message from its code, with the name passed through visibleName first. The
 * codes with wording of their own appear again in hasOwnFailureWords, so the two lists must change
 * together.
 */
#include "toolkit/failurewords.h"

#include "decoder/picture.h"
#include "toolkit/visiblename.h"

QString failureWords(int code, const QString &loaderText, const QString &name)
{
    const QString shown = visibleName(name);
    switch (ErrorCode(code)) {
    case ErrorCode::NotAnIconFile:
        return QStringLiteral("Invalid icon file - ") + shown;
    case ErrorCode::DamagedIconFile:
        return QStringLiteral("Icon file error - ") + shown;
    default:
        return loaderText + QStringLiteral(" - ") + shown;
    }
}

bool hasOwnFailureWords(int code)
{
    return code == int(ErrorCode::NotAnIconFile) || code == int(ErrorCode::DamagedIconFile);
}

QString errorTitle(int code)
{
    return QStringLiteral("Error ") + QString::number(code);
}
