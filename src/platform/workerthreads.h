#pragma once

// Starts every thread of the process's shared pool now and keeps them for
// the life of the process. Qt paints wide areas on that pool, and a thread
// needs a descriptor of its own when it starts: one started once the
// program's descriptors have run out would end the program on the spot,
// with nothing written, instead of letting it end its work.
void keepWorkerThreads();
