#include "printing/cupsjob.h"

#include "printing/handover.h"

#include <QPageLayout>

#include <cups/cups.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>

namespace {

// The successful statuses of IPP, some with a remark such as an option the printer ignored.
bool succeeded(ipp_status_t status)
{
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

struct DestinationFree
{
    void operator()(cups_dest_t *destination) const { cupsFreeDests(1, destination); }
};

struct ConnectionClose
{
    void operator()(http_t *connection) const { httpClose(connection); }
};
using Connection = std::unique_ptr<http_t, ConnectionClose>;

// How often a silent scheduler is asked about, in seconds and milliseconds.
constexpr double SilenceSeconds = 0.25;
constexpr int SilenceMs = 250;
// How long the answer to a complete document is waited for.
constexpr std::chrono::seconds AnswerPatience{5};

// What a silent scheduler is waited for: the sheet until it is given up, then, once it is handed
// over, the scheduler's answer for a while. libcups asks whenever the scheduler has been silent
// for a while: a stopped one accepts connections and then says nothing, and would otherwise hold
// the submission a minute for each request, or for ever once the document is sent.
class Waiting
{
public:
    explicit Waiting(HandoverDecision &decision)
        : m_decision(decision)
    {
    }

    bool isGivenUp() const { return m_decision.isGivenUp(); }
    // Claims the handover (see HandoverDecision); the answer's time starts then.
    bool claimHandover()
    {
        if (!m_decision.claimHandover())
            return false;
        m_answerBy = std::chrono::steady_clock::now() + AnswerPatience;
        return true;
    }
    // Whether the scheduler left the document unanswered until its time was over.
    bool answerLost() const { return m_answerLost; }

    static int stillWanted(http_t *, void *waiting)
    {
        return static_cast<Waiting *>(waiting)->stillWanted();
    }

private:
    bool stillWanted()
    {
        if (!m_answerBy)
            return !isGivenUp();
        m_answerLost = std::chrono::steady_clock::now() >= *m_answerBy;
        return !m_answerLost;
    }

    HandoverDecision &m_decision;
    std::optional<std::chrono::steady_clock::time_point> m_answerBy;
    bool m_answerLost = false;
};

// A connection of the submission's own, which stops waiting as `waiting` says. The default one
// that libcups keeps per thread waits a minute for every answer.
Connection connectFor(Waiting &waiting)
{
    Connection connection;
    while (!connection && !waiting.isGivenUp()) {
        connection.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                      1, SilenceMs, nullptr));
        if (!connection && errno != ETIMEDOUT)
            break;
    }
    if (connection)
        httpSetTimeout(connection.get(), SilenceSeconds, &Waiting::stillWanted, &waiting);
    return connection;
}

// The options of one job, freed with it.
class JobOptions
{
public:
    JobOptions() = default;
    JobOptions(const JobOptions &) = delete;
    JobOptions &operator=(const JobOptions &) = delete;
    ~JobOptions() { cupsFreeOptions(m_count, m_options); }

    // Adds an option unless it is set already.
    void add(const char *name, const char *value)
    {
        if (!cupsGetOption(name, m_count, m_options))
            m_count = cupsAddOption(name, value, m_count, &m_options);
    }

    int count() const { return m_count; }
    cups_option_t *options() const { return m_options; }

private:
    int m_count = 0;
    cups_option_t *m_options = nullptr;
};

// The paper the sheet was drawn for, then what the destination says for everything else:
// lpoptions and the queue's own defaults.
void addOptions(JobOptions &options, const QPageLayout &layout, const cups_dest_t &destination)
{
    options.add("media", layout.pageSize().key().toUtf8().constData());
    if (layout.orientation() == QPageLayout::Landscape)
        options.add("landscape", "");
    for (int i = 0; i < destination.num_options; ++i)
        options.add(destination.options[i].name, destination.options[i].value);
}

// What became of a job's document.
enum class Document
{
    Accepted,
    Refused, // after the handover: the scheduler has dropped the job
    NotHandedOver,
};

// Sends the document of job `job` and reads the scheduler's answer to it. The document is
// complete, and the job printable, only once it is finished: that is the handover, claimed first.
// A document left unanswered is complete in its job, and counts as accepted.
Document sendDocument(http_t *connection, const char *queue, int job, const QByteArray &title,
                      const QByteArray &pdf, Waiting &waiting)
{
    const bool written = cupsStartDocument(connection, queue, job, title.constData(),
                                           CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE &&
                         cupsWriteRequestData(connection, pdf.constData(), size_t(pdf.size())) ==
                             HTTP_STATUS_CONTINUE;
    if (!written || !waiting.claimHandover())
        return Document::NotHandedOver;
    const bool accepted = succeeded(cupsFinishDocument(connection, queue));
    return accepted || waiting.answerLost() ? Document::Accepted : Document::Refused;
}

} // namespace

bool submitToCups(const QString &destination, const QString &title, const QByteArray &pdf,
                  const QPageLayout &layout, HandoverDecision &decision)
{
    Waiting waiting(decision);
    const Connection connection = connectFor(waiting);
    if (!connection)
        return false;
    http_t *const http = connection.get();
    const QByteArray queue = destination.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = destination.section(QLatin1Char('/'), 1).toUtf8();
    const std::unique_ptr<cups_dest_t, DestinationFree> dest(cupsGetNamedDest(
        http, queue.constData(), instance.isEmpty() ? nullptr : instance.constData()));
    if (!dest)
        return false;
    JobOptions options;
    addOptions(options, layout, *dest);
    const QByteArray jobTitle = title.toUtf8();
    // Zero when the scheduler refuses the job, a queue that does not accept jobs among others.
    const int job =
        cupsCreateJob(http, dest->name, jobTitle.constData(), options.count(), options.options());
    if (job == 0)
        return false;
    const Document document = sendDocument(http, dest->name, job, jobTitle, pdf, waiting);
    // A job left without its document would hold up the queue until the scheduler gave up on
    // it. A sheet given up gets no answer waited for, so a silent scheduler holds nothing here.
    if (document == Document::NotHandedOver)
        cupsCancelJob2(http, dest->name, job, 0);
    return document == Document::Accepted;
}
