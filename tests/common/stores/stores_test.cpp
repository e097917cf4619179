/*
 * Exercises the stores that read and write the system database's tables: delivery options through
 * their column table, the list registry, mailings and messages, groups, POP3 accounts and error
 * rows. The fixture builds a fresh system database before each test, and the tests rely on the
 * first inserted mailing being number 1. Most stores are built with no database, but the last test
 * hands one an open database to show it joins that connection's transaction. Lookups by name are
 * checked in other letter cases throughout, and a missing row gives std::nullopt, an empty string
 * or false, depending on the call.
 */
#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/errortablestore.h"
#include "common/stores/groupstore.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/mailingstore.h"
#include "common/stores/messagestore.h"
#include "common/stores/pop3accountstore.h"
#include "common/stores/systemstore.h"

#include "common/programfolders.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"
#include "support/mailingfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace MailingFixture;

class StoresTest : public HomeTest
{
  protected:
    // A fresh database for each test, so row numbers start again from 1.
    void SetUp() override { makeSystemDatabase(); }
};

// Every control of the wizard is driven by exactly one row of the column
// table, so a set stored from the wizard comes back as the same values.
TEST_F(StoresTest, WizardValuesComeBackThroughTheColumnTable)
{
    // Wizard values for one profile are stored and then loaded back, looked up as "weekly", and
    // must compare equal to what was stored.
    const ProfileFormValues form = deliveryOptionsForm("Weekly");
    DeliveryOptionsStore().store(form);

    DeliveryOptions options;
    DeliveryOptionsStore().load("weekly", options, DeliveryOptionsReader::MainProgram);
    EXPECT_EQ(DeliveryOptionsFormValues(options), form);

    DeliveryOptions sender;
    // Loaded for the unattended sender, the same profile leaves the mailing name and description
    // empty and reads the delay as 15.
    DeliveryOptionsStore().load("Weekly", sender, DeliveryOptionsReader::UnattendedSender);
    EXPECT_EQ(sender.MailEventName, "");
    EXPECT_EQ(sender.Description, "");
    EXPECT_EQ(sender.TimeDelay, 15);
}

TEST(DeliveryOptionColumns, EachColumnKeyAndControlAppearsOnce)
{
    std::set<std::string> columns, keys;
    // Each entry has a column, a setting key or both, and no column name or key is used twice.
    for (const DeliveryOptionColumn &c : DeliveryOptionColumns()) {
        if (c.column) {
            EXPECT_TRUE(columns.insert(c.column).second) << c.column;
        }
        if (c.settingKey) {
            EXPECT_TRUE(keys.insert(c.settingKey).second) << c.settingKey;
        }
        EXPECT_TRUE(c.column || c.settingKey);
    }
    // These counts change whenever an entry is added to or removed from the column table.
    EXPECT_EQ(columns.size(), 20u); // every Profile column but the creation date and courtesy message
    EXPECT_EQ(keys.size(), 38u);
}

TEST_F(StoresTest, DeliveryOptionsQueries)
{
    addProfile("Filtered", {{"bSendFiltered", true}, {"SQLFilter", "WHERE [City] = 'Oslo'"}, {"SentFlag", "S1"}});
    addProfile("Unfiltered", {{"bSendFiltered", false}, {"SQLFilter", "WHERE [City] = 'Oslo'"}});
    DeliveryOptionsStore store;
    // The filter text is returned only while bSendFiltered is on: empty when it is off, and no
    // value when the profile is missing.
    EXPECT_EQ(store.selectionFilter("Filtered"), "WHERE [City] = 'Oslo'");
    EXPECT_EQ(store.selectionFilter("Unfiltered"), "");
    EXPECT_EQ(store.selectionFilter("Missing"), std::nullopt);
    EXPECT_TRUE(store.exists("FILTERED"));
    EXPECT_FALSE(store.exists("Missing"));

    EXPECT_EQ(store.sentFlag("Filtered"), "S1");
    EXPECT_EQ(store.sentFlag("Missing"), std::nullopt);
    // Setting the flag fails for a missing profile; on an existing one, a reload shows it both as
    // the flag to set and as the flag to check.
    EXPECT_TRUE(store.setSentFlags("Filtered", "S2"));
    EXPECT_FALSE(store.setSentFlags("Missing", "S2"));
    DeliveryOptions options;
    store.load("Filtered", options, DeliveryOptionsReader::MainProgram);
    EXPECT_EQ(options.SentFlag, "S2");
    EXPECT_EQ(options.SentFlagToCheck, "S2");
}

