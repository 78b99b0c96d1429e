#pragma once

#include "tests/support/ownedprocess.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A CUPS scheduler of a test's own: cupsd in the foreground with its configuration, spool, logs
// and socket in a private folder, never the system's. Stopped, by its process, when destroyed.
class CupsScheduler
{
public:
    CupsScheduler();
    CupsScheduler(const CupsScheduler &) = delete;
    CupsScheduler &operator=(const CupsScheduler &) = delete;

    // The scheduler program, or empty when CUPS is not installed.
    static QString program();

    // Starts the scheduler and waits until it answers; on failure `error` says why.
    bool start(QString &error);
    // The local socket clients reach it on: the value for CUPS_SERVER.
    QString socket() const { return m_dir.filePath(QStringLiteral("cups.sock")); }
    QString folder() const { return m_dir.path(); }
    // The scheduler's process, which a test may stop (SIGSTOP) to make a scheduler that takes
    // connections and never answers.
    qint64 processId() const { return m_cupsd.processId(); }

    // Adds a queue printing to `outputFile` through the generic PDF driver. Its jobs wait, held,
    // until release() lets one through: a file device writes each job over the one before.
    bool addHeldPdfQueue(const QString &name, const QString &outputFile, QString &error);
    // Makes the queue the scheduler's default destination, as lpadmin -d does.
    bool makeDefault(const QString &queue, QString &error) const;
    // The queue turns jobs away until it accepts them again, as cupsreject and cupsaccept do.
    bool setAccepting(const QString &queue, bool accepting, QString &error) const;
    // Stops the queue's printer, as cupsdisable does: jobs still come in and wait.
    bool pause(const QString &queue, QString &error) const;
    // Deletes the queue from the scheduler on `server`, from a process that only knows that.
    static bool deleteQueue(const QString &server, const QString &queue, QString &error);
    // The jobs not yet completed, oldest first ("queue-1", "queue-2" ...); none when the
    // scheduler cannot be asked, and `error` says why.
    std::optional<QStringList> pendingJobs(QString &error) const;
    // Lets the held job print, into its queue's file emptied first, and waits until it has
    // completed.
    bool release(const QString &job, QString &error);

    // What the scheduler's log says, to explain a failure: every error line it wrote, then its
    // last lines.
    QString logReport() const;

private:
    // Runs a CUPS client command against this scheduler.
    bool client(const QString &program, const QStringList &arguments, QString &output) const;
    // The same, again and again until it succeeds or the scheduler has had its time: one that
    // has just started may still turn the first connections away.
    bool clientRetrying(const QString &program, const QStringList &arguments,
                        QString &output) const;
    bool writeConfiguration(QString &error);
    // Sends the scheduler on `server` an administrative request about one queue.
    static bool administer(const QString &server, int operation, const QString &queue,
                           QString &error);

    QTemporaryDir m_dir;
    OwnedProcess m_cupsd;
    QHash<QString, QString> m_outputFiles; // by queue
};
