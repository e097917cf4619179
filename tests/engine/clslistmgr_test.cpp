#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "mailings/engineprompts.h"

#include "common/programfolders.h"
#include "platform/db/database.h"
#include "platform/processfilelock.h"
#include "platform/timescale.h"
#include "platform/vberror.h"
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace MailingFixture;

QString addressOf(int i)
{
    return QStringLiteral("user%1@example.com").arg(i, 2, 10, QLatin1Char('0'));
}

// 25 addresses, inserted out of order; the even ones below 24 are marked
// "SentSep30" (12 rows), row 3 carries another mark, row 5 an empty one.
QVector<ListRow> twentyFiveRows()
{
    QVector<ListRow> rows;
    for (int i = 24; i >= 0; --i) {
        ListRow row{{"EAddress", addressOf(i)},
                    {"FirstName", QStringLiteral("First%1").arg(i)},
                    {"LastName", QStringLiteral("Last%1").arg(i)},
                    {"City", i % 3 == 0 ? "Oslo" : "Bergen"}};
        if (i % 2 == 0 && i < 24)
            row.insert("Sent", "SentSep30");
        else if (i == 3)
            row.insert("Sent", "SentAug1");
        else if (i == 5)
            row.insert("Sent", "");
        rows.append(row);
    }
    return rows;
}

// Counts without a limit: a criterion that never ends.
const char *const kEndlessCriterion =
    "WHERE EAddress IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)";

class ListMgrTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        setEngineHost(unattendedSenderEngineHost(1, 0, 0));
        makeSystemDatabase();
        addList("Customers", "customers.mdb", twentyFiveRows(), {"City"});
        addMessage("Spring", {{"Subject", "Hello <<FirstName>>"}, {"MessageText", "Text"}, {"SendType", 2}});
        addProfile("All", {{"bSendFiltered", false}});
        addProfile("Oslo", {{"bSendFiltered", true}, {"SQLFilter", "WHERE (([AddressList].[City] = \"Oslo\"))"}});
        addProfile("OsloOrBergen",
                   {{"bSendFiltered", true},
                    {"SQLFilter", "WHERE [AddressList].[City] = \"Oslo\" OR [AddressList].[City] = \"Bergen\""}});
        addProfile("NoFilterText", {{"bSendFiltered", true}, {"SQLFilter", ""}});
        addProfile("Nobody", {{"bSendFiltered", true}, {"SQLFilter", "WHERE [City] = \"Tromsø\""}});
        addProfile("Broken", {{"bSendFiltered", true}, {"SQLFilter", "WHERE [NoSuchColumn] = 1 AND ("}});
        addProfile("Writer", {{"bSendFiltered", true}, {"SQLFilter", "WHERE 1; DELETE FROM AddressList"}});
        // Typed criteria that reach past their parentheses.
        addProfile("Escape", {{"bSendFiltered", true}, {"SQLFilter", "WHERE [City] = \"Oslo\") OR (1=1"}});
        addProfile("Union",
                   {{"bSendFiltered", true}, {"SQLFilter", "WHERE 1=0) UNION SELECT value FROM OtherTable --"}});
        addProfile("Endless", {{"bSendFiltered", true}, {"SQLFilter", kEndlessCriterion}});
        mgr.setAddrListName("Customers");
        mgr.setMsgName("Spring");
        mgr.setNotices(showEngineNotice);
    }

    QStringList walk()
    {
        QStringList seen;
        for (QString a = mgr.GetFirstAddr(); a != kEndOfList; a = mgr.GetNextAddr())
            seen.append(a);
        return seen;
    }

    clsListMgr mgr;
};

QStringList addresses(std::initializer_list<int> numbers)
{
    QStringList list;
    for (const int i : numbers)
        list.append(addressOf(i));
    return list;
}

QStringList addressRange(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list.append(addressOf(i));
    return list;
}

struct SelectionCase
{
    const char *name;
    const char *profile;
    ListSelectionOptions options;
    QStringList expected;
};

// Test names and listings show the case's name, not its bytes.
void PrintTo(const SelectionCase &c, std::ostream *os)
{
    *os << c.name;
}

class SelectionCases : public ListMgrTest, public ::testing::WithParamInterface<SelectionCase>
{
};

