#include "common/errorlog.h"

#include "common/programfolders.h"
#include "common/programinfo.h"
#include "platform/vberror.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString readLog(const TestHome &home)
{
    QFile f(home.file("Errors.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

using ErrorLog = HomeTest;

TEST_F(ErrorLog, AppendsOneRecordPerCall)
{
    try {
        raiseError(3022, "Duplicate key");
    } catch (...) {
        LogError("SaveMessage in frmMessageEdit");
    }
    LogError("Other in mdlACT");
    const QStringList lines = readLog(home).split("\r\n");
    ASSERT_EQ(lines.size(), 11); // two records of five lines, and the text after the last CR LF
    EXPECT_EQ(lines[0], QStringLiteral("4.1.0"));
    EXPECT_TRUE(QRegularExpression(R"(^\d{1,2}/\d{1,2}/\d{4}( \d{1,2}:\d\d:\d\d [AP]M)?$)").match(lines[1]).hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("Called From: SaveMessage in frmMessageEdit"));
    EXPECT_EQ(lines[3], QStringLiteral("3022 - Duplicate key"));
    EXPECT_EQ(lines[4], QString());
    EXPECT_EQ(lines[7], QStringLiteral("Called From: Other in mdlACT"));
    EXPECT_EQ(lines[8], QStringLiteral("0 - "));
    EXPECT_EQ(lines[10], QString());
}

TEST_F(ErrorLog, UnwritableLogLosesTheRecordQuietly)
{
    // A folder in the log's place cannot be opened for writing, whoever runs the test.
    QDir(home.path()).mkdir("Errors.log");
    LogError("Any in frmList", 5, "Invalid procedure call");
    EXPECT_TRUE(QFileInfo(home.file("Errors.log")).isDir());
}

TEST(ProgramInfo, VersionString)
{
    EXPECT_EQ(GetVersionString(false, true), QStringLiteral("Version 4.1"));
    EXPECT_EQ(GetVersionString(true, true), QStringLiteral("Plenvox HTML Version 4.1"));
    EXPECT_EQ(GetVersionString(true, false), QStringLiteral("Plenvox HTML 4.1"));
    EXPECT_EQ(GetVersionString(false, false), QStringLiteral("4.1"));
}

using ProgramFolders = HomeTest;

TEST_F(ProgramFolders, SetupFoldersMakesTheNineFolders)
{
    SetupFolders();
    for (const char *name : {"system", "AddressLists", "Templates", "Attach", "MailEventProfiles", "Mailboxes",
                             "Mailings", "Search Files", "temp"})
        EXPECT_TRUE(QDir(home.file(name)).exists()) << name;
    SetupFolders(); // existing folders are fine
    EXPECT_EQ(SystemFolder(), home.path() + "/system/");
    EXPECT_EQ(ListFolder(), home.path() + "/AddressLists/");
    EXPECT_EQ(SystemDatabasePath(), home.path() + "/system/plenvox.pvf");
}

mode_t modeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A data folder that is a link to a team's shared folder keeps the target's
// access as the team set it (the log says at each start that others can read
// it); what the program makes, and a folder an earlier version left open in
// the program folder, is closed to the user alone.
TEST_F(ProgramFolders, SetupFoldersLeavesALinkedFolderAsItIs)
{
    struct Case
    {
        const char *name;
        mode_t targetMode;
        bool logged;
    };
    const Case cases[] = {{"AddressLists", 02775, true}, {"Attach", 0700, false}};
    QTemporaryDir team;
    ASSERT_TRUE(team.isValid());
    for (const Case &c : cases) {
        const QString target = team.filePath(c.name);
        ASSERT_TRUE(QDir().mkdir(target));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), c.targetMode), 0);
        ASSERT_TRUE(QFile::link(target, home.file(c.name)));
    }
    home.write("Mailings/keep", "");
    ASSERT_EQ(::chmod(QFile::encodeName(home.file("Mailings")).constData(), 0755), 0);

    SetupFolders();
    SetupFolders(); // a second start

    const QString log = readLog(home);
    for (const Case &c : cases) {
        EXPECT_EQ(modeOf(team.filePath(c.name)), c.targetMode) << c.name;
        EXPECT_TRUE(QFileInfo(home.file(c.name)).isSymLink()) << c.name;
        EXPECT_EQ(log.count(team.filePath(c.name)), c.logged ? 2 : 0) << c.name << "\n" << log.toStdString();
    }
    EXPECT_EQ(modeOf(home.file("Mailings")), 0700u) << "an earlier version's folder is closed";
    EXPECT_EQ(modeOf(home.file("system")), 0700u) << "a folder made now is private";
}

} // namespace
