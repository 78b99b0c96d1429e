#include "printing/cupsjob.h"

#include <QPageLayout>

#include <cups/cups.h>

#include <algorithm>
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

using Clock = SubmissionDeadline::clock;

// libcups asks this whenever the scheduler has been silent for a while: a scheduler that does
// not answer (a stopped one accepts connections and then says nothing) ends the submission at
// the deadline, rather than after a minute for each request.
int beforeDeadline(http_t *, void *deadline)
{
    return Clock::now() < *static_cast<const SubmissionDeadline *>(deadline);
}

// A connection of the submission's own, which gives up at the deadline. The default one that
// libcups keeps per thread waits a minute for every answer.
Connection connectBy(const SubmissionDeadline &deadline)
{
    const auto patience =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    Connection connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                                       cupsEncryption(), 1,
                                       int(std::max<qint64>(patience.count(), 1)), nullptr));
    if (connection)
        httpSetTimeout(connection.get(), 0.25, beforeDeadline,
                       const_cast<SubmissionDeadline *>(&deadline));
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

// Sends the document of job `job` and reads the scheduler's answer to it.
bool sendDocument(http_t *connection, const char *queue, int job, const QByteArray &title,
                  const QByteArray &pdf)
{
    const bool written = cupsStartDocument(connection, queue, job, title.constData(),
                                           CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE &&
                         cupsWriteRequestData(connection, pdf.constData(), size_t(pdf.size())) ==
                             HTTP_STATUS_CONTINUE;
    // Finishing ends the request, also after a failed write, so the connection stays usable.
    const bool finished = succeeded(cupsFinishDocument(connection, queue));
    return written && finished;
}

} // namespace

bool submitToCups(const QString &destination, const QString &title, const QByteArray &pdf,
                  const QPageLayout &layout, SubmissionDeadline deadline)
{
    const Connection connection = connectBy(deadline);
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
    // A sheet that got its answer only after the user was told it was not printed is taken back.
    if (sendDocument(http, dest->name, job, jobTitle, pdf) && Clock::now() < deadline)
        return true;
    // A job left without its document would hold up the queue until the scheduler gave up on it.
    cupsCancelJob2(http, dest->name, job, 0);
    return false;
}
