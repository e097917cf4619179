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
