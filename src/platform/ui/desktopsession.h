#pragma once

#include <functional>

// The program's part in the desktop's session, as the X session manager's
// protocol (XSMP) has it: the session manager asks the program to save (at
// a logout, before it ends the session, or at a checkpoint), may let it ask
// its user something then, and says when the session ends ("die") or when
// the user, or another program, has cancelled the logout. The program speaks it itself, not
// through Qt's platform plugin, whose part cannot tell a save for a logout
// from a checkpoint, nor the session's end from the program's own quit, and
// whose connection, once the session manager has closed it, ends the process.
struct DesktopSessionCalls
{
    // Save what the user would lose: asked at every save request, whatever
    // the program is showing, before any question.
    std::function<void()> save;
    // Whether the program has something to ask before a logout goes on (work
    // the session's end would stop).
    std::function<bool()> wantsToAsk;
    // Asks it, once, while the session manager lets the program ask: true
    // lets the logout go on, false cancels it.
    std::function<bool()> ask;
    // The logout has been cancelled: the question, if open, goes away
    // unanswered, and what it asked about goes on.
    std::function<void()> stopAsking;
    // The session ends: the program ends.
    std::function<void()> end;
    // Whether the session manager may start the program again with the
    // session (at the next login), once it ran when the session ended.
    bool restartWithTheSession = true;
};

// Takes the session manager's address out of the environment, before the
// application object is made: Qt's platform plugin then does not join the
// session, nor do the programs this one starts.
void takeDesktopSessionAddress();

// Joins the session whose address was taken, if there was one. The loss of
// the session manager's connection ends nothing: the program goes on
// outside the session.
void joinDesktopSession(DesktopSessionCalls calls);

// Leaves the session: the program is ending.
void leaveDesktopSession();
