#include "printing/cupsjob.h"

#include "printing/handover.h"

#include <QPageLayout>

#include <cups/cups.h>

#include <cerrno>
#include <memory>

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

// libcups asks this whenever the scheduler has been silent for a while: a scheduler that does
// not answer (a stopped one accepts connections and then says nothing) ends the submission once
// the sheet is given up, rather than after a minute for each request. A sheet handed over waits
// for its answer.
int stillWanted(http_t *, void *decision)
{
    return !static_cast<const HandoverDecision *>(decision)->isGivenUp();
}

// A connection of the submission's own, which gives up with the sheet. The default one that
// libcups keeps per thread waits a minute for every answer.
Connection connectFor(HandoverDecision &decision)
{
    Connection connection;
    while (!connection && !decision.isGivenUp()) {
        connection.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                      1, SilenceMs, nullptr));
        if (!connection && errno != ETIMEDOUT)
            break;
    }
    if (connection)
        httpSetTimeout(connection.get(), SilenceSeconds, stillWanted, &decision);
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
Document sendDocument(http_t *connection, const char *queue, int job, const QByteArray &title,
                      const QByteArray &pdf, HandoverDecision &decision)
{
    const bool written = cupsStartDocument(connection, queue, job, title.constData(),
                                           CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE &&
                         cupsWriteRequestData(connection, pdf.constData(), size_t(pdf.size())) ==
                             HTTP_STATUS_CONTINUE;
    if (!written || !decision.claimHandover())
        return Document::NotHandedOver;
    return succeeded(cupsFinishDocument(connection, queue)) ? Document::Accepted
                                                            : Document::Refused;
}

} // namespace

bool submitToCups(const QString &destination, const QString &title, const QByteArray &pdf,
                  const QPageLayout &layout, HandoverDecision &decision)
{
    const Connection connection = connectFor(decision);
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
    const Document document = sendDocument(http, dest->name, job, jobTitle, pdf, decision);
    // A job left without its document would hold up the queue until the scheduler gave up on
    // it. A sheet given up gets no answer waited for, so a silent scheduler holds nothing here.
    if (document == Document::NotHandedOver)
        cupsCancelJob2(http, dest->name, job, 0);
    return document == Document::Accepted;
}
