#pragma once

#include <functional>

// Runs onRequest on the event loop's thread when the process receives
// SIGTERM or SIGINT, so a program can close as if its user had closed it.
// Set once per process.
void onTerminationRequest(std::function<void()> onRequest);
