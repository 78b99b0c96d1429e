#include "resources/resources.h"

QIcon programIcon()
{
    return {};
}

QByteArray builtinPlaceholder(const QString &)
{
    return {};
}
