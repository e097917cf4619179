#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QWindow;

// Keys typed while the program is busy, as the window system hands them
// over: queued, and delivered when the program's loop next takes the
// user's input, to whatever has the focus then. Plain typing, Tab ('\t')
// and Return ('\r') (a key with Alt or Ctrl is matched against the
// shortcuts at once).
void typeAhead(QWindow *window, const QString &text);
// One key, with its modifiers, queued the same way.
void typeAhead(QWindow *window, QKeyCombination key);
// Keys stamped as the window system stamps them: the first at `at` (in
// milliseconds), each next one `apart` later, queued the same way. Returns
// the stamp of the last.
ulong typeAheadAt(QWindow *window, const QString &text, ulong at, ulong apart);
ulong typeAheadAt(QWindow *window, const QList<QKeyCombination> &keys, ulong at, ulong apart);
// A key held down, as X sends it: pressed at `at`, repeated from `delay`
// after that every `interval` (each repeat a release and a press with one
// stamp, which Qt marks as repeated when `marked`) and released `heldFor`
// after the press. The repeats and the release go to `heldOver` when the
// window the key was pressed in has gone by then (null: that window).
// Queued the same way; returns the stamp of the release.
struct HeldKey
{
    Qt::Key key = Qt::Key_Return;
    ulong heldFor = 2000;
    bool marked = true;
    ulong delay = 660;
    ulong interval = 40;
};
ulong holdKeyAt(QWindow *window, const HeldKey &held, ulong at, QWindow *heldOver = nullptr);
// The repeats and the release of a key pressed at `pressedAt` and held on,
// sent to `window` (the window that has the keyboard meanwhile), queued the
// same way; returns the stamp of the release.
ulong holdOnKeyAt(QWindow *window, const HeldKey &held, ulong pressedAt);
// The press alone, or the release alone, of a key, stamped `at` (0 for one
// sent without a time), queued the same way.
void pressKeyAt(QWindow *window, Qt::Key key, ulong at);
void releaseKeyAt(QWindow *window, Qt::Key key, ulong at);
// Keys another program sends to a window without a time (an on-screen
// keyboard, a tool that sends keys): stamped 0, queued the same way; Qt
// marks such a key as repeated when it follows the same key at once.
void sendKeys(QWindow *window, const QString &text, bool markedRepeated = false);
// The stamp the window system gives a key typed now: never before a key
// stamped so far.
ulong keyClock();
// The stamp of a key typed a typing pause after every key typed so far.
ulong afterATypingPause();
// Presses a key (and holds it) after a pause in typing, and hands the press
// to the program; returns its stamp.
ulong pressAfterAPause(QWindow *window, Qt::Key key);
// Keys typed at once after a pause in typing: stamped a typing pause after
// every key typed so far, queued the same way.
void typeAfterAPause(QWindow *window, const QString &text);
// Lets the typing pause, for keys sent without a time: they are timed by
// their arrival, so the pause is a real one. False if it never came.
bool letTheTypingPause();
// Whether every key typed ahead has been handed to the program.
bool typedAheadDelivered();

// Types ahead once the command of `keys` (a shortcut, or a key such as a
// box's Return) starts: the keys are queued the first time its work lets
// the loop run.
class TypedWhileBusy : public QObject
{
  public:
    TypedWhileBusy(QWindow *window, const QKeySequence &keys, const QString &text);

    // Whether the keys have been queued.
    bool typed() const { return m_typed; }

  protected:
    bool eventFilter(QObject *, QEvent *event) override;

  private:
    QWindow *m_window;
    QKeySequence m_keys;
    QString m_text;
    bool m_typed = false;
};
