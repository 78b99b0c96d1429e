/*
 * Wraps a real file so that each read first passes the shared gate, which must outlive the sources
 * it opens; size() does not wait.
 */
#include "tests/support/gatedsource.h"

namespace {
constexpr int LongestWaitMs = 5000;
} // namespace

class GatedSource final : public ByteSource
{
public:
    GatedSource(ReadGate &gate, const QByteArray &path)
        : m_gate(gate)
        , m_file(path.toStdString())
    {
    }

    std::uint64_t size() const override { return m_file.size(); }
    Checked<Bytes> read(std::uint64_t offset, std::uint64_t count) override
    {
        m_gate.pass();
        return m_file.read(offset, count);
    }

private:
    ReadGate &m_gate;
    FileSource m_file;
};

std::unique_ptr<ByteSource> ReadGate::open(const QByteArray &path)
{
    return std::make_unique<GatedSource>(*this, path);
}

void ReadGate::pass()
{
    // A wait that times out takes no permit, yet the read still goes ahead and counts in both
    // totals.
    if (!m_permits.tryAcquire(1, LongestWaitMs))
        ++m_unanswered;
    ++m_reads;
}
