#include "toolkit/paths.h"

QString joinPath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char(PathSeparator) + name;
}

QByteArray joinPath(const QByteArray &folder, const QByteArray &name)
{
    return folder + PathSeparator + name;
}