TEST_P(SelectionCases, SelectsTheRightRecipientsInAddressOrder)
{
    const SelectionCase &c = GetParam();
    mgr.setMailOptionsName(c.profile);
    mgr.setSelectionOptions(c.options);
    ScriptedPrompts prompts;
    ASSERT_TRUE(mgr.InitMailingDBSupport());
    EXPECT_EQ(walk(), c.expected);
    EXPECT_EQ(mgr.GetNextAddr(), kEndOfList);
    mgr.EndMailingDBSupport();
}

const ListSelectionOptions kAll{};
const ListSelectionOptions kFirst10{true, false, 10, "SentSep30", "SentOct10"};
const ListSelectionOptions kNotYetOnly{false, true, 10, "SentSep30", "SentOct10"};
const ListSelectionOptions kNotYetFirst10{true, true, 10, "SentSep30", "SentOct10"};
const ListSelectionOptions kNotYetFirst3{true, true, 3, "sentsep30", "SentOct10"};

INSTANTIATE_TEST_SUITE_P(
    Table, SelectionCases,
    ::testing::Values(
        SelectionCase{"All", "All", kAll, addressRange(0, 24)},
        SelectionCase{"FirstN", "All", kFirst10, addressRange(0, 9)},
        SelectionCase{"NotYetMarkedNeedsTheLimit", "All", kNotYetOnly, addressRange(0, 24)},
        // Null, empty and other marks count as not yet sent.
        SelectionCase{"NotYetMarkedFirstN", "All", kNotYetFirst10, addresses({1, 3, 5, 7, 9, 11, 13, 15, 17, 19})},
        SelectionCase{"Filtered", "Oslo", kAll, addresses({0, 3, 6, 9, 12, 15, 18, 21, 24})},
        SelectionCase{"FilteredFirstN", "Oslo", ListSelectionOptions{true, false, 4, "", ""}, addresses({0, 3, 6, 9})},
        // The mark compares without regard to case, as Jet compared text.
        SelectionCase{"FilteredNotYetMarkedFirstN", "Oslo", kNotYetFirst3, addresses({3, 9, 15})},
        // The criterion's OR cannot bring back marked addresses.
        SelectionCase{"CriterionWithOr", "OsloOrBergen", kNotYetFirst10,
                      addresses({1, 3, 5, 7, 9, 11, 13, 15, 17, 19})},
        SelectionCase{"FilterOnButEmpty", "NoFilterText", kFirst10, addressRange(0, 9)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ListMgrTest, FilterMatchingNothingOrRejectedSendsNothing)
{
    {
        Database list = Database::open(ListFolder() + "customers.mdb");
        list.execute("CREATE TABLE OtherTable (value TEXT)");
        list.execute("INSERT INTO OtherTable VALUES ('other@example.com')");
    }
    for (const char *profile : {"Nobody", "Broken", "Writer", "Escape", "Union"}) {
        mgr.setMailOptionsName(profile);
        ScriptedPrompts prompts;
        prompts.button(vbOK);
        EXPECT_FALSE(mgr.InitMailingDBSupport()) << profile;
        ASSERT_EQ(prompts.asked().size(), 1) << profile;
        EXPECT_EQ(prompts.asked().at(0).title, "No Messages Sent");
        EXPECT_TRUE(prompts.asked().at(0).text.startsWith("No messages were sent because there were no addresses"));
        mgr.EndMailingDBSupport();
    }
    Database list = Database::open(ListFolder() + "customers.mdb");
    EXPECT_EQ(list.scalar("SELECT COUNT(*) FROM AddressList").toInt(), 25) << "a criterion can only select";
}

TEST_F(ListMgrTest, CriterionThatNeverEndsStopsAtTheDeadlineOrTheStop)
{
    mgr.setMailOptionsName("Endless");
    setTimeScale(0.01); // 30 s become 0.3 s
    mgr.setCriteriaLimits({30, nullptr});
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    EXPECT_FALSE(mgr.InitMailingDBSupport());
    setTimeScale(1.0);
    EXPECT_EQ(mgr.selectionFailure(), "The query was stopped because it ran longer than 30 seconds.");
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().at(0).title, "No Messages Sent");
    EXPECT_TRUE(prompts.asked().at(0).text.endsWith(mgr.selectionFailure()))
        << prompts.asked().at(0).text.toStdString();
    mgr.EndMailingDBSupport();

    mgr.setCriteriaLimits({0, [] { return true; }});
    prompts.button(vbOK);
    EXPECT_FALSE(mgr.InitMailingDBSupport());
    EXPECT_EQ(mgr.selectionFailure(), "Operation canceled by user.");
    mgr.EndMailingDBSupport();
}

TEST_F(ListMgrTest, UnknownProfileIsReportedThenAllAreSelected)
{
    mgr.setMailOptionsName("No such options");
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    ASSERT_TRUE(mgr.InitMailingDBSupport());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().at(0).startsWith("In Open List Filtered, Error: 3021  "));
    EXPECT_EQ(walk().size(), 25);
}

