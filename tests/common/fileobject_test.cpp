/*
 * Tests FileObject, which reads a file only after a mode word is set and OpenFile returns a
 * nonzero number. Unknown mode words leave the earlier mode; "input" refuses an empty or missing
 * file, and "random" is refused. Readline strips CR LF, LF or a lone CR, then returns the end
 * marker again on every call, and BytesRead counts every byte, line ends included.
 */
#include "common/fileobject.h"

#include "support/testhome.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class FileObjectTest : public HomeTest
{
  protected:
    // Reads up to the end marker, checks that the marker repeats after the end, and checks that
    // BytesRead matches the file size.
    QStringList readAllLines(const QString &relative, const char *mode = "input")
    {
        FileObject fo;
        fo.Mode(mode);
        EXPECT_NE(fo.OpenFile(home.file(relative)), 0);
        QStringList lines;
        for (QString l = fo.Readline(); l != FileObject::EndOfFile(); l = fo.Readline())
            lines << l;
        EXPECT_EQ(fo.Readline(), FileObject::EndOfFile());
        EXPECT_EQ(fo.BytesRead(), QFileInfo(home.file(relative)).size());
        return lines;
    }
};

TEST_F(FileObjectTest, ModeTakesKnownWordsOnly)
{
    home.write("empty.txt", "");
    FileObject fo;
    fo.Mode("  INPUT ");
    // The unknown word leaves the mode that the trimmed, case-blind "  INPUT " set.
    fo.Mode("sideways");
    // Only "input" refuses an empty file, so the mode is still "input".
    EXPECT_EQ(fo.OpenFile(home.file("empty.txt")), 0);
    fo.Mode("binary");
    EXPECT_NE(fo.OpenFile(home.file("empty.txt")), 0);
}

TEST_F(FileObjectTest, OpenFileRefusesEmptyInputAndRandom)
{
    home.write("empty.txt", "");
    home.write("one.txt", "x");
    FileObject fo;
    EXPECT_EQ(fo.OpenFile(home.file("one.txt")), 0); // no mode yet
    fo.Mode("input");
    EXPECT_EQ(fo.OpenFile(home.file("empty.txt")), 0);
    EXPECT_EQ(fo.FileNumber(), 0);
    EXPECT_EQ(fo.OpenFile(home.file("missing.txt")), 0);
    fo.Mode("random");
    EXPECT_EQ(fo.OpenFile(home.file("one.txt")), 0);
}

TEST_F(FileObjectTest, OpenFileTakesTheNameTrimmed)
{
    home.write("one.txt", "x");
    FileObject fo;
    fo.Mode("binary");
    EXPECT_NE(fo.OpenFile(" " + home.file("one.txt")), 0);
    EXPECT_EQ(fo.Filename(), home.file("one.txt"));
}

TEST_F(FileObjectTest, ReadlineEndsLinesAtAnyLineEnd)
{
    struct Case
    {
        QByteArray bytes;
        QStringList lines;
    };
    // The third case shows that "\r\r" yields an empty line. In the fourth, the first line is
    // UTF-8 and the second holds a single byte that is not valid UTF-8, yet both read as the
    // expected letters.
    const Case cases[] = {
        {"one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
        {"one\ntwo\nthree", {"one", "two", "three"}},
        {"one\rtwo\r\rfour", {"one", "two", "", "four"}},
        {"caf\xc3\xa9\r\nna\xefve\r\n", {QString::fromUtf8("café"), QString::fromUtf8("naïve")}},
    };
    for (const Case &c : cases) {
        home.write("lines.txt", c.bytes);
        EXPECT_EQ(readAllLines("lines.txt"), c.lines) << c.bytes.toStdString();
    }
}

TEST_F(FileObjectTest, BinaryModeReadsAReadOnlyFile)
{
    home.write("ro.txt", "kept");
    QFile::setPermissions(home.file("ro.txt"), QFile::ReadOwner);
    // If the permission bits do not stop this user writing, the file is not read-only for the
    // test, so there is nothing to show.
    if (QFileInfo(home.file("ro.txt")).isWritable())
        GTEST_SKIP() << "this user may write any file";
    EXPECT_EQ(readAllLines("ro.txt", "binary"), QStringList{"kept"});
}

TEST_F(FileObjectTest, NothingOpenReadsNothing)
{
    FileObject fo;
    // With nothing open, Readline gives an empty string, not the end marker.
    EXPECT_EQ(fo.Readline(), QString());
    EXPECT_EQ(FileObject::EndOfFile(), QStringLiteral("##EOF##"));
}

} // namespace
