/*
 * Tests the list actions under a test home folder: saving a temp list into the list folder and
 * registering it in the system database, deleting and opening registered lists, comparing and
 * synchronising the registry with the files on disk, the resync dialog, and the default delivery
 * options check. ScriptedPrompts answers each message box in the order queued and records its
 * text, so a test queues vbYes, vbNo or vbOK before the call that asks. FakeHost records what the
 * actions do to the host, such as the active form, console refreshes and wizard pages.
 * ListActionsTest starts each test with data folders, a new system database and one temp list.
 * ListBeingSentTest instead has courlane sending a stored mailing to smtp-sink, so that deletes
 * and saves meet a list in use.
 */
#include "fakehost.h"
#include "listwin/listactions.h"
#include "listwin/listenginecalls.h"
#include "listwin/resynclists.h"
#include "listfiles.h"
#include "sourcefiles.h"
#include "support/courlaneprocess.h"
#include "support/filesizelimit.h"
#include "support/mailservers.h"
#include "support/scriptedprompts.h"
#include "support/storedmailing.h"
#include "support/testhome.h"

#include "common/programfolders.h"
#include "common/stores/systemdatabase.h"
#include "common/stores/systemstore.h"
#include "platform/db/database.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

class ListActionsTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        home.makeDataFolders();
        // Each test gets a new system database, so registry() starts empty.
        CreateSystemDatabase(SystemDatabasePath(), true, false);
        makeList(temp, {"EAddress", "FirstName"}, {{"a@x.com", "Ann"}});
    }
    // "name|file|description" of each registered list.
    QStringList registry()
    {
        QStringList rows;
        // readRows joins a row's fields with '|'. section keeps fields 0 to 2, so any further
        // columns of List take no part in comparisons.
        for (const QString &row : readRows(SystemDatabasePath(), "ListName", "List"))
            rows << row.section('|', 0, 2);
        return rows;
    }
    void registerList(const QString &name, const QString &file, const QString &description = "d")
    {
        // This writes the row directly with no file behind it, which is how tests build registered
        // lists whose file is missing. The default description "d" is what later lookups and syncs
        // expect back.
        Database::open(SystemDatabasePath())
            .execute("INSERT INTO List (ListName, ListPath, ListDescription) VALUES (?1, ?2, ?3)",
                     {name, file, description});
    }
    FakeListWindow *listWindow(const QString &caption, const QString &tag)
    {
        // The window has no parent. Tests find it through Forms::named("frmList"), and the list
        // actions match it by its tag, which holds a list file path.
        auto *w = new FakeListWindow;
        w->setWindowTitle(caption);
        Forms::setTag(w, tag);
        return w;
    }

    ScriptedPrompts prompts;
    FakeHost host;
    // This is an unsaved list's file in the temp folder, the usual source for SaveList.
    const QString temp = home.file("temp/NewMailingList7.mdb");
};

TEST_F(ListActionsTest, SaveListCopiesRegistersAndReopens)
{
    // With true as the last argument, the saved list is reopened. The copy lands at ListFolder()
    // plus name plus ".mdb", and the registry row holds only the file name. The new active window
    // is bound to AddressList ordered by EAddress, and the console and the mailing wizard point at
    // the saved file.
    SaveList(temp, "Customers", "Our customers", true);
    const QString saved = ListFolder() + "Customers.mdb";
    EXPECT_EQ(readRows(saved), QStringList{"a@x.com|Ann"});
    ASSERT_EQ(registry().size(), 1);
    EXPECT_EQ(registry()[0], "Customers|Customers.mdb|Our customers");
    auto *window = asListWindow(host.activeForm());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->widget()->windowTitle(), "Customers");
    EXPECT_EQ(Forms::tag(window->widget()), saved);
    auto &data = static_cast<FakeDataControl &>(window->dtaAddresstarget());
    EXPECT_EQ(data.recordSource, "SELECT * FROM AddressList ORDER BY EAddress");
    EXPECT_EQ(data.recordsetType, 1);
    EXPECT_EQ(data.movedLastAndFirst, 1);
    EXPECT_EQ(host.consoleRefreshes, QStringList{"Customers"});
    EXPECT_EQ(host.MailingWizardListPath, saved) << "the active list window's file";
}

