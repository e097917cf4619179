#pragma once

// The program as main() runs it, on an X display of the test's own, with a
// user's hands (the session driver), for the tests that end it as a
// desktop session ends: what the driver does, the words it says, the next
// start as the program starts, and what that start finds.
#include "app/programhometest.h"
#include "platform/timescale.h"
#include "support/owndisplay.h"
#include "support/xsmpmanager.h"

#include <QProcess>
#include <QStringList>

class SessionOnADisplay : public ProgramHomeTest
{
  protected:
    // A program folder the program has started in before, its default
    // delivery options there: the start on the display asks nothing.
    SessionOnADisplay();
    ~SessionOnADisplay() override;
    // Skips the test where Xvfb is not installed or did not start.
    void SetUp() override;

    // Starts the driver doing `scenario` (empty: a new list and a new
    // message typed), joined to the session manager whose address is given,
    // with the environment's entries `extra`. True once it says `word`.
    bool start(const QString &scenario, const QByteArray &word, const QString &sessionManager = {},
               const QStringList &extra = {});
    // Runs the test's loop until the driver says `word` (or has ended).
    bool waitForWord(const QByteArray &word, int limitMs = 120000);
    // How often the driver has said `word` so far.
    int said(const QByteArray &word);
    // Ends the X server as a session's end does.
    void endTheDisplay();
    // The program ends; what it wrote to standard error, for a failure's text.
    bool programEnds(int limitMs = 120000);
    QString standardError();

    QString errorLog() const;
    // Rows of new messages not yet saved.
    static int newMessageRows();
    static QStringList addressesOf(const QString &list);
    // The next start, as the program starts it: nothing in the way.
    void startAgain();

    OwnDisplay display;
    // A session manager for the tests that join the program to one.
    XsmpManager manager;
    QProcess program;

  private:
    void readWords();

    QList<QByteArray> m_words;
    QString m_standardError;
};
