#pragma once

#include "platform/sharedappendfile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The send log: one text file in the program folder that the engine of the
// main program and of every unattended sender append to. A start block names
// the mailing, one line follows per step and per exchange with the server, and
// an end block gives the totals and rates.

// The names and connection settings of a mailing, for the start block.
struct SendLogMailing
{
    QString group;
    QString message;
    QString list;
    QString deliveryOptions;
    QString server;
    int port = 25;
    QString from;
    QString productVersion; // the text after "*** Product Version:   "
};

// The counts and times of a mailing, for the end block and the window's
// statistics lines.
struct SendStatistics
{
    QDateTime start;
    QDateTime end;
    qint32 totalSent = 0;
    qint32 totalPassed = 0;
    qint32 totalFailed = 0;
    qint32 totalNotMarked = 0; // accepted, but the sent mark could not be written
    // The messages put on the wire (one for a whole block of recipients) and
    // their bytes as they went out, closing "." line aside.
    qint32 messagesOnWire = 0;
    qint64 bytesOnWire = 0;

    void countMessage(qint64 bytes);
    // The bytes of a message on the wire, the mean of the run's messages
    // (which merge fields make of different sizes); 0 when none went out.
    qint64 messageSize() const;
    qint32 elapsedSeconds() const;
    // A mailing that ended within the second it began counts as one second,
    // so the rates always have a value.
    float messagesPerSecond() const;
    float bytesPerSecond() const;
};

// The text without one trailing CR LF, or else without one trailing CR or LF.
QString szTrimCRLF(const QString &szString);

// A value from a list, a file or a stored object as it goes into one log
// line: line breaks and other control characters written as escapes ("\r",
// "\n", "\t", "\0", "\x1B", "\u0085"), so that no value can begin a line of
// its own or put a NUL into the log.
QString logValue(const QString &value);

QStringList sendLogStartBlock(const SendLogMailing &mailing, const QDateTime &start);
QStringList sendLogEndBlock(const SendStatistics &stats);
// The lines the send window shows after the end block.
QStringList sendStatisticsLines(const SendStatistics &stats);

class SendLog
{
  public:
    // The file past which the log is begun again.
    static constexpr qint64 MaxSize = 3000000;

    // Opens the log for appending (sendlog.log in the program folder unless
    // another file is named) and begins it again when it is too long.
    explicit SendLog(const QString &path = {});

    QString path() const { return m_file.path(); }

    // Writes each text as one line ended by CR LF, all in one write, to the
    // log as it is now: begun again first when it has grown past MaxSize,
    // also by another sender. Returns false when the file cannot be written.
    bool writeLines(const QStringList &lines);

  private:
    SharedAppendFile m_file;
};