TEST_F(ListActionsTest, SaveUnderAnExistingNameAsksFirst)
{
    SaveList(temp, "Customers", "first", false);
    makeList(home.file("temp/other.mdb"), {"EAddress"}, {{"z@x.com"}});
    prompts.button(vbNo);
    SaveList(home.file("temp/other.mdb"), "Customers", "second", false);
    EXPECT_EQ(readRows(ListFolder() + "Customers.mdb"), QStringList{"a@x.com|Ann"});
    prompts.button(vbYes);
    // With the mailing wizard open, the overwrite also passes the wizard the name and description,
    // which wizardPages records.
    host.MailingWizardOpen = true;
    SaveList(home.file("temp/other.mdb"), "Customers", "second", false);
    EXPECT_EQ(readRows(ListFolder() + "Customers.mdb"), QStringList{"z@x.com"});
    EXPECT_EQ(registry()[0], "Customers|Customers.mdb|second");
    EXPECT_EQ(host.wizardPages, QStringList{"Customers|second|4"});
    EXPECT_EQ(prompts.messages(), (QStringList{"This name already exists, would you like to overwrite it?",
                                               "This name already exists, would you like to overwrite it?"}));
}

// Names compare without regard to case, as the registry does: overwriting
// "Test List A" as "test list a" replaces that list's own file, so no file
// is left behind to come back as an extra list.
TEST_F(ListActionsTest, OverwritingANameOfAnotherCaseReplacesThatListsFile)
{
    SaveList(temp, "Test List A", "first", false);
    makeList(home.file("temp/other.mdb"), {"EAddress"}, {{"z@x.com"}});
    prompts.button(vbYes);
    EXPECT_TRUE(SaveList(home.file("temp/other.mdb"), "test list a", "second", false));
    EXPECT_EQ(prompts.messages(), QStringList{"This name already exists, would you like to overwrite it?"});
    // Only the file under the first spelling remains. The registry row takes the new spelling of
    // the name and the new description.
    EXPECT_EQ(QDir(ListFolder()).entryList({"*.mdb"}, QDir::Files), QStringList{"Test List A.mdb"});
    EXPECT_EQ(readRows(ListFolder() + "Test List A.mdb"), QStringList{"z@x.com"});
    EXPECT_EQ(registry(), QStringList{"test list a|Test List A.mdb|second"});
}

TEST_F(ListActionsTest, SaveOfTheListsOwnFileCopiesNothingButClosesAndReopens)
{
    SaveList(temp, "Customers", "first", false);
    const QString saved = ListFolder() + "Customers.mdb";
    // The tag is upper-cased, so finding the list's own open window must ignore case.
    listWindow("Customers", saved.toUpper());
    // vbYes answers the question the save asks because the name is already registered.
    prompts.button(vbYes);
    SaveList(saved, "Customers", "changed", true);
    EXPECT_EQ(registry()[0], "Customers|Customers.mdb|first") << "no row written";
    EXPECT_EQ(Forms::named("frmList").size(), 1) << "the old window closed, a new one opened";
}

TEST_F(ListActionsTest, SaveFailuresAreTold)
{
    // One OK is queued per failure box, in call order.
    prompts.button(vbOK).button(vbOK);
    SaveList(home.file("temp/missing.mdb"), "Gone", "", false);
    // A name reaching outside the list folder fails with its own box, and the checks below show
    // nothing was written outside.
    SaveList(temp, "../outside", "", false);
    EXPECT_TRUE(prompts.messages().value(0).startsWith("Problem saving the new file!\r\n"));
    EXPECT_TRUE(prompts.messages().value(0).contains("missing.mdb")) << prompts.messages().value(0).toStdString();
    EXPECT_TRUE(prompts.messages().value(1).startsWith("Unable to save '../outside'.\r\n52 - "));
    EXPECT_TRUE(registry().isEmpty());
    EXPECT_FALSE(QFile::exists(home.file("outside.mdb")));
}

