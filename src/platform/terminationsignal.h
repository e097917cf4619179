#pragma once

#include <QString>

#include <functional>

// Runs onRequest on the event loop's thread when the process receives
// SIGTERM, SIGINT or SIGHUP (a logout, a shutdown, Ctrl-C), so a program can
// close as if its user had closed it. Set once per process.
void onTerminationRequest(std::function<void()> onRequest);

// Whether the system has asked this process to end: the program is closing
// for it, and no one is there to answer a question.
bool terminationRequested();

// Why the program ends, for its logs: "The program was asked to end
// (SIGTERM)."
QString terminationReason();

// The name under which a window's unsaved work is kept when the program ends
// for the system: "Untitled Message 1 (kept 2026-12-14 17.45)", with a number
// after it while taken() says the name is taken. The time has no colon, as a
// list's name is its file's name too.
QString keptWorkName(const QString &name, const std::function<bool(const QString &)> &taken);
