#pragma once

#include <QByteArray>
#include <QString>

class HandoverDecision;
class QPageLayout;

// Hands a PDF document drawn for `layout` to CUPS as one job on `destination` ("queue" or
// "queue/instance"): on paper of that size and orientation, with the destination's other options
// as `lp` would send them. True once the scheduler has accepted
// the whole document; a job it holds, or queues on a stopped printer, counts. False when the
// destination is gone, refuses jobs or the transfer fails: nothing is left queued then. False
// too when the sheet is given up (see HandoverDecision) before its document is complete: the job
// is then cancelled, and never prints. Once the document is complete its answer is waited for a
// few seconds: a scheduler that stays silent that long after taking the whole document has a
// printable job, and the sheet counts as handed over.
bool submitToCups(const QString &destination, const QString &title, const QByteArray &pdf,
                  const QPageLayout &layout, HandoverDecision &decision);
