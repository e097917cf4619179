#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <functional>

// Runs onRequest on the event loop's thread when the process receives
// SIGTERM, SIGINT or SIGHUP (a logout, a shutdown, Ctrl-C), so a program can
// close as if its user had closed it. Set once per process.
void onTerminationRequest(std::function<void()> onRequest);

// The desktop's session manager says the session ends (its "die" at a
// logout): the program ends as at a signal, through the same request.
void requestEndForTheDesktopSession();

// Whether the system has asked this process to end: the program is closing
// for it, and no one is there to answer a question.
bool terminationRequested();

// Why the program ends, for its logs, after what began its end first: "The
// program was asked to end (SIGTERM).", "The desktop session is ending." or
// "The display was lost."
QString terminationReason();

// The display has gone, and the program with it: from now on the program
// is ending for the system, with nobody there to answer, and its event loop
// never runs again: what it still does, it does at once, without the loop.
void noteDisplayLost();
bool displayLost();

// How often SIGTERM, SIGINT or SIGHUP has come so far.
int terminationSignalsSoFar();
// Waits, without the event loop, until the descriptor can be read (bytes
// came, or its peer closed): false once the deadline has passed, or once
// more signals have come than signalsBefore (terminationSignalsSoFar() as
// the wait began: the signals that began the end it is part of, a
// session's end sending its signals as it takes the display, do not end it).
bool waitUntilReadable(int descriptor, QDeadlineTimer deadline, int signalsBefore);

// Why typed work is kept when the desktop's session manager says the
// session is ending (a logout): "The desktop session is ending."
QString sessionEndReason();

// Why a fatal signal ends the program: "The program ended on a fatal error
// (SIGSEGV)."
QString fatalSignalReason(int signal);

// What the process leaves when a fatal signal ends it: a line for standard
// error, and a record for a log file around the moment of the end, which the
// handler writes as formatGeneralDate writes it.
struct FatalSignalWord
{
    QByteArray output;
    QByteArray recordBeforeDate;
    QByteArray recordAfterDate;
};

// From now on a fatal signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE: a crash;
// SIGABRT: a fatal error or an abort) writes the word that wordFor made, at
// this call, from its fatalSignalReason(): to standard error, and appended
// in one write to the file logPath (not followed when a link, never waited
// for when a pipe). Then the signal ends the process as it would have, with
// its exit status and its core dump. Set once per process.
void leaveWordOnFatalSignals(const QString &logPath,
                             const std::function<FatalSignalWord(const QString &reason)> &wordFor);

// A write to an output whose reader has gone (standard output or error a
// pipe that was closed) fails instead of ending the process without a word
// (SIGPIPE), as it does once the editor's browser engine runs.
void keepRunningWhenOutputCloses();

// The name under which a window's unsaved work is kept when the program ends
// for the system: "Untitled Message 1 (kept 2026-12-14 17.45)", with a number
// after it while taken() says the name is taken. The time has no colon, as a
// list's name is its file's name too.
QString keptWorkName(const QString &name, const std::function<bool(const QString &)> &taken);
