#pragma once

#include "common/stores/mailingstore.h"

#include <QList>
#include <QString>

// The record of a mailing's run until it is on the mailing's row. Each run is
// kept in a file of its own in the system folder's PendingRuns folder from
// the moment it starts sending: "started, N sent so far" while its program
// sends (the program holds a lock on the file for as long as it lives), then
// how it ended. It goes onto the row once it has ended and the system
// database can be written, by its own program or, should that program end
// first (a kill, a power cut), by the next program that starts; a run whose
// program died is recorded as a failed attempt with the counts it had
// reached. A run is recorded once: its identity is written in the
// transaction that adds its counts.
class PendingRun
{
  public:
    // Keeps the start of a run of the mailing: the date its record takes
    // should it never end, its program, the counts so far and the number of
    // addresses it selected, which its counts together never exceed. Raises
    // VbError, naming the folder and the system's reason, when the file
    // cannot be made.
    PendingRun(qint32 mailEventName, const MailingRun &start, qint32 addresses);
    // Lets the file go: a run not yet written is then one whose program
    // has gone, for the next start to record.
    ~PendingRun();
    PendingRun(const PendingRun &) = delete;
    PendingRun &operator=(const PendingRun &) = delete;

    qint32 mailEventName() const { return m_mailEventName; }
    QString id() const { return m_run.id; }
    QString file() const { return m_file; }

    // The counts so far: one small write in place, nothing forced to disk,
    // so a message costs next to nothing.
    void progress(qint32 sent, qint32 failed);
    // How the run ended; the file is replaced whole. Raises VbError when it
    // cannot be, the file then keeping the counts so far: the end is still
    // what write() records, under the run's identity.
    void end(const MailingRun &run);
    // Writes the run onto its mailing's row without waiting for the write
    // lock, and removes the file once that is on the disk. False while
    // another program holds that lock; raises VbError for any other failure
    // of the database.
    bool write(Database &systemDb);

  private:
    // The system's error number when the file could not be replaced, else 0.
    int replaceFile(const QByteArray &text);
    // Says in Errors.log that the file could not be written, for that error.
    int loggedWriteFailure(int error) const;

    qint32 m_mailEventName = 0;
    MailingRun m_run;
    qint32 m_addresses = 0;
    QString m_file;
    int m_fd = -1; // open and locked while the run is kept
};

// A new run's identity, unique among the programs of every machine sharing
// the program folder.
QString newRunId(qint32 mailEventName);

// Writes onto their rows the runs whose programs have gone (ended, or cut
// short); each program calls it as it starts. A file that cannot be read as
// a run (damaged, counts above the addresses the run selected or that do
// not match their seal, or not a file a program made: a link, a pipe, a
// folder) is moved aside (its name with ".unreadable" added, a link never
// followed) and named in Errors.log, and the others are written all the
// same; the list's sent marks are put on the disk before a run that counts
// them is recorded, and a run whose list cannot be read now stays for a
// later start, with a word in Errors.log. A run of a mailing that no longer
// exists is dropped, with a word in Errors.log. A run's copy left half made
// by a program that died is removed (a folder in its place set aside). Runs
// stay kept while another program holds the database's write lock. Nothing
// is raised.
void recordLeftRuns();

// Whether any run is kept now: one under way in a program, or one that
// waits to go onto its mailing's row. Only the folder is read.
bool anyRunKept();

// Adds the runs kept for the mailings, ended or under way, to them as read
// from their rows: a run not yet written counts as recorded.
void addPendingRuns(Mailing &mailing);
void addPendingRuns(QList<Mailing> &mailings);
