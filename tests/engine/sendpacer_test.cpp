/*
 * Tests drive a SendPacer against a session that records each request it gets as a string, then
 * check what the pacer does at each Ready, given the count already sent, under plain, stopped,
 * paused, block-pause and per-message delay options. beginReady returning true means the next
 * message goes on; false means it does not. Some waits block inside beginReady while the event
 * loop runs, so tests use single-shot timers to act from inside the wait. Each test runs with time
 * scaled by 0.001, which SetUp sets and TearDown restores.
 */
#include "engine/sendpacer.h"

#include "platform/timescale.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Records what the pacer asks of its session, in order.
struct RecordingSession : PacedSession
{
    // Each entry is "log " plus the logged line, or QUIT, connect or abort, so one list comparison
    // checks both what was asked and in what order.
    QStringList calls;
    void logLine(const QString &line) override { calls << QStringLiteral("log ") + line; }
    void sayQuit() override { calls << QStringLiteral("QUIT"); }
    void reconnect() override { calls << QStringLiteral("connect"); }
    void abortMailing() override { calls << QStringLiteral("abort"); }
};

class SendPacerTest : public ::testing::Test
{
  protected:
    // At this scale one pacing minute becomes a 60 ms timer interval, as the block-pause test
    // reads back.
    void SetUp() override { setTimeScale(0.001); }
    // Restores real time so the scale never leaks into other suites.
    void TearDown() override { setTimeScale(1.0); }

    RecordingSession session;
    WaitDepth waits;
    // Declared after session and waits, so both are built before the pacer that is given them.
    SendPacer pacer{session, waits};
};

} // namespace

TEST_F(SendPacerTest, PlainReadyGoesOnAtOnce)
{
    // Default options turn off both delay and blocks, so every Ready goes on and the session is
    // asked nothing.
    pacer.begin({});
    EXPECT_TRUE(pacer.beginReady(0));
    EXPECT_TRUE(pacer.beginReady(7));
    EXPECT_TRUE(session.calls.isEmpty());
}

// A Stop ends the mailing at the next Ready as a Stop in a pause does, so its
// lines and counts are written.
TEST_F(SendPacerTest, StoppedEndsTheMailingAtTheNextReady)
{
    pacer.begin({});
    pacer.setStopped(true);
    EXPECT_FALSE(pacer.beginReady(3));
    EXPECT_EQ(session.calls, (QStringList{"log Stopping", "abort"}));
}

// A block pause waits for no Ready: a Stop ends it at once, not minutes later.
TEST_F(SendPacerTest, StopDuringABlockPauseEndsTheMailingAtOnce)
{
    PacingOptions options;
    options.bTimedBlocks = true;
    options.TimedBlockSize = 2;
    options.TimeIncrement = 60;
    pacer.begin(options);
    // With a block size of 2, the Ready after 2 sent starts the pause and returns at once;
    // clearing drops the pause's log and QUIT so only the Stop's calls are compared.
    EXPECT_FALSE(pacer.beginReady(2));
    session.calls.clear();
    pacer.setStopped(true);
    ASSERT_TRUE(waitUntil([&] { return session.calls.contains("abort"); }, 60000));
    EXPECT_EQ(session.calls, (QStringList{"log Stopping", "abort"}));
    // The pause timer must be stopped by the abort, so no later minute tick can reconnect a
    // mailing that has ended.
    EXPECT_FALSE(pacer.tmrPauseInBlocks().isActive());
}

TEST_F(SendPacerTest, PauseThenResumeReconnects)
{
    pacer.begin({});
    pacer.setPaused(true);
    bool waitedInside = false;
    // This fires while beginReady is blocked in its wait, so it sees inWait true and lifts the
    // pause from inside; beginReady then returns false after the reconnection.
    QTimer::singleShot(20, [&] {
        waitedInside = waits.inWait();
        pacer.setPaused(false);
    });
    EXPECT_FALSE(pacer.beginReady(2));
    EXPECT_TRUE(waitedInside);
    EXPECT_FALSE(waits.inWait());
    EXPECT_EQ(session.calls,
              (QStringList{"log Mailing is Paused... Sending Quit", "QUIT", "log Pausing", "log Resuming", "connect"}));
}

