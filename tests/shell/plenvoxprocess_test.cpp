#include "platform/apppath.h"
#include "platform/profile.h"
#include "platform/timescale.h"
#include "support/processsignal.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kApp = QStringLiteral("ApplicationDefaults");

// Runs build/bin/plenvox on a program folder, headless and unattended.
class PlenvoxProcess
{
  public:
    // With windows, prompts shows the program's boxes as a user sees them
    // (nobody answers them); without, they go to standard error.
    // A standard error that is not a pipe to the test (stderrFd >= 0) is
    // that descriptor.
    explicit PlenvoxProcess(const QString &home, bool windows = false, int stderrFd = -1)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PLENVOX_HOME", home);
        if (!windows)
            env.insert("PLENVOX_PROMPTS", "stderr");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        // A crash the tests cause leaves no core file behind.
        process.setChildProcessModifier([stderrFd] {
            const rlimit none = {0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            if (stderrFd >= 0)
                ::dup2(stderrFd, STDERR_FILENO);
        });
        process.start(binPath("plenvox"), {});
    }
    ~PlenvoxProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(30000);
        }
    }

    // Waits until the program holds its lock, that is until it has taken the
    // program folder and set up its handling of SIGTERM.
    bool waitForLock(const QString &home)
    {
        const QString lock = home + "/system/plenvox.lock";
        waitUntil([&] { return QFile::exists(lock) || process.state() == QProcess::NotRunning; }, 60000);
        return QFile::exists(lock) && process.state() == QProcess::Running;
    }
    bool terminateAndWait()
    {
        return signalProcess(process, SIGTERM) && process.waitForFinished(60000);
    }
    QString errors() { return QString::fromUtf8(process.readAllStandardError()); }

    QProcess process;
};

