#pragma once

#include "tests/support/ownedprocess.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

class QDBusConnection;
class QRegularExpression;

// Display servers of a test's own, each started on demand and stopped with its object: an X
// server on a virtual screen, and Wayland compositors. None touches the display of the session
// the tests run in.

// A program a test starts and stops again, with its output kept for the failure message.
class ServerProcess
{
public:
    ServerProcess(const QString &program, const QStringList &arguments,
                  const QProcessEnvironment &environment);
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    bool isRunning() const;
    // Waits until `ready` holds, reading the output meanwhile; false when the program ended or
    // the time ran out first.
    bool waitUntil(const std::function<bool()> &ready, int milliseconds);
    // Waits until `pattern` matches the output and gives what its first group caught; empty when
    // the program ended or the time ran out first.
    QString waitForMatch(const QRegularExpression &pattern, int milliseconds);
    QString output();

private:
    OwnedProcess m_process;
    QByteArray m_output;
};

// The path of an installed program, or empty.
QString installedProgram(const QString &name);

// Xvfb on the first free display number.
class VirtualXServer
{
public:
    // `authorityFile`, when given, holds the only cookie the server lets in.
    explicit VirtualXServer(const QString &authorityFile = {});

    bool isRunning() const { return !m_display.isEmpty(); }
    QString failure() const { return m_failure; }
    QByteArray display() const { return m_display; } // ":N"
    QString output() { return m_process ? m_process->output() : QString(); }

private:
    std::unique_ptr<ServerProcess> m_process;
    QByteArray m_display;
    QString m_failure;
};

// A Wayland compositor of a test's own, with a keyboard the test types on: weston in a window of
// a VirtualXServer, typed on through that server, or mutter headless on a virtual monitor of
// 1024 x 768 (mutter 50 has no nested mode), typed on through its remote-desktop interface.
class TestCompositor
{
public:
    enum class Kind
    {
        Weston,
        Mutter
    };
    TestCompositor(Kind kind, const QString &runtimeDir);
    ~TestCompositor();

    bool isRunning() const { return m_running; }
    QString failure() const { return m_failure; }
    QByteArray waylandDisplay() const { return m_socket; }
    // The XWayland display that mutter offers its clients, and its credentials; empty for weston.
    QByteArray xwaylandDisplay() const { return m_xwaylandDisplay; }
    QString xwaylandAuthority() const;
    // Types `text`, Latin-1 characters, into the window that has the keyboard; on failure
    // `error` says why.
    bool type(const QString &text, QString &error);
    // What the compositor and the servers under it said, to explain a failure.
    QString output();

private:
    bool startWeston(QProcessEnvironment environment);
    bool startMutter(QProcessEnvironment environment);
    // Presses the key of `keysym` on mutter's remote-desktop keyboard and lets it go.
    bool tapKey(uint keysym, QString &error);

    QString m_runtimeDir;
    QByteArray m_socket;
    QByteArray m_xwaylandDisplay;
    std::unique_ptr<VirtualXServer> m_screen;
    std::unique_ptr<ServerProcess> m_bus;
    std::unique_ptr<QDBusConnection> m_busConnection;
    QString m_remoteDesktopSession;
    std::unique_ptr<ServerProcess> m_process;
    bool m_running = false;
    QString m_failure;
};
