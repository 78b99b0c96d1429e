/*
 * Runs a program to its end and gathers its cost: wall time from a steady clock, bytes read from
 * /proc, processor time from wait4(). The child is spawned, waited for, looked up in /proc while
 * its entry still exists, and reaped last; that order must stay. A failure to run, read or write
 * ends the whole process, so callers have no error to handle.
 */
#include "bench/childprocess.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const char *what, const char *path)
{
    std::fprintf(stderr, "%s: cannot %s %s\n", program_invocation_short_name, what, path);
    std::exit(1);
}

// The kernel keeps the counts of a child that has ended until it is reaped.
std::uint64_t bytesReadBy(pid_t child)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/io", int(child));
    std::FILE *io = std::fopen(path, "r");
    unsigned long long bytes = 0;
    if (!io || std::fscanf(io, "rchar: %llu", &bytes) != 1)
        fail("read", path);
    std::fclose(io);
    return bytes;
}

} // namespace

RunCost runCost(const Command &command)
{
    std::vector<char *> argv;
    for (const QByteArray &word : command)
        argv.push_back(const_cast<char *>(word.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    // posix_spawn() does not search PATH, so the first word must be the program's path. It returns
    // the error number itself.
    const int error = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    siginfo_t ended{};
    // WNOWAIT leaves the ended child a zombie, so bytesReadBy() still finds it and wait4() can
    // still collect its usage.
    if (error != 0 || ::waitid(P_PID, child, &ended, WEXITED | WNOWAIT) != 0)
        fail("run", argv[0]);
    // Taken before /proc is read, so that the reading does not count as the child's time.
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
    const std::uint64_t bytesRead = bytesReadBy(child);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child)
        fail("run", argv[0]);
    // A timeval of 1 s and 500000 µs gives 1.5.
    const auto seconds = [](const timeval &time) { return time.tv_sec + time.tv_usec / 1e6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), elapsed.count(), bytesRead,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

QByteArray writeFile(const QByteArray &path, const QByteArray &content)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        fail("write", path.constData());
    return path;
}
