/*
 * Tests storing delivery-option sets in the system database's Profile table with storeMEP and
 * reading them back with GetMEPFromDB. It also tests writing the default profile file with
 * MakeDefaultMEP. Each test gets a new system database from SetUp, so sets stored in one test
 * never reach another. The stores cover a full round trip, replacing an existing set, bad or
 * refused input that must leave the old set in place, and an unknown name.
 */
#include "engine/mailingstart.h"
#include "mailings/mailevent.h"

#include "common/programfolders.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/profile.h"
#include "platform/vberror.h"
#include "support/mailingfixture.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

namespace {

using namespace MailingFixture;

class MailEventTest : public HomeTest
{
  protected:
    void SetUp() override { makeSystemDatabase(); }
};

TEST_F(MailEventTest, StoredSetLoadsBackWithQuotesKept)
{
    ASSERT_NO_THROW(MailEvent::storeMEP(deliveryOptionsForm("Weekly")));
    MailEvent me;
    me.GetMEPFromDB("Weekly");
    EXPECT_EQ(me.MailEventName, "Weekly");
    EXPECT_EQ(me.Description, "Weekly");
    EXPECT_EQ(me.From, "news@shop.example");
    EXPECT_EQ(me.X_URL, "www.shop.example");
    EXPECT_TRUE(me.bSendFiltered);
    // The double quotes and the apostrophe in the filter survive the round trip as they are.
    EXPECT_EQ(me.SQLFilterText, "WHERE (([AddressList].[City]  =  \"O'Hare\"))");
    EXPECT_TRUE(me.bFlagSends);
    EXPECT_EQ(me.SentFlag, "Sent \"Dec\"");
    EXPECT_TRUE(me.bSendInBlocks);
    EXPECT_EQ(me.SendBlockSize, 250);
    EXPECT_TRUE(me.bIfNotYetFlagged);
    EXPECT_EQ(me.SentFlagToCheck, "SentNov");
    EXPECT_TRUE(me.bTimedBlocks);
    EXPECT_EQ(me.TimedBlockSize, 100);
    EXPECT_EQ(me.TimeIncrement, 3);
    EXPECT_TRUE(me.bInsertTimeDelay);
    EXPECT_EQ(me.TimeDelay, 15);
    EXPECT_EQ(me.SmtpServer, "smtp.shop.example");
    // Fields without a column keep the values of a new object.
    EXPECT_TRUE(me.GenericName.isEmpty());
    EXPECT_FALSE(me.bUseSalutation);
    // The wizard gets the block size back as the text "250".
    EXPECT_EQ(me.LoadProfileWizard().txtBlockSendNumber, "250");

    // The loaded set must also carry its block and flag choices into the selection used to start a
    // mailing.
    const ListSelectionOptions selection = mailingStartFrom(me).selection;
    EXPECT_TRUE(selection.bSendInBlocks && selection.bIfNotYetFlagged);
    EXPECT_EQ(selection.SendBlockSize, 250);
    EXPECT_EQ(selection.SentFlag, "Sent \"Dec\"");
}

TEST_F(MailEventTest, UnattendedSenderLoaderLeavesNameAndDescription)
{
    ASSERT_NO_THROW(MailEvent::storeMEP(deliveryOptionsForm("Weekly")));
    MailEvent me;
    // With the UnattendedSender loader, the delivery fields are filled but the name and
    // description stay empty.
    me.GetMEPFromDB("Weekly", MailEvent::Loader::UnattendedSender);
    EXPECT_TRUE(me.MailEventName.isEmpty());
    EXPECT_TRUE(me.Description.isEmpty());
    EXPECT_EQ(me.SmtpServer, "smtp.shop.example");
}

TEST_F(MailEventTest, StoringAgainReplacesTheSet)
{
    ASSERT_NO_THROW(MailEvent::storeMEP(deliveryOptionsForm("Weekly")));
    ProfileFormValues changed = deliveryOptionsForm("Weekly");
    changed.txtFromField = "other@shop.example";
    changed.optSendFiltered = false;
    ASSERT_NO_THROW(MailEvent::storeMEP(changed));
    Database db = Database::open(SystemDatabasePath());
    // Storing twice under one name leaves a single row, so a store replaces the set instead of
    // adding to it.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Profile WHERE ProfileName = 'Weekly'").toInt(), 1);
    MailEvent me;
    me.GetMEPFromDB("Weekly");
    EXPECT_EQ(me.From, "other@shop.example");
    EXPECT_FALSE(me.bSendFiltered);
}

TEST_F(MailEventTest, BadValueKeepsTheOldSetAndIsReported)
{
    ASSERT_NO_THROW(MailEvent::storeMEP(deliveryOptionsForm("Weekly")));
    // Three texts that are not a usable whole number: an empty one, one containing a letter, and
    // one larger than a 32-bit int can hold.
    for (const QString &bad : {QString(""), QString("12a"), QString("99999999999")}) {
        ProfileFormValues broken = deliveryOptionsForm("Weekly");
        broken.txtFromField = "lost@shop.example";
        broken.txtTimeIncr = bad;
        try {
            MailEvent::storeMEP(broken);
            // Reached only if storeMEP accepted the bad value without throwing.
            ADD_FAILURE() << bad.toStdString();
        } catch (const VbError &e) {
            EXPECT_FALSE(e.description().isEmpty()) << bad.toStdString();
        }
    }
    // A write the database refuses (the required name) also leaves the old set.
    ProfileFormValues refused = deliveryOptionsForm("Weekly");
    // An empty name, which the database refuses to write.
    refused.txtPVProfile.clear();
    EXPECT_THROW(MailEvent::storeMEP(refused), VbError);
    MailEvent me;
    me.GetMEPFromDB("Weekly");
    EXPECT_EQ(me.From, "news@shop.example");
}

TEST_F(MailEventTest, UnknownNameLeavesTheFields)
{
    MailEvent me;
    me.From = "kept@x.org";
    me.bFlagSends = true;
    // An unknown name leaves the fields as they were; they are not reset to defaults.
    me.GetMEPFromDB("No such set");
    EXPECT_EQ(me.From, "kept@x.org");
    EXPECT_TRUE(me.bFlagSends);
}

TEST_F(MailEventTest, DefaultProfileFile)
{
    MailEvent me;
    me.MakeDefaultMEP("me@shop.example", "");
    const QString file = dataFolder(AppNames::MailEventProfiles) + "Default Mail Event";
    const QStringList keys = Profile::keyNames(file, "Profile");
    // The file holds 38 keys in a fixed order, with AddressList first and SMTPServer directly
    // after SentFlagToCheck.
    EXPECT_EQ(keys.size(), 38);
    EXPECT_EQ(keys.first(), "AddressList");
    EXPECT_EQ(keys.indexOf("SMTPServer"), keys.indexOf("SentFlagToCheck") + 1);
    // The "<missing>" default tells an absent key apart from an empty value, so the SMTPServer
    // check proves that key is written with an empty value.
    const auto value = [&](const char *key) { return Profile::readString(file, "Profile", key, "<missing>"); };
    EXPECT_EQ(value("DateFilter"), "9/30/1997");
    EXPECT_EQ(value("SendBlockSize"), "2000");
    EXPECT_EQ(value("TimedBlockSize"), "500");
    EXPECT_EQ(value("TimeIncrement"), "5");
    EXPECT_EQ(value("BeforeOnAfterDate"), "0");
    EXPECT_EQ(value("IfFlagSends"), "True");
    EXPECT_EQ(value("IfNotYetFlagged"), "True");
    EXPECT_EQ(value("IfSendInBlocks"), "False");
    EXPECT_EQ(value("From"), "me@shop.example");
    EXPECT_EQ(value("SMTPServer"), "");
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes confirm CRLF line endings and no spaces around the '='.
    EXPECT_TRUE(raw.readAll().contains("SendBlockSize=2000\r\n"));
}

} // namespace
