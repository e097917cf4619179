/*
 * Runs PrepareProgram against a temporary program folder to check start-up. It covers creating
 * folders, settings and database on first run, reading an existing setup without rewriting it,
 * upgrading or refusing a system database, stopping a second copy, and clearing message rows left
 * by an ended program. PrepareProgram returns no value when the program may go on and 1 when it
 * must end. StartUp installs its own ProgramState for each test and removes it afterwards, while
 * ScriptedPrompts supplies the answer to each message shown.
 */
#include "shell/instancelock.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "shell/startup.h"

#include "common/stores/messagestore.h"
#include "common/stores/systemdatabase.h"
#include "mailings/mailevent.h"
#include "platform/db/database.h"
#include "platform/profile.h"
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class StartUp : public HomeTest
{
  protected:
    StartUp() { setProgramState(&state); }
    ~StartUp() override { setProgramState(nullptr); }

    // Returns a file's raw bytes, or an empty array when it cannot be opened.
    QByteArray bytes(const QString &relative) const
    {
        QFile file(home.file(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    ProgramState state;
};

TEST_F(StartUp, AnEmptyProgramFolderGetsItsFoldersSettingsAndDatabase)
{
    ScriptedPrompts prompts;
    prompts.button(vbYes); // sample data
    InstanceLock lock;
    EXPECT_EQ(PrepareProgram(state, lock, EnsureDefaultMailEventProfile), std::nullopt);
    for (const char *folder : {"Templates", "AddressLists", "system", "Attach", "MailEventProfiles", "Mailboxes",
                               "Mailings", "Search Files", "temp"})
        EXPECT_TRUE(QDir(home.file(folder)).exists()) << folder;
    EXPECT_TRUE(QFile::exists(home.file("MailEventProfiles/Default Mail Event")));
    // The first-run settings file holds the fourteen keys checked in the settings tests, and its
    // written WordWrapSize of 0 is what is read back.
    EXPECT_EQ(Profile::keyNames(home.file("Plenvox.ini"), "ApplicationDefaults").size(), 14);
    EXPECT_EQ(state.settings.MailEventProfile, QStringLiteral("Default Mail Event"));
    EXPECT_EQ(state.settings.WordWrapSize, 0);
    EXPECT_EQ(state.versionText, QStringLiteral("Version 4.1"));
    EXPECT_EQ(state.currentDeliveryOptions, QStringLiteral("Default Delivery Options"));
    EXPECT_NE(state.currentMailing, nullptr);
    // Answering Yes put a Sample row into the new system database.
    Database db = Database::open(home.file("system/plenvox.pvf"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Plenvox WHERE PlenvoxName = 'Sample'").toInt(), 1);
    // The single queued answer was used.
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(StartUp, AUsedProgramFolderIsReadAsItIs)
{
    home.makeDataFolders();
    home.write("Plenvox.ini", "[ApplicationDefaults]\r\nMailServer=smtp.example.org\r\nStartMaximized=1\r\n"
                              "MailEventProfile=Other\r\n");
    home.write("MailEventProfiles/Default Mail Event", "[Profile]\r\n");
    CreateSystemDatabase(home.file("system/plenvox.pvf"), true, false);
    // The database is made read-only for its owner; the final check shows start-up makes it
    // writable again.
    QFile::setPermissions(home.file("system/plenvox.pvf"), QFileDevice::ReadOwner);
    ScriptedPrompts prompts; // no prompt expected
    InstanceLock lock;
    EXPECT_EQ(PrepareProgram(state, lock, EnsureDefaultMailEventProfile), std::nullopt);
    EXPECT_EQ(state.settings.MailServer, QStringLiteral("smtp.example.org"));
    EXPECT_EQ(state.settings.MailEventProfile, QStringLiteral("Other"));
    EXPECT_EQ(state.settings.WordWrapSize, 76); // missing key: the reader's default
    // StartMaximized=1 becomes the document window state.
    EXPECT_EQ(state.documentWindowState, 1);
    EXPECT_EQ(Profile::keyNames(home.file("Plenvox.ini"), "ApplicationDefaults").size(), 3); // no first-run write
    EXPECT_TRUE(QFile::permissions(home.file("system/plenvox.pvf")) & QFileDevice::WriteOwner);
}

TEST_F(StartUp, AnOlderSystemDatabaseIsUpgraded)
{
    home.makeDataFolders();
    CreateSystemDatabase(home.file("system/plenvox.pvf"), true, false);
    // Marking the file as version 8 makes start-up upgrade it to CurrentSchemaVersion and keep the
    // previous file as plenvox.pvf.old.
    Database::open(home.file("system/plenvox.pvf")).execute("UPDATE ProductVersion SET PVFVersion = 8");
    ScriptedPrompts prompts;
    prompts.button(vbOK).button(vbOK).button(vbOK); // what the upgrade may tell
    InstanceLock lock;
    EXPECT_EQ(PrepareProgram(state, lock, EnsureDefaultMailEventProfile), std::nullopt);
    EXPECT_EQ(Database::open(home.file("system/plenvox.pvf")).scalar("SELECT PVFVersion FROM ProductVersion").toInt(),
              CurrentSchemaVersion);
    EXPECT_TRUE(QFile::exists(home.file("system/plenvox.pvf.old")));
}

TEST_F(StartUp, AFileThatIsNoDatabaseEndsTheStartAndIsLeftAlone)
{
    home.makeDataFolders();
    const QByteArray foreign("This is a letter, not a database.\r\n");
    home.write("system/plenvox.pvf", foreign);
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    InstanceLock lock;
    // Start-up ends with 1 after a single message, and the foreign file keeps every byte.
    EXPECT_EQ(PrepareProgram(state, lock, EnsureDefaultMailEventProfile), std::optional<int>(1));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().contains("left as it is"));
    EXPECT_EQ(bytes("system/plenvox.pvf"), foreign);
}

TEST_F(StartUp, ASecondCopyOnTheSameFolderSaysSoAndEnds)
{
    home.makeDataFolders();
    InstanceLock first;
    // The first lock is held for the whole test, so the second copy's PrepareProgram cannot take
    // it.
    ASSERT_TRUE(first.acquire());
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    InstanceLock second;
    EXPECT_EQ(PrepareProgram(state, second, EnsureDefaultMailEventProfile), std::optional<int>(1));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_EQ(prompts.messages().first(), alreadyRunningMessage());
    EXPECT_FALSE(QFile::exists(home.file("Plenvox.ini"))); // stopped before anything was written
}

// A program whose display went while a new message was open left its row:
// the next start removes it when it holds nothing, and keeps a row that
// holds something under a name the user sees.
TEST_F(StartUp, ANewMessagesRowLeftByAnEndedProgramIsRemovedOrKept)
{
    home.makeDataFolders();
    home.write("MailEventProfiles/Default Mail Event", "[Profile]\r\n");
    CreateSystemDatabase(home.file("system/plenvox.pvf"), true, false);
    // Both names start with the store's temporary prefix; left holds only a name, while typed also
    // has a subject.
    const QString left = MessageStore::temporaryPrefix() + "12/15/2026 5:30:00 PM1";
    const QString typed = MessageStore::temporaryPrefix() + "12/15/2026 5:31:00 PM2";
    // As the message window makes its row; then what the user typed.
    MessageStore().add({{"MessageName"}, {left}});
    MessageStore().add({{"MessageName", "Subject"}, {typed, "typed before the end"}});
    // A normally named message with empty fields must survive untouched and be listed first.
    MailingFixture::addMessage("Named", {{"From", QVariant()}, {"HTMLText", QVariant()}});
    ScriptedPrompts prompts;
    InstanceLock lock;
    EXPECT_EQ(PrepareProgram(state, lock, EnsureDefaultMailEventProfile), std::nullopt);
    EXPECT_FALSE(MessageStore().contains(left));
    EXPECT_FALSE(MessageStore().contains(typed));
    const QStringList named = MessageStore().namedMessages();
    ASSERT_EQ(named.size(), 2) << named.join(" | ").toStdString();
    // The row with content is renamed under an Untitled Message (kept ...) name, keeps its
    // subject, and is noted in Errors.log under that name.
    EXPECT_TRUE(named[1].startsWith("Untitled Message (kept ")) << named[1].toStdString();
    EXPECT_EQ(MessageStore().readContent(named[1])->subject, "typed before the end");
    EXPECT_TRUE(QString::fromUtf8(bytes("Errors.log")).contains("It is kept as the message '" + named[1] + "'"));
}

TEST_F(StartUp, ALockLeftByAnEndedCopyIsTakenOver)
{
    home.makeDataFolders();
    // A lock file naming a process that no longer runs.
    home.write("system/plenvox.lock", "999999\nplenvox\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    InstanceLock lock;
    // acquire must succeed and take the file over rather than report another running copy.
    EXPECT_TRUE(lock.acquire());
}

} // namespace
