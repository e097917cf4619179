// A desktop session's end as it comes: the X server and the program are
// signalled in the same instant, or the display goes first and SIGHUP
// follows; or a session manager asks the program to save at a logout the
// user then cancels. The program runs as main() runs it, on an X display of
// the test's own, its user's work typed with real key events: a new list
// with an address still in its cell, a new message with its subject, its
// text and its HTML pane. Whichever reaches the program first, the work is
// kept, the end named in Errors.log and no new message's row left.
#include "app/programhometest.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/messagestore.h"
#include "mailings/mailevent.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/timescale.h"
#include "shell/instancelock.h"
#include "shell/programstate.h"
#include "shell/startup.h"
#include "support/owndisplay.h"
#include "support/processsignal.h"
#include "support/scriptedprompts.h"
#include "support/xsmpmanager.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

enum class Order {
    SameInstant,  // the X server and the program signalled in one go
    DisplayFirst, // the X server has ended before the signal comes
};

struct SessionEnd
{
    const char *name;
    Order order;
    int signal;
};

// The case's name in the test's listing, in place of its bytes.
void PrintTo(const SessionEnd &end, std::ostream *out)
{
    *out << end.name;
}

// A program folder the program has started in before, its default delivery
// options there: the start on the display asks nothing.
class SessionOnADisplay : public ProgramHomeTest
{
  protected:
    SessionOnADisplay() { MailingFixture::addProfile(QString::fromLatin1(DefaultProfileName), {}); }

    // The program on the display, once its user's work is in its widgets.
    bool startTyping(const QString &sessionManager = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("PLENVOX_PROMPTS");
        env.remove("SESSION_MANAGER");
        if (!sessionManager.isEmpty())
            env.insert("SESSION_MANAGER", sessionManager);
        program.setProcessEnvironment(env);
        program.start(PLENVOX_SESSION_DRIVER, {});
        // The loop runs meanwhile: a session manager of the test's answers
        // the program's joining.
        bool typed = false;
        waitUntil(
            [&] {
                while (program.canReadLine())
                    typed = typed || program.readLine().trimmed() == "typed";
                return typed || program.state() == QProcess::NotRunning;
            },
            120000);
        return typed;
    }

    QString errorLog() const
    {
        QFile log(home.file("Errors.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    static int newMessageRows()
    {
        Database system = Database::openToRead(SystemDatabasePath());
        return system
            .scalar("SELECT COUNT(*) FROM [Message] WHERE substr([MessageName], 1, ?1) = ?2",
                    {MessageStore::temporaryPrefix().size(), MessageStore::temporaryPrefix()})
            .toInt();
    }

    static QStringList addressesOf(const QString &list)
    {
        QStringList addresses;
        Database file = Database::openToRead(ListFolder() + list + ".mdb");
        for (Recordset rows = file.openRecordset("SELECT EAddress FROM AddressList ORDER BY EAddress"); !rows.eof();
             rows.moveNext())
            addresses << rows.value(0).toString();
        return addresses;
    }

    // The kept message's subject, text and HTML, the kept list's addresses.
    static void expectTheWorkKept()
    {
        const QStringList messages = MessageStore().namedMessages().filter(" (kept ");
        ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
        EXPECT_TRUE(messages[0].startsWith("Untitled Message 1 (kept ")) << messages[0].toStdString();
        const MessageWindowText kept = MessageStore().readContent(messages[0]).value_or(MessageWindowText{});
        EXPECT_EQ(kept.subject, "Typed before the logout");
        EXPECT_EQ(kept.messageText, "The plain body");
        EXPECT_TRUE(kept.htmlText.contains("Typed into the page")) << kept.htmlText.toStdString();

        const QStringList lists = ListRegistryStore().listNames().filter(" (kept ");
        ASSERT_EQ(lists.size(), 1) << lists.join(" | ").toStdString();
        EXPECT_TRUE(lists[0].startsWith("Untitled Mailing List 1 (kept ")) << lists[0].toStdString();
        EXPECT_EQ(addressesOf(lists[0]), QStringList({"ann@x.test", "bob@x.test"}));
    }

    OwnDisplay display;
    QProcess program;
};

class DisplayEnd : public SessionOnADisplay, public ::testing::WithParamInterface<SessionEnd>
{
};

TEST_P(DisplayEnd, TheNextStartFindsTheTypedWorkKeptAndTheEndNamed)
{
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed or did not start";
    ASSERT_TRUE(startTyping()) << program.readAllStandardError().toStdString();

    const SessionEnd end = GetParam();
    const auto serverPid = pid_t(display.serverPid());
    if (end.order == Order::SameInstant) {
        ::kill(serverPid, SIGTERM);
        signalProcess(program, end.signal);
    } else {
        ::kill(serverPid, SIGTERM);
        ASSERT_TRUE(display.waitUntilEnded());
        signalProcess(program, end.signal); // the program may have ended already
    }
    ASSERT_TRUE(program.waitForFinished(120000)) << "the program ends";
    const QString said = QString::fromUtf8(program.readAllStandardError());

    // The next start, as the program starts.
    ScriptedPrompts prompts;
    InstanceLock lock;
    ASSERT_EQ(PrepareProgram(state, lock, EnsureDefaultMailEventProfile), std::nullopt) << said.toStdString();
    EXPECT_EQ(newMessageRows(), 0) << "no new message's row is left";

    ASSERT_NO_FATAL_FAILURE(expectTheWorkKept()) << said.toStdString();
    const QString log = errorLog();
    EXPECT_TRUE(log.contains("The program was asked to end (SIG") || log.contains("The display was lost."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("it is kept as the message 'Untitled Message 1 (kept ")) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sessions, DisplayEnd,
                         ::testing::Values(SessionEnd{"SameInstantSIGTERM", Order::SameInstant, SIGTERM},
                                           SessionEnd{"DisplayFirstThenSIGHUP", Order::DisplayFirst, SIGHUP}),
                         [](const auto &info) { return std::string(info.param.name); });

using SessionManagerLogout = SessionOnADisplay;

// The session manager asks the program to save before it takes the display
// away: the typed work is kept there, the program goes on (the user may
// cancel the logout), and its end later keeps nothing twice.
TEST_F(SessionManagerLogout, TheProgramKeepsTheTypedWorkAndGoesOn)
{
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed or did not start";
    XsmpManager manager;
    ASSERT_FALSE(manager.networkIds().isEmpty());
    ASSERT_TRUE(startTyping(manager.networkIds())) << program.readAllStandardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return manager.clientRegistered(); }, 30000)) << "the program joins the session";

    manager.askToSave();
    ASSERT_TRUE(waitUntil([&] { return manager.saveDone(); }, 60000)) << "the program has saved";
    ASSERT_NO_FATAL_FAILURE(expectTheWorkKept());
    EXPECT_TRUE(errorLog().contains("The desktop session is ending.")) << errorLog().toStdString();
    manager.cancelShutdown();
    EXPECT_EQ(program.state(), QProcess::Running) << "the program goes on";

    ASSERT_TRUE(signalProcess(program, SIGTERM));
    ASSERT_TRUE(program.waitForFinished(120000)) << "the program ends";
    ScriptedPrompts prompts;
    InstanceLock lock;
    ASSERT_EQ(PrepareProgram(state, lock, EnsureDefaultMailEventProfile), std::nullopt);
    EXPECT_EQ(newMessageRows(), 0);
    ASSERT_NO_FATAL_FAILURE(expectTheWorkKept()) << "kept once";
}

} // namespace
