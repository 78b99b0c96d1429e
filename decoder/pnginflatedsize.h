#pragma once

#include <QByteArrayView>

#include <optional>

namespace Png {

// How many bytes a zlib stream inflates to, stopping as soon as the count passes `limit`. Gives
// nothing for a corrupt stream (its checksum included) or one longer than `limit`; a stream cut
// short counts up to where it stops.
//
// Qt's PNG reader inflates whatever follows an image's last row to reach the stream's end, so
// a small file could keep it busy for seconds; this bounds that work by the image's own size.
std::optional<quint64> inflatedSize(QByteArrayView zlibStream, quint64 limit);

} // namespace Png
