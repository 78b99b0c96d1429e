#include "viewer/pixelbudget.h"

#include <algorithm>

QList<quint64> PixelBudget::hold(quint64 key, qint64 bytes)
{
    release(key);
    m_holders.append({key, bytes});
    m_held += bytes;
    QList<quint64> dropped;
    while (m_held > m_limit && m_holders.size() > 1) {
        const Holder oldest = m_holders.takeFirst();
        m_held -= oldest.bytes;
        dropped.append(oldest.key);
    }
    return dropped;
}

void PixelBudget::touch(quint64 key)
{
    const auto found = std::find_if(m_holders.begin(), m_holders.end(),
                                    [key](const Holder &holder) { return holder.key == key; });
    if (found == m_holders.end())
        return;
    const Holder holder = *found;
    m_holders.erase(found);
    m_holders.append(holder);
}

void PixelBudget::release(quint64 key)
{
    const auto found = std::find_if(m_holders.begin(), m_holders.end(),
                                    [key](const Holder &holder) { return holder.key == key; });
    if (found == m_holders.end())
        return;
    m_held -= found->bytes;
    m_holders.erase(found);
}