// A disk that fills while the new copy is written: the list it was to
// replace stays byte for byte, with its registry row, and nothing of the
// copy is left in the list folder. The box names the file and the reason,
// whether the system reports the file too large or SQLite the disk full.
TEST_F(ListActionsTest, ASaveOverAListThatFailsPartWayLeavesTheOldFileWhole)
{
    SaveList(temp, "Customers", "first", false);
    const QString saved = ListFolder() + "Customers.mdb";
    const QByteArray before = readFileBytes(saved);
    QList<QStringList> rows;
    // 4000 long rows make a file of over 200 KiB, well past the 96 KiB limit below, so writing the
    // copy fails part way rather than at its start.
    for (int i = 0; i < 4000; ++i)
        rows << QStringList{QString("person%1@example.com").arg(i), QString("A rather long first name %1").arg(i)};
    const QString big = home.file("temp/big.mdb");
    makeList(big, {"EAddress", "FirstName"}, rows);
    ASSERT_GT(QFileInfo(big).size(), 200 * 1024);

    // Both cases use this limit. Each guard object lives only until the end of its lambda, so it
    // covers just that one SaveList.
    constexpr rlim_t FullDisk = 96 * 1024;
    const struct
    {
        const char *name;
        std::function<void()> save;
        QString reason;
    } cases[] = {
        {"file too large",
         [&] {
             FileSizeLimit fullDisk(FullDisk);
             EXPECT_FALSE(SaveList(big, "Customers", "second", false));
         },
         "Could not write '" + saved + "' (File too large)."},
        {"disk full",
         [&] {
             SqliteDiskFull fullDisk(FullDisk);
             EXPECT_FALSE(SaveList(big, "Customers", "second", false));
         },
         "The disk is full: could not write '" + saved + "' (No space left on device)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // vbYes answers the overwrite question and vbOK the failure box that follows; both are
        // queued again for each case.
        prompts.button(vbYes).button(vbOK);
        c.save();
        EXPECT_EQ(prompts.messages().last().toStdString(),
                  QString("Problem saving the new file!\r\n" + c.reason).toStdString());
        EXPECT_EQ(readFileBytes(saved), before);
        EXPECT_EQ(registry(), QStringList{"Customers|Customers.mdb|first"});
        // QDir::Hidden is included, so a hidden partial copy left in the list folder would also
        // fail this check.
        EXPECT_EQ(QDir(ListFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Customers.mdb"});
    }
}

TEST_F(ListActionsTest, ANameTooLongForAFileIsToldAsSuch)
{
    // 300 characters exceeds the file name length common file systems allow, so the save must
    // refuse before it creates or registers anything.
    const QString name = QString(300, QChar(u'n'));
    prompts.button(vbOK);
    EXPECT_FALSE(SaveList(temp, name, "", false));
    EXPECT_EQ(prompts.messages(), QStringList{"This name is too long. Please choose a shorter name."});
    EXPECT_TRUE(registry().isEmpty());
    EXPECT_TRUE(QDir(ListFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ListActionsTest, DeleteList)
{
    SaveList(temp, "Customers", "", false);
    // A message window whose merge list is "Customers" blocks the delete. The box quotes that
    // window's caption and carries the title "Cannot Delete List".
    auto message = std::make_unique<FakeMessageWindow>();
    message->caption = "Spring offer";
    message->mergeList = "Customers";
    host.messages.push_back(std::move(message));
    prompts.button(vbOK);
    EXPECT_FALSE(DeleteList("Customers"));
    EXPECT_TRUE(prompts.messages().value(0).startsWith(
        "Cannot delete the 'Customers' list.\r\nThis list is currently being referenced by the 'Spring offer'"));
    EXPECT_EQ(prompts.asked().last().title, "Cannot Delete List");
    EXPECT_EQ(registry().size(), 1);

    host.messages.clear();
    // The first two windows are on the list's file, differing only in case, and the third has the
    // same caption but another file. Only the first two must close, so windows are matched by file
    // ignoring case, not by caption.
    listWindow("Customers", ListFolder() + "Customers.mdb");
    listWindow("Customers", ListFolder() + "CUSTOMERS.mdb");
    listWindow("Customers", home.file("temp/Customers.mdb"));
    EXPECT_TRUE(DeleteList("Customers"));
    // Closed windows go by deferred deletion, so posted DeferredDelete events are flushed before
    // counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Forms::named("frmList").size(), 1) << "every window on the list's file closes";
    EXPECT_EQ(Forms::tag(Forms::named("frmList")[0]), home.file("temp/Customers.mdb"));
    EXPECT_FALSE(QFile::exists(ListFolder() + "Customers.mdb"));
    EXPECT_TRUE(registry().isEmpty());
    EXPECT_EQ(host.consoleRefreshes, (QStringList{"Customers", "Customers"})) << "saved, then deleted";

    registerList("Ghost", "Ghost.mdb");
    EXPECT_TRUE(DeleteList("Ghost")) << "the row goes even when the file is missing";
    EXPECT_FALSE(DeleteList("Nobody"));
    // The refused delete gave the only box: the ghost and the unknown name raise none.
    EXPECT_EQ(prompts.messages().size(), 1);
}

TEST_F(ListActionsTest, OpenListIntoWindowAndLookups)
{
    registerList("Ghost", "Ghost.mdb");
    prompts.button(vbOK).button(vbOK);
    // Ghost has a row but no file, and Nobody has no row. Both return an empty string after a box,
    // and Nobody's box names the bare list folder because its path lookup is empty.
    EXPECT_EQ(OpenListIntoWindow("Ghost"), "");
    EXPECT_EQ(OpenListIntoWindow("Nobody"), "");
    EXPECT_EQ(prompts.messages(),
              (QStringList{"Could not locate " + ListFolder() + "Ghost.mdb", "Could not locate " + ListFolder()}));
    // Lookups by list name ignore case, and an unknown name yields an empty string.
    EXPECT_EQ(GetListPath("ghost"), "Ghost.mdb");
    EXPECT_EQ(GetListPath("Nobody"), "");
    EXPECT_EQ(GetRecordDescription("Ghost", "List", "ListDescription", "ListName"), "d");
    EXPECT_EQ(GetRecordDescription("Nobody", "List", "ListDescription", "ListName"), "");

    // These two tags differ in case from each other and from the argument, and both windows close.
    // Only "other" stays.
    listWindow("A", "c:/Lists/X.mdb");
    listWindow("B", "C:/LISTS/x.MDB");
    listWindow("C", "other");
    CloseFormsByTag("c:/lists/x.mdb");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(Forms::named("frmList").size(), 1);
    EXPECT_EQ(Forms::named("frmList")[0]->windowTitle(), "C");
}

// ---- registry synchronisation ----

TEST_F(ListActionsTest, RegistryComparisonFindsMissingAndExtraFiles)
{
    registerList("Gone", "Gone.mdb");
    // "here.MDB" matches Here.mdb on disk despite the case difference, so only Gone.mdb is
    // missing.
    registerList("Here", "here.MDB");
    makeList(ListFolder() + "Here.mdb", {"EAddress"}, {});
    makeList(ListFolder() + "Customers.mdb", {"EAddress"}, {});
    // This file is left out of the extras while the registry has rows. The next test shows it
    // offered when the registry is empty.
    makeList(ListFolder() + "Import Copy of Customers.mdb", {"EAddress"}, {});
    // A database without an AddressList table is not offered as an extra list.
    Database::create(ListFolder() + "NotAList.mdb").execute("CREATE TABLE Other (x TEXT)");
    // 4096 bytes of 'x' cannot be opened as a database. The file is still offered as an extra, and
    // its error comes back as the single message.
    writeFile(ListFolder() + "Damaged.mdb", QByteArray(4096, 'x'));
    const ListRegistryMismatch found = CompareListRegistry(); // asks nothing: the messages come back
    EXPECT_EQ(found.missing, QStringList{"Gone.mdb"});
    EXPECT_EQ(found.extra, (QStringList{"Customers.mdb", "Damaged.mdb"}));
    EXPECT_FALSE(found.ended);
    ASSERT_EQ(found.messages.size(), 1);
    EXPECT_TRUE(found.messages[0].text.startsWith("Error #3343 In Synchronize Lists \n"));
    EXPECT_TRUE(found.messages[0].text.endsWith("\nThe database file may be damaged"));
}

TEST_F(ListActionsTest, EmptyRegistryOffersImportCopiesToo)
{
    makeList(ListFolder() + "Import Copy of X.mdb", {"EAddress"}, {});
    EXPECT_EQ(CompareListRegistry().extra, QStringList{"Import Copy of X.mdb"});
}

TEST_F(ListActionsTest, SynchronisationAppliesTheCheckedEntriesOfEachPage)
{
    registerList("Gone", "Gone.mdb");
    registerList("Lost", "Lost.mdb");
    makeList(ListFolder() + "Customers.mdb", {"EAddress"}, {});
    // Each PromptAnswer holds the entries to check on one page. The missing page is asked first,
    // then the extra page.
    PromptAnswer removeGone;
    removeGone.files = QStringList{"Gone.mdb"};
    PromptAnswer addCustomers;
    addCustomers.files = QStringList{"Customers.mdb"};
    prompts.answer(removeGone).answer(addCustomers);
    gSyncronizeAddressLists();
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked()[0].title, "Missing Mailing List Files");
    EXPECT_EQ(prompts.asked()[1].title, "Extra Mailing List Files");
    // Gone's row is removed, the unchecked Lost stays, and Customers is added with the description
    // "Added at startup".
    EXPECT_EQ(registry(), (QStringList{"Customers|Customers.mdb|Added at startup", "Lost|Lost.mdb|d"}));

    // closing the window frame applies nothing; with nothing amiss no dialog
    prompts.cancel();
    // Lost.mdb is still missing, so the missing page is shown again, and cancelling it leaves both
    // rows.
    gSyncronizeAddressLists();
    EXPECT_EQ(registry().size(), 2);
    Database::open(SystemDatabasePath()).execute("DELETE FROM List WHERE ListName = 'Lost'");
    // With Lost's row gone, registry and folder agree, so no page is asked and the count stays at
    // three.
    gSyncronizeAddressLists();
    EXPECT_EQ(prompts.asked().size(), 3);
}

TEST_F(ListActionsTest, ResyncDialogSelectAllAndClose)
{
    // The title is fixed, while the caption follows the page chosen here.
    ResyncLists dialog(ResyncLists::Page::Extra, {"a.mdb", "b.mdb"});
    EXPECT_EQ(dialog.windowTitle(), "Plenvox");
    EXPECT_EQ(dialog.lblCaption->text(), "Extra Mailing List Files");
    EXPECT_TRUE(dialog.checkedEntries().isEmpty());
    dialog.lstSync->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.checkedEntries(), QStringList{"b.mdb"});
    dialog.cmdSelectAll->click();
    EXPECT_EQ(dialog.checkedEntries(), (QStringList{"a.mdb", "b.mdb"}));
    dialog.cmdClose->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ListActionsTest, DefaultDeliveryOptionsCheck)
{
    // This OK answers the box saying no default set exists. The profile wizard is then opened for
    // a new profile with gbDefProfile=1.
    prompts.button(vbOK);
    VerifyDefaultProfile();
    EXPECT_TRUE(prompts.messages().value(0).startsWith("A default Delivery Options set was not found."));
    EXPECT_EQ(host.profileWizardDouble.calls, (QStringList{"NewProfile", "showModal(gbDefProfile=1)"}));

    Database::open(SystemDatabasePath())
        .execute("INSERT INTO Profile (ProfileName) VALUES ('default delivery OPTIONS')");
    VerifyDefaultProfile();
    EXPECT_EQ(prompts.messages().size(), 1);
}

} // namespace

namespace {

// A stored mailing of the list "Customers" that courlane sends slowly to
// smtp-sink while the test works on the list.
// The descriptors this process holds open on files below folder that have no
// name any more: their disk space stays taken until they are closed.
int descriptorsOnDeletedFiles(const QString &folder)
{
    int count = 0;
    // On Linux each entry of /proc/self/fd is a symlink to an open file, and an unlinked file's
    // target ends in " (deleted)". The "." and ".." entries fail readlink and add nothing.
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System)) {
        char target[4096];
        // readlink adds no terminating NUL, so only size bytes are used. A failed call returns -1
        // and gives an empty path.
        const ssize_t size =
            ::readlink(QByteArray("/proc/self/fd/" + fd.toLatin1()).constData(), target, sizeof target);
        const QString path = QFile::decodeName(QByteArray(target, size > 0 ? int(size) : 0));
        count += path.startsWith(folder) && path.endsWith(QLatin1String(" (deleted)"));
    }
    return count;
}

// A list deleted and made again, round after round, leaves no descriptor
// open on the files that are gone, whichever list the save copied from.
TEST_F(ListActionsTest, DeletedListsLeaveNoDescriptorOpen)
{
    // Twenty rounds mean a descriptor kept once per round would show as a count above zero.
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(SaveList(temp, "Customers", "", false));
        // Opening the saved list here puts a handle on it before the delete, and the final count
        // requires that none stays open on the deleted file.
        ASSERT_TRUE(Database::open(ListFolder() + "Customers.mdb").isOpen());
        ASSERT_TRUE(DeleteList("Customers"));
        Database::removeFile(temp); // an unsaved list goes when its window closes
        // Each round writes a different address, so every save copies new content.
        makeList(temp, {"EAddress"}, {{QString("a%1@x.com").arg(round)}});
    }
    EXPECT_EQ(descriptorsOnDeletedFiles(home.path()), 0);
}

class ListBeingSentTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        if (!SmtpSink::installed())
            GTEST_SKIP() << "smtp-sink is not installed";
        ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
        home.makeDataFolders();
        mailingNumber = StoredMailing::create(StoredMailing::recipients(Recipients));
        StoredMailing::useServer(sink.port());
        // The time delay between messages keeps courlane sending long enough for the test to act
        // while the mailing is underway.
        StoredMailing::setOptions({{"bInsertTimeDelay", -1}, {"TimeDelay", 5}});
        makeList(temp, {"EAddress"}, {{"z@x.com"}});
    }
    void TearDown() override
    {
        // courlane is killed and waited for, so no sender outlives the test, even after a failed
        // assertion.
        courlane.kill();
        courlane.waitForFinished(10000);
    }
    void startSending()
    {
        courlane.setProcessEnvironment(senderEnvironment(home));
        courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
        // This waits up to 20 seconds for the first message at the sink, which shows the send has
        // begun.
        ASSERT_TRUE(waitUntil([&] { return !sink.dumpedMessages().isEmpty(); }, 20000));
    }

    static constexpr int Recipients = 6;
    QTemporaryDir dumps;
    SmtpSink sink{dumps.path()};
    QProcess courlane;
    qint32 mailingNumber = 0;
    ScriptedPrompts prompts;
    FakeHost host;
    const QString temp = home.file("temp/Other.mdb");
};

} // namespace

