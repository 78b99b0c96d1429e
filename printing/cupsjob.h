#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

class QPageLayout;

// Hands a PDF document drawn for `layout` to CUPS as one job on `destination` ("queue" or
// "queue/instance"): on paper of that size and orientation, with the destination's other options
// as `lp` would send them. True once the scheduler has accepted
// the whole document; a job it holds, or queues on a stopped printer, counts. False when the
// destination is gone, refuses jobs or the transfer fails: nothing is left queued then. False
// too when the scheduler has not answered by the deadline, and then, as far as the scheduler
// lets it, nothing is left queued either.
using SubmissionDeadline = std::chrono::steady_clock::time_point;
bool submitToCups(const QString &destination, const QString &title, const QByteArray &pdf,
                  const QPageLayout &layout, SubmissionDeadline deadline);
