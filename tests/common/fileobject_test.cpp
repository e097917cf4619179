#include "common/fileobject.h"

#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class FileObjectTest : public HomeTest
{
  protected:
    QByteArray contents(const QString &relative) const
    {
        QFile f(home.file(relative));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QStringList readAllLines(const QString &relative)
    {
        FileObject fo;
        fo.Mode("input");
        EXPECT_NE(fo.OpenFile(home.file(relative)), 0);
        QStringList lines;
        for (QString l = fo.Readline(); l != FileObject::EndOfFile(); l = fo.Readline())
            lines << l;
        EXPECT_EQ(fo.Readline(), FileObject::EndOfFile());
        EXPECT_EQ(fo.BytesRead(), fo.FileSize());
        return lines;
    }
};

TEST_F(FileObjectTest, ModeAndAccessTakeKnownWordsOnly)
{
    FileObject fo;
    fo.Mode("  INPUT ");
    EXPECT_EQ(fo.Mode(), QStringLiteral("input"));
    fo.Mode("sideways");
    EXPECT_EQ(fo.Mode(), QStringLiteral("input"));
    fo.Access(" Read Write");
    EXPECT_EQ(fo.Access(), QStringLiteral("read write"));
    fo.RecordLength(-1);
    fo.RecordLength(128);
    EXPECT_EQ(fo.RecordLength(), 128);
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

TEST_F(FileObjectTest, OpenFileSetsSegmentCounts)
{
    home.write("big.bin", QByteArray(1048577, 'a'));
    FileObject fo;
    fo.segmentSize(1000);
    fo.Mode("binary");
    EXPECT_NE(fo.OpenFile(" " + home.file("big.bin")), 0);
    EXPECT_EQ(fo.segmentSize(), 524288);
    EXPECT_EQ(fo.NumberOfFullSegments(), 2);
    EXPECT_EQ(fo.LastSegmentSize(), 1);
    EXPECT_EQ(fo.Filename(), home.file("big.bin"));
}

TEST_F(FileObjectTest, ReadlineEndsLinesAtAnyLineEnd)
{
    struct Case
    {
        QByteArray bytes;
        QStringList lines;
    };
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

TEST_F(FileObjectTest, LinesReadCountsEveryLine)
{
    QByteArray bytes;
    for (int i = 0; i < 25; ++i)
        bytes += "line\r\n";
    home.write("many.txt", bytes);
    FileObject fo;
    fo.Mode("input");
    fo.OpenFile(home.file("many.txt"));
    while (fo.Readline() != FileObject::EndOfFile()) {
    }
    EXPECT_EQ(fo.LinesRead(), 25);
}

TEST_F(FileObjectTest, FullFileStringLinesDropTheUnterminatedRest)
{
    FileObject fo;
    fo.FileString("a\r\nbb\r\nrest");
    qint64 start = 0;
    EXPECT_EQ(fo.ReadTextLineFromFullFileString(start), QStringLiteral("a"));
    EXPECT_EQ(fo.ReadTextLineFromFullFileString(start), QStringLiteral("bb"));
    EXPECT_EQ(fo.ReadTextLineFromFullFileString(start), FileObject::EndOfFile());
    EXPECT_EQ(fo.BytesRead(), 7);
}

TEST_F(FileObjectTest, SegmentsReturnTheirLinesAndRests)
{
    home.write("seg.txt", "ab\r\ncdef\r\ngh");
    FileObject fo;
    fo.Mode("input");
    fo.OpenFile(home.file("seg.txt"));
    qint64 n = 12;
    EXPECT_EQ(fo.ReadSegment(n), 12);
    qint64 start = 0;
    EXPECT_EQ(fo.ReadTextLineFromSegment(start), QStringLiteral("ab"));
    EXPECT_EQ(fo.ReadTextLineFromSegment(start), QStringLiteral("cdef"));
    EXPECT_FALSE(fo.EndOfSegment());
    EXPECT_EQ(fo.ReadTextLineFromSegment(start), QStringLiteral("gh"));
    EXPECT_TRUE(fo.EndOfSegment());
    EXPECT_EQ(fo.ReadTextLineFromSegment(start), QString());
    EXPECT_EQ(fo.Segmentnumber(), 1);

    ScriptedPrompts prompts;
    prompts.button(vbOK);
    qint64 more = 5;
    EXPECT_EQ(fo.ReadSegment(more), 0); // past the end of the file
    EXPECT_EQ(prompts.messages(), QStringList{"Error in ReadSegment 62 Input past end of file"});
}

TEST_F(FileObjectTest, WholeFileAsOneText)
{
    FileObject fo;
    EXPECT_TRUE(fo.SaveStringToFile(QString::fromUtf8("long text é\r\n"), home.file("s.txt")));
    EXPECT_TRUE(fo.SaveStringToFile("short"));
    EXPECT_EQ(contents("s.txt"), QByteArray("short"));
    EXPECT_EQ(fo.ReadFileIntoString(), QStringLiteral("short"));
    EXPECT_EQ(fo.Mode(), QStringLiteral("binary"));
    EXPECT_FALSE(fo.SaveStringToFile("", home.file("s.txt")));
    EXPECT_EQ(contents("s.txt"), QByteArray());
    EXPECT_EQ(fo.ReadFileIntoString(home.file("s.txt")), QString());
}

TEST_F(FileObjectTest, BinaryModeReadsAReadOnlyFile)
{
    home.write("ro.txt", "kept");
    QFile::setPermissions(home.file("ro.txt"), QFile::ReadOwner);
    if (QFileInfo(home.file("ro.txt")).isWritable())
        GTEST_SKIP() << "this user may write any file";
    FileObject fo;
    EXPECT_EQ(fo.ReadFileIntoString(home.file("ro.txt")), QStringLiteral("kept"));
}

TEST_F(FileObjectTest, StringArraysInAndOut)
{
    FileObject fo;
    EXPECT_EQ(fo.WriteStringArrayToFile({"a", "   ", " b "}, home.file("arr.txt"), false, true), 2);
    EXPECT_EQ(contents("arr.txt"), QByteArray("a\r\n b \r\n"));
    EXPECT_EQ(fo.WriteStringArrayToFile({"", "c"}, home.file("arr.txt"), true, false), 2);
    EXPECT_EQ(contents("arr.txt"), QByteArray("a\r\n b \r\n\r\nc\r\n"));

    QStringList lines{"old"};
    EXPECT_EQ(fo.ReadFileToStringArray(lines, home.file("arr.txt"), false, true), QVariant(3));
    EXPECT_EQ(lines, (QStringList{"", "a", " b ", "c"}));
    EXPECT_EQ(fo.ReadFileToStringArray(lines, home.file("arr.txt"), true, false), QVariant(4));
    EXPECT_EQ(lines.size(), 8);
    EXPECT_FALSE(fo.ReadFileToStringArray(lines, home.file("missing.txt"), false, false).isValid());
}

TEST_F(FileObjectTest, WriteTextLineCountsAndBackupCopies)
{
    FileObject fo;
    fo.Mode("output");
    ASSERT_NE(fo.OpenFile(home.file("list.txt")), 0);
    fo.WriteTextLine("first");
    fo.WriteTextLine("second");
    fo.closefile();
    EXPECT_EQ(fo.LinesWritten(), 2);
    fo.CreateBackup();
    EXPECT_EQ(contents("list.bak"), QByteArray("first\r\nsecond\r\n"));
    fo.CreateBackup(home.file("other.sav"));
    EXPECT_EQ(contents("other.sav"), QByteArray("first\r\nsecond\r\n"));
}

TEST_F(FileObjectTest, NameMembersForwardToTheNameObject)
{
    FileObject fo;
    fo.Filename(" /data/list.mdb ");
    EXPECT_EQ(fo.Directory(), QStringLiteral("/data"));
    EXPECT_EQ(fo.FileNameOnly(), QStringLiteral("list.mdb"));
    EXPECT_EQ(fo.suffix(), QStringLiteral("mdb"));
    EXPECT_EQ(fo.ForwardSlashesOnly(""), QString());
    EXPECT_EQ(fo.GetUniqueFileName(), home.path() + "/~kdw0000.tmp");
    EXPECT_EQ(fo.Readline(), QString()); // nothing open
    EXPECT_EQ(FileObject::EndOfFile(), QStringLiteral("##EOF##"));
}

} // namespace
