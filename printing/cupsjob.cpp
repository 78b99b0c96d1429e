#include "printing/cupsjob.h"

#include <QPageLayout>

#include <cups/cups.h>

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
bool sendDocument(const char *queue, int job, const QByteArray &title, const QByteArray &pdf)
{
    const bool written = cupsStartDocument(CUPS_HTTP_DEFAULT, queue, job, title.constData(),
                                           CUPS_FORMAT_PDF, 1) == HTTP_STATUS_CONTINUE &&
                         cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(),
                                              size_t(pdf.size())) == HTTP_STATUS_CONTINUE;
    // Finishing ends the request, also after a failed write, so the connection stays usable.
    const bool finished = succeeded(cupsFinishDocument(CUPS_HTTP_DEFAULT, queue));
    return written && finished;
}

} // namespace

bool submitToCups(const QString &destination, const QString &title, const QByteArray &pdf,
                  const QPageLayout &layout)
{
    const QByteArray queue = destination.section(QLatin1Char('/'), 0, 0).toUtf8();
    const QByteArray instance = destination.section(QLatin1Char('/'), 1).toUtf8();
    const std::unique_ptr<cups_dest_t, DestinationFree> dest(cupsGetNamedDest(
        CUPS_HTTP_DEFAULT, queue.constData(), instance.isEmpty() ? nullptr : instance.constData()));
    if (!dest)
        return false;
    JobOptions options;
    addOptions(options, layout, *dest);
    const QByteArray jobTitle = title.toUtf8();
    // Zero when the scheduler refuses the job, a queue that does not accept jobs among others.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, jobTitle.constData(),
                                  options.count(), options.options());
    if (job == 0)
        return false;
    if (sendDocument(dest->name, job, jobTitle, pdf))
        return true;
    // A job left without its document would hold up the queue until the scheduler gave up on it.
    cupsCancelJob2(CUPS_HTTP_DEFAULT, dest->name, job, 0);
    return false;
}
