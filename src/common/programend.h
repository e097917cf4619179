#pragma once

#include <QString>

#include <functional>

// A program's answer to the system asking it to end (SIGTERM, SIGINT,
// SIGHUP): what its user would do with the close boxes, in every state, with
// nobody there to answer a question. The window in front (a box, a chooser,
// a wizard, the send window) is closed as its close box closes it; once it
// has gone, the next one in front; once none is left in front, the rest, the
// main window among them, whose close ends the program. A window that stays
// while its work stops (the send window's mailing, a backup's copy) is asked
// again until it has gone, and the program ends once no window is left, even
// where a window refused to close when its main window closed. Asked before
// the event loop runs (a start-up box or wizard on the screen), the start-up
// goes on with its windows closed as they come, and the program ends once
// the loop runs.
void endProgramAsItsCloseBoxesDo();

// What the program keeps of its user's typed work (a new message, a changed
// new list, a cell being edited) when the session ends, set by the program
// that has such windows: it writes the work where the next start finds it,
// saying why with reason, and touches no window. It runs first at a signal,
// before any window closes, and at the desktop's end of session.
void setTypedWorkKeeper(std::function<void(const QString &reason)> keep);
void keepTypedWork(const QString &reason);

// Work under way that the end stops for its reason as soon as the typed work
// is kept, before any window is touched: a send, whose message handed to
// the server gets its answer first and whose run is recorded; an import's
// build, whose rows are kept as a partial list. An object is registered for
// its lifetime.
class WorkUnderWay
{
  public:
    WorkUnderWay();
    virtual ~WorkUnderWay();
    WorkUnderWay(const WorkUnderWay &) = delete;
    WorkUnderWay &operator=(const WorkUnderWay &) = delete;

    // Stops the work, if it runs. Once the display has gone (displayLost())
    // it has finished on return: the event loop never runs again.
    virtual void stopForTheEnd(const QString &reason) = 0;
    // Whether the work's window would now ask before a user's close stops
    // it, and that question: true to stop.
    virtual bool asksBeforeStopping() const { return false; }
    virtual bool askToStop() { return true; }
};

// The program takes part in the desktop's session (given the session
// manager's address was taken before the application was made). At every
// save request of the session manager, whatever question is open, typed
// work is kept as at a signal; the program goes on, as the user may cancel
// the logout. Where the session manager lets it ask before a logout, the
// program asks once whether to stop work under way (a send), and a No
// cancels the logout; where it may not, it asks nothing. The session's end
// ends the program as a signal does, asking nothing. Called with the event
// loop's program; runProgramLoop leaves the session at its end.
enum class SessionRestart { IfRunning, Never };
void takePartInSessionEnd(SessionRestart restart = SessionRestart::IfRunning);

// The ends that every program showing windows shares, set up once its
// application is made (the session manager's address taken before it): a
// signal ends it as endProgramAsItsCloseBoxesDo says, it takes part in the
// desktop's session (restarted with it, or never: a run of the unattended
// sender is not started again at the next login), the questions its end
// answers are named in the error log, and runProgramLoop ends it at the
// display's loss.
void endAsEveryProgramEnds(SessionRestart restart = SessionRestart::IfRunning);

// One lives while a window is being built, its code letting the loop run (a
// message window's editor starting, its first document loading): the end
// closes the windows once it is whole, never half built, and what was typed
// into it meanwhile is kept as the window keeps it. A box in front is closed
// as ever.
class WindowBuilding
{
  public:
    WindowBuilding();
    ~WindowBuilding();
    WindowBuilding(const WindowBuilding &) = delete;
    WindowBuilding &operator=(const WindowBuilding &) = delete;
};

// The program's event loop, from the end of the start-up to the end of the
// program. Should the display go while it runs, Qt's platform plugin ends
// the process at the loop's next turn (exit), the windows still there: the
// end then runs as the plugin says so (or, failing that, on the way out) as
// at a signal, without the loop, asking
// nothing and touching no window: the typed work is kept, the work under way
// stopped and recorded, and the error log says why the program ended. The
// process then ends with the code of an end at a signal, 0.
int runProgramLoop();