TEST_F(StoresTest, ListRegistry)
{
    ListRegistryStore lists;
    lists.add("Customers", "Customers.mdb", "all of them");
    lists.add("Friends", "friends.mdb", "");
    EXPECT_EQ(lists.listPath("customers"), "Customers.mdb");
    EXPECT_EQ(lists.listPath("Nobody"), std::nullopt);
    // Names are unique regardless of case, so this add must throw DuplicateKey; reaching the next
    // line fails the test.
    try {
        lists.add("CUSTOMERS", "Other.mdb", "");
        ADD_FAILURE() << "a name taken twice";
    } catch (const VbError &e) {
        EXPECT_EQ(e.number(), JetErr::DuplicateKey);
    }

    // save replaces the path of an existing name and adds a name it does not find.
    lists.save("Customers", "Customers2.mdb", "renamed file");
    lists.save("New", "New.mdb", "");
    EXPECT_EQ(lists.listPaths(), QStringList({"Customers2.mdb", "friends.mdb", "New.mdb"}));

    // Removal by path matches the file name exactly, case included, while removal by name ignores
    // case.
    lists.removeOneByPath("FRIENDS.mdb"); // exactly that file name
    EXPECT_TRUE(lists.contains("Friends"));
    lists.removeOneByPath("friends.mdb");
    lists.remove("new");
    EXPECT_EQ(lists.listPaths(), QStringList({"Customers2.mdb"}));
}

TEST_F(StoresTest, MailingsAndMessages)
{
    addMessage("Autumn", {{"Subject", "Leaves"}});
    insertRow("MailEvent", {{"PlenvoxName", "News"},
                            {"ListName", "Customers"},
                            {"MessageName", "Autumn"},
                            {"Profile", "Weekly"},
                            {"SentCount", 7}});
    const std::optional<Mailing> mailing = MailingStore().find(1);
    ASSERT_TRUE(mailing);
    EXPECT_EQ(mailing->MailEventName, 1);
    EXPECT_EQ(mailing->PlenvoxName, "News");
    EXPECT_EQ(mailing->ListName, "Customers");
    EXPECT_EQ(mailing->MessageName, "Autumn");
    EXPECT_EQ(mailing->Profile, "Weekly");
    EXPECT_EQ(mailing->SentCount, 7);
    EXPECT_EQ(MailingStore().find(2), std::nullopt);

    // Sent counts add up, 7 + 3 + 2 = 12. After failures of 1 and then 0, the failed column holds
    // 1, and the date is the one given last.
    MailingStore().addResults(1, 3, 1, "12/5/2026");
    MailingStore().addResults(1, 2, 0, "12/6/2026");
    EXPECT_EQ(MailingStore().find(1)->SentCount, 12);
    const DbRow results =
        OpenSystemDatabase().firstRow("SELECT SentCountFailed, DateSent FROM MailEvent WHERE MailEventName = 1");
    EXPECT_EQ(results.values, QVariantList({1, "12/6/2026"}));

    const std::optional<DbRow> message = MessageStore().find("autumn");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->values.at(message->names.indexOf("Subject")), "Leaves");
    EXPECT_EQ(MessageStore().find("Spring"), std::nullopt);

    Mailing second;
    second.PlenvoxName = "News";
    second.ListName = "Friends";
    second.MessageName = "Spring";
    second.Profile = "Weekly";
    // The new mailing takes number 2, and SentCount comes from the column's default.
    EXPECT_EQ(MailingStore().add(second), 2);
    EXPECT_EQ(MailingStore().find(2)->ListName, "Friends");
    EXPECT_EQ(MailingStore().find(2)->SentCount, 0) << "the table's default";

    // A row is given as column names and their values. "From" is a reserved word, so the column
    // name must be quoted in the SQL, and a name that differs only by case is refused.
    MessageStore().add({{"MessageName", "From", "SendType"}, {"Spring", "Ann", 2}});
    const std::optional<DbRow> spring = MessageStore().find("spring");
    ASSERT_TRUE(spring);
    EXPECT_EQ(spring->values.at(spring->names.indexOf("From")), "Ann") << "a reserved word as a column name";
    EXPECT_EQ(spring->values.at(spring->names.indexOf("SendType")), 2);
    EXPECT_THROW(MessageStore().add({{"MessageName"}, {"SPRING"}}), VbError);
}

