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
// The stamp the window system gives a key typed now.
ulong keyClock();
// Keys typed at once after a pause in typing: stamped a typing pause after
// every key typed so far, queued the same way.
void typeAfterAPause(QWindow *window, const QString &text);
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
