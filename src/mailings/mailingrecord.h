#pragma once

#include "engine/sendengine.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

class PendingRun;
struct MailingRun;

// What a program's runs are recorded as: the program that sends them (the
// source of a failed attempt) and whether a run is dated by its end, as the
// main program dates it, or by its start.
struct RunRecordRule
{
    QString program;
    bool datedByEnd = false;
};

// The one owner of the records of the runs this process sends, by the one
// rule of both sending programs: the counts, the date sent when the server
// accepted anything, and for a failed run a failed attempt, which the
// console and the scheduler show. A run is kept in a file from the moment it
// starts sending, brought up to date with every count (pendingruns.h), so
// that however the program ends it is known; once it ends it goes onto the
// mailing's row. While the system database cannot be written (another
// program holds its write lock, or it cannot be opened now) the run is tried
// again every RetryMs for as long as the program runs, and the send log and
// the send window say that it waits and why; a program that ends first
// leaves it to the next start.
class MailingRunRecorder : public QObject
{
    Q_OBJECT

  public:
    static constexpr int RetryMs = 1000;

    explicit MailingRunRecorder(QObject *parent = nullptr);
    ~MailingRunRecorder() override;

    // Records the runs of the engine, by the rule: its start, its counts as
    // they come and its end.
    void follow(SendEngine &engine, const RunRecordRule &rule);

    // A run is about to send to the addresses it selected: its record is kept
    // from now on. Why it cannot be (naming the folder of the runs and the
    // system's reason), or the empty text.
    QString begin(qint32 mailEventId, const QString &dateSent, const QString &program, qint32 addresses);
    // The counts of the running mailing so far.
    void progress(qint32 mailEventId, qint32 sent, qint32 failed);
    // Records how the run ended; true when it is on the mailing's row now,
    // false while it waits (recorded() comes once it is written).
    bool record(const MailingOutcome &outcome, const QString &dateSent, const QString &program);

  signals:
    // A line for the send window about a run's record.
    void told(const QString &line);
    // A run that waited is now on the mailing's row.
    void recorded(qint32 mailEventId);

  private:
    // The run's file with its end, kept even when the end could not be
    // written into it; none when there is no file.
    std::unique_ptr<PendingRun> endedRun(const MailingOutcome &outcome, const MailingRun &run);
    // One try to write a kept run; true once it is written, else why not.
    bool write(PendingRun &kept, QString *why = nullptr);
    void retry();
    void tell(const QString &line);

    std::map<qint32, std::unique_ptr<PendingRun>> m_running; // by mailing
    std::vector<std::unique_ptr<PendingRun>> m_kept;
    QTimer m_retry;
};

// The recorder of this process.
MailingRunRecorder &mailingRunRecorder();