// The scheduler writes the date sent as a medium date, the senders with the
// time of their start: the console lists a message's mailings by the moment
// each text stands for, the unsent first.
TEST_F(StoresTest, TheConsolesOrderReadsBothFormsOfTheDateSent)
{
    const QVariant unsent;
    const QVariantList dates = {"Jan 05 2027  09:00 AM",
                                "12-Dec-26",
                                unsent,
                                "Dec 12 2026  03:15 PM",
                                "02-Jan-27",
                                "Dec 12 2026  11:30 AM",
                                "Dec 12 2026  12:05 AM",
                                "Dec 12 2026  12:05 PM"};
    for (const QVariant &date : dates)
        insertRow("MailEvent", {{"PlenvoxName", "News"},
                                {"ListName", "Customers"},
                                {"MessageName", "Autumn"},
                                {"Profile", "Weekly"},
                                {"DateSent", date}});
    // Another message's mailing keeps its own place, whatever its date.
    insertRow("MailEvent", {{"PlenvoxName", "News"},
                            {"ListName", "Customers"},
                            {"MessageName", "Spring"},
                            {"Profile", "Weekly"},
                            {"DateSent", "01-Jan-99"}});
    // Rows 1 to 8 share a message, and row 3 is unsent, so it comes first. The rest run by the
    // moment each text stands for: 2 (12-Dec-26, midnight), 7 (12:05 AM), 6 (11:30 AM), 8 (12:05
    // PM), 4 (3:15 PM), 5 (02-Jan-27), then 1 (Jan 05 2027). Row 9 belongs to the other message
    // and comes after them all, whatever its date.
    QList<qint32> order;
    for (const Mailing &m : MailingStore().all())
        order.append(m.MailEventName);
    EXPECT_EQ(order, QList<qint32>({3, 2, 7, 6, 8, 4, 5, 1, 9}));
}

TEST_F(StoresTest, Groups)
{
    GroupStore groups;
    groups.add("News", "monthly news");
    groups.add("Offers", QString());
    // The description lookup ignores case, and an unknown group gives an empty text.
    EXPECT_EQ(groups.names(), QStringList({"News", "Offers"}));
    EXPECT_EQ(groups.description("news"), "monthly news");
    EXPECT_EQ(groups.description("Offers"), "");
    EXPECT_EQ(groups.description("Missing"), "");
    EXPECT_TRUE(groups.contains("OFFERS"));
    groups.remove("News");
    EXPECT_FALSE(groups.contains("News"));
}

TEST_F(StoresTest, Pop3Accounts)
{
    Pop3AccountStore accounts;
    accounts.add({"Work", "ann", "c2VjcmV0", "pop.shop.example"});
    accounts.add({"Home", "ann", "", "pop.home.example"});
    // Work comes before Home, as they were added, not by alphabet.
    EXPECT_EQ(accounts.accountIds(), QStringList({"Work", "Home"}));
    const std::optional<Pop3Account> work = accounts.find("work");
    ASSERT_TRUE(work);
    EXPECT_EQ(work->UserName, "ann");
    // The password comes back exactly as stored.
    EXPECT_EQ(work->Password, "c2VjcmV0");
    EXPECT_EQ(work->ServerName, "pop.shop.example");
    EXPECT_EQ(accounts.find("Holiday"), std::nullopt);
    // update finds "home" regardless of case; an update of an unknown account adds nothing, so two
    // ids remain.
    accounts.update({"home", "bob", "", "pop.new.example"});
    accounts.update({"Holiday", "x", "", "y"});
    EXPECT_EQ(accounts.find("Home")->UserName, "bob");
    EXPECT_EQ(accounts.find("Home")->ServerName, "pop.new.example");
    EXPECT_EQ(accounts.accountIds(), QStringList({"Work", "Home"}));
    accounts.remove("Work");
    EXPECT_FALSE(accounts.contains("Work"));
    EXPECT_TRUE(accounts.contains("Home"));
}

