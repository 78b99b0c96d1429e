/*
 * Runs a private cupsd out of a temporary folder and drives it through the CUPS command-line
 * clients or, for a few operations, through IPP requests. start() comes first: it writes the
 * configuration, has cupsd check it, launches the daemon and waits until lpstat gets an answer.
 * Queues are then added with their jobs held; pendingJobs() lists what waits, and release() lets
 * one job print into the queue's output file and waits for it to complete. Failures come back as
 * false or nullopt, with a message in the error argument.
 */
#include "tests/printing/cupsscheduler.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The PPD of cups-filters' generic PDF printer: the scheduler passes the PDF on as it is.
const QString GenericPdfPpd =
    QStringLiteral("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd");

// Bounds each wait for a process, the retries of clientRetrying() and the HTTP connection;
// release() allows a job three times this, 60 seconds.
constexpr int AnswerMilliseconds = 20000;

// Truncates a file that is already there, so an empty text both creates a file and empties one;
// addHeldPdfQueue() and release() use it that way.
bool writeFile(const QString &path, const QString &text, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

// Filters run as an unprivileged user: they must be able to reach what is in the folder.
bool makeReachable(const QString &path)
{
    // This is mode 0755: other users may list and enter the folder, but only its owner may create
    // files in it.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                           QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
}

// Who the scheduler runs its filters as: as root it must be told to drop to "lp"; anyone else
// runs them as themselves.
QString identity()
{
    if (geteuid() == 0)
        return QStringLiteral("User lp\nGroup lp\nSystemGroup root\n");
    const passwd *user = getpwuid(geteuid());
    const group *primary = getgrgid(getegid());
    // An empty result is no error to the caller: cups-files.conf then just goes without these
    // lines.
    if (!user || !primary)
        return {};
    // The two-argument arg() fills all places in one pass, so a percent sign in the user name is
    // not taken for a placeholder. The primary group goes into both Group and SystemGroup.
    return QStringLiteral("User %1\nGroup %2\nSystemGroup %2\n")
        .arg(QString::fromLocal8Bit(user->pw_name), QString::fromLocal8Bit(primary->gr_name));
}

// A CUPS program by its name, or empty when it is not installed. The scheduler and lpadmin live
// in sbin folders, which only root has on its PATH.
QString findCupsProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // Given a list of folders, findExecutable() searches only those, so this is a second search
    // and a program on PATH wins.
    return QStandardPaths::findExecutable(name,
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

} // namespace

CupsScheduler::CupsScheduler() = default;

// Empty when cupsd is neither on PATH nor in the sbin folders.
QString CupsScheduler::program()
{
    return findCupsProgram(QStringLiteral("cupsd"));
}

// Makes the folders before the two files that refer to them. QDir::mkdir() fails for a folder that
// already exists, so this can succeed only once for each object, and so can start().
bool CupsScheduler::writeConfiguration(QString &error)
{
    const QString root = m_dir.path();
    if (!makeReachable(root)) {
        error = QStringLiteral("cannot open up ") + root;
        return false;
    }
    // All but "log" are named by a directive of their own below; "log" holds the three log files
    // and also the standard output that start() redirects. A name changed here must change there
    // too.
    for (const char *name : {"spool", "cache", "state", "log", "tmp"}) {
        const QString path = m_dir.filePath(QLatin1String(name));
        if (!QDir().mkdir(path) || !makeReachable(path)) {
            error = QStringLiteral("cannot create ") + path;
            return false;
        }
    }
    // Filters of every user write their temporary files here.
    if (chmod(QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))).constData(), 01777) != 0) {
        error = QStringLiteral("cannot open up the scheduler's temporary folder");
        return false;
    }

    // FileDevice lets a queue print to a file: URI, which addHeldPdfQueue() relies on. The
    // identity lines are appended after arg() has run, so nothing in them is substituted.
    const QString files = QStringLiteral("ServerRoot %1\n"
                                         "RequestRoot %1/spool\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/state\n"
                                         "TempDir %1/tmp\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\n"
                                         "Printcap %1/printcap\n"
                                         "FileDevice Yes\n")
                              .arg(root) +
                          identity();
    // Anyone on the private socket may do anything: the folder is the test's own.
    const QString scheduler = QStringLiteral("Listen %1\n"
                                             "LogLevel debug\n"
                                             "Browsing No\n"
                                             "WebInterface No\n"
                                             "DefaultAuthType None\n"
                                             "<Location />\n"
                                             "  Order allow,deny\n"
                                             "  Allow all\n"
                                             "</Location>\n"
                                             "<Policy default>\n"
                                             "  <Limit All>\n"
                                             "    Order deny,allow\n"
                                             "  </Limit>\n"
                                             "</Policy>\n")
                                  .arg(socket());
    return writeFile(m_dir.filePath(QStringLiteral("cups-files.conf")), files, error) &&
           writeFile(m_dir.filePath(QStringLiteral("cupsd.conf")), scheduler, error);
}