TEST_F(ListMgrTest, MissingListFileIsNamed)
{
    QFile::remove(ListFolder() + "customers.mdb");
    mgr.setMailOptionsName("All");
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    EXPECT_FALSE(mgr.InitMailingDBSupport());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().at(0), "Cannot find " + ListFolder() +
                                            "customers.mdb\nPlease check that the file exists, or choose another list");
}

// One list manager serves every mailing of a run: a filtered mailing whose
// list cannot be opened selects nothing, even while an earlier mailing's
// list is still open. A list no longer registered is told as deleted.
TEST_F(ListMgrTest, AFilteredMailingWhoseListDoesNotOpenSelectsNothingFromTheEarlierList)
{
    addList("Gone", "gone.mdb", {});
    QFile::remove(ListFolder() + "gone.mdb");
    const struct
    {
        const char *list;
        const char *failedOpen;
        QString then;
    } cases[] = {{"Gone", "In Open List Filtered, Error: 3024  ", "No Messages Sent"},
                 {"Unregistered",
                  "This mailing cannot be sent.  The 'Unregistered' mailing list has been deleted from Plenvox.",
                  QString()}};
    for (const auto &c : cases) {
        ScriptedPrompts prompts;
        mgr.setAddrListName("Customers");
        mgr.setMailOptionsName("Oslo");
        ASSERT_TRUE(mgr.InitMailingDBSupport()) << "the earlier mailing, left open";
        mgr.setAddrListName(c.list);
        prompts.button(vbOK);
        if (!c.then.isEmpty())
            prompts.button(vbOK);
        EXPECT_FALSE(mgr.InitMailingDBSupport()) << c.list;
        const QStringList shown = prompts.messages();
        ASSERT_EQ(shown.size(), c.then.isEmpty() ? 1 : 2) << shown.join("|").toStdString();
        EXPECT_TRUE(shown.at(0).startsWith(c.failedOpen)) << shown.at(0).toStdString();
        if (!c.then.isEmpty()) {
            EXPECT_EQ(prompts.asked().at(1).title, c.then);
        }
        EXPECT_TRUE(mgr.selection().isEmpty()) << c.list;
        EXPECT_EQ(mgr.GetFirstAddr(), kEndOfList);
        mgr.EndMailingDBSupport();
    }
}

TEST_F(ListMgrTest, EmptyListIsRefused)
{
    addList("Empty", "empty.mdb", {});
    mgr.setAddrListName("Empty");
    mgr.setMailOptionsName("All");
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    EXPECT_FALSE(mgr.InitMailingDBSupport());
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().at(0).title, "No Addresses in List") << prompts.messages().join("|").toStdString();
}