TEST_F(StoresTest, ErrorRowsKeepQuotesAndTheirOrder)
{
    ErrorTableStore errors;
    // Single quotes in the texts must survive storage, and the rows come back in the order they
    // were appended.
    errors.append({"ProcCallBack", "File not found", "UPDATE MailEvent SET MailingSent = True '12'", "VBA", 53});
    errors.append({"Form_Load", "it's gone", "", "", 3024});
    const QList<ErrorRow> rows = errors.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).ErrSQLStr, "UPDATE MailEvent SET MailingSent = True '12'");
    EXPECT_EQ(rows.at(0).ErrNumber, 53);
    EXPECT_EQ(rows.at(1).ErrDescription, "it's gone");
}

// The one rule both windows show a mailing's last send by: a failed attempt
// stands until the server accepts something again, also a retry within the
// same minute; a failed attempt of another mailing does not count.
TEST_F(StoresTest, AFailedAttemptIsTheLastSendUntilTheServerAcceptsAgain)
{
    insertRow("MailEvent", {{"PlenvoxName", "News"}, {"ListName", "L"}, {"MessageName", "M"}, {"Profile", "P"}});
    insertRow("MailEvent", {{"PlenvoxName", "News"}, {"ListName", "L"}, {"MessageName", "M2"}, {"Profile", "P"}});
    const QDateTime at(QDate(2026, 12, 13), QTime(11, 12, 10));
    const auto lastSend = [](qint32 number) { return MailingStore().find(number)->lastSend(); };
    EXPECT_EQ(lastSend(1), LastSend::None);

    // A failed attempt on mailing 1 makes its last send Failed and leaves mailing 2 unchanged.
    ErrorTableStore().appendFailedAttempt(1, "554 go away", at, 0, "Courlane");
    EXPECT_EQ(lastSend(1), LastSend::Failed) << "never sent, then failed";
    EXPECT_EQ(lastSend(2), LastSend::None);

    // A run with 0 sent leaves the date empty and the failure standing.
    MailingStore().addResults(1, 0, 2, "Dec 13 2026  11:12 AM");
    EXPECT_EQ(lastSend(1), LastSend::Failed) << "a run that reached nobody sent nothing";
    EXPECT_TRUE(MailingStore().find(1)->DateSent.isEmpty());

    // Anything sent clears the failure, even within the same minute.
    MailingStore().addResults(1, 3, 0, "Dec 13 2026  11:12 AM");
    EXPECT_EQ(lastSend(1), LastSend::Sent) << "sent again within the minute of the failure";

    // A later failure stands again: the date sent is kept, and the attempt carries the later time.
    ErrorTableStore().appendFailedAttempt(1, "Connection is forcefully rejected", at.addSecs(30), 3, "Courlane");
    EXPECT_EQ(lastSend(1), LastSend::Failed);
    EXPECT_EQ(MailingStore().find(1)->DateSent, "Dec 13 2026  11:12 AM") << "the earlier date stays";
    EXPECT_EQ(MailingStore().find(1)->lastFailedAttempt.when, at.addSecs(30));
    // The scheduled list shows the same last-send state as find does for each mailing.
    const QList<ScheduledMailing> listed = MailingStore().scheduled(false, {});
    ASSERT_EQ(listed.size(), 2);
    for (const ScheduledMailing &m : listed)
        EXPECT_EQ(m.lastSend, m.number == 1 ? LastSend::Failed : LastSend::None) << m.number;
}

// A store on the caller's open database takes part in its transaction.
TEST_F(StoresTest, StoreOnAnOpenDatabaseJoinsItsTransaction)
{
    Database db = OpenSystemDatabase();
    {
        // The transaction ends at this brace without being committed, so the row added on the same
        // database disappears with it.
        Transaction transaction(db);
        ListRegistryStore(db).add("Temp", "Temp.mdb", "");
        EXPECT_TRUE(ListRegistryStore(db).contains("Temp"));
    }
    EXPECT_FALSE(ListRegistryStore(db).contains("Temp"));
}

} // namespace
