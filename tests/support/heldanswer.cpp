/*
 * Builds a three-recipient stored mailing aimed at a ScriptedServer that takes one message and
 * holds its answer to the second message's end of data, then checks what a stopped run recorded
 * and drives a resume against a fresh server. markedSent, which counts recipients carrying a
 * non-empty sent mark, links the two checks.
 */
#include "support/heldanswer.h"

#include "support/courlaneprocess.h"
#include "support/storedmailing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr int Recipients = 3;
const QString EndBlock = QStringLiteral("MAILING ENDS HERE");
// The greeting's answer, then four lines a message: MAIL, RCPT, DATA and the
// message up to its end.
constexpr int ReceivedAtTheSecondEnd = 1 + 2 * 4;

int markedSent()
{
    const QList<QString> marks = StoredMailing::sentMarks().values();
    // Recipients not yet sent carry an empty mark, so only non-empty ones count.
    return int(std::count_if(marks.cbegin(), marks.cend(), [](const QString &mark) { return !mark.isEmpty(); }));
}

} // namespace

HeldSecondAnswer::HeldSecondAnswer()
{
    mailingNumber = StoredMailing::create(StoredMailing::recipients(Recipients));
    StoredMailing::useServer(server.port());
    // A run sends only to the addresses no run has marked (in blocks of
    // those), as a resume does.
    StoredMailing::setOptions(
        {{"bSendInBlocks", -1}, {"SendBlockSize", 1000}, {"bIfNotYetFlagged", -1}, {"SentFlagToCheck", "SentNov5"}});
    server.greet();
    // The first message's exchange goes through whole.
    server.accept(1);
    // The second message gets its answers up to the end of data, whose reply waits until the test
    // releases it.
    server.reply("250 sender ok")
        .reply("250 recipient ok")
        .reply("354 go ahead")
        .replyWhenReleased("250 2.0.0 queued as 4711");
}

bool HeldSecondAnswer::secondMessageSent() const
{
    // At 9 lines (1 + 2 × 4) the second message's end of data has arrived.
    return server.received().size() >= ReceivedAtTheSecondEnd;
}

bool HeldSecondAnswer::awaited()
{
    return StoredMailing::sendLog().contains("Stopping once the mail server answers the message under way");
}

void HeldSecondAnswer::expectTheRunRecorded(int taken, const QString &reason) const
{
    const QString log = StoredMailing::sendLog();
    // Exactly one end block and one reason: the run ended once.
    EXPECT_EQ(log.count(EndBlock), 1) << log.toStdString();
    EXPECT_EQ(log.count("Reason: "), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Reason: " + reason + "\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(QString("*** Total Passed:      %1\r\n").arg(taken))) << log.toStdString();
    EXPECT_EQ(markedSent(), taken);
    // The mailing's row counts the same messages as the marks.
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, taken);
    EXPECT_TRUE(StoredMailing::pendingRuns().isEmpty()) << StoredMailing::pendingRuns().join(", ").toStdString();
}

void HeldSecondAnswer::expectTheResumeToMailTheRestOnce(const TestHome &home) const
{
    // Read before the resume, which marks the rest.
    const int taken = markedSent();
    ScriptedServer resumed;
    resumed.greet();
    // The fresh server takes exactly the recipients left.
    resumed.accept(Recipients - taken);
    resumed.reply("221 bye");
    StoredMailing::useServer(resumed.port());
    // The second end block is the resume's own.
    runCourlane(home, courlaneArgument(mailingNumber), [] { return StoredMailing::sendLog().count(EndBlock) == 2; });
    QStringList offered;
    for (QString line : resumed.received().filter("RCPT TO:"))
        offered << line.remove("RCPT TO:").remove('<').remove('>').trimmed();
    QStringList rest;
    for (int i = taken; i < Recipients; ++i)
        rest << QString("r%1@example.com").arg(i, 3, 10, QChar('0'));
    EXPECT_EQ(offered, rest) << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(markedSent(), Recipients);
}
