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
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class BackupTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        MailingFixture::makeSystemDatabase();
        MailingFixture::addList("Customers", "Customers.mdb", {{{"EAddress", "a@example.com"}}});
        home.write("AddressLists/notes.txt", "kept as a file\n");
        home.write("AddressLists/old/archive.txt", "in a subfolder\n");
        home.write("system/horadex.lock", "123\n");
    }

    QString read(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir target;
};

} // namespace

TEST_F(BackupTest, AFirstBackupCopiesTheListAndSystemFoldersWithoutAQuestion)
{
    BackupController backup;
    EXPECT_EQ(backup.destination(), AppPath());
    backup.setDestination(target.path());
    ScriptedPrompts prompts; // any prompt fails the test
    ASSERT_TRUE(backup.cmdBackup_Click());
    EXPECT_EQ(backup.okCancelCaption(), "&Finished");

    const QString copy = target.path() + "/PlenvoxBKUP";
    EXPECT_EQ(read(copy + "/AddressLists/notes.txt"), "kept as a file\n");
    EXPECT_EQ(read(copy + "/AddressLists/old/archive.txt"), "in a subfolder\n");
    EXPECT_FALSE(QFile::exists(copy + "/system/horadex.lock"));
    Database list = Database::open(copy + "/AddressLists/Customers.mdb");
    EXPECT_EQ(list.scalar("SELECT EAddress FROM AddressList").toString(), "a@example.com");
    Database system = Database::open(copy + "/system/plenvox.pvf");
    EXPECT_EQ(system.scalar("SELECT ListPath FROM List WHERE ListName = 'Customers'").toString(), "Customers.mdb");
}

TEST_F(BackupTest, ASecondBackupAsksAndCancelChangesNothing)
{
    BackupController backup;
    backup.setDestination(target.path());
    const QString copy = target.path() + "/PlenvoxBKUP";
    ASSERT_TRUE(backup.cmdBackup_Click());
    home.write("AddressLists/notes.txt", "changed\n");
    QFile(copy + "/AddressLists/only-in-backup.txt").open(QIODevice::WriteOnly);

    ScriptedPrompts prompts;
    prompts.button(vbCancel).button(vbOK);
    EXPECT_FALSE(backup.cmdBackup_Click());
    EXPECT_EQ(read(copy + "/AddressLists/notes.txt"), "kept as a file\n");
    EXPECT_TRUE(backup.cmdBackup_Click());
    EXPECT_EQ(read(copy + "/AddressLists/notes.txt"), "changed\n");
    EXPECT_TRUE(QFile::exists(copy + "/AddressLists/only-in-backup.txt"));
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked()[0].text, "A Backup from Already Exist! Do you wish to overwrite the existing");
    EXPECT_EQ(prompts.asked()[0].title, "Folder Exists");
}

TEST_F(BackupTest, FailuresAndRefusedDestinationsShowTheFailureBoxes)
{
    const struct
    {
        const char *name;
        std::function<QString()> destination;
        const char *description;
    } cases[] = {
        {"inside the list folder", [] { return ListFolder() + "old"; }, "A backup cannot be placed inside"},
        {"inside the system folder", [] { return SystemFolder(); }, "A backup cannot be placed inside"},
        {"no list folder", [this] {
             QDir(ListFolder()).removeRecursively();
             return target.path();
         },
         "Path not found"},
    };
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
        EXPECT_EQ(backup.okCancelCaption(), "&Cancel") << c.name;
    }
}

TEST_F(BackupTest, TheProgramFolderItselfTakesABackup)
{
    BackupController backup;
    ASSERT_TRUE(backup.cmdBackup_Click());
    EXPECT_TRUE(QFile::exists(home.file("PlenvoxBKUP/system/plenvox.pvf")));
}

TEST_F(BackupTest, DeletingAFolderAsksFirstAndRefusesTheProgramsFolders)
{
    SetupFolders();
    BackupController backup;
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
    backup.mnuNewFolder_Click(); // exists: nothing happens
    QFile(made + "/file.txt").open(QIODevice::WriteOnly);
    backup.setDestination(made);

    ScriptedPrompts prompts;
    prompts.button(vbNo).button(vbYes);
    EXPECT_FALSE(backup.mnuDeleteFolder_Click(made));
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_TRUE(backup.mnuDeleteFolder_Click(made));
    EXPECT_FALSE(QFileInfo(made).exists());
    EXPECT_EQ(backup.destination(), target.path());
}

TEST_F(BackupTest, CreatingTheClassOpensTheWindowWhichOutlivesIt)
{
    {
        clsBackup backup;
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
    EXPECT_EQ(window->size(), QSize(519, 283));

    ScriptedPrompts prompts;
    prompts.button(vbOK);
    window->optionsMenu()->findChild<QAction *>("mnuFileAttribute")->trigger();
    EXPECT_EQ(prompts.messages(), QStringList({"Please select a file"}));
    EXPECT_EQ(prompts.asked()[0].title, "File Not Selected Error");

    window->controller().setDestination(target.path());
    window->findChild<QPushButton *>("cmdBackup")->click();
    EXPECT_EQ(window->findChild<QPushButton *>("cmdOkCancel")->text(), "&Finished");
    EXPECT_TRUE(QFile::exists(target.path() + "/PlenvoxBKUP/system/plenvox.pvf"));

    QPointer<QWidget> gone(window);
    window->findChild<QPushButton *>("cmdOkCancel")->click();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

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
