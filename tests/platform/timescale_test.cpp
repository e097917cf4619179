/*
 * Tests the time scale, which shrinks long intervals while short ones keep their length, and the
 * two helpers that run the Qt event loop: waitUntil, which runs it until a condition holds or a
 * limit passes, and DoEventsAtIntervals, which runs pending events only when ten milliseconds have
 * passed since its last run.
 */
#include "platform/timescale.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

TEST(TimeScale, ScalesOnlyLongIntervals)
{
    setTimeScale(0.001);
    EXPECT_EQ(scaledInterval(0), 0);
    EXPECT_EQ(scaledInterval(50), 50);
    EXPECT_EQ(scaledInterval(30000), 30);
    EXPECT_EQ(scaledInterval(60000), 60);
    setTimeScale(1.0);
    EXPECT_EQ(scaledInterval(30000), 30000);
}

TEST(TimeScale, WaitUntilRunsTheLoop)
{
    bool fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    EXPECT_TRUE(waitUntil([&] { return fired; }, 5000));
    EXPECT_FALSE(waitUntil([] { return false; }, 10));
}

TEST(TimeScale, DoEventsAtIntervalsRunsTheLoopAtMostEveryTenMilliseconds)
{
    // The sleep makes more than ten milliseconds pass since any earlier run, so the first call
    // below is due and runs the queued call.
    QThread::msleep(11);
    int calls = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++calls; }, Qt::QueuedConnection);
    DoEventsAtIntervals();
    EXPECT_EQ(calls, 1);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { ++calls; }, Qt::QueuedConnection);
    DoEventsAtIntervals();
    EXPECT_EQ(calls, 1) << "too soon after the last run";
    QThread::msleep(11);
    DoEventsAtIntervals();
    EXPECT_EQ(calls, 2);
}
