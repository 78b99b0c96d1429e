#include "toolkit/pictureloader.h"

Picture loadPicture(const QByteArray &, qreal)
{
    return {QImage(), Picture::NotAnIconFile, QStringLiteral("Not an icon file")};
}

Picture pictureFromData(const QByteArray &, qreal)
{
    return {QImage(), Picture::NotAnIconFile, QStringLiteral("Not an icon file")};
}
