/*
 * Waits up to ten seconds after terminate(), then kills and waits again.
 */
#include "tests/support/ownedprocess.h"

OwnedProcess::~OwnedProcess()
{
    if (state() == QProcess::NotRunning)
        return;
    terminate();
    if (!waitForFinished(10000)) {
        kill();
        waitForFinished();
    }
}
