#include "common/filenameobject.h"

#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameObject, SplitsFullNames)
{
    struct Case
    {
        const char *full, *folder, *nameOnly, *suffix;
    };
    const Case cases[] = {
        {"/data/list.mdb", "/data", "list.mdb", "mdb"}, {"/data/README", "/data", "README", ""},
        {"/data/a.b.txt", "/data", "a.b.txt", "txt"},   {"list.mdb", "", "list.mdb", "mdb"},
        {"  /x/y/z.csv  ", "/x/y", "z.csv", "csv"},
    };
    for (const Case &c : cases) {
        FileNameObject n;
        n.FullFileName(c.full);
        EXPECT_EQ(n.FileDirectory(), QString(c.folder)) << c.full;
        EXPECT_EQ(n.FileNameOnly(), QString(c.nameOnly)) << c.full;
        EXPECT_EQ(n.suffix(), QString(c.suffix)) << c.full;
    }
    EXPECT_EQ(FileNameObject::GetFileNameOnly("/a.b/c"), QStringLiteral("c"));
    EXPECT_EQ(FileNameObject::GetFileSuffix("/a.b/c"), QString());
    QString d = "kept", f, s = "kept";
    FileNameObject::splitFullFileName("plain", d, f, s);
    EXPECT_EQ(d, QStringLiteral("kept"));
    EXPECT_EQ(f, QStringLiteral("plain"));
    EXPECT_EQ(s, QStringLiteral("."));
}

TEST(FileNameObject, SlashesAndQuotes)
{
    EXPECT_EQ(FileNameObject::ForwardSlashesOnly("a\\b\\c"), QStringLiteral("a/b/c"));
    EXPECT_EQ(FileNameObject::BackSlashesOnly("a/b/c"), QStringLiteral("a\\b\\c"));
    EXPECT_EQ(FileNameObject::AddQuotes(" /My Files/a.txt "), QStringLiteral("\"/My Files/a.txt\""));
    EXPECT_EQ(FileNameObject::AddQuotes(" \"/My Files/a.txt\" "), QStringLiteral("\"/My Files/a.txt\""));
    EXPECT_EQ(FileNameObject::AddQuotes("/data/a.txt"), QStringLiteral("/data/a.txt"));
}

using FileNames = HomeTest;

TEST_F(FileNames, UniqueNamesSkipExistingFiles)
{
    FileNameObject n;
    QString base = "report", suffix = "txt", folder;
    qint64 seq = 0;
    EXPECT_EQ(n.GetUniqueFileName(base, seq, suffix, folder), home.path() + "/repo0000.txt");
    EXPECT_EQ(base, QStringLiteral("repo"));
    EXPECT_EQ(suffix, QStringLiteral(".txt"));
    home.write("repo0000.txt", "x");
    EXPECT_EQ(n.GetUniqueFileName(base, seq, suffix, folder), home.path() + "/repo0001.txt");
    EXPECT_EQ(n.GetUniqueFileName(base, seq, suffix, folder), home.path() + "/repo0001.txt");

    QString none, noSuffix, sub = home.file("sub");
    qint64 big = 12345;
    EXPECT_EQ(n.GetUniqueFileName(none, big, noSuffix, sub), home.file("sub/~kdw12345.tmp"));
}

TEST_F(FileNames, IsFileCountsNormalFilesOnly)
{
    home.write("a.txt", "x");
    home.write(".hidden", "x");
    home.makeDataFolders();
    EXPECT_TRUE(FileNameObject::IsFile(home.file("a.txt")));
    EXPECT_TRUE(FileNameObject::IsFile(home.file("*.txt")));
    EXPECT_FALSE(FileNameObject::IsFile(home.file("*.csv")));
    EXPECT_FALSE(FileNameObject::IsFile(home.file(".hidden")));
    EXPECT_FALSE(FileNameObject::IsFile(home.file("system")));
    EXPECT_FALSE(FileNameObject::IsFile(home.file("missing")));
}

TEST(FileNameDialogs, OpenDialogRemembersItsFolderAndCancelKeepsTheName)
{
    ScriptedPrompts prompts;
    prompts.file("/data/in/list.csv").cancel().file("/data/out/x.txt");
    FileNameObject n;
    n.UserFilePath("/start");
    EXPECT_EQ(n.UserFilePath(), QStringLiteral("/start/"));
    EXPECT_EQ(n.GetExistingFileName(), QStringLiteral("/data/in/list.csv"));
    EXPECT_EQ(n.FullFileName(), QStringLiteral("/data/in/list.csv"));
    EXPECT_EQ(n.GetExistingFileName("Pick", "Text|*.txt"), QString());
    EXPECT_EQ(n.FullFileName(), QStringLiteral("/data/in/list.csv"));
    EXPECT_EQ(n.GetNewFileName("Save", "Text|*.txt", true), QStringLiteral("/data/out/x.txt"));

    const QList<PromptRequest> &asked = prompts.asked();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[0].title, QStringLiteral("Select a file"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("all files (*.*)|*.*"));
    EXPECT_EQ(asked[0].directory, QStringLiteral("/start/"));
    EXPECT_EQ(asked[1].directory, QStringLiteral("/data/in"));
    EXPECT_EQ(asked[1].defaultText, QStringLiteral("/data/in/list.csv"));
    EXPECT_EQ(asked[2].kind, PromptKind::SaveFile);
    EXPECT_EQ(asked[2].directory, QStringLiteral("/start/"));
    EXPECT_FALSE(asked[2].confirmOverwrite);
}

} // namespace