TEST_F(SendPacerTest, StopDuringPauseAborts)
{
    pacer.begin({});
    pacer.setPaused(true);
    // A Stop inside the paused wait ends it with abort, where a resume would have reconnected.
    QTimer::singleShot(20, [&] { pacer.setStopped(true); });
    EXPECT_FALSE(pacer.beginReady(2));
    EXPECT_EQ(session.calls,
              (QStringList{"log Mailing is Paused... Sending Quit", "QUIT", "log Pausing", "log Stopping", "abort"}));
}

TEST_F(SendPacerTest, BlockPauseQuitsCountsMinutesAndReconnectsOnce)
{
    PacingOptions options;
    options.bTimedBlocks = true;
    options.TimedBlockSize = 3;
    options.TimeIncrement = 2;
    pacer.begin(options);

    // Block size 3, pause of 2 minutes: the Readies at 0 and 2 go on, and the one at 3 quits and
    // returns without blocking while the timer counts.
    EXPECT_TRUE(pacer.beginReady(0));
    EXPECT_TRUE(pacer.beginReady(2));
    EXPECT_FALSE(pacer.beginReady(3));
    EXPECT_EQ(session.calls,
              (QStringList{"log Mailing is pausing after the block of 3 was sent. Sending Quit.", "QUIT"}));
    EXPECT_EQ(pacer.tmrPauseInBlocks().interval(), 60); // one scaled minute
    // After 2 scaled minutes the pacer reconnects and stops its timer.
    ASSERT_TRUE(waitUntil([&] { return session.calls.contains("connect"); }, 5000));
    EXPECT_EQ(pacer.pauseMinutes(), 2);
    EXPECT_FALSE(pacer.tmrPauseInBlocks().isActive());

    // The first Ready after the reconnection still counts 3: no second pause.
    EXPECT_TRUE(pacer.beginReady(3));
    EXPECT_TRUE(pacer.beginReady(4));
    // The next pause comes at 6, the next multiple of the block size.
    EXPECT_FALSE(pacer.beginReady(6));
}

TEST_F(SendPacerTest, DelayWaitsForOneTickBeforeEveryMessage)
{
    PacingOptions options;
    options.bInsertTimeDelay = true;
    options.TimeDelay = 2;
    pacer.begin(options);
    bool waitedInside = false;
    // A zero-delay shot runs only when the event loop turns, which here happens inside
    // beginReady's wait, so a true result shows that beginReady blocked.
    QTimer::singleShot(0, [&] { waitedInside = waits.inWait(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(pacer.beginReady(0));
    EXPECT_TRUE(waitedInside);
    // TimeDelay 2 gives an interval of 200 under the fixture's scale; the elapsed check allows 50
    // of slack below it.
    EXPECT_EQ(pacer.tmrPauseEachMessage().interval(), 200);
    EXPECT_FALSE(pacer.tmrPauseEachMessage().isActive());
    EXPECT_GE(clock.elapsed(), 150);
}

// Values with which a wait could never end: none begins, nothing hangs.
TEST_F(SendPacerTest, WaitsThatCouldNeverEndDoNotBegin)
{
    struct Case
    {
        const char *name;
        PacingOptions options;
    };
    // In declaration order the five values read as delay on, delay, blocks on, block size and
    // pause minutes, matching the fields set by name above.
    const Case cases[] = {
        {"delay 0", {true, 0, false, 0, 0}},
        {"negative delay", {true, -5, false, 0, 0}},
        {"block size 0", {false, 0, true, 0, 5}},
        {"negative block size", {false, 0, true, -2, 5}},
        {"pause of 0 minutes", {false, 0, true, 2, 0}},
        {"blocks off with size 0", {false, 0, false, 0, 0}},
    };
    for (const Case &c : cases) {
        session.calls.clear();
        // The same pacer is begun again for each case, so this relies on begin dropping any state
        // left by the case before.
        pacer.begin(c.options);
        // Sent counts 0 to 4 pass every block size in the table at least once.
        for (qint32 sent = 0; sent < 5; ++sent)
            EXPECT_TRUE(pacer.beginReady(sent)) << c.name << " at " << sent;
        EXPECT_TRUE(session.calls.isEmpty()) << c.name;
        EXPECT_FALSE(pacer.tmrPauseInBlocks().isActive()) << c.name;
    }
}
