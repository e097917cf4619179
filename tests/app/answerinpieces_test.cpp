// The display goes while a mailing is being sent from Plenvox Central and
// the mail server sends every answer a byte at a time, one of them cut in
// two with a pause between that lasts until the test says go. Whatever the
// answer half in (the greeting, HELO's, MAIL FROM's, RCPT TO's, DATA's or
// the message end's), the program ends with the run recorded and marks
// equal to what the server took. Only the message end's answer is awaited:
// whole at last, it marks its message; never finished, or never begun, the
// wait for it ends at its deadline; a signal ends that wait at once. One
// end gives one "Reason:" line.
#include "app/sessionondisplay.h"
#include "support/processsignal.h"
#include "support/scriptedserver.h"
#include "support/storedmailing.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString EndBlock = QStringLiteral("MAILING ENDS HERE");
const QString WaitingForTheAnswer = QStringLiteral("Stopping once the mail server answers the message under way");
const QString NotTaken = QStringLiteral("The mailing ended before the server took the message");

// The answers of a conversation of two messages, in the order asked.
enum Phase { Greeting, Hello, MailFrom, RcptTo, Data, MessageEnd, PhaseCount };

struct Cut
{
    QString head; // written at once (a byte at a time)
    QString rest; // written when the test says go
};

// Each answer, and where it is cut: a line in two, or (HELO's) a multi-line
// answer whose last line comes later.
const Cut Answers[PhaseCount] = {
    {"220 test re", "ady"},           // Greeting
    {"250-hello\r\n", "250 HELP"},    // Hello
    {"250 sen", "der ok"},            // MailFrom
    {"250 recipient", " ok"},         // RcptTo
    {"354 go", " ahead"},             // Data
    {"250 2.0.0 queued as", " 4711"}, // MessageEnd
};

enum class After {
    Go,     // the rest comes once the program waits for it, the display gone
    Never,  // the rest never comes
    Signal, // SIGTERM while the program waits for the rest
};

struct PieceCase
{
    const char *name;
    Phase phase;
    After after;
    bool headFirst = true; // false: the answer never begins
};

void PrintTo(const PieceCase &c, std::ostream *out)
{
    *out << c.name;
}

class AnswerInPieces : public SessionOnADisplay, public ::testing::WithParamInterface<PieceCase>
{
  protected:
    AnswerInPieces()
    {
        mailingNumber = StoredMailing::create(StoredMailing::recipients(3));
        MailingFixture::addProfile(QString::fromLatin1(DefaultProfileName), {});
        StoredMailing::useServer(server.port());
        server.answerByteAtATime();
        // The greeting and HELO's answer are cut in the conversation's
        // opening; the others in the second message, the first taken whole.
        const PieceCase &c = GetParam();
        const auto answerUpTo = [&](int from, int to) {
            for (int phase = from; phase <= to; ++phase) {
                const Cut &answer = Answers[phase];
                if (phase == c.phase)
                    cut(c, answer);
                else
                    server.reply(answer.head + answer.rest);
            }
        };
        if (c.phase <= Hello) {
            answerUpTo(Greeting, c.phase);
            return;
        }
        for (int phase = Greeting; phase < PhaseCount; ++phase)
            server.reply(Answers[phase].head + Answers[phase].rest);
        answerUpTo(MailFrom, c.phase);
    }

    void cut(const PieceCase &c, const Cut &answer)
    {
        if (c.headFirst)
            server.replyCutUntilReleased(answer.head, answer.rest);
        else
            server.replyWhenReleased(answer.head + answer.rest);
    }

    // What the server took: the first message unless the opening was cut;
    // the second too when its end's answer came whole.
    static int taken(const PieceCase &c)
    {
        if (c.phase == Greeting || c.phase == Hello)
            return 0;
        return c.phase == MessageEnd && c.after == After::Go ? 2 : 1;
    }

    ScriptedServer server;
    qint32 mailingNumber = 0;
};

TEST_P(AnswerInPieces, TheProgramEndsWithMarksEqualToWhatTheServerTook)
{
    const PieceCase &c = GetParam();
    const bool awaited = c.phase == MessageEnd;
    // Scaled up, the wait for the answer would outlast the test: only the
    // signal can end it in time.
    const QStringList extra = c.after == After::Signal ? QStringList{"PLENVOX_TIME_SCALE=1000"} : QStringList{};
    ASSERT_TRUE(start(QStringLiteral("send %1").arg(mailingNumber), "sending", {}, extra))
        << standardError().toStdString();
    ASSERT_TRUE(waitUntil([&] { return server.holding(); }, 60000)) << server.received().join('|').toStdString();

    endTheDisplay();
    if (awaited)
        ASSERT_TRUE(waitUntil([] { return StoredMailing::sendLog().contains(WaitingForTheAnswer); }, 30000))
            << StoredMailing::sendLog().toStdString();
    if (c.after == After::Go)
        server.release();
    else if (c.after == After::Signal)
        ASSERT_TRUE(signalProcess(program, SIGTERM));
    ASSERT_TRUE(programEnds(60000)) << "the program ends; its send log:\n" << StoredMailing::sendLog().toStdString();

    const QString log = StoredMailing::sendLog();
    const int took = taken(c);
    EXPECT_EQ(log.count(EndBlock), 1) << log.toStdString();
    EXPECT_EQ(log.count("Reason: "), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Reason: The display was lost.\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(QString("*** Total Passed:      %1\r\n").arg(took))) << log.toStdString();
    // The recipient of a message begun and not taken is counted failed.
    EXPECT_EQ(log.contains(NotTaken), c.phase >= MailFrom && took < 2) << log.toStdString();
    EXPECT_EQ(StoredMailing::sentMarks().values().count("SentNov5"), took);
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, took);
    EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty());
    EXPECT_TRUE(errorLog().contains("The display was lost.")) << errorLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Phases, AnswerInPieces,
    ::testing::Values(PieceCase{"Greeting", Greeting, After::Never}, PieceCase{"Hello", Hello, After::Never},
                      PieceCase{"MailFrom", MailFrom, After::Never}, PieceCase{"RcptTo", RcptTo, After::Never},
                      PieceCase{"Data", Data, After::Never}, PieceCase{"MessageEnd", MessageEnd, After::Go},
                      PieceCase{"MessageEndNeverFinished", MessageEnd, After::Never},
                      PieceCase{"MessageEndSignalledWhileAwaited", MessageEnd, After::Signal},
                      PieceCase{"MessageEndNeverBegun", MessageEnd, After::Never, false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
