#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// A program and its arguments, as the system takes them.
using Command = QList<QByteArray>;

// What one child process cost: its user and system time and the time it took from start to end,
// in seconds, and the bytes it read through system calls (the kernel's rchar, which counts reads
// from files, pipes and the kernel's own files alike, not what a mapping pages in).
struct RunCost
{
    double cpu = 0;
    double elapsed = 0;
    std::uint64_t bytesRead = 0;
    int exitStatus = 0; // -1 when a signal ended it
};

// Runs a child process with no input and its output thrown away. Exits the benchmark when the
// program cannot be run at all.
RunCost runCost(const Command &command);

// Writes a file, or exits the benchmark.
QByteArray writeFile(const QByteArray &path, const QByteArray &content);
