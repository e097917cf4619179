#pragma once

#include "engine/sendengine.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class Database;

// Records how a run of a mailing ended on its row, by the one rule of both
// sending programs: the counts, the date sent (dateSent) when the server
// accepted anything, and for a failed run a failed attempt, which the
// console and the scheduler show; all in one transaction. program names the
// program that sent it. Raises VbError when the database cannot be written.
void recordMailingOutcome(Database &systemDb, const MailingOutcome &outcome, const QString &dateSent,
                          const QString &program);

// Writes the runs of mailings onto their rows, and never loses one: a run is
// kept in a file first (pendingruns.h), so that however the program ends it
// is written, at the latest by the next program that opens the system
// database. While that database cannot be written (another program holds
// its write lock) the run is tried again every RetryMs for as long as the
// program runs, and the send log and the send window say that it waits.
class MailingRunRecorder : public QObject
{
    Q_OBJECT

  public:
    static constexpr int RetryMs = 1000;

    explicit MailingRunRecorder(QObject *parent = nullptr);

    // Records the run; true when it is on the mailing's row now, false while
    // it waits (recorded() comes once it is written).
    bool record(const MailingOutcome &outcome, const QString &dateSent, const QString &program);
    // Whether a run waits to be written.
    bool waiting() const { return !m_kept.isEmpty(); }

  signals:
    // A line for the send window about a run's record.
    void told(const QString &line);
    // A run that waited is now on the mailing's row.
    void recorded(qint32 mailEventId);

  private:
    struct KeptRun
    {
        qint32 mailEventId = 0;
        QString file;
        bool failureShown = false;
    };
    // One try to write a kept run; true once it is written.
    bool write(KeptRun &run);
    void retry();
    void tell(const QString &line);

    QList<KeptRun> m_kept;
    QTimer m_retry;
};

// The recorder of this process.
MailingRunRecorder &mailingRunRecorder();
