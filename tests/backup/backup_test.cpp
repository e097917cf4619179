// The backup manager: what a backup copies and where, its questions and
// refusals, the folder commands, and the window driven headless.
#include "backup/backupcontroller.h"
#include "backup/backupcopy.h"
#include "backup/clsbackup.h"
#include "backup/frmbackup.h"

#include "common/programfolders.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/ui/forms.h"
#include "support/filecalls.h"
#include "support/filesizelimit.h"
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/time.h>

namespace {

// Each test starts with a system database, a list named Customers holding one address, two plain
// files in the list folder (one in a subfolder) and a lock file in the system folder. It also gets
// a fresh temporary folder as the place to back up to. From this setup a backup is expected to
// copy exactly four files: Customers.mdb, notes.txt, old/archive.txt and the system database. The
// lock file is the one left out.
class BackupTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        // The system database is made before the list is added, so the list's entry (ListName
        // Customers, ListPath Customers.mdb) can be read back from the copied system database
        // later.
        MailingFixture::makeSystemDatabase();
        MailingFixture::addList("Customers", "Customers.mdb", {{{"EAddress", "a@example.com"}}});
        home.write("AddressLists/notes.txt", "kept as a file\n");
        // A file one folder down, so a backup that did not descend into subfolders would show up
        // as a missing file.
        home.write("AddressLists/old/archive.txt", "in a subfolder\n");
        // The backup must leave this file out; the first test checks that it is absent from the
        // copy.
        home.write("system/horadex.lock", "123\n");
    }

    // Every file under a folder, hidden ones too, by its path inside it.
    static QMap<QString, QByteArray> snapshot(const QString &folder)
    {
        // Keys are paths relative to the folder, so snapshots of one backup folder taken before
        // and after a failed run compare equal as maps when nothing changed.
        QMap<QString, QByteArray> files;
        // Hidden files are included, so a leftover hidden file inside the backup would make two
        // snapshots differ.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            files.insert(QDir(folder).relativeFilePath(f.fileName()), f.readAll());
        }
        return files;
    }

    // A list grown past what the limited disk below takes.
    void growCustomers() const
    {
        // Adds 4000 rows of about forty characters each, so Customers.mdb outgrows the FullDisk
        // limit below and a copy of it cannot be written.
        Database list = Database::open(ListFolder() + "Customers.mdb");
        // All inserts go into one transaction and are written by the single commit at the end.
        Transaction rows(list);
        for (int i = 0; i < 4000; ++i)
            list.execute("INSERT INTO AddressList (EAddress) VALUES (?1)",
                         {QString("someone.with.a.long.address%1@example.com").arg(i)});
        rows.commit();
    }
    // 96 KiB. It is larger than the small test files, but smaller than the grown list and the 200
    // KiB file one case writes, so only those writes hit the limit.
    static constexpr rlim_t FullDisk = 96 * 1024;

    // What the target folder holds besides a backup: nothing, once a backup ends.
    QStringList targetEntries() const
    {
        // Hidden entries count too, so a temporary folder left beside PlenvoxBKUP after a run
        // would show up here.
        return QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString read(const QString &path) const
    {
        // A file that cannot be opened reads as an empty string, so a missing file never matches
        // expected content.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Sets the time a file or folder was last changed.
    static bool setModified(const QString &path, const QDateTime &moment)
    {
        // Access time and modification time are both set to the same whole second, with zero
        // microseconds.
        const timeval times[2] = {{moment.toSecsSinceEpoch(), 0}, {moment.toSecsSinceEpoch(), 0}};
        return utimes(QFile::encodeName(path).constData(), times) == 0;
    }

    QTemporaryDir target;
};

} // namespace

