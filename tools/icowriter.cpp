#include "tools/icowriter.h"

namespace IcoWriter {
QByteArray write(const QList<Entry> &, Type)
{
    return {};
}
QByteArray imageData(const Entry &)
{
    return {};
}
QList<QRgb> standardPalette16()
{
    return {};
}
} // namespace IcoWriter