TEST(PlenvoxProcess, StartsOnAnEmptyFolderAndClosesCleanlyOnSigterm)
{
    TestHome home;
    const mode_t usualMask = umask(022); // what a desktop session usually has
    {
        PlenvoxProcess plenvox(home.path());
        ASSERT_TRUE(plenvox.waitForLock(home.path())) << plenvox.errors().toStdString();
        ASSERT_TRUE(plenvox.terminateAndWait());
        EXPECT_EQ(plenvox.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(plenvox.process.exitCode(), 0);
        const QString errors = plenvox.errors();
        EXPECT_TRUE(errors.contains("PROMPT Plenvox HTML: Plenvox is now creating the main database"))
            << errors.toStdString();
    }
    const QString ini = home.file("Plenvox.ini");
    EXPECT_EQ(Profile::readString(ini, kApp, "MailEventProfile"), QStringLiteral("Default Mail Event"));
    // Written at close.
    for (const char *key : {"MainWinLeft", "MainWinTop", "MainWinState"})
        EXPECT_TRUE(Profile::readString(ini, "Defaults", key).has_value()) << key;
    for (const char *key : {"MainWinWidth", "MainWinHeight"})
        EXPECT_GT(Profile::readString(ini, "Defaults", key).value_or("0").toDouble(), 0) << key;
    EXPECT_EQ(Profile::readString(ini, kApp, "GroupMailBlockSize"), QStringLiteral("10"));
    EXPECT_EQ(Profile::readString(ini, kApp, "StartMaximized"), QStringLiteral("0"));
    EXPECT_EQ(Profile::readString(ini, kApp, "WordWrapSize"), QStringLiteral("0"));
    EXPECT_TRUE(QFile::exists(home.file("system/plenvox.pvf")));
    EXPECT_TRUE(QFile::exists(home.file("AddressLists/Sample - Formal Letter.mdb")));
    EXPECT_FALSE(QFile::exists(home.file("system/plenvox.pvf-wal")));
    // The data holds addresses and the mailbox passwords: the user's alone.
    for (const char *file : {"Plenvox.ini", "system/plenvox.pvf", "AddressLists/Sample - Formal Letter.mdb"})
        EXPECT_EQ(QFile::permissions(home.file(file)), PrivateFileAccess) << file;
    for (const char *folder : {"system", "AddressLists", "temp", "Mailings"})
        EXPECT_EQ(QFile::permissions(home.file(folder)), PrivateFolderAccess) << folder;
    umask(usualMask);

    // A second start reads them back: the block size of 0 comes back as 1
    // and is written so at the next close.
    ASSERT_TRUE(Profile::writeString(ini, kApp, "GroupMailBlockSize", "0"));
    ASSERT_TRUE(Profile::writeString(ini, kApp, "StartMaximized", "2"));
    {
        PlenvoxProcess plenvox(home.path());
        ASSERT_TRUE(plenvox.waitForLock(home.path()));
        ASSERT_TRUE(plenvox.terminateAndWait());
        EXPECT_EQ(plenvox.process.exitCode(), 0);
        EXPECT_FALSE(plenvox.errors().contains("PROMPT")); // nothing to ask on a used folder
    }
    EXPECT_EQ(Profile::readString(ini, kApp, "GroupMailBlockSize"), QStringLiteral("1"));
    EXPECT_EQ(Profile::readString(ini, kApp, "StartMaximized"), QStringLiteral("2"));
    EXPECT_EQ(Profile::readString(ini, kApp, "MailServer"), QStringLiteral("mail.yourdomain.com"));
}

TEST(PlenvoxProcess, ASecondCopyOnTheSameFolderEnds)
{
    TestHome home;
    home.makeDataFolders();
    PlenvoxProcess first(home.path());
    ASSERT_TRUE(first.waitForLock(home.path()));
    PlenvoxProcess second(home.path());
    ASSERT_TRUE(second.process.waitForFinished(60000));
    EXPECT_EQ(second.process.exitCode(), 1);
    EXPECT_TRUE(second.errors().contains("Plenvox is already running from this folder"));
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_TRUE(first.terminateAndWait());
    EXPECT_EQ(first.process.exitCode(), 0);
}

// SIGTERM while a start-up box waits for its user ("Missing Mailing List
// Files") ends the program as the box's and the main window's close boxes
// would, and the next start is not told that it runs already.
TEST(PlenvoxProcess, SigtermDuringAStartUpBoxEndsTheProgram)
{
    TestHome home;
    {
        PlenvoxProcess plenvox(home.path());
        ASSERT_TRUE(plenvox.waitForLock(home.path())) << plenvox.errors().toStdString();
        ASSERT_TRUE(plenvox.terminateAndWait());
    }
    const QString missing = home.file("AddressLists/Sample - Formal Letter.mdb");
    ASSERT_TRUE(QFile::remove(missing));
    {
        PlenvoxProcess plenvox(home.path(), true);
        ASSERT_TRUE(plenvox.waitForLock(home.path()));
        waitUntil([] { return false; }, 3000); // the box is up, its loop running
        ASSERT_TRUE(plenvox.terminateAndWait()) << "the program ends";
        EXPECT_EQ(plenvox.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(plenvox.process.exitCode(), 0);
    }
    PlenvoxProcess next(home.path());
    ASSERT_TRUE(next.waitForLock(home.path()));
    ASSERT_TRUE(next.terminateAndWait());
    EXPECT_EQ(next.process.exitCode(), 0);
    EXPECT_FALSE(next.errors().contains("already running")) << next.errors().toStdString();
}

// The program's output is a pipe whose reader has gone: its first line
// (the unattended answer to the start's question) fails to be written, and
// the program goes on.
TEST(PlenvoxProcess, AClosedOutputDoesNotEndTheProgram)
{
    TestHome home;
    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_CLOEXEC), 0);
    ::close(pipeEnds[0]);
    PlenvoxProcess plenvox(home.path(), false, pipeEnds[1]);
    ::close(pipeEnds[1]);
    ASSERT_TRUE(plenvox.waitForLock(home.path())) << "ended by itself: exit " << plenvox.process.exitCode();
    ASSERT_TRUE(plenvox.terminateAndWait());
    EXPECT_EQ(plenvox.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(plenvox.process.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(home.file("system/plenvox.pvf"))) << "the start went on past its question";
}

// Every way the system can end the program leaves a word of why, on its
// output and in Errors.log: a request to end (the program closes as its
// close boxes do and exits with 0) and a fatal signal (it ends as the signal
// ends it, with its status).
TEST(PlenvoxProcess, AnEndTheUserDidNotAskForLeavesAWordOfWhy)
{
    struct Case
    {
        int signal;
        bool fatal;
    };
    const Case cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGHUP, false},
                          {SIGSEGV, true},  {SIGABRT, true}, {SIGBUS, true}};
    TestHome home;
    home.makeDataFolders();
    for (const Case &c : cases) {
        const std::string name = sigabbrev_np(c.signal);
        const QString reason = QString::fromLatin1(c.fatal ? "The program ended on a fatal error (SIG%1)."
                                                           : "The program was asked to end (SIG%1).")
                                   .arg(QString::fromStdString(name));
        QFile::remove(home.file("Errors.log"));
        QFile::remove(home.file("system/plenvox.lock")); // a crash leaves it: wait for this start's
        PlenvoxProcess plenvox(home.path());
        ASSERT_TRUE(plenvox.waitForLock(home.path())) << name << plenvox.errors().toStdString();
        const QDateTime signalled = QDateTime::currentDateTime().addSecs(-1);
        ASSERT_TRUE(signalProcess(plenvox.process, c.signal)) << name;
        ASSERT_TRUE(plenvox.process.waitForFinished(60000)) << name;
        const QDateTime ended = QDateTime::currentDateTime().addSecs(1);

        EXPECT_EQ(plenvox.process.exitStatus(), c.fatal ? QProcess::CrashExit : QProcess::NormalExit) << name;
        EXPECT_EQ(plenvox.process.exitCode(), c.fatal ? c.signal : 0) << name;
        const QString errors = plenvox.errors();
        EXPECT_TRUE(errors.contains("Plenvox HTML: " + reason + "\n")) << name << errors.toStdString();
        const QString log = QString::fromUtf8(readFileBytes(home.file("Errors.log")));
        const QRegularExpressionMatch record =
            QRegularExpression(QStringLiteral("^4\\.1\\.0\r\n(.+)\r\nCalled From: .+\r\n0 - ") +
                               QRegularExpression::escape(reason) + QStringLiteral("\r\n\r\n$"))
                .match(log);
        ASSERT_TRUE(record.hasMatch()) << name << log.toStdString();
        QDateTime dated = QDateTime::fromString(record.captured(1), QStringLiteral("M/d/yyyy h:mm:ss AP"));
        if (!dated.isValid()) // at midnight the time is left out
            dated = QDateTime(QDate::fromString(record.captured(1), QStringLiteral("M/d/yyyy")), QTime(0, 0));
        EXPECT_TRUE(dated >= signalled && dated <= ended)
            << name << record.captured(1).toStdString() << " not within the signal's second";
    }
}