// A list file that another mailing is being sent to: without a wait the
// start is refused; with one, the mailing waits until the list is free and
// then selects its addresses. The same mailing being sent elsewhere is
// refused at once, never waited for.
TEST_F(ListMgrTest, AListBeingSentIsRefusedOrWaitedForButTheSameMailingNever)
{
    mgr.setMailOptionsName("All");
    mgr.setMailEventID(7);
    auto otherMailing = std::make_unique<ProcessFileLock>();
    ASSERT_EQ(otherMailing->tryLock(ListFolder() + "customers.mdb"), ProcessFileLock::Locked);
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    EXPECT_FALSE(mgr.InitMailingDBSupport());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains("The list 'Customers' is being sent now by another mailing"));

    // A wait given up (the mailing was stopped) is not told as a list being
    // sent: the stop says why.
    mgr.setListWait([](bool) { return false; });
    EXPECT_FALSE(mgr.InitMailingDBSupport());
    EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join("|").toStdString();

    QList<bool> waits;
    mgr.setListWait([&](bool first) {
        waits << first;
        if (waits.size() == 3)
            otherMailing.reset(); // the other mailing ends
        return true;
    });
    EXPECT_TRUE(mgr.InitMailingDBSupport());
    EXPECT_EQ(waits, (QList<bool>{true, false, false}));
    EXPECT_EQ(mgr.selection().size(), 25);

    // This mailing, already being sent by another sender.
    clsListMgr again;
    again.setAddrListName("Customers");
    again.setMsgName("Spring");
    again.setMailOptionsName("All");
    again.setMailEventID(7);
    again.setNotices(showEngineNotice);
    again.setListWait([&](bool) {
        ADD_FAILURE() << "the same mailing is not waited for";
        return false;
    });
    prompts.button(vbOK);
    EXPECT_FALSE(again.InitMailingDBSupport());
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages()[1].contains("This mailing (number 7, to the list 'Customers') is being sent now"))
        << prompts.messages()[1].toStdString();
    EXPECT_EQ(prompts.asked().constLast().title, "Mailing Being Sent");
    mgr.EndMailingDBSupport();
}

TEST_F(ListMgrTest, AListWhoseAddressesAreAllMarkedOpensAndItsWalkFindsNone)
{
    addList("Marked", "marked.mdb", {{{"EAddress", "a@example.com"}, {"Sent", "Done"}}});
    mgr.setAddrListName("Marked");
    mgr.setMailOptionsName("All");
    mgr.setSelectionOptions({.bSendInBlocks = true, .bIfNotYetFlagged = true, .SendBlockSize = 10,
                             .SentFlagToCheck = "done"});
    ScriptedPrompts prompts; // no question at the start
    EXPECT_TRUE(mgr.InitMailingDBSupport());
    EXPECT_EQ(mgr.GetFirstAddr(), kEndOfList);
}

TEST_F(ListMgrTest, MarksAreCommittedAtOnceAndTheCallersTextIsTrimmed)
{
    mgr.setMailOptionsName("All");
    mgr.setSelectionOptions(kNotYetFirst10);
    ASSERT_TRUE(mgr.InitMailingDBSupport());
    ASSERT_EQ(mgr.GetFirstAddr(), addressOf(1));
    QString accepted = "  <" + addressOf(1).toUpper() + ">  ";
    mgr.UpdateSuccessfulSentFlag(accepted);
    EXPECT_EQ(accepted, "<" + addressOf(1).toUpper() + ">");

    // Another connection (another sender) sees the mark while the mailing is still open.
    Database other = Database::open(ListFolder() + "customers.mdb");
    EXPECT_EQ(other.scalar("SELECT Sent FROM AddressList WHERE EAddress = ?", {addressOf(1)}).toString(), "SentOct10");
    // Marked rows stay in the selection of this mailing.
    EXPECT_EQ(mgr.GetNextAddr(), addressOf(3));
    mgr.EndMailingDBSupport();
}

