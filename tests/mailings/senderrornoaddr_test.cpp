#include "mailings/frmsenderrornoaddr.h"

#include "common/programfolders.h"
#include "platform/db/database.h"
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QLabel>
#include <QMap>

#include <gtest/gtest.h>

namespace {

// Delivery-options sets held in memory: name -> (SentFlag, SentFlagToCheck).
struct MemoryStore : SentFlagStore
{
    QMap<QString, QPair<QString, QString>> sets;
    std::optional<QString> readSentFlag(const QString &name) override
    {
        if (!sets.contains(name))
            return std::nullopt;
        return sets[name].first;
    }
    bool writeSentFlags(const QString &name, const QString &flag) override
    {
        if (!sets.contains(name))
            return false;
        sets[name] = {flag, flag};
        return true;
    }
};

QString changeMessage(const QString &from, const QString &to)
{
    return "Changed 'Sent' text from                                \n\t" + from + "\n  to\n\t" + to + ".";
}

} // namespace

TEST(AllAddressesSentDialog, ShowsTheMarkerAndStoresAChangeInBothColumns)
{
    MemoryStore store;
    store.sets["Weekly"] = {"SentSep30", "SentSep30"};
    frmSendErrorNoAddr dialog("Weekly", store);
    EXPECT_EQ(dialog.windowTitle(), "All List Addresses Marked as Sent");
    EXPECT_EQ(dialog.sentFlagText(), "SentSep30");
    EXPECT_TRUE(dialog.findChild<QLabel *>("Label1")->text().startsWith("This occurs if you have previously sent"));

    ScriptedPrompts prompts;
    prompts.button(vbOK).button(vbOK).button(vbOK);
    dialog.setSentFlagText("SentNov5");
    dialog.cmdChange_Click();
    EXPECT_EQ(store.sets["Weekly"], qMakePair(QString("SentNov5"), QString("SentNov5")));
    dialog.cmdChange_Click();
    dialog.setSentFlagText("");
    dialog.cmdChange_Click();
    EXPECT_EQ(store.sets["Weekly"], qMakePair(QString(), QString()));
    EXPECT_EQ(prompts.messages(), (QStringList{changeMessage("SentSep30", "SentNov5"),
                                               changeMessage("SentNov5", "SentNov5"), changeMessage("SentNov5", "")}));
}

TEST(AllAddressesSentDialog, AnUnknownSetIsNotReportedAsChanged)
{
    MemoryStore store;
    frmSendErrorNoAddr dialog("Gone", store);
    EXPECT_EQ(dialog.sentFlagText(), "");
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    dialog.setSentFlagText("SentNov5");
    dialog.cmdChange_Click();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_FALSE(prompts.messages()[0].startsWith("Changed"));
    EXPECT_TRUE(store.sets.isEmpty());
}

TEST(AllAddressesSentDialog, OkWithoutUpdateChangesNothing)
{
    MemoryStore store;
    store.sets["Weekly"] = {"SentSep30", "SentSep30"};
    ScriptedPrompts prompts;
    prompts.answer(PromptAnswer{});
    showAllAddressesSentDialog("Weekly", store);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].text, "frmSendErrorNoAddr");
    EXPECT_EQ(store.sets["Weekly"], qMakePair(QString("SentSep30"), QString("SentSep30")));
}

TEST_F(HomeTest, ProfileSentFlagsReadAndWriteTheSystemDatabase)
{
    MailingFixture::makeSystemDatabase();
    MailingFixture::addProfile("Weekly", {{"SentFlag", "SentSep30"}, {"SentFlagToCheck", "SentSep30"}});
    ProfileSentFlags store;
    EXPECT_EQ(store.readSentFlag("Weekly"), std::optional<QString>("SentSep30"));
    EXPECT_EQ(store.readSentFlag("Gone"), std::nullopt);
    EXPECT_TRUE(store.writeSentFlags("Weekly", "SentNov5"));
    EXPECT_FALSE(store.writeSentFlags("Gone", "SentNov5"));
    Database db = Database::open(SystemDatabasePath());
    EXPECT_EQ(db.scalar("SELECT SentFlagToCheck FROM Profile WHERE ProfileName = 'Weekly'").toString(), "SentNov5");
}
