#pragma once

#include <QList>
#include <QtGlobal>

// How many bytes of decoded pixels the open files hold together, and which of them gives its
// pixels up first when a file needs room: the one used longest ago. A file shown again decodes
// again, so the process holds a bounded amount however many files are open.
class PixelBudget
{
public:
    // The limit for the whole process: a few of the largest files a file's own cap lets decode.
    static constexpr qint64 DefaultLimit = qint64(256) * 1024 * 1024;

    explicit PixelBudget(qint64 limit = DefaultLimit)
        : m_limit(limit)
    {
    }

    // Records that the file `key` holds `bytes`, as the one used last. Returns the files that
    // must drop their pixels to keep within the limit, used longest ago first; never `key`
    // itself, which may hold more than the limit alone. They are no longer counted.
    QList<quint64> hold(quint64 key, qint64 bytes);
    // The file is used: it gives up its pixels last.
    void touch(quint64 key);
    // The file holds no pixels any longer.
    void release(quint64 key);

    qint64 bytesHeld() const { return m_held; }
    qint64 limit() const { return m_limit; }

private:
    struct Holder
    {
        quint64 key;
        qint64 bytes;
    };

    qint64 m_limit;
    qint64 m_held = 0;
    QList<Holder> m_holders; // used longest ago first
};
