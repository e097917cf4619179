#pragma once

#include <QProcess>

#include <csignal>

// Sends a signal to a process a test started; false once it has ended. An
// ended process's id reads 0, and kill() with 0 would signal the test's
// whole process group (ctest and the shell that runs it included).
inline bool signalProcess(const QProcess &process, int signal)
{
    const qint64 pid = process.processId();
    return pid > 0 && ::kill(pid_t(pid), signal) == 0;
}