// An address is handed out as it is checked and sent, without the blanks and
// brackets the list holds around it; the row it came from is still the one
// found and marked, by that form or by its form with an ASCII domain. Rows
// that differ only by brackets are one mailbox, marked together.
TEST_F(ListMgrTest, AddressesAreHandedOutWithoutBracketsAndMarkTheirRow)
{
    const QString idn = QStringLiteral("anna@b\u00FCcher.example");
    addList("Mixed", "mixed.mdb",
            {{{"EAddress", "<angle@example.com>"}, {"FirstName", "Angle"}},
             {{"EAddress", " spaced@example.com "}, {"FirstName", "Spaced"}},
             {{"EAddress", idn}, {"FirstName", "Anna"}},
             {{"EAddress", "<twice@example.com>"}, {"FirstName", "Bracketed"}},
             {{"EAddress", "twice@example.com"}, {"FirstName", "Plain"}},
             {{"EAddress", "zed@example.com"}, {"FirstName", "Zed"}}});
    mgr.setAddrListName("Mixed");
    mgr.setMailOptionsName("All");
    mgr.setSelectionOptions({.SentFlag = "Done"});
    ASSERT_TRUE(mgr.InitMailingDBSupport());
    EXPECT_EQ(mgr.GetFirstAddr(), "spaced@example.com");
    EXPECT_EQ(GetFieldText(mgr.currentRecipient(), "FirstName"), "Spaced");
    EXPECT_EQ(mgr.GetNextAddr(), "angle@example.com");
    EXPECT_EQ(GetFieldText(mgr.currentRecipient(), "FirstName"), "Angle");
    EXPECT_TRUE(mgr.stillListed("angle@example.com"));
    EXPECT_EQ(mgr.GetNextAddr(), "twice@example.com");
    EXPECT_EQ(GetFieldText(mgr.currentRecipient(), "FirstName"), "Bracketed");
    EXPECT_EQ(mgr.GetNextAddr(), idn);
    EXPECT_TRUE(mgr.stillListed("anna@xn--bcher-kva.example"));
    EXPECT_EQ(mgr.GetNextAddr(), "twice@example.com");
    EXPECT_EQ(GetFieldText(mgr.currentRecipient(), "FirstName"), "Plain");

    for (QString sent : {QStringLiteral("<angle@example.com>"), QStringLiteral("spaced@example.com"),
                         QStringLiteral("<anna@xn--bcher-kva.example>"), QStringLiteral("twice@example.com")})
        EXPECT_TRUE(mgr.UpdateSuccessfulSentFlag(sent));
    mgr.EndMailingDBSupport();
    Database list = Database::open(ListFolder() + "mixed.mdb");
    EXPECT_EQ(list.scalar("SELECT group_concat(EAddress, ' ') FROM (SELECT EAddress FROM AddressList "
                          "WHERE Sent IS NULL ORDER BY EAddress)")
                  .toString(),
              "zed@example.com");
}

TEST_F(ListMgrTest, CurrentRecipientRowAndPersonalName)
{
    mgr.setMailOptionsName("All");
    ASSERT_TRUE(mgr.InitMailingDBSupport());
    mgr.GetFirstAddr();
    mgr.GetNextAddr();
    const FieldRecord row = mgr.currentRecipient();
    EXPECT_EQ(GetFieldText(row, "EAddress"), addressOf(1));
    EXPECT_EQ(GetFieldText(row, "city"), "Bergen");
    GreetingSettings names;
    names.firstNameField = "FirstName";
    names.lastNameField = "LastName";
    EXPECT_EQ(mgr.GetPersonalName(names), "First1 Last1");
    EXPECT_TRUE(mgr.listColumns().contains("City"));
}

TEST_F(ListMgrTest, MessageRowReaders)
{
    insertRow("Message", {{"MessageName", "Bare"},
                          {"From", "x"},
                          {"HTMLText", "<p>"},
                          {"XPlenvox", "x"},
                          {"SendType", QVariant()},
                          {"GroupAddress", "Members"},
                          {"AddressType", 1},
                          {"Attachments", "  /a.pdf;/b.pdf  "}});
    mgr.setMsgName("Bare");
    mgr.setMailOptionsName("All");
    ASSERT_TRUE(mgr.InitMailingDBSupport());
    EXPECT_EQ(mgr.GetGroupToAddress(), "Members");
}

TEST_F(ListMgrTest, MissingMessageIsReportedAndItsReadersFail)
{
    mgr.setMsgName("Gone");
    mgr.setMailOptionsName("All");
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    EXPECT_TRUE(mgr.InitMailingDBSupport());
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().at(0),
              "Plenvox was unable to find the Message Gone  Please recreate your mailing and try again.");
    EXPECT_THROW(mgr.GetGroupToAddress(), VbError);
}

TEST_F(ListMgrTest, EmptySelectionAtTheWalkEndsAtOnceWithoutAQuestion)
{
    // The engine tells its program through its NoAddresses signal.
    EXPECT_EQ(mgr.GetFirstAddr(), kEndOfList);
    EXPECT_EQ(mgr.GetNextAddr(), kEndOfList);
}

} // namespace

namespace {

TEST_F(HomeTest, MainProgramRaisesAMissingSystemDatabaseToItsCaller)
{
    setEngineHost(mainProgramEngineHost());
    clsListMgr mgr;
    mgr.setAddrListName("Customers");
    EXPECT_THROW(mgr.InitMailingDBSupport(), VbError);
}

} // namespace