// While courlane sends a list, deleting it and saving another list over it
// are refused in words that say it is being sent now; a copy of it under a
// new name is made only once the user has read that its marks are still
// being written. Once the send is over the list can be deleted, and no lock
// file is left beside it.
TEST_F(ListBeingSentTest, AListBeingSentCannotBeDeletedOrReplacedAndACopyOfItAsksFirst)
{
    const QString list = StoredMailing::listPath();
    QFile::copy(list, list + ".keep"); // a lock file of earlier versions stands here
    QFile::rename(list + ".keep", list + ".lock");
    startSending();

    // This OK is for the box refusing the delete.
    prompts.button(vbOK);
    EXPECT_FALSE(DeleteList("Customers"));
    prompts.button(vbYes).button(vbOK); // overwrite "Customers"?
    EXPECT_FALSE(SaveList(temp, "Customers", "other", false));
    const QString refused = "The list 'Customers' is being sent now, by this program or by the unattended "
                            "sender.\r\nIt cannot be %1 until that mailing ends.";
    // The three boxes are the delete refusal, the overwrite question and the replace refusal.
    ASSERT_EQ(prompts.messages().size(), 3) << prompts.messages().join(" | ").toStdString();
    EXPECT_EQ(prompts.messages()[0], refused.arg("deleted"));
    EXPECT_EQ(prompts.messages()[2], refused.arg("replaced"));
    EXPECT_TRUE(QFile::exists(list));
    EXPECT_TRUE(GetListPath("Customers") == "Customers.mdb");

    const QString copyQuestion = "This list is being sent now, by this program or by the unattended sender: its "
                                 "sent marks are still being written, and the copy holds them as they are at this "
                                 "moment.\r\n\r\nCopy it anyway?";
    // vbNo to the copy question leaves no copy. The vbYes after it lets the copy through while the
    // send goes on.
    prompts.button(vbNo);
    EXPECT_FALSE(SaveList(list, "Customers copy", "", false));
    EXPECT_EQ(prompts.messages().value(3), copyQuestion);
    EXPECT_FALSE(QFile::exists(ListFolder() + "Customers copy.mdb"));
    prompts.button(vbYes);
    EXPECT_TRUE(SaveList(list, "Customers copy", "", false));
    EXPECT_TRUE(QFile::exists(ListFolder() + "Customers copy.mdb"));

    // This waits until courlane has passed every recipient and ended, and prints the send log if
    // it has not.
    ASSERT_TRUE(endCourlaneOncePassed(courlane, Recipients)) << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(StoredMailing::sentMarks().values().count("SentNov5"), Recipients) << "every mark went into the list";
    // With the send over, the delete succeeds and also removes the leftover lock file.
    EXPECT_TRUE(DeleteList("Customers"));
    EXPECT_FALSE(QFile::exists(list));
    EXPECT_FALSE(QFile::exists(list + ".lock"));
    // Every scripted answer was used, so each expected box was asked.
    EXPECT_EQ(prompts.pending(), 0);
}
