#include "toolkit/failurewords.h"

#include "toolkit/visiblename.h"

namespace {
constexpr int NotAnIconFile = 481;
constexpr int DamagedIconFile = 3718;
} // namespace

QString failureWords(int code, const QString &loaderText, const QString &name)
{
    const QString shown = visibleName(name);
    switch (code) {
    case NotAnIconFile:
        return QStringLiteral("Invalid icon file - ") + shown;
    case DamagedIconFile:
        return QStringLiteral("Icon file error - ") + shown;
    default:
        return loaderText + QStringLiteral(" - ") + shown;
    }
}

QString errorTitle(int code)
{
    return QStringLiteral("Error ") + QString::number(code);
}
