// The scheduler's poll against a system database: which mailings are due,
// how each is marked sent before its sender starts, and what a failure does.
#include "schedulefixture.h"

#include "scheduler/adoutils.h"
#include "scheduler/schedulepoll.h"

#include "common/programfolders.h"
#include "platform/db/database.h"
#include "platform/ui/prompt.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A fixed day keeps the cases off the real clock; every mailing below is scheduled against it, and
// the poll's time starts at 14:05:30 on it.
const QDate Today(2026, 12, 12);

// Each test gets a fresh system database with no mailings, a poll over the fixture's connection
// and recording starter, and a clock the test sets.
class PollTest : public HomeTest
{
  protected:
    void SetUp() override { ScheduleFixture::makeDatabase(); }

    SchedulePoll makePoll(ScheduleOrder order = {})
    {
        // The poll reads the time through the lambda, so a test moves the clock by assigning now
        // between ticks. The order is captured by value, so it is fixed for this poll. "PVX" comes
        // back as the last field of each started argument text.
        return SchedulePoll({&database, &starter, [this] { return now; }, [] { return QStringLiteral("PVX"); },
                             [order] { return order; }});
    }

    // The mailing number is the second ';'-separated field of the argument text: "  ;7;
    // /system/plenvox.pvf; ErrorLog;PVX" gives 7.
    QList<qint32> startedNumbers() const
    {
        QList<qint32> numbers;
        for (const auto &s : starter.started)
            numbers.append(s.arguments.section(';', 1, 1).toInt());
        return numbers;
    }

    QDateTime now{Today, QTime(14, 5, 30)};
    cADOUtils database;
    RecordingStarter starter;
};

} // namespace

TEST_F(PollTest, StartsOnlyActiveUnsentMailingsOfTodayInTheCurrentMinute)
{
    // Each case gives the columns that override addMailing's defaults and whether it is due at
    // 14:05:30 on Today. The time matches by minute whatever its seconds or day part, while a date
    // that carries a time of day, a missing time, 14:06, yesterday or 02:05 do not match.
    const struct
    {
        const char *name;
        QVariantMap columns;
        bool due;
    } cases[] = {
        {"due", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5)}}, true},
        {"due at the minute's last second", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5, 59)}}, true},
        {"time stored with a day",
         {{"ScheduledDate", Today}, {"ScheduledTime", QDateTime(QDate(1899, 12, 30), QTime(14, 5))}},
         true},
        {"inactive", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5)}, {"Active", false}}, false},
        {"already sent", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5)}, {"MailingSent", true}}, false},
        {"date with a time of day", {{"ScheduledDate", QDateTime(Today, QTime(14, 5))}, {"ScheduledTime", QTime(14, 5)}},
         false},
        {"no time", {{"ScheduledDate", Today}}, false},
        {"next minute", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 6)}}, false},
        {"yesterday", {{"ScheduledDate", Today.addDays(-1)}, {"ScheduledTime", QTime(14, 5)}}, false},
        {"afternoon and morning differ", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(2, 5)}}, false},
    };
    QMap<qint32, const char *> names;
    QList<qint32> expected;
    for (const auto &c : cases) {
        const qint32 number = ScheduleFixture::addMailing(c.name, c.columns);
        names.insert(number, c.name);
        if (c.due)
            expected.append(number);
    }
    // Sorted by number, so the started numbers come out in the same order as expected, which is
    // built in insertion order.
    SchedulePoll poll = makePoll(ScheduleOrder{ScheduleSortField::MailEventName, false});
    poll.ProcCallBack();

    EXPECT_EQ(startedNumbers(), expected);
    // Only the started rows and the one stored as sent end up marked, and no row gets a DateSent
    // from the poll.
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        const bool due = expected.contains(it.key());
        // The launch marks the row; the date sent is the sender's to write.
        EXPECT_EQ(ScheduleFixture::column(it.key(), "MailingSent").toInt() != 0,
                  due || QString(it.value()) == "already sent")
            << it.value();
        EXPECT_TRUE(ScheduleFixture::column(it.key(), "DateSent").isNull()) << it.value();
    }
    EXPECT_TRUE(ScheduleFixture::errorRows().isEmpty());
}

TEST_F(PollTest, LaterTicksOfTheSameMinuteStartNothingAgain)
{
    const qint32 number =
        ScheduleFixture::addMailing("Customers", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5)}});
    SchedulePoll poll = makePoll();
    // Four ticks inside 14:05 give one start, because the first tick marks the row sent before
    // later ticks query it.
    for (int second : {0, 10, 20, 59}) {
        now.setTime(QTime(14, 5, second));
        poll.ProcCallBack();
    }
    ASSERT_EQ(starter.started.size(), 1);
    EXPECT_EQ(starter.started[0].program, "courlane");
    EXPECT_EQ(starter.started[0].arguments, QString("  ;%1; /system/plenvox.pvf; ErrorLog;PVX").arg(number));
}

