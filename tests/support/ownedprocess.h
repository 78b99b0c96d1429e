#pragma once

#include <QProcess>

// A server a test starts, gone when its owner is: asked to stop when destroyed and killed when it
// does not, so that its socket, display or spool is not left for the next test.
class OwnedProcess : public QProcess
{
public:
    ~OwnedProcess() override;
};
