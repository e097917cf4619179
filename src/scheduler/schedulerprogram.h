#pragma once

// The scheduler as its main() runs it once the application object is made:
// it makes the database access, the program starter and the controller,
// hands them to the window and runs the event loop until the scheduler
// ends. Returns the program's exit code: 1 when another scheduler runs for
// this program folder.
int runScheduler();
