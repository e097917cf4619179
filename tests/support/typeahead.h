#pragma once

#include <QKeySequence>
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
