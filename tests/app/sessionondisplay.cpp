/*
 * Runs the session driver as a child process on the test's own X display and reads what it prints,
 * one word a line, into a single list. A test can then wait for a word, count how often one came,
 * end the display, and look at what the program left: its standard error, Errors.log, unsaved
 * message rows, a list's addresses, and a fresh start. Each start clears the list, and every
 * reader first drains the child's complete lines into it.
 */
#include "app/sessionondisplay.h"

#include "common/programfolders.h"
#include "common/stores/messagestore.h"
#include "mailings/mailevent.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/timescale.h"
#include "shell/instancelock.h"
#include "shell/startup.h"
#include "support/scriptedprompts.h"

#include <QFile>

#include <csignal>

SessionOnADisplay::SessionOnADisplay()
{
    // Registers the default profile with no options before any test runs, so the program started
    // on the display finds its delivery options already there.
    MailingFixture::addProfile(QString::fromLatin1(DefaultProfileName), {});
}

SessionOnADisplay::~SessionOnADisplay()
{
    // A test that failed leaves nothing running.
    if (program.state() != QProcess::NotRunning) {
        // Killing and then waiting up to ten seconds means the child is gone before the QProcess
        // is destroyed.
        program.kill();
        program.waitForFinished(10000);
    }
}

void SessionOnADisplay::SetUp()
{
    // An empty display name means no X server came up; skipping keeps machines without Xvfb from
    // failing.
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed or did not start";
    // Tests pass this as the session manager's address, and start sets SESSION_MANAGER only when
    // the address is non-empty, so an empty one would leave the driver unjoined.
    ASSERT_FALSE(manager.networkIds().isEmpty());
}

bool SessionOnADisplay::start(const QString &scenario, const QByteArray &word, const QString &sessionManager,
                              const QStringList &extra)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    // Both are removed from the inherited environment so values from the test runner's own
    // environment do not reach the child; SESSION_MANAGER is put back only when the caller gives
    // one.
    env.remove("PLENVOX_PROMPTS");
    env.remove("SESSION_MANAGER");
    env.insert("PLENVOX_DRIVER", scenario);
    if (!sessionManager.isEmpty())
        env.insert("SESSION_MANAGER", sessionManager);
    for (const QString &entry : extra)
        env.insert(entry.section('=', 0, 0), entry.section('=', 1));
    program.setProcessEnvironment(env);
    // Cleared before the start so words from an earlier run cannot satisfy this run's wait.
    m_words.clear();
    program.start(PLENVOX_SESSION_DRIVER, {});
    return waitForWord(word);
}

bool SessionOnADisplay::waitForWord(const QByteArray &word, int limitMs)
{
    // The loop runs meanwhile: a session manager or a mail server of the
    // test's answers the program.
    waitUntil(
        [&] {
            readWords();
            // Stopping when the process has ended keeps a crashed driver from holding the test for
            // the full limit.
            return m_words.contains(word) || program.state() == QProcess::NotRunning;
        },
        limitMs);
    // Checked again because the wait may have stopped for the process ending rather than for the
    // word.
    return m_words.contains(word);
}

void SessionOnADisplay::readWords()
{
    // canReadLine only reports complete lines, so a partly written word stays buffered until its
    // newline arrives; trimmed() drops the line ending.
    while (program.canReadLine())
        m_words << program.readLine().trimmed();
}

int SessionOnADisplay::said(const QByteArray &word)
{
    readWords();
    return int(m_words.count(word));
}

void SessionOnADisplay::endTheDisplay()
{
    ::kill(pid_t(display.serverPid()), SIGTERM);
}

bool SessionOnADisplay::programEnds(int limitMs)
{
    return waitUntil([&] { return program.state() == QProcess::NotRunning; }, limitMs);
}

QString SessionOnADisplay::standardError()
{
    // Each call appends what has arrived since the last one, so repeated calls return the whole
    // text so far.
    m_standardError += QString::fromUtf8(program.readAllStandardError());
    return m_standardError;
}

QString SessionOnADisplay::errorLog() const
{
    QFile log(home.file("Errors.log"));
    // A missing log gives an empty string, so contains() checks on it simply fail.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

int SessionOnADisplay::newMessageRows()
{
    Database system = Database::openToRead(SystemDatabasePath());
    // With a temporary prefix n characters long, ?1 is n, and substr compares the first n
    // characters of each name with the prefix itself.
    return system
        .scalar("SELECT COUNT(*) FROM [Message] WHERE substr([MessageName], 1, ?1) = ?2",
                {MessageStore::temporaryPrefix().size(), MessageStore::temporaryPrefix()})
        .toInt();
}

QStringList SessionOnADisplay::addressesOf(const QString &list)
{
    QStringList addresses;
    // The list name is the file's stem in the list folder; the sorted order lets tests compare the
    // whole result at once.
    Database file = Database::openToRead(ListFolder() + list + ".mdb");
    for (Recordset rows = file.openRecordset("SELECT EAddress FROM AddressList ORDER BY EAddress"); !rows.eof();
         rows.moveNext())
        addresses << rows.value(0).toString();
    return addresses;
}

void SessionOnADisplay::startAgain()
{
    ScriptedPrompts prompts;
    InstanceLock lock;
    // Prompts are scripted and the instance lock is held only for this preparation. Any error
    // value returned fails the test, and the driver's standard error is printed with it.
    ASSERT_EQ(PrepareProgram(state, lock, EnsureDefaultMailEventProfile), std::nullopt)
        << standardError().toStdString();
}
