#include "mailbox/popdialogs.h"

#include "listdb/templistnames.h"
#include "mailboxfixture.h"
#include "platform/db/database.h"

namespace {

class DialogTest : public MailboxTest
{
  protected:
    QString collected(const QStringList &addresses)
    {
        const QString path = NextTempListName();
        Database db = Database::create(path);
        db.execute("CREATE TABLE AddressList (EAddress TEXT(255) COLLATE NOCASE PRIMARY KEY)");
        for (const QString &a : addresses)
            db.execute("INSERT INTO AddressList (EAddress) VALUES (?)", {a});
        return path;
    }
};

TEST_F(DialogTest, ConfirmationShowsWhatFinishWillDo)
{
    const QString db = collected({"a@x.test", "b@x.test"});
    POPConfirmationContent c = ConfirmationContent("Confirm POP Import", "ann", "pop.example", true, 7, "Add to Lists",
                                                   {{"One", "True"}, {"Two", "False"}, {"Three", "true"}}, db, 2);
    EXPECT_EQ(c.lists, (QStringList{"One", "Three"}));
    EXPECT_TRUE(c.showMessageCount);
    EXPECT_EQ(c.messageLabel, "Number of messages to be deleted from your server:");
    EXPECT_EQ(c.messageCount, "7");
    EXPECT_EQ(c.addressesHeading, " Unique e-mail addresses found:  2");
    EXPECT_EQ(c.helpContext, 84);

    c = ConfirmationContent("t", "ann", "h", false, 7, "Creating a List", {{"", ""}}, collected({}), 3);
    EXPECT_FALSE(c.showMessageCount);
    EXPECT_EQ(c.messageLabel, "Messages will not be deleted from the server.");
    EXPECT_EQ(c.lists, QStringList{"None Selected"});
    EXPECT_EQ(c.addressesHeading, " Unique e-mail addresses found:  0");
}

TEST_F(DialogTest, ConfirmationAnswersAndStatusLines)
{
    const QString db = collected({"a@x.test"});
    prompts.button(vbOK).button(vbCancel).answer(PromptAnswer{.text = "Ok"});
    EXPECT_TRUE(ShowPOPConfirmation("t", "u", "h", false, 0, "a", {{"", ""}}, db, 1));
    EXPECT_FALSE(ShowPOPConfirmation("t", "u", "h", false, 0, "a", {{"", ""}}, db, 1));
    const StatusTable table = {{"List Name", "Added"}, {"", ""}, {"Customers", "2"}, {"", "5"}};
    EXPECT_EQ(ShowStatus(table, "POP Email Action Status Report", "Ok", "", "", false, 2), "Ok");
    EXPECT_EQ(StatusLines(table), (StatusTable{{"Customers", "2"}}));
    EXPECT_TRUE(StatusLines({{"List Name", "Removed"}, {"", ""}}).isEmpty());
}

} // namespace
