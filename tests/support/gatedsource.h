#pragma once

#include "decoder/bytesource.h"

#include <QByteArray>
#include <QSemaphore>

#include <atomic>
#include <memory>

// Icon files on a disk that answers only when the test lets it: every read waits for a permit
// from grant(). A read that gets none within a few seconds goes on and is counted, so a window
// that waits for its reads on its own thread, where no permit can come from, fails its test
// instead of hanging it.
class ReadGate
{
public:
    // Lets `reads` more reads through.
    void grant(int reads = 1) { m_permits.release(reads); }
    // Takes back the reads granted and not yet made.
    void withhold() { m_permits.tryAcquire(m_permits.available()); }
    int reads() const { return m_reads; }
    int unanswered() const { return m_unanswered; }

    // Opens files whose reads pass this gate.
    std::unique_ptr<ByteSource> open(const QByteArray &path);

private:
    friend class GatedSource;
    void pass();

    QSemaphore m_permits;
    std::atomic<int> m_reads = 0;
    std::atomic<int> m_unanswered = 0;
};