TEST_F(BackupTest, AFirstBackupCopiesTheListAndSystemFoldersWithoutAQuestion)
{
    // Private access plus read for group and others, so the test can tell whether the copy keeps
    // these looser bits or drops them.
    const QFileDevice::Permissions everyone = PrivateFileAccess | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const QString &file : QStringList{ListFolder() + "notes.txt", ListFolder() + "Customers.mdb", SystemDatabasePath()})
        ASSERT_TRUE(QFile::setPermissions(file, everyone));
    BackupController backup;
    // Before any setDestination, the backup goes to the program folder itself.
    EXPECT_EQ(backup.destination(), AppPath());
    backup.setDestination(target.path());
    ScriptedPrompts prompts; // any prompt fails the test
    // No answers are scripted, so the click must succeed without showing any box.
    ASSERT_TRUE(backup.cmdBackup_Click());
    EXPECT_EQ(backup.okCancelCaption(), "&Finished");

    // The backup is always made in a folder named PlenvoxBKUP inside the chosen destination.
    const QString copy = target.path() + "/PlenvoxBKUP";
    // The count of 4 is the list database, the two text files and the system database; the lock
    // file is not counted.
    EXPECT_EQ(backup.finishedReport(), "Finished: 4 files of AddressLists and system copied to " + copy + ".");
    // Private, though the files copied were open to every user.
    QDirIterator all(copy, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    // The loop starts with the backup folder itself, so its own permissions are checked, then each
    // entry the iterator yields. An empty string ends the loop.
    for (QString entry = copy; !entry.isEmpty(); entry = all.hasNext() ? all.next() : QString()) {
        const QFileInfo info(entry);
        EXPECT_EQ(info.permissions(), info.isDir() ? PrivateFolderAccess : PrivateFileAccess) << entry.toStdString();
    }
    EXPECT_EQ(read(copy + "/AddressLists/notes.txt"), "kept as a file\n");
    EXPECT_EQ(read(copy + "/AddressLists/old/archive.txt"), "in a subfolder\n");
    EXPECT_FALSE(QFile::exists(copy + "/system/horadex.lock"));
    Database list = Database::open(copy + "/AddressLists/Customers.mdb");
    EXPECT_EQ(list.scalar("SELECT EAddress FROM AddressList").toString(), "a@example.com");
    // The copied system database keeps the list's relative path exactly as stored.
    Database system = Database::open(copy + "/system/plenvox.pvf");
    EXPECT_EQ(system.scalar("SELECT ListPath FROM List WHERE ListName = 'Customers'").toString(), "Customers.mdb");
}

TEST_F(BackupTest, ASecondBackupAsksAndCancelChangesNothing)
{
    BackupController backup;
    backup.setDestination(target.path());
    const QString copy = target.path() + "/PlenvoxBKUP";
    ASSERT_TRUE(backup.cmdBackup_Click());
    // The live file changes after the first backup, so the later reads show whether the second run
    // overwrote the copy.
    home.write("AddressLists/notes.txt", "changed\n");
    // A file that exists only in the backup; the finished report must count it as kept.
    QFile(copy + "/AddressLists/only-in-backup.txt").open(QIODevice::WriteOnly);

    const QDateTime made(QDate(2026, 3, 4), QTime(15, 6, 7));
    // Dating the backup folder gives the overwrite question a fixed time to show.
    ASSERT_TRUE(setModified(copy, made));

    ScriptedPrompts prompts;
    // The first click's question gets Cancel, the second click's gets OK.
    prompts.button(vbCancel).button(vbOK);
    EXPECT_FALSE(backup.cmdBackup_Click());
    EXPECT_EQ(read(copy + "/AddressLists/notes.txt"), "kept as a file\n");
    EXPECT_TRUE(backup.cmdBackup_Click());
    EXPECT_EQ(read(copy + "/AddressLists/notes.txt"), "changed\n");
    // Overwriting does not remove files the earlier backup holds that the live folders lack.
    EXPECT_TRUE(QFile::exists(copy + "/AddressLists/only-in-backup.txt"));
    EXPECT_EQ(backup.finishedReport(), "Finished: 4 files of AddressLists and system copied to " + copy +
                                           "; 1 file found only in the earlier backup kept.");
    // One question for each of the two clicks; each later comes from an existing backup.
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked()[0].text,
              "A Backup from 3/4/2026 3:06:07 PM Already Exist! Do you wish to overwrite the existing");
    EXPECT_EQ(prompts.asked()[0].title, "Folder Exists");
}

