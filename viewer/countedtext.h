/*
 * Only a count of exactly 1 takes the singular; 0 takes the plural.
 */
#pragma once

#include <QString>

// "1 image", "2 images".
inline QString counted(qsizetype count, const QString &one, const QString &many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}