bool CupsScheduler::start(QString &error)
{
    if (!m_dir.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!writeConfiguration(error))
        return false;
    // The check and the real run share these arguments, so the configuration that was tested is
    // the one that is used.
    const QStringList arguments{QStringLiteral("-c"), m_dir.filePath(QStringLiteral("cupsd.conf")),
                                QStringLiteral("-s"),
                                m_dir.filePath(QStringLiteral("cups-files.conf"))};
    // With -t cupsd only tests its configuration and exits. The channels are merged so that its
    // complaint ends up in the error message.
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(program(), QStringList{QStringLiteral("-t")} + arguments);
    if (!check.waitForFinished(AnswerMilliseconds) || check.exitCode() != 0) {
        error = QStringLiteral("cupsd rejects its configuration: ") +
                QString::fromLocal8Bit(check.readAll());
        return false;
    }

    // cupsd's standard error shows up among the test's own, while its standard output goes to the
    // log folder, which writeConfiguration() must have made by now.
    m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_cupsd.setStandardOutputFile(m_dir.filePath(QStringLiteral("log/stdout")));
    // With -f cupsd stays in the foreground, so m_cupsd is the daemon itself and its state tells
    // clientRetrying() whether to go on.
    m_cupsd.start(program(), QStringList{QStringLiteral("-f")} + arguments);
    if (!m_cupsd.waitForStarted(AnswerMilliseconds)) {
        error = QStringLiteral("cupsd does not start: ") + m_cupsd.errorString();
        return false;
    }
    // A started process need not be listening yet, so lpstat is repeated until it succeeds; only
    // then can other clients count on an answer.
    QString output;
    if (!clientRetrying(QStringLiteral("lpstat"), {QStringLiteral("-r")}, output)) {
        error = QStringLiteral("cupsd does not answer on ") + socket() + QLatin1Char('\n') +
                logReport();
        return false;
    }
    return true;
}