TEST_F(PollTest, MailingsOfOneMinuteStartInTheQueryOrder)
{
    const qint32 alpha =
        ScheduleFixture::addMailing("Alpha", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5)}});
    const qint32 zulu = ScheduleFixture::addMailing("Zulu", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5)}});
    // The default order sorts by list name descending, so Zulu starts before Alpha although Alpha
    // was added later.
    SchedulePoll poll = makePoll(); // list names descending, as at start
    poll.ProcCallBack();
    EXPECT_EQ(startedNumbers(), (QList<qint32>{zulu, alpha}));
}

TEST_F(PollTest, AMailingMarkedByAnotherSchedulerFirstIsNotStartedAgain)
{
    ScheduleFixture::addMailing("Zulu", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5)}});
    const qint32 alpha =
        ScheduleFixture::addMailing("Alpha", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5)}});
    // While the first sender starts, another poll marks the second mailing.
    starter.onStart = [&] {
        Database db = Database::open(SystemDatabasePath());
        starter.onStart = nullptr;
        EXPECT_TRUE(MailingStore(db).markScheduledSent(alpha));
    };
    SchedulePoll poll = makePoll();
    poll.ProcCallBack();
    EXPECT_EQ(starter.started.size(), 1);
    EXPECT_FALSE(startedNumbers().contains(alpha));
}

TEST_F(PollTest, AFailedStartIsRecordedAndThePollGoesOn)
{
    // Zulu is due and fails to start; Alpha is not due until 14:06.
    const qint32 zulu = ScheduleFixture::addMailing("Zulu", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 5)}});
    ScheduleFixture::addMailing("Alpha", {{"ScheduledDate", Today}, {"ScheduledTime", QTime(14, 6)}});
    starter.failing << "courlane";
    SchedulePoll poll = makePoll();
    poll.ProcCallBack();

    // The one error row carries the mark UPDATE with the number quoted at its end and the
    // starter's failure text; the row stays marked, so it is not tried again.
    const auto rows = ScheduleFixture::errorRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].ErrFunction, "ProcCallBack");
    EXPECT_TRUE(rows[0].ErrSQLStr.startsWith("UPDATE MailEvent SET MailingSent = -1")) << rows[0].ErrSQLStr.toStdString();
    EXPECT_TRUE(rows[0].ErrSQLStr.endsWith(QString(" '%1'").arg(zulu))) << rows[0].ErrSQLStr.toStdString();
    EXPECT_TRUE(rows[0].ErrDescription.contains("courlane"));
    EXPECT_NE(ScheduleFixture::column(zulu, "MailingSent").toInt(), 0);

    // The scheduler is still there for the next minute.
    starter.failing.clear();
    // At 14:06:05 Alpha becomes due and starts, which shows the failure did not stop the poll.
    now.setTime(QTime(14, 6, 5));
    poll.ProcCallBack();
    EXPECT_EQ(starter.started.size(), 1);
}

// Without the database file each tick opens one box. The tick made from inside the box opens none,
// so two outer ticks give exactly two entries and nothing starts.
TEST_F(PollTest, AMissingDatabaseShowsOneBoxPerTickAndATickDuringTheBoxDoesNothing)
{
    QFile::remove(SystemDatabasePath());
    SchedulePoll poll = makePoll();
    // A responder that lets a further tick arrive while the box is open.
    struct TickingPrompts : PromptResponder
    {
        SchedulePoll *poll = nullptr;
        QStringList asked;
        PromptAnswer answer(const PromptRequest &request) override
        {
            asked << request.title + ": " + request.text;
            poll->ProcCallBack();
            return {};
        }
    } prompts;
    prompts.poll = &poll;
    setPromptResponder(&prompts);
    poll.ProcCallBack();
    poll.ProcCallBack();
    setPromptResponder(nullptr);
    EXPECT_EQ(prompts.asked, QStringList({"Horadex: Fatal Connection Application Error",
                                          "Horadex: Fatal Connection Application Error"}));
    EXPECT_TRUE(starter.started.isEmpty());
}

TEST_F(PollTest, ErrorRowsKeepApostrophes)
{
    // The arguments are the function, SQL text, error number, description and source; doubled and
    // single apostrophes must be stored unchanged.
    cErrorUtil::ErrorLevel("ADOGetInformation", "SELECT * FROM MailEvent WHERE ListName = 'O''Neil'", 3024,
                           "Could not find file 'plenvox.pvf'.", "Horadex");
    const auto rows = ScheduleFixture::errorRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].ErrDescription, "Could not find file 'plenvox.pvf'.");
    EXPECT_EQ(rows[0].ErrSQLStr, "SELECT * FROM MailEvent WHERE ListName = 'O''Neil'");
    EXPECT_EQ(rows[0].ErrNumber, 3024);
    EXPECT_EQ(rows[0].ErrSource, "Horadex");
}
