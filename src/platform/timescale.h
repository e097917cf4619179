#pragma once

#include <QEventLoop>
#include <QtGlobal>

#include <functional>

// Long timer intervals (reply time-outs, minute ticks, the scheduler's poll)
// are taken through one time-scale factor, so tests run them in milliseconds.
// The factor comes from PLENVOX_TIME_SCALE (default 1) unless set here.
double timeScale();
void setTimeScale(double factor);

// An interval of a second or more, scaled; shorter intervals stay as they are
// (a 50 ms poll is already fast). 0 stays 0: a timer of 0 does not run.
int scaledInterval(qint64 milliseconds);

// Let the event loop run once, as the original run time's DoEvents did.
// Neither this nor waitUntil runs the loop once the display has gone.
void DoEvents();
// DoEvents when the loop last ran through here 10 ms ago or more: for work
// that would let it run for every line or row, whose window stays just as
// responsive this way.
void DoEventsAtIntervals();

// Runs the event loop until done() is true or limitMs (unscaled) has passed.
// A negative limit waits for done() alone. Returns done()'s last answer.
// With QEventLoop::ExcludeUserInputEvents, the user's clicks and keys reach
// their windows only once the wait is over, so no handler of theirs starts
// while a call is pending.
bool waitUntil(const std::function<bool()> &done, qint64 limitMs = -1,
               QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);