TEST_F(BackupTest, FailuresAndRefusedDestinationsShowTheFailureBoxes)
{
    const struct
    {
        // Each case names the destination or how it is made, and the start of the first box
        // expected.
        const char *name;
        std::function<QString()> destination;
        const char *description;
    } cases[] = {
        {"inside the list folder", []() -> QString { return ListFolder() + "old"; },
         "A backup cannot be placed inside"},
        {"inside the system folder", [] { return SystemFolder(); }, "A backup cannot be placed inside"},
        {"no list folder", [this] {
             // This case deletes the list folder when destination() is called, just before the
             // click, and nothing restores it. It has to stay the last case.
             QDir(ListFolder()).removeRecursively();
             return target.path();
         },
         "Path not found"},
    };
    // Each case gets its own controller and prompts. Two OK answers cover the refusal box and the
    // "Backup Failed !" box that follows it.
    for (const auto &c : cases) {
        BackupController backup;
        backup.setDestination(c.destination());
        ScriptedPrompts prompts;
        prompts.button(vbOK).button(vbOK);
        EXPECT_FALSE(backup.cmdBackup_Click()) << c.name;
        ASSERT_EQ(prompts.messages().size(), 2) << c.name;
        EXPECT_TRUE(prompts.messages()[0].startsWith(c.description)) << c.name << ": "
                                                                     << prompts.messages()[0].toStdString();
        EXPECT_EQ(prompts.asked()[0].title, "Vaultkin");
        EXPECT_EQ(prompts.messages()[1], "Backup Failed !");
        EXPECT_EQ(prompts.asked()[1].title, "Backup Application Error");
        // A refused backup leaves the button as Cancel, not Finished.
        EXPECT_EQ(backup.okCancelCaption(), "&Cancel") << c.name;
    }
}

// A disk that fills during the copy: the earlier backup stays byte for
// byte, nothing of the new one is left, and the boxes say so.
TEST_F(BackupTest, AFailedBackupLeavesTheEarlierOneWholeAndSaysSo)
{
    BackupController backup;
    backup.setDestination(target.path());
    ASSERT_TRUE(backup.cmdBackup_Click());
    const QString copy = target.path() + "/PlenvoxBKUP";
    const QMap<QString, QByteArray> before = snapshot(copy);
    // The earlier backup's four files, kept as the reference the failed run must not change.
    ASSERT_EQ(before.size(), 4);
    // The grown list is too large for the limit, and the changed notes.txt would show if the
    // earlier copy was partly overwritten.
    growCustomers();
    home.write("AddressLists/notes.txt", "changed\n");

    ScriptedPrompts prompts;
    // Three OK answers: the overwrite question (a backup already exists), the failure box, and
    // "Backup Failed !".
    prompts.button(vbOK).button(vbOK).button(vbOK);
    {
        // The braces keep the size limit to this one click.
        FileSizeLimit fullDisk(FullDisk);
        EXPECT_FALSE(backup.cmdBackup_Click());
    }
    EXPECT_EQ(snapshot(copy), before);
    // Nothing else is left in the target folder, such as a half-made new backup.
    EXPECT_EQ(targetEntries(), QStringList{"PlenvoxBKUP"});
    ASSERT_EQ(prompts.messages().size(), 3);
    EXPECT_TRUE(prompts.messages()[1].endsWith("\n\nThe earlier backup in " + copy + " is kept as it was."))
        << prompts.messages()[1].toStdString();
    EXPECT_EQ(prompts.messages()[2], "Backup Failed !");
}

// The box names the file of the backup that could not be written, and why,
// whether a list or a file copied as it lies filled the disk, and whether
// the system told the file too large or SQLite the disk full.
TEST_F(BackupTest, AFirstBackupThatFailsLeavesNoBackupAndNamesTheWriteThatFailed)
{
    // The cases run in order and build on each other. The first writes a 200 KiB file. The second
    // removes it and grows the list. The third fills nothing and reuses the grown list under a
    // full disk reported by SQLite instead of a file size limit.
    const struct
    {
        const char *name;
        std::function<void()> fill;
        bool sqliteFull;
        QString words;
    } cases[] = {
        {"a file", [this] { home.write("AddressLists/f2811.txt", QByteArray(200 * 1024, 'x')); }, false,
         "Path/File access error: Could not write '%1/AddressLists/f2811.txt' (File too large)."},
        {"a list",
         [this] {
             QFile::remove(ListFolder() + "f2811.txt");
             growCustomers();
         },
         false, "Could not write '%1/AddressLists/Customers.mdb' (File too large)."},
        {"a list on a full disk", [] {}, true,
         "The disk is full: could not write '%1/AddressLists/Customers.mdb' (No space left on device)."},
    };
    for (const auto &c : cases) {
        // The live folders are changed before the controller is made, so this run copies what this
        // case filled in.
        c.fill();
        BackupController backup;
        backup.setDestination(target.path());
        ScriptedPrompts prompts;
        prompts.button(vbOK).button(vbOK);
        if (c.sqliteFull) {
            SqliteDiskFull fullDisk(FullDisk);
            EXPECT_FALSE(backup.cmdBackup_Click()) << c.name;
        } else {
            FileSizeLimit fullDisk(FullDisk);
            EXPECT_FALSE(backup.cmdBackup_Click()) << c.name;
        }
        // A first backup that fails leaves the target folder empty, with no PlenvoxBKUP at all.
        EXPECT_TRUE(targetEntries().isEmpty()) << c.name << ": " << targetEntries().join(", ").toStdString();
        ASSERT_EQ(prompts.messages().size(), 2) << c.name;
        const QString copy = target.path() + "/PlenvoxBKUP";
        // %1 becomes the backup folder's path, and the box ends by saying no backup was made
        // there.
        const QString words = c.words.arg(copy) + "\n\nNo backup was made in " + copy + ".";
        EXPECT_EQ(prompts.messages()[0].toStdString(), words.toStdString());
    }
}

