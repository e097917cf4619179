#pragma once

// The main program's answer to the system asking it to end (SIGTERM,
// SIGINT): what its user would do with the close boxes, in every state. The
// window in front (a question, the send window) is closed as its close box
// closes it; once it has gone the rest follow, the main window last, whose
// close ends the program. A window that stays open (its user said No) holds
// the program, as it would hold the user's close; once that window has gone
// the closing goes on. Asked before the event loop runs (a start-up question
// on the screen), the closing is finished once the loop runs.
void endProgramAsItsCloseBoxesDo();

// The program's event loop, from the end of the start-up to the end of the
// program.
int runProgramLoop();
