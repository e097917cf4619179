// A name typed with its address into a stored message's From box, the keys
// still there, when the program ends as a desktop session ends it (SIGTERM,
// the display's loss, the session manager's save and end): the message
// keeps its sender's name, the end's Errors.log record names the text as
// not kept, the next start says so once, and the mailing sends the message
// from the name it kept.
#include "app/sessionondisplay.h"
#include "common/stores/messagestore.h"
#include "support/courlaneprocess.h"
#include "support/mimeparse.h"
#include "support/processsignal.h"
#include "support/scriptedserver.h"
#include "support/storedmailing.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The three ways the program's end comes: SIGTERM alone, the X display ended, or a session
// manager's save followed by its end of the session.
enum class End { Signal, DisplayEnds, Logout };

struct FromEnd
{
    const char *name;
    End end;
};

// Lets the test listing show the case's name rather than the struct's bytes.
void PrintTo(const FromEnd &c, std::ostream *out)
{
    *out << c.name;
}

// The sender's name stored with the message before the program starts; both the From the message
// must still hold and the name the mailing must send from.
const QString StoredName = QStringLiteral("Autumn News");

class FromBoxAtTheEnd : public SessionOnADisplay, public ::testing::WithParamInterface<FromEnd>
{
  protected:
    // Each case starts from a stored mailing of two recipients whose message's From is StoredName,
    // plus the default profile, before the program is started.
    FromBoxAtTheEnd()
    {
        mailingNumber = StoredMailing::create(StoredMailing::recipients(2));
        StoredMailing::setMessage({{"From", StoredName}});
        MailingFixture::addProfile(QString::fromLatin1(DefaultProfileName), {});
    }

    // The From lines of the messages the mailing sends now.
    QStringList sentFromLines()
    {
        // The server greets, accepts two messages (one per recipient) and then says goodbye.
        ScriptedServer server;
        server.greet().accept(2).reply("221 bye");
        StoredMailing::useServer(server.port());
        // Runs the mailing until its send log shows the end marker, so every message has reached
        // the server.
        runCourlane(home, courlaneArgument(mailingNumber),
                    [] { return StoredMailing::sendLog().contains("*** MAILING ENDS HERE "); });
        QStringList from;
        const QStringList received = server.received();
        // Each "DATA" line is followed by the message received; the bound stops at a DATA with
        // nothing after it, and indexOf's -1 ends the loop.
        for (qsizetype i = received.indexOf("DATA"); i >= 0 && i + 1 < received.size();
             i = received.indexOf("DATA", i + 1))
            from << parseWithPythonEmail(received[i + 1].toUtf8())["headers"]
                        .toObject()["From"]
                        .toArray()
                        .at(0)
                        .toString();
        return from;
    }

    qint32 mailingNumber = 0;
};

TEST_P(FromBoxAtTheEnd, TheTextIsNotKeptAndTheNextStartSaysSoOnce)
{
    const End end = GetParam().end;
    // Only the Logout case joins the test's session manager; the others start with no manager to
    // talk to.
    ASSERT_TRUE(start("from-box Autumn", "typed", end == End::Logout ? manager.networkIds() : QString()))
        << standardError().toStdString();
    QString why;
    switch (end) {
    case End::Signal:
        ASSERT_TRUE(signalProcess(program, SIGTERM));
        why = "The program was asked to end (SIGTERM).";
        break;
    case End::DisplayEnds:
        endTheDisplay();
        why = "The display was lost.";
        break;
    case End::Logout:
        ASSERT_TRUE(waitUntil([&] { return manager.clientRegistered(); }, 30000)) << "the program joins the session";
        // Save both ways, shutting down, with no interaction allowed: the program must decide
        // about the From text without asking.
        manager.askToSave(XsmpManager::Save::Both, true, XsmpManager::Interaction::None);
        ASSERT_TRUE(waitUntil([&] { return manager.saveDone(); }, 60000)) << "the program has saved";
        manager.die();
        why = "The desktop session is ending.";
        break;
    }
    ASSERT_TRUE(programEnds()) << "the program ends";

    EXPECT_EQ(MessageStore().readContent("Autumn").value_or(MessageWindowText{}).from, StoredName);
    const QString notKept = why +
                            " The message 'Autumn' had the From text 'Club <club@example.org>', which holds an "
                            "e-mail address: it is not kept, and the message keeps its sender's name '" +
                            StoredName + "'.";
    // Counting the exact record checks it was written once, not merely that it appears.
    EXPECT_EQ(errorLog().count(notKept), 1) << errorLog().toStdString() << standardError().toStdString();
    EXPECT_FALSE(errorLog().contains("Email Addresses are not allowed")) << "the end asks nothing";

    // Each start logs the report prefixed with this phrase; a second start must leave the count at
    // one.
    const QString told = "When the program last ended: " + notKept;
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(errorLog().count(told), 1) << errorLog().toStdString();
    ASSERT_NO_FATAL_FAILURE(startAgain());
    EXPECT_EQ(errorLog().count(told), 1) << "said once";

    // Two recipients give two messages, each sent from the kept name.
    EXPECT_EQ(sentFromLines(), QStringList(2, StoredName + " <news@example.com>"))
        << StoredMailing::sendLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ends, FromBoxAtTheEnd,
                         ::testing::Values(FromEnd{"SIGTERM", End::Signal}, FromEnd{"DisplayEnds", End::DisplayEnds},
                                           FromEnd{"Logout", End::Logout}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