// The backup folder, or the folder it is made in, is a link to another disk:
// the backup is made where the link leads, the link stays a link, and the
// earlier backup's own files are kept.
TEST_F(BackupTest, ABackupFolderReachedThroughALinkIsMadeWhereTheLinkLeads)
{
    // In the true case, the link is PlenvoxBKUP itself and the destination is the folder holding
    // it. In the false case, the link is a folder leading to the other disk and is the destination
    // itself. Either way the backup lands in real.
    for (const bool linkIsTheBackupFolder : {true, false}) {
        QTemporaryDir local;
        QTemporaryDir disk;
        const QString real = disk.path() + "/PlenvoxBKUP";
        QDir().mkpath(real + "/AddressLists");
        QFile earlier(real + "/AddressLists/only-in-backup.txt");
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier\n");
        earlier.close();
        const QString link = local.path() + (linkIsTheBackupFolder ? "/PlenvoxBKUP" : "/disk");
        // The link target is either the existing backup folder, or the disk folder that holds it.
        ASSERT_TRUE(QFile::link(linkIsTheBackupFolder ? real : disk.path(), link));

        BackupController backup;
        backup.setDestination(linkIsTheBackupFolder ? local.path() : link);
        ScriptedPrompts prompts;
        // A backup already exists where the link leads, so the overwrite question comes up and is
        // answered OK.
        prompts.button(vbOK);
        ASSERT_TRUE(backup.cmdBackup_Click()) << prompts.messages().join(" | ").toStdString();
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << linkIsTheBackupFolder;
        // The file only the earlier backup had is kept.
        EXPECT_EQ(read(real + "/AddressLists/only-in-backup.txt"), "earlier\n") << linkIsTheBackupFolder;
        EXPECT_EQ(read(real + "/AddressLists/notes.txt"), "kept as a file\n") << linkIsTheBackupFolder;
        // The local folder holds only the link, and the disk folder only the backup, so no
        // temporary folder is left beside either one.
        EXPECT_EQ(QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(link).fileName()});
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"PlenvoxBKUP"});
    }
}