// Runs the command at least once, then again every 50 ms until it succeeds, the deadline passes or
// cupsd is no longer running. The deadline is looked at only between tries, and one try may itself
// take 20 seconds, so a call can last nearly twice that. Output is that of the last try. The
// command must bear being repeated, as the lpadmin calls here do.
bool CupsScheduler::clientRetrying(const QString &program, const QStringList &arguments,
                                   QString &output) const
{
    QDeadlineTimer deadline(AnswerMilliseconds);
    while (!client(program, arguments, output)) {
        if (deadline.hasExpired() || m_cupsd.state() != QProcess::Running)
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool CupsScheduler::client(const QString &program, const QStringList &arguments,
                           QString &output) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString path = findCupsProgram(program);
    if (path.isEmpty()) {
        output = program + QStringLiteral(" is not installed");
        return false;
    }
    // The -h option goes ahead of the command's own arguments, so that they act on this scheduler
    // and not on the system's default one.
    process.start(path, QStringList{QStringLiteral("-h"), socket()} + arguments);
    const bool finished = process.waitForFinished(AnswerMilliseconds);
    // Read even after a failure or a timeout, because callers put this text into their error
    // message.
    output = QString::fromLocal8Bit(process.readAll());
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool CupsScheduler::addHeldPdfQueue(const QString &name, const QString &outputFile, QString &error)
{
    if (!QFile::exists(GenericPdfPpd)) {
        error = GenericPdfPpd + QStringLiteral(" is missing (Debian package cups-filters)");
        return false;
    }
    // A file device's file must be there: CUPS 2.4.18 and later neither create nor empty it.
    if (!writeFile(outputFile, QString(), error))
        return false;
    // release() looks the file up by the queue name it takes from the job's name.
    m_outputFiles.insert(name, outputFile);
    // After -p, the -E option enables the queue and makes it accept jobs; before it, it would ask
    // for encryption. The hold default keeps each new job pending until release() resumes it.
    QString output;
    // The driver is given as a file: the scheduler's driver lister is not needed for it.
    if (!clientRetrying(QStringLiteral("lpadmin"),
                        {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                         QStringLiteral("file://") + outputFile, QStringLiteral("-P"),
                         GenericPdfPpd, QStringLiteral("-o"),
                         QStringLiteral("job-hold-until-default=indefinite")},
                        output)) {
        error = QStringLiteral("lpadmin: ") + output;
        return false;
    }
    return true;
}

// A lasting refusal, such as for a queue that does not exist, is retried like any other failure
// and so reported only when the time is up.
bool CupsScheduler::makeDefault(const QString &queue, QString &error) const
{
    QString output;
    if (!clientRetrying(QStringLiteral("lpadmin"), {QStringLiteral("-d"), queue}, output)) {
        error = QStringLiteral("lpadmin: ") + output;
        return false;
    }
    return true;
}

// Sends one IPP operation that needs no attributes beyond the queue's URI and the user's name. It
// uses nothing of the object, so the server may be another scheduler than this one.
bool CupsScheduler::administer(const QString &server, int operation, const QString &queue,
                               QString &error)
{
    http_t *http = httpConnect2(QFile::encodeName(server).constData(), 0, nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, AnswerMilliseconds, nullptr);
    if (!http) {
        error = QStringLiteral("cannot reach the scheduler on ") + server;
        return false;
    }
    ipp_t *request = ippNewRequest(ipp_op_t(operation));
    // The host in the URI only completes the queue's name; the connection decides which scheduler
    // is asked. The queue name goes in unescaped, so it must hold only characters a URI allows.
    const QByteArray uri = "ipp://localhost/printers/" + queue.toUtf8();
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    // cupsDoRequest() frees the request itself, so only the response is left to delete.
    ippDelete(cupsDoRequest(http, request, "/admin/"));
    httpClose(http);
    // The successful IPP statuses are the lowest numbers and end with this one, so a success with
    // remarks, such as ignored attributes, passes too.
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        error = QString::fromUtf8(cupsLastErrorString());
        return false;
    }
    return true;
}

// Decides only whether new jobs are taken; jobs already in the queue stay there.
bool CupsScheduler::setAccepting(const QString &queue, bool accepting, QString &error) const
{
    return administer(socket(), accepting ? IPP_OP_CUPS_ACCEPT_JOBS : IPP_OP_CUPS_REJECT_JOBS,
                      queue, error);
}

// Stops the queue from printing, but it still takes new jobs, unlike setAccepting() with false.
bool CupsScheduler::pause(const QString &queue, QString &error) const
{
    return administer(socket(), IPP_OP_PAUSE_PRINTER, queue, error);
}

bool CupsScheduler::deleteQueue(const QString &server, const QString &queue, QString &error)
{
    return administer(server, IPP_OP_CUPS_DELETE_PRINTER, queue, error);
}

// An empty list means that no job waits; nullopt means that lpstat failed. It asks once, without
// retrying.
std::optional<QStringList> CupsScheduler::pendingJobs(QString &error) const
{
    QString output;
    if (!client(QStringLiteral("lpstat"),
                {QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o")},
                output)) {
        error = QStringLiteral("lpstat: ") + output;
        return std::nullopt;
    }
    QStringList jobs;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        jobs.append(line.section(QLatin1Char(' '), 0, 0));
    // Job names end in their number, which counts up in the order they came in.
    std::sort(jobs.begin(), jobs.end(), [](const QString &a, const QString &b) {
        // Compares the number after the last dash as a number: "a-9" comes before "a-10", which a
        // comparison of text would reverse. Queue names may hold dashes themselves.
        return a.section(QLatin1Char('-'), -1).toInt() < b.section(QLatin1Char('-'), -1).toInt();
    });
    return jobs;
}

// The queue is the job's name without its last part: "my-queue-12" gives "my-queue". A queue that
// addHeldPdfQueue() did not add has no file recorded, so the empty path cannot be opened and the
// call fails before the job is touched.
bool CupsScheduler::release(const QString &job, QString &error)
{
    // The job writes over the start of its file only, so no sheet before it may be left there.
    if (!writeFile(m_outputFiles.value(job.section(QLatin1Char('-'), 0, -2)), QString(), error))
        return false;
    QString output;
    if (!client(QStringLiteral("lp"),
                {QStringLiteral("-i"), job, QStringLiteral("-H"), QStringLiteral("resume")},
                output)) {
        error = QStringLiteral("lp: ") + output;
        return false;
    }
    // lp returns once the hold is lifted, while the printing still goes on, so the list of
    // completed jobs is polled until the job shows up.
    QDeadlineTimer deadline(AnswerMilliseconds * 3);
    while (!deadline.hasExpired()) {
        // The result is not checked: after a failed call no line matches and the next round asks
        // again.
        client(QStringLiteral("lpstat"),
               {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o")}, output);
        // The whole first word must match, or "a-1" would be found in the line of "a-12".
        for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.section(QLatin1Char(' '), 0, 0) == job)
                return true;
        QThread::msleep(100);
    }
    error = job + QStringLiteral(" did not complete\n") + logReport();
    return false;
}

QString CupsScheduler::logReport() const
{
    QFile log(m_dir.filePath(QStringLiteral("log/error_log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(cupsd wrote no log)");
    const QList<QByteArray> lines = log.readAll().split('\n');
    QByteArrayList errors;
    // In cupsd's log the first letter of a line is its level, E for errors. They are gathered from
    // the whole log, since at debug level they may lie far above its last lines.
    for (const QByteArray &line : lines)
        if (line.startsWith("E "))
            errors.append(line);
    // Starts 20 entries from the end, or at the first when there are fewer: 150 entries start at
    // index 130, 12 at 0. A final newline leaves an empty entry that counts as one of them.
    const QByteArrayList tail = lines.mid(qMax(0, int(lines.size()) - 20));
    return QStringLiteral("cupsd's errors:\n") +
           (errors.isEmpty() ? QStringLiteral("(none)")
                             : QString::fromLocal8Bit(errors.join('\n'))) +
           QStringLiteral("\nthe end of its log:\n") + QString::fromLocal8Bit(tail.join('\n'));
}
