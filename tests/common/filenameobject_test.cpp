/*
 * Checks how FileNameObject splits a full path into the name alone, and how its open-file dialog
 * works through scripted prompts: a chosen file becomes the full name and the next dialog starts
 * in its folder, while a cancel returns an empty string and keeps the earlier name.
 */
#include "common/filenameobject.h"

#include "support/scriptedprompts.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNameObject, SplitsFullNames)
{
    struct Case
    {
        const char *full, *nameOnly;
    };
    const Case cases[] = {
        {"/data/list.mdb", "list.mdb"}, {"/data/README", "README"},
        {"/data/a.b.txt", "a.b.txt"},   {"list.mdb", "list.mdb"},
        {"  /x/y/z.csv  ", "z.csv"},    {"/a.b/c", "c"},
        {"/data/dot.", "dot"},          {"/data/", ""},
    };
    // Blanks around the full name are trimmed, a trailing dot is dropped ("dot." gives "dot"), and
    // a path ending in a slash gives an empty name.
    for (const Case &c : cases) {
        FileNameObject n;
        n.FullFileName(c.full);
        EXPECT_EQ(n.FullFileName(), QString(c.full).trimmed()) << c.full;
        EXPECT_EQ(n.FileNameOnly(), QString(c.nameOnly)) << c.full;
    }
}

TEST(FileNameDialogs, OpenDialogRemembersItsFolderAndCancelKeepsTheName)
{
    ScriptedPrompts prompts;
    // The two answers are used in order: the first dialog picks the file, the second is cancelled.
    prompts.file("/data/in/list.csv").cancel();
    FileNameObject n;
    n.UserFilePath("/start");
    EXPECT_EQ(n.GetExistingFileName(), QStringLiteral("/data/in/list.csv"));
    EXPECT_EQ(n.FullFileName(), QStringLiteral("/data/in/list.csv"));
    EXPECT_EQ(n.GetExistingFileName("Pick", "Text|*.txt"), QString());
    EXPECT_EQ(n.FullFileName(), QStringLiteral("/data/in/list.csv"));

    const QList<PromptRequest> &asked = prompts.asked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, PromptKind::OpenFile);
    EXPECT_EQ(asked[0].title, QStringLiteral("Select a file"));
    EXPECT_EQ(asked[0].filter, QStringLiteral("all files (*.*)|*.*"));
    // The first dialog opens in the user path with a slash added; the second opens in the picked
    // file's folder, with no trailing slash.
    EXPECT_EQ(asked[0].directory, QStringLiteral("/start/"));
    EXPECT_EQ(asked[1].title, QStringLiteral("Pick"));
    EXPECT_EQ(asked[1].directory, QStringLiteral("/data/in"));
    EXPECT_EQ(asked[1].defaultText, QStringLiteral("/data/in/list.csv"));
}

} // namespace