// Something else in Errors.log's place (a pipe no one reads, a link to a
// file elsewhere) is neither waited on nor written through: the word of why
// the program ends still reaches its output, and SIGTERM or a crash still
// ends it at once.
TEST(PlenvoxProcess, AnErrorLogThatIsAPipeOrALinkDoesNotHoldUpTheEnd)
{
    struct Case
    {
        const char *what;
        int signal;
    };
    const Case cases[] = {{"pipe", SIGTERM}, {"link", SIGTERM}, {"pipe", SIGSEGV}, {"link", SIGSEGV}};
    TestHome home;
    home.makeDataFolders();
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath("elsewhere.txt");
    {
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("kept\n") == 5);
    }
    for (const Case &c : cases) {
        const std::string name = std::string(c.what) + " " + sigabbrev_np(c.signal);
        const QString log = home.file("Errors.log");
        QFile::remove(log);
        if (std::string(c.what) == "pipe")
            ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0600), 0) << name;
        else
            ASSERT_TRUE(QFile::link(elsewhere, log)) << name;
        QFile::remove(home.file("system/plenvox.lock")); // a crash leaves it: wait for this start's
        PlenvoxProcess plenvox(home.path());
        ASSERT_TRUE(plenvox.waitForLock(home.path())) << name << plenvox.errors().toStdString();
        ASSERT_TRUE(signalProcess(plenvox.process, c.signal)) << name;
        ASSERT_TRUE(plenvox.process.waitForFinished(60000)) << name << ": the program was held up";
        EXPECT_EQ(plenvox.process.exitCode(), c.signal == SIGTERM ? 0 : c.signal) << name;
        EXPECT_TRUE(plenvox.errors().contains("Plenvox HTML: The program")) << name;
        EXPECT_EQ(readFileBytes(elsewhere), QByteArray("kept\n")) << name;
    }
}

} // namespace
