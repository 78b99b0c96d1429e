#pragma once

#include <QByteArrayView>
#include <QtEndian>

// The fields of icon and bitmap files are little-endian. Callers check that the field lies
// within the data.
inline quint16 u16(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.data() + at);
}

inline quint32 u32(QByteArrayView data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.data() + at);
}
