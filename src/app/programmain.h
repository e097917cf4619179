#pragma once

#include <functional>

class MainProgram;

// The main program as the system starts it: the process-wide services
// (program title, engine profile, program state, the end at a signal or a
// logout), the program folder prepared, the program built and its main
// window shown, then its loop until the end. whenShown runs once the main
// window has been shown, before the loop (a test's driver starts its work
// there). Returns the process's exit status.
int runMainProgram(int argc, char **argv, const std::function<void(MainProgram &)> &whenShown = {});