// A power cut must find the earlier backup or the whole new one: every file
// and folder of the new one is on the disk before it takes the place.
TEST_F(BackupTest, TheNewBackupIsOnTheDiskBeforeItTakesTheEarlierOnesPlace)
{
    BackupController backup;
    backup.setDestination(target.path());
    ASSERT_TRUE(backup.cmdBackup_Click());
    // Compared in resolved form, since the recorded rename is matched against this path.
    const QString copy = QFileInfo(target.path() + "/PlenvoxBKUP").canonicalFilePath();
    ScriptedPrompts prompts;
    // OK for the overwrite question the second backup asks.
    prompts.button(vbOK);
    FileCalls::startRecording();
    ASSERT_TRUE(backup.cmdBackup_Click());
    const QStringList calls = FileCalls::recorded();
    // Finds the rename that moves the new backup into the earlier one's place.
    const auto exchanged = std::find_if(calls.begin(), calls.end(), [&](const QString &call) {
        return call.startsWith("rename ") && call.endsWith(" -> " + copy);
    });
    ASSERT_NE(exchanged, calls.end()) << calls.join('\n').toStdString();
    // "rename " is 7 characters, so this takes the source path between them and " -> ": the folder
    // the new backup was built in.
    const QString made = exchanged->mid(7, exchanged->indexOf(" -> ") - 7);
    QStringList unflushed;
    QDirIterator it(copy, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    // Every entry, starting with the backup folder itself, is mapped to its path inside the folder
    // built first. An fsync of that path must come before the rename.
    for (QString entry = copy; !entry.isEmpty(); entry = it.hasNext() ? it.next() : QString()) {
        const QString flushed = "fsync " + made + entry.mid(copy.size());
        if (std::find(calls.begin(), exchanged, flushed) == exchanged)
            unflushed << entry;
    }
    EXPECT_TRUE(unflushed.isEmpty()) << unflushed.join('\n').toStdString();
    // After the rename, the folder holding the backup is also synced, so the new name itself
    // reaches the disk.
    EXPECT_NE(std::find(exchanged, calls.end(), "fsync " + target.path()), calls.end());
}

TEST_F(BackupTest, TheProgramFolderItselfTakesABackup)
{
    // With no destination set, the program folder is used, and a backup inside it is allowed.
    BackupController backup;
    ASSERT_TRUE(backup.cmdBackup_Click());
    EXPECT_TRUE(QFile::exists(home.file("PlenvoxBKUP/system/plenvox.pvf")));
}

TEST_F(BackupTest, DeletingAFolderAsksFirstAndRefusesTheProgramsFolders)
{
    SetupFolders();
    BackupController backup;
    // The program folder, the list folder, the templates folder and the folder holding the program
    // folder are each refused, with one OK to dismiss the box.
    for (const QString &folder : {AppPath(), ListFolder(), dataFolder(AppNames::Templates),
                                  QFileInfo(AppPath()).absolutePath()}) {
        ScriptedPrompts prompts;
        prompts.button(vbOK);
        EXPECT_FALSE(backup.mnuDeleteFolder_Click(folder)) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_TRUE(prompts.messages().first().startsWith("This folder holds Plenvox or its data"));
    }
    backup.setDestination(target.path());
    backup.mnuNewFolder_Click();
    const QString made = target.path() + "/New Folder";
    ASSERT_TRUE(QFileInfo(made).isDir());
    // A second New Folder finds the name taken and makes nothing more.
    backup.mnuNewFolder_Click(); // exists: nothing happens
    QFile(made + "/file.txt").open(QIODevice::WriteOnly);
    // Deleting the destination folder later must move the destination back to its parent.
    backup.setDestination(made);

    ScriptedPrompts prompts;
    // The first delete is answered No and keeps the folder; the second is answered Yes.
    prompts.button(vbNo).button(vbYes);
    EXPECT_FALSE(backup.mnuDeleteFolder_Click(made));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_TRUE(backup.mnuDeleteFolder_Click(made));
    EXPECT_FALSE(QFileInfo(made).exists());
    EXPECT_EQ(backup.destination(), target.path());
}

// The user's home folder, the folders that hold it and the system's own
// folders are refused before any question; a folder inside the home goes
// after a Yes. Every box is answered OK, never Yes, so a refusal that fails
// deletes nothing.
TEST_F(BackupTest, DeletingAFolderRefusesTheHomeFolderWhatHoldsItAndTheSystemsFolders)
{
    const QString users = target.path() + "/users";
    const QString me = users + "/me";
    ASSERT_TRUE(QDir().mkpath(me + "/Old Backups"));
    // HOME is pointed at a folder inside the temporary target so the home-folder rules can be
    // tried on folders the test may lose. It is set back at the end.
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", me.toLocal8Bit());
    const struct
    {
        QString folder;
        QString why;
    } cases[] = {
        {me, "This folder holds your home folder"},
        {users, "This folder holds your home folder"},
        {"/etc", "This is a folder of the system"},
        {"/usr", "This is a folder of the system"},
        {"/usr/share", "This is a folder of the system"},
        {"/var/lib", "This is a folder of the system"},
        {"/lib", "This is a folder of the system"},
        {"/home", "This is a folder of the system"},
        {"/", "This folder holds Plenvox or its data"},
    };
    BackupController backup;
    for (const auto &c : cases) {
        // A system folder this machine lacks is skipped.
        if (!QFileInfo(c.folder).isDir())
            continue;
        ScriptedPrompts prompts;
        prompts.button(vbOK);
        EXPECT_FALSE(backup.mnuDeleteFolder_Click(c.folder)) << c.folder.toStdString();
        EXPECT_TRUE(QFileInfo(c.folder).isDir()) << c.folder.toStdString();
        // Every refusal has the form: reason, " and cannot be deleted:", a newline, and the
        // folder.
        EXPECT_EQ(prompts.messages().value(0), c.why + " and cannot be deleted:\n" + c.folder) << c.folder.toStdString();
    }
    // A folder inside the home is not refused; it goes after the Yes.
    ScriptedPrompts prompts;
    prompts.button(vbYes);
    EXPECT_TRUE(backup.mnuDeleteFolder_Click(me + "/Old Backups"));
    EXPECT_FALSE(QFileInfo::exists(me + "/Old Backups"));
    qputenv("HOME", realHome);
}

// Delete Folder on a link deletes the link alone: the folder it leads to
// keeps every file. The question names the path with its ".." resolved; a
// data folder of the program that is a link is refused as the folder is.
TEST_F(BackupTest, DeletingALinkDeletesTheLinkAndKeepsWhatItLeadsTo)
{
    SetupFolders();
    const QString shared = target.path() + "/shared";
    ASSERT_TRUE(QDir().mkpath(shared + "/inner"));
    ASSERT_TRUE(QDir().mkpath(target.path() + "/sub/New Folder"));
    for (const QString &file : QStringList{shared + "/inner/important.txt", shared + "/top.txt"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString link = target.path() + "/link";
    ASSERT_TRUE(QFile::link(shared, link));
    // The templates folder is swapped for a link to sub, so the data-folder check has to see
    // through the link.
    ASSERT_TRUE(QDir(dataFolder(AppNames::Templates)).removeRecursively());
    ASSERT_TRUE(QFile::link(target.path() + "/sub", appFile(AppNames::Templates)));
    BackupController backup;
    {
        ScriptedPrompts prompts;
        prompts.button(vbOK);
        // The link is refused like the data folder it replaces, and it is left in place.
        EXPECT_FALSE(backup.mnuDeleteFolder_Click(appFile(AppNames::Templates)));
        EXPECT_TRUE(QFileInfo(appFile(AppNames::Templates)).isSymLink());
        EXPECT_TRUE(prompts.messages().value(0).startsWith("This folder holds Plenvox or its data"));
    }

    // sub/../link resolves to target/link, which is the path the question must name.
    backup.setDestination(target.path() + "/sub/../link");
    ScriptedPrompts prompts;
    // Yes deletes the link. The No then keeps sub/New Folder, whose path is also named with its
    // ".." resolved.
    prompts.button(vbYes).button(vbNo);
    EXPECT_TRUE(backup.mnuDeleteFolder_Click(backup.destination()));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(shared + "/inner/important.txt"));
    EXPECT_TRUE(QFile::exists(shared + "/top.txt"));
    // Deleting the link that was the destination moves the destination back to the folder holding
    // it.
    EXPECT_EQ(backup.destination(), target.path());
    EXPECT_FALSE(backup.mnuDeleteFolder_Click(target.path() + "/sub/New Folder/../New Folder"));
    EXPECT_EQ(prompts.messages(),
              QStringList({"Delete the link " + link + "?\nThe folder it leads to, " + shared + ", is kept as it is.",
                           "Delete the folder " + target.path() + "/sub/New Folder and everything in it?"}));
}

TEST_F(BackupTest, CreatingTheClassOpensTheWindowWhichOutlivesIt)
{
    {
        clsBackup backup;
        // The window test() opens stays up after clsBackup is destroyed at the end of this block.
        backup.test();
    }
    QList<QWidget *> windows;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "frmBackup" && w->isVisible())
            windows << w;
    }
    ASSERT_EQ(windows.size(), 1);
    auto *window = qobject_cast<frmBackup *>(windows.first());
    EXPECT_EQ(window->windowTitle(), "Backup Manager");
    EXPECT_EQ(window->size(), QSize(720, 384));

    ScriptedPrompts prompts;
    prompts.button(vbOK);
    // File Attribute with no file selected shows one box and nothing else.
    window->optionsMenu()->findChild<QAction *>("mnuFileAttribute")->trigger();
    EXPECT_EQ(prompts.messages(), QStringList({"Please select a file"}));
    EXPECT_EQ(prompts.asked()[0].title, "File Not Selected Error");

    window->controller().setDestination(target.path());
    window->findChild<QPushButton *>("cmdBackup")->click();
    EXPECT_EQ(window->findChild<QPushButton *>("cmdOkCancel")->text(), "&Finished");
    EXPECT_TRUE(QFile::exists(target.path() + "/PlenvoxBKUP/system/plenvox.pvf"));

    QPointer<QWidget> gone(window);
    window->findChild<QPushButton *>("cmdOkCancel")->click();
    // Runs the pending deleteLater, so gone becomes null only if the Finished click deleted the
    // window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

// The window as the user has it: the folder list highlighted by the arrow
// keys alone is where Alt+B backs up, and what the window shows.
TEST_F(BackupTest, TheFolderHighlightedByTheKeyboardTakesTheBackup)
{
    // Each folder has a subfolder, so each has an expander the keys could open.
    QDir(target.path()).mkpath("alpha/inner");
    QDir(target.path()).mkpath("beta/inner");
    frmBackup window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.controller().setDestination(target.path());
    auto *folders = window.findChild<QTreeView *>("Dir1");
    folders->setFocus();
    // The folder highlighted at the start is the destination; Right opens it to show alpha and
    // beta.
    const QModelIndex here = folders->currentIndex();
    QTest::keyClick(folders, Qt::Key_Right); // opens the folder
    // The folders are read, then sorted, in the background.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return folders->model()->rowCount(here) == 2 && here.model()->index(0, 0, here).data() == "alpha"; }));
    QTest::keyClick(folders, Qt::Key_Right); // its first folder
    const QModelIndex alpha = folders->currentIndex();
    // alpha has a subfolder too, yet moving onto it does not open it.
    EXPECT_FALSE(folders->isExpanded(alpha)) << "a folder the keys reach stays closed";
    QTest::keyClick(folders, Qt::Key_Down); // the next one
    const QString beta = target.path() + "/beta";
    // Highlighting beta with Down alone makes it the destination, and the window shows the
    // PlenvoxBKUP folder inside it.
    EXPECT_EQ(window.controller().destination(), beta);
    EXPECT_EQ(window.destinationShown(), beta + "/PlenvoxBKUP");
    EXPECT_FALSE(folders->isExpanded(alpha));
    // Return opens the folder but leaves the destination as it was.
    QTest::keyClick(folders, Qt::Key_Return); // opens it
    EXPECT_TRUE(folders->isExpanded(folders->currentIndex()));
    EXPECT_EQ(window.controller().destination(), beta);

    // No answers are scripted: the backup must ask nothing.
    ScriptedPrompts prompts;
    QTest::keyClick(window.windowHandle(), Qt::Key_B, Qt::AltModifier);
    // A shortcut presses its button the way the eye can follow, a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.controller().okCancelCaption() == "&Finished"; }));
    EXPECT_TRUE(QFile::exists(beta + "/PlenvoxBKUP/system/plenvox.pvf"));
    EXPECT_EQ(window.findChild<QPlainTextEdit *>("frmAction")->toPlainText(),
              "Finished: 4 files of AddressLists and system copied to " + beta + "/PlenvoxBKUP.");
    // Neither the first folder nor alpha, both highlighted on the way, got a backup.
    EXPECT_FALSE(QFile::exists(target.path() + "/PlenvoxBKUP"));
    EXPECT_FALSE(QFile::exists(target.path() + "/alpha/PlenvoxBKUP"));
}

// A destination whose path is longer than the window is wide: the end
// message is there whole, and all of it shows without scrolling.
TEST_F(BackupTest, TheEndMessageShowsWholeWithALongDestination)
{
    // A two-level path made of long names, longer than the window is wide.
    const QString deep = target.path() + "/Backups of the customer lists kept for the accounts department" +
                         "/Second quarter of the year";
    ASSERT_TRUE(QDir().mkpath(deep));
    frmBackup window;
    window.show();
    window.controller().setDestination(deep);
    ScriptedPrompts prompts;
    window.findChild<QPushButton *>("cmdBackup")->click();
    auto *action = window.findChild<QPlainTextEdit *>("frmAction");
    EXPECT_EQ(action->toPlainText(),
              "Finished: 4 files of AddressLists and system copied to " + deep + "/PlenvoxBKUP.");
    // Lets the text box lay out the new text before its scroll bars are read.
    QApplication::processEvents();
    EXPECT_EQ(action->verticalScrollBar()->maximum(), 0) << "nothing scrolled out of sight";
    EXPECT_EQ(action->horizontalScrollBar()->maximum(), 0);
}

// Cancel clicked while the files are copied: the copy stops after the file
// in hand, the earlier backup stays whole, and the window goes only then.
TEST_F(BackupTest, CancelDuringTheCopyStopsItAndThenClosesTheWindow)
{
    for (int i = 0; i < 6; ++i)
        home.write(QString("AddressLists/file%1.txt").arg(i), "new\n");
    // Made on the heap because the window deletes itself once closed; alive tracks when that
    // happens.
    auto *window = new frmBackup;
    window->show();
    window->controller().setDestination(target.path());
    const QString copy = target.path() + "/PlenvoxBKUP";
    // An earlier backup whose file0.txt differs from the live one, so a partial overwrite would
    // show.
    QDir().mkpath(copy + "/AddressLists");
    QFile earlier(copy + "/AddressLists/file0.txt");
    earlier.open(QIODevice::WriteOnly);
    earlier.write("earlier\n");
    earlier.close();

    QPointer<frmBackup> alive(window);
    auto *cancel = window->findChild<QPushButton *>("cmdOkCancel");
    QStringList copied;
    bool aliveAfterCancel = false;
    // copying is emitted for each file. On the second one, Cancel is clicked, pending deletes are
    // flushed, and the window must still be there.
    QObject::connect(&window->controller(), &BackupController::copying, [&](const QString &name) {
        copied << name;
        if (copied.size() == 2) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            aliveAfterCancel = !alive.isNull() && window->isVisible();
        }
    });
    ScriptedPrompts prompts;
    // OK for the overwrite question the existing backup brings up.
    prompts.button(vbOK);
    QTest::mouseClick(window->findChild<QPushButton *>("cmdBackup"), Qt::LeftButton);
    EXPECT_TRUE(aliveAfterCancel) << "the window stays while the copy runs";
    EXPECT_EQ(copied.size(), 2) << "no file after the one in hand";
    EXPECT_EQ(read(copy + "/AddressLists/file0.txt"), "earlier\n");
    // The earlier backup holds only its AddressLists folder, as before the run.
    EXPECT_EQ(QDir(copy).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"AddressLists"});
    EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"PlenvoxBKUP"});
    // Once the backup click has returned, flushing the pending deletes removes the window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull()) << "closed once the copy stopped";
}

