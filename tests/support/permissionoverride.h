#pragma once

// The superuser opens and lists every file and folder whatever its permission bits say, so a
// test of an unreadable file proves nothing as root. These take that power away, so that such
// tests run for root as for a normal user. For a normal user they change nothing.

// While it lives, the calling thread is refused what the permission bits refuse.
class WithoutPermissionOverride
{
public:
    WithoutPermissionOverride();
    ~WithoutPermissionOverride();
    WithoutPermissionOverride(const WithoutPermissionOverride &) = delete;
    WithoutPermissionOverride &operator=(const WithoutPermissionOverride &) = delete;

    // False when the power could not be taken away: the thread still has it.
    bool holds() const { return m_holds; }

private:
    unsigned m_dropped = 0; // the capability bits to give back
    bool m_holds = false;
};

// For a child process between fork and exec: the program it runs never has the power. Uses only
// async-signal-safe calls; false when it could not be taken away.
bool dropPermissionOverrideForExec();
