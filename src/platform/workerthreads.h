#pragma once

#include <functional>

// Starts every thread of the process's shared pool now and keeps them for
// the life of the process. Qt paints wide areas on that pool, the socket
// library looks the mail server's name up on it, and a thread needs a
// descriptor of its own when it starts: one started once the program's
// descriptors have run out would end the program on the spot, with nothing
// written, instead of letting it end its work. False when they have not all
// started within 5 seconds: the system refused some (a limit on the user's
// processes reached, or no memory), and work given to the pool may never
// run. Those that did start are let go. The time scale leaves this limit
// whole: a busy machine may take a good part of a second to start them, and
// a sender that took that for a refusal would send nothing.
bool keepWorkerThreads();

// Runs step on one of the kept workers and waits for it as long as for the
// threads to start: false when it has not ended by then, as a step that
// starts a thread of Qt's own does when the system refuses that thread.
bool runOnWorkerWithinStartLimit(const std::function<void()> &step);

// Ends the process with the exit code at once, for a process whose threads
// were refused: the pool counts those it could not start as busy for ever,
// and the application's end would wait for them. Standard output and error
// are flushed; everything else must be written already.
[[noreturn]] void exitWithoutWorkerThreads(int code);
