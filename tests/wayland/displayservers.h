#pragma once

#include "tests/support/ownedprocess.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

class QRegularExpression;

// Display servers of a test's own, each started on demand and stopped with its object: an X
// server on a virtual screen, and Wayland compositors nested in it. None touches the display of
// the session the tests run in.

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

private:
    std::unique_ptr<ServerProcess> m_process;
    QByteArray m_display;
    QString m_failure;
};

// A Wayland compositor shown in a window of a VirtualXServer, taking its input from there.
class NestedCompositor
{
public:
    enum class Kind
    {
        Weston,
        Mutter
    };
    NestedCompositor(Kind kind, const VirtualXServer &screen, const QString &runtimeDir);

    bool isRunning() const { return m_running; }
    QString failure() const { return m_failure; }
    QByteArray waylandDisplay() const { return m_socket; }
    // The XWayland display that mutter offers its clients, and its credentials; empty for weston.
    QByteArray xwaylandDisplay() const { return m_xwaylandDisplay; }
    QString xwaylandAuthority() const;

private:
    bool startWeston(const QProcessEnvironment &environment);
    bool startMutter(QProcessEnvironment environment);

    QString m_runtimeDir;
    QByteArray m_socket;
    QByteArray m_xwaylandDisplay;
    std::unique_ptr<ServerProcess> m_bus;
    std::unique_ptr<ServerProcess> m_process;
    bool m_running = false;
    QString m_failure;
};