// The backup's boxes belong to its window, so they come up over it.
TEST_F(BackupTest, TheBoxesOfABackupAreOwnedByItsWindow)
{
    frmBackup window;
    // The system folder is refused as a destination, giving two boxes; File Attribute with no file
    // selected gives the third.
    window.controller().setDestination(SystemFolder());
    ScriptedPrompts prompts;
    prompts.button(vbOK).button(vbOK).button(vbOK);
    window.findChild<QPushButton *>("cmdBackup")->click();
    window.optionsMenu()->findChild<QAction *>("mnuFileAttribute")->trigger();
    ASSERT_EQ(prompts.asked().size(), 3);
    for (const PromptRequest &box : prompts.asked())
        EXPECT_EQ(box.parent, &window) << box.text.toStdString();
}

// The vaultkin binary is started with an empty home folder and its prompts sent to standard error.
// It must exit with 0, print nothing there and create nothing in the home.
TEST(Vaultkin, StartedByItselfItEndsAtOnceDoingNothing)
{
    QTemporaryDir folder;
    QProcess vaultkin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PLENVOX_HOME", folder.path());
    env.insert("PLENVOX_PROMPTS", "stderr");
    vaultkin.setProcessEnvironment(env);
    vaultkin.start(binPath("vaultkin"), {});
    ASSERT_TRUE(vaultkin.waitForFinished(30000));
    EXPECT_EQ(vaultkin.exitCode(), 0);
    EXPECT_TRUE(vaultkin.readAllStandardError().isEmpty());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}
