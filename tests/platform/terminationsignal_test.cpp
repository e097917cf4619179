#include "platform/terminationsignal.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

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
    if (third.startsWith(first))
        EXPECT_EQ(third, first + " 3");
}
