#include "common/errorlog.h"

#include "common/programfolders.h"
#include "common/programinfo.h"
#include "platform/vberror.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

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

} // namespace
