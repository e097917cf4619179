#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// The Alt-letters a window answers at one moment: buttons, check boxes and
// choices, labels with a buddy, group boxes, tabs and, for a document window
// of the main window, the main window's menu bar (which shares the keyboard
// with it). Hidden controls (other wizard steps, other tabs) do not count.
struct AccessKeyClash
{
    QString key;          // "Alt+B"
    QStringList controls; // the controls answering it, by name or caption
};

// Letters more than one control of the window's part answers at once.
QList<AccessKeyClash> accessKeyClashes(QWidget *window);

// Choices and check boxes of the window in view that the keyboard cannot
// reach by a letter.
QStringList choicesWithoutAccessKey(QWidget *window);

// What the keyboard meets in the window, in each step of each of its stacks
// (wizard steps, tabs) in turn: clashes as "<stack> step <n> of <window>:
// Alt+B on ...", and choices without a letter. Each stack is left on the
// step it was on.
struct AccessKeyFindings
{
    QStringList clashes;
    QStringList withoutKey;
};
AccessKeyFindings accessKeysInEveryStep(QWidget *window);

// Watches every window, document window and wizard step any test shows, and
// fails the running test when two of its controls answer one Alt-letter. A
// window added later is checked as soon as a test shows it.
void watchAccessKeys();

// The watch is off while one lives: for tests that build clashes on purpose.
struct AccessKeyWatchPause
{
    AccessKeyWatchPause();
    ~AccessKeyWatchPause();
    AccessKeyWatchPause(const AccessKeyWatchPause &) = delete;
    AccessKeyWatchPause &operator=(const AccessKeyWatchPause &) = delete;
};
