#include "platform/terminationsignal.h"
#include "platform/timescale.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

// The name unsaved work is kept under names the time, and a number while
// the name is taken.
TEST(KeptWorkName, NamesTheTimeAndANumberWhileTaken)
{
    const QString free = keptWorkName("Untitled Message 1", [](const QString &) { return false; });
    EXPECT_TRUE(QRegularExpression(R"(^Untitled Message 1 \(kept \d{4}-\d\d-\d\d \d\d\.\d\d\)$)").match(free).hasMatch())
        << free.toStdString();

    QSet<QString> taken;
    const auto isTaken = [&](const QString &name) { return taken.contains(name); };
    const QString first = keptWorkName("List", isTaken);
    taken << first << first + " 2";
    const QString third = keptWorkName("List", isTaken);
    // Unless the minute turned meanwhile.
    if (third.startsWith(first)) {
        EXPECT_EQ(third, first + " 3");
    }
}

// A session's end often sends SIGHUP and then SIGTERM: the end is the first
// signal's, and every word of it names that one.
TEST(TerminationRequest, TheFirstSignalIsTheReasonWhateverFollows)
{
    int requests = 0;
    onTerminationRequest([&requests] { ++requests; });
    ::raise(SIGHUP);
    ASSERT_TRUE(waitUntil([&] { return requests == 1; }, 30000));
    EXPECT_EQ(terminationReason(), "The program was asked to end (SIGHUP).");
    ::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return requests == 2; }, 30000)) << "the second signal asks again";
    EXPECT_EQ(terminationReason(), "The program was asked to end (SIGHUP).");
}

// A signal interrupts code that may be about to read errno: its handler
// leaves errno as it found it, also when its own write fails (signals come
// faster than the loop reads them), and never waits for the loop.
TEST(TerminationRequest, TheHandlerLeavesErrnoAsItFoundIt)
{
    onTerminationRequest([] {});
    // Far more signals than the loop's socket holds, none read meanwhile.
    for (int i = 0; i < 20000; ++i)
        ::raise(SIGTERM);
    errno = EDOM;
    ::raise(SIGTERM);
    EXPECT_EQ(errno, EDOM);
}
