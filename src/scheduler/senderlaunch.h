#pragma once

#include <QString>

// How the scheduler starts the unattended sender and the main program: from
// its own folder, as processes of their own that it never waits for.

// The argument text of a timed launch (the poll) and of an immediate launch
// (Send Now): the mailing number, the system database, the error-log name
// and the launch key, after one ";" that the sender drops.
QString timedSenderArguments(qint32 mailingNumber, const QString &launchKey);
QString immediateSenderArguments(qint32 mailingNumber, const QString &launchKey);

// File names of the programs the scheduler starts.
inline constexpr auto SenderProgram = "courlane";
inline constexpr auto MainProgram = "plenvox";

// Starts a program of the scheduler's folder with one argument text (none
// when empty). Tests put a recording starter in its place.
class ProgramStarter
{
  public:
    virtual ~ProgramStarter() = default;
    // True when the program started; otherwise failure says why.
    virtual bool start(const QString &program, const QString &argumentText, QString *failure) = 0;
};

// Starts programs of one folder detached, never through a shell: the whole
// argument text is one argument.
class DetachedProgramStarter : public ProgramStarter
{
  public:
    explicit DetachedProgramStarter(QString folder);
    bool start(const QString &program, const QString &argumentText, QString *failure) override;

  private:
    QString m_folder;
};
