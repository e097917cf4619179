/*
 * Tests EmailParser's scan of text, HTML, binary and mailbox files into an address list. Most
 * tests use the ScannerTest fixture: they write or copy a file into the test home, build an
 * EmailSrcFileObj that sets the file type, mode and header choices, and call scan(). scan()
 * returns the count of addresses met, and rows() returns the stored list as "address|first|last"
 * rows in the order they were stored. The count can exceed the row count because an address met
 * again is counted but not stored twice. The wizard, prompts, writer and home members of the
 * fixture show what the parser reported and where its list went.
 */
#include "common/fileobject.h"
#include "import/emailparser.h"
#include "listdb/templistnames.h"
#include "platform/conversions.h"
#include "platform/db/database.h"
#include "scannerfixture.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Builds options for the "Lines" mode of mailbox.mbox, where the four flags choose the From, To,
// Cc and Bcc header lines and text and value choose lines by a look-after text. Only the value 1
// selects a line: in the OnlyTheValueOneChooses case, headerLines(2, -1, 0, 1) gives only the Bcc
// row.
EmailSrcFileObj headerLines(qint16 from, qint16 to, qint16 cc, qint16 bcc, qint16 text = 0, const QString &value = {})
{
    EmailSrcFileObj file = mailboxFile("mailbox.mbox", "Lines");
    file.SearchFrom = from;
    file.SearchTo = to;
    file.SearchCC = cc;
    file.SearchBCC = bcc;
    file.SearchText = text;
    // An empty value with text set to 1 takes every line. The EmptyLookAfterTextTakesEveryLine
    // case meets the same 20 addresses as the All mode.
    file.SearchTextVal = value;
    return file;
}

// From, To and Cc lines of a mailbox file.
EmailSrcFileObj headerLinesOf(const QString &name)
{
    EmailSrcFileObj file = headerLines(1, 1, 1, 0);
    // mailboxFile is given mailbox.mbox, so the file name is replaced here. That way the options
    // name the file the test actually scans.
    file.FileNameOnly = name;
    return file;
}

// One case of the header-mode suite. The count is the scan's return value, and rows are the unique
// stored rows in storage order.
struct HeaderCase
{
    const char *name;
    EmailSrcFileObj options;
    // This may be larger than rows.size(). For example, the empty look-after text meets 20
    // addresses but stores 14 rows.
    qint32 count;
    QStringList rows;
};

// googletest finds this overload by argument-dependent lookup and uses it to print a parameter.
// Printing only the name keeps failure output readable instead of dumping the struct's bytes.
void PrintTo(const HeaderCase &c, std::ostream *os)
{
    *os << c.name;
}

class HeaderModeCases : public ScannerTest, public ::testing::WithParamInterface<HeaderCase>
{
};

TEST_P(HeaderModeCases, TakesTheChosenHeaderLinesAndTheirContinuations)
{
    const HeaderCase &c = GetParam();
    // The path comes from copyFixture, so each case scans the mailbox fixture under the test home
    // rather than the fixture folder.
    EXPECT_EQ(scan(copyFixture("mailbox.mbox"), c.options), c.count);
    EXPECT_EQ(rows(), c.rows);
}

// FromLinesUpToTheLastLineWithoutLineEnd shows that a final From line with no line end is still
// read. ToAndCc shows that folded continuation lines count as part of their header.
// LookAfterTextInAnyCase matches "> send" regardless of case. NoHeaderChosen shows that the Lines
// mode with nothing chosen reads nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Mailbox, HeaderModeCases,
    ::testing::Values(
        HeaderCase{"FromLinesUpToTheLastLineWithoutLineEnd",
                   headerLines(1, 0, 0, 0),
                   3,
                   {"ann.lee@example.com|Ann|Lee", "MAILER-DAEMON@mx.example.org|Mail|Delivery System",
                    "oscar@example.com|Oscar|Peters"}},
        HeaderCase{"ToAndCcWithContinuationLines",
                   headerLines(0, 1, 1, 0),
                   6,
                   {"bob@example.org|Bob|Jones", "carol@example.net|Carol|Smith", "dave_brown@example.com|Dave|Brown",
                    "eve@example.co.uk|Eve|Adams", "frank@example.com|Frank|Miller", "ann.lee@example.com|Ann|Lee"}},
        HeaderCase{"BccInAnyCase", headerLines(0, 0, 0, 1), 1, {"larry@example.com|Larry|King"}},
        HeaderCase{"OnlyTheValueOneChooses", headerLines(2, -1, 0, 1), 1, {"larry@example.com|Larry|King"}},
        HeaderCase{
            "LookAfterTextInAnyCase", headerLines(0, 0, 0, 0, 1, "> send"), 1, {"jack.white@example.com|Jack|White"}},
        HeaderCase{"EmptyLookAfterTextTakesEveryLine",
                   headerLines(0, 0, 0, 0, 1, ""),
                   20,
                   {"ann.lee@example.com|Ann|Lee", "bob@example.org|Bob|Jones", "carol@example.net|Carol|Smith",
                    "dave_brown@example.com|Dave|Brown", "eve@example.co.uk|Eve|Adams",
                    "frank@example.com|Frank|Miller", "larry@example.com|Larry|King", "gina@example.com||",
                    "harry@example.com||", "ivan@example.com||", "jack.white@example.com|Jack|White",
                    "MAILER-DAEMON@mx.example.org|Mail|Delivery System", "kate@example.net||",
                    "oscar@example.com|Oscar|Peters"}},
        HeaderCase{"NoHeaderChosen", headerLines(0, 0, 0, 0), 0, {}}));

// The quoted-printable "gina=40example.com" is read as the reader shows it.
TEST_F(ScannerTest, MailboxAllTakesEveryAddressOfEveryLine)
{
    // The All mode meets 20 addresses in the mailbox, and repeats bring the stored rows down to
    // 14.
    EXPECT_EQ(scan(copyFixture("mailbox.mbox"), mailboxFile("mailbox.mbox", "All")), 20);
    EXPECT_EQ(rows(),
              (QStringList{"ann.lee@example.com|Ann|Lee", "bob@example.org|Bob|Jones", "carol@example.net|Carol|Smith",
                           "dave_brown@example.com|Dave|Brown", "eve@example.co.uk|Eve|Adams",
                           "frank@example.com|Frank|Miller", "larry@example.com|Larry|King", "gina@example.com||",
                           "harry@example.com||", "ivan@example.com||", "jack.white@example.com|Jack|White",
                           "MAILER-DAEMON@mx.example.org|Mail|Delivery System", "kate@example.net||",
                           "oscar@example.com|Oscar|Peters"}));
    // The captions the parser sets on the wizard for this file.
    EXPECT_EQ(wizard.linesCaption, "Input File: mailbox.mbox, Lines Processed");
    EXPECT_EQ(wizard.addressesCaption, "Unique Email Addresses Extracted");
    // counter1 collects each value the parser shows: 0 before the first line and 36 once the
    // file's lines have all been processed.
    EXPECT_EQ(wizard.counter1, (QStringList{"0", "36"})) << "at the start and at the end of the file";
    // counter2 shows the list's record count, so after the scan it must match what the writer
    // holds.
    EXPECT_EQ(wizard.counter2, QString::number(writer.TargetRecordCount()));
}

TEST_F(ScannerTest, TextFileTakesTheFirstAddressOfALineAndCommaRecords)
{
    EXPECT_EQ(scan(copyFixture("contacts.csv"), textFile("contacts.csv")), 8);
    EXPECT_EQ(rows(),
              (QStringList{"john@example.com|John|Smith", "mary@example.com|Mary|Jones", "pat@example.com|Pat|O'Neil",
                           "ann@example.com||", "carl@example.com|Carl Diaz|", "dup@example.com|First|Time"}));
}

TEST_F(ScannerTest, HtmlAddressesWithoutNames)
{
    // With noNames set, every row has empty name fields, whatever text stands beside the address.
    wizard.noNames = true;
    // Seven addresses are met but five stored. One of them sits in a link's URL and is counted
    // without being added.
    EXPECT_EQ(scan(copyFixture("page.html"), textFile("page.html")), 7) << "the address in the URL is met, not stored";
    EXPECT_EQ(rows(), (QStringList{"sales@example.com||", "web.master@example.com||", "jane@example.com||",
                                   "tom@example.com||", "info@example.org||"}));
}

// Guessed names from web pages and hand-made CSV files: markup, entities,
// addresses and the quotes and blanks around a field never reach a name;
// what is left of page text counts only when it reads as a name.
TEST_F(ScannerTest, GuessedNamesHoldNoPageTextQuotesOrBlanks)
{
    // Each entry pairs one line of the file with the row it must give. An empty line writes a
    // blank line that gives nothing, so only the expected list grows, keeping the row order of the
    // line before.
    const struct
    {
        const char *line;
        const char *row;
    } cases[] = {
        {R"(<p>Contact <a href="mailto:sales@example.com">sales@example.com</a></p>)", "sales@example.com||"},
        {R"(<p>Mail (jane@example.com) or tom&#64;example.com</p>)", "jane@example.com||"},
        {"", "tom@example.com||"}, // the second address of the line above
        {R"(<!-- old: info@example.org -->)", "info@example.org||"},
        {R"(<a href="mailto:ann@example.com">Ann Lee</a>)", "ann@example.com|Ann Lee|"},
        {R"(<td>carol@example.com</td><td>Carol &amp; Dan</td>)", "carol@example.com|Carol & Dan|"},
        {R"(<li>bob@example.com &mdash; Bob Stone<br>)", "bob@example.com|Bob Stone|"},
        {R"(<td>ed@example.com</td><td>&lt;b&gt;Ed&lt;/b&gt;</td>)", "ed@example.com|Ed|"}, // entities decoded first
        {R"(pat@example.com,"Pat","O'Neil")", "pat@example.com|Pat|O'Neil"},
        {R"("Mary", "Jones",mary@example.com)", "mary@example.com|Mary|Jones"},
        {R"(sam@example.com, 'Sam' , " Hill ")", "sam@example.com|Sam|Hill"},
        {R"(kim@example.com,"",Park)", "kim@example.com||Park"},
        {R"(lou@example.com  ,  Lou Reed  )", "lou@example.com|Lou Reed|"},
    };
    QByteArray text;
    QStringList expected;
    for (const auto &c : cases) {
        // CRLF line ends, so the names must also come out without a trailing carriage return.
        text += QByteArray(c.line) + "\r\n";
        expected << c.row;
    }
    home.write("names.csv", text);
    // The count is not checked here; only the stored rows and their names matter.
    scan(home.file("names.csv"), textFile("names.csv"));
    EXPECT_EQ(rows(), expected);
}

TEST_F(ScannerTest, BinaryIsReadAsTextAndOtherTypesReadNothing)
{
    const QString path = home.file("one.txt");
    home.write("one.txt", "x@example.com, y@example.com\n");
    wizard.noNames = true;
    EmailSrcFileObj binary = textFile("one.txt");
    // A file type of "binary" (lowercase here, "Binary" in
    // BinaryJunkGivesNeitherAddressesNorNames) is scanned as text and finds both addresses.
    binary.SrcFileType = "binary";
    EXPECT_EQ(scan(path, binary), 2);
    EmailSrcFileObj none = textFile("one.txt");
    // An empty file type reads no line, so this second scan returns 0 and adds nothing.
    none.SrcFileType = "";
    EXPECT_EQ(scan(path, none), 0);
    // The rows after both scans are only those of the binary scan, in one list.
    EXPECT_EQ(rows(), (QStringList{"x@example.com||", "y@example.com||"}));
}

TEST_F(ScannerTest, AnyLineEndEndsALine)
{
    // One CR, one CRLF, one LF and no end at all give four lines. A CRLF must not count as two
    // line ends, and the last line must not be lost.
    home.write("mixed.txt", "a@example.com\rb@example.com\r\nc@example.com\nd@example.com");
    EXPECT_EQ(scan(home.file("mixed.txt"), textFile("mixed.txt")), 4);
    EXPECT_EQ(rows().size(), 4);
}

TEST_F(ScannerTest, AnEndMarkerInTheFileIsJustALine)
{
    home.write("marker.txt", "##EOF##\nlast@example.com\n");
    EXPECT_EQ(scan(home.file("marker.txt"), textFile("marker.txt")), 1);
}

TEST_F(ScannerTest, TextThatIsNotUtf8IsReadAsWindows1252)
{
    // These bytes are not valid UTF-8. The line is decoded as Windows-1252, which the expected row
    // shows as Jörg Müller.
    home.write("latin.txt", "J\xf6rg M\xfcller <joerg@example.de>\n");
    EXPECT_EQ(scan(home.file("latin.txt"), textFile("latin.txt")), 1);
    EXPECT_EQ(rows(), QStringList{QString::fromUtf8("joerg@example.de|Jörg|Müller")});
}

// A byte-order mark counts at the start of a file alone: a line further on
// that begins with FF FE or FE FF is Windows-1252 text, and its address is
// found.
TEST_F(ScannerTest, ALineThatBeginsWithTheBytesOfAUtf16MarkIsText)
{
    home.write("marks.txt", "J\xc3\xb6rg <joerg@example.de>\n\xff\xfe<ann@example.com>\n\xfe\xff<bob@example.com>\n");
    EXPECT_EQ(scan(home.file("marks.txt"), textFile("marks.txt")), 3);
    EXPECT_EQ(rows().size(), 3);
    // Each of the two addresses behind mark bytes must be stored exactly once. The joined rows are
    // printed if not.
    EXPECT_TRUE(rows().filter("ann@example.com").size() == 1) << rows().join("\n").toStdString();
    EXPECT_TRUE(rows().filter("bob@example.com").size() == 1) << rows().join("\n").toStdString();
}

// A message id has the shape of an address and is none: not in the fields
// that name messages or their parts (folded or not), not in a cid: link,
// whether names are guessed or not.
TEST_F(ScannerTest, MessageIdsAreNoAddresses)
{
    // The same text is written under both names, so one set of lines goes through the text mode,
    // the mailbox All mode and the every-line Lines mode.
    const QByteArray text = "Message-Id: <abc.def@mail.example.com>\n"
                            "References: <r1.x@mail.example.com>\n"
                            "  <r2.x@mail.example.com>\n"
                            "\t<r3.x@mail.example.com>\n"
                            "in-reply-to:<r2.x@mail.example.com>\n"
                            "Content-ID: <image001.png@01D9A1B2.C3D4E5F0>\n"
                            "Resent-Message-ID: <r4.x@mail.example.com>\n"
                            "<img src=\"cid:image001.png@01D9A1B2.C3D4E5F0\"> ann@example.com\n"
                            "  bob@example.com\n";
    home.write("ids.txt", text);
    home.write("ids.mbox", text);
    EmailSrcFileObj everyLine = mailboxFile("ids.mbox", "Lines");
    // The look-after text is switched on, as in EmptyLookAfterTextTakesEveryLine, so the Lines
    // mode reads every line rather than only chosen headers.
    everyLine.SearchText = 1;
    // Six scans run against one list. Later scans meet ann and bob again without storing them, so
    // any message id taken as an address in any scan would show up as an extra row.
    for (const bool noNames : {false, true}) {
        wizard.noNames = noNames;
        for (const auto &[path, options] : {std::pair(home.file("ids.txt"), textFile("ids.txt")),
                                            std::pair(home.file("ids.mbox"), mailboxFile("ids.mbox", "All")),
                                            std::pair(home.file("ids.mbox"), everyLine)}) {
            // Failures name the search option and the noNames setting of the scan that produced
            // them.
            SCOPED_TRACE(options.SearchOption.toStdString() + (noNames ? ", no names" : ""));
            scan(path, options);
            EXPECT_EQ(rows(), (QStringList{"ann@example.com||", "bob@example.com||"}));
        }
    }
}

TEST_F(ScannerTest, BlankLinesAreCountedAndGiveNothing)
{
    home.write("blank.txt", QByteArray("   \n").repeated(10));
    // The spy records each FileLineRead emission and its line-count argument.
    QSignalSpy lines(&parser, &EmailParser::FileLineRead);
    EXPECT_EQ(scan(home.file("blank.txt"), textFile("blank.txt")), 0);
    // Ten lines give exactly one emission, carrying 10. The interrupt test relies on the same
    // timing, since its first emission arrives after ten lines.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0][0].toInt(), 10);
    // Blank lines still advance the line counter the wizard shows.
    EXPECT_EQ(wizard.counter1.last(), "10");
}

TEST_F(ScannerTest, AnEmptyFileGivesNothingWithoutAMessage)
{
    home.write("empty.txt", "");
    EXPECT_EQ(scan(home.file("empty.txt"), textFile("empty.txt")), 0);
    // An empty file ends the scan quietly: no prompt is raised, unlike a file that cannot be
    // opened.
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(ScannerTest, AMissingFileIsReportedAndNotMade)
{
    const QString path = home.file("gone.mbox");
    // Queues the OK answer for the message box the parser raises when the open fails.
    prompts.button(vbOK);
    EXPECT_EQ(scan(path, mailboxFile("gone.mbox", "All")), 0);
    // The message names the full path in quotes.
    EXPECT_EQ(prompts.messages(), QStringList{"Unable to open Email file, \"" + path + "\". File may be empty"});
    // The failed open must not create the file it tried to read.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ScannerTest, InterruptStopsAfterTheLineBeingReadAndKeepsTheRows)
{
    QString text;
    for (int i = 1; i <= 30; ++i)
        text += QString("user%1@example.com\n").arg(i);
    home.write("many.txt", text.toLatin1());
    // The first FileLineRead sets the global interrupt flag. The parser stops once it sees the
    // flag, after ten of the thirty lines, and the ten rows already stored stay in the list.
    QObject::connect(&parser, &EmailParser::FileLineRead, [](qint32) { gbExtractInterrupt = true; });
    // The parser is called directly with a reader the test owns, so the reader's state can be
    // checked once the call returns.
    FileObject reader;
    reader.Filename(home.file("many.txt"));
    // The return value is the count met before the stop: ten.
    EXPECT_EQ(parser.FileEmailAddressesToISAM2(reader, textFile("many.txt")), 10);
    EXPECT_EQ(rows().size(), 10);
    EXPECT_EQ(reader.FileNumber(), 0) << "the reader is closed after an interrupt";
}

TEST_F(ScannerTest, PmmMailboxIsScannedThroughItsReformattedCopy)
{
    // The length 60 covers the whole literal, including the NUL and the 0x1a byte. Without an
    // explicit length the QByteArray would end at the NUL, and the To line would never be written.
    home.write("In.PMM", QByteArray("From: Ann Lee <ann@example.com>\0\x1a\nTo: bob.jones@example.com\n", 60));
    home.write("In_Reformat", "stale@example.com\n");
    EmailSrcFileObj file = mailboxFile("In.PMM", "All");
    EXPECT_EQ(scan(home.file("In.PMM"), file), 2);
    EXPECT_EQ(rows(), (QStringList{"ann@example.com|Ann|Lee", "bob.jones@example.com|Bob|Jones"}));
    QFile copy(home.file("In_Reformat"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // In the copy, the NUL and 0x1a bytes become two blanks and each LF becomes CRLF.
    EXPECT_EQ(copy.readAll(), QByteArray("From: Ann Lee <ann@example.com>  \r\nTo: bob.jones@example.com\r\n"));
}

TEST_F(ScannerTest, RowsCarryTheKeywordsAndTodaysDate)
{
    // The two category values end up in the Keyword columns of every row this scan stores.
    parser.setCategoryValues("kw1", "kw2");
    home.write("one.txt", "ann@example.com\n");
    scan(home.file("one.txt"), textFile("one.txt"));
    // The list is closed before its database is opened directly and read back.
    closeList();
    Database db = Database::open(writer.CurDataBaseName());
    const DbRow row = db.firstRow("SELECT Date, Keyword1, Keyword2, Sent FROM AddressList");
    // The Date column holds today's date in short date form, and Sent is left empty.
    EXPECT_EQ(row.values[0].toString(), formatShortDate(QDate::currentDate()));
    EXPECT_EQ(row.values[1].toString() + "|" + row.values[2].toString(), "kw2|kw1")
        << "the list engine writes its fourth argument into Keyword2";
    EXPECT_EQ(row.values[3].toString(), "");
}

TEST_F(ScannerTest, AllFilesOfARunGoIntoOneList)
{
    home.write("a.txt", "ann@example.com\n");
    home.write("b.txt", "bob@example.com\nANN@example.com\n");
    scan(home.file("a.txt"), textFile("a.txt"));
    // Remembers the first scan's list, so it can check that the second scan writes to the same
    // one.
    const QString list = writer.CurDataBaseName();
    qint32 p = 1;
    qint16 isDup = -1;
    EXPECT_EQ(scan(home.file("b.txt"), textFile("b.txt")), 2);
    EXPECT_EQ(writer.CurDataBaseName(), list);
    // p starts at 1 and is moved on past the address, to 23. isDup starts at -1 so the test can
    // see the parser set it to 2 for an address the list already has.
    EXPECT_EQ(parser.parseEmailAddress("again ann@example.com", p, isDup), "ann@example.com");
    EXPECT_EQ(isDup, 2);
    EXPECT_EQ(p, 23);
    EXPECT_EQ(rows(), (QStringList{"ann@example.com||", "bob@example.com||"}));
}

// A web page's addresses are read as the page shows them: entities and the
// escapes of mailto links are decoded before the scan, so no address keeps
// an entity glued on and none hides behind "%40" or "&#64;"; the blanks of a
// name come out one at a time.
TEST_F(ScannerTest, WebPageEntitiesAndEscapesAreDecodedBeforeTheScan)
{
    // Five addresses are met and all five are stored, each with the name the decoded page shows.
    EXPECT_EQ(scan(copyFixture("page-entities.html"), textFile("page-entities.html")), 5);
    EXPECT_EQ(rows(),
              (QStringList{"jane.smith@html.test|Jane|Smith", "info@html.test|Info desk|", "kim@html.test|Kim|Park",
                           "max.power@html.test|Max|Power", "smiths@html.test|The Smith Family|"}));
}

// A sentence's full stop or exclamation mark after an address is the
// sentence's; a picture's name, a local part that starts with a dot and the
// text of a label, of punctuation or of an encoded word that cannot be
// decoded give neither addresses nor names.
TEST_F(ScannerTest, SentencesPicturesAndPunctuationOnAWebPage)
{
    // Fifteen addresses are met but only twelve rows remain. Some addresses are met more than
    // once, and the expected names show which nearby text counts as a name.
    EXPECT_EQ(scan(copyFixture("page-sentences.html"), textFile("page-sentences.html")), 15);
    EXPECT_EQ(rows(), (QStringList{"punct3@example.com||", "help.desk@example.com|Help|Desk", "contact@example.com||",
                                   "sales@example.com||", "support@example.com||", "info@example.com||",
                                   "ann@example.com||", "bob@example.com||", "carl@example.com||", "junk@example.com||",
                                   "query@example.com|Quincy|", "grace@example.com|Grace|Hopper"}));
}

// Binary data read as text has the shape of addresses and names in places:
// only what passes the address check is kept, and a name holding control
// characters or symbols is none.
TEST_F(ScannerTest, BinaryJunkGivesNeitherAddressesNorNames)
{
    static const char data[] = "\x01\x02 \xc9/1@\xd7.\x94\xfe\xa2\xcf\x9b"
                               "F\x91\xe2\xd6\x00\x10\n"
                               "\xa4\x8c\x1b\xbeKl\x97 <paul@bin.test>\x00\n"
                               "\x7f\x03\xff\x00\xfe<rosa@bin.test>\x8d\x8f\n"
                               "\x00\x00 \nLena Berg <lena.berg@bin.test>\x00\n";
    // sizeof data - 1 drops the NUL the compiler adds at the end. The embedded NULs stay because
    // the length is given explicitly.
    home.write("data.bin", QByteArray(data, sizeof data - 1));
    EmailSrcFileObj binary = textFile("data.bin");
    // Capitalised "Binary" is also read as text.
    binary.SrcFileType = "Binary";
    scan(home.file("data.bin"), binary);
    EXPECT_EQ(rows(), (QStringList{"paul@bin.test||", "rosa@bin.test||", "lena.berg@bin.test|Lena|Berg"}));
}

// A mailbox's header lines are read as mail headers: folded lines joined,
// names in any case with or without a blank after the colon, encoded words
// decoded before the names are guessed.
TEST_F(ScannerTest, MailboxHeaderLinesAreReadAsMailHeaders)
{
    home.write("headers.mbox", "From: =?UTF-8?Q?Yolanda_G=C3=B3mez?= <yolanda@example.com>\n"
                               "TO:\n"
                               "  \"Tom Baker\"\n"
                               "\t<tom.baker@example.com>\n"
                               "cc:ursula.king@example.com,\n"
                               " =?ISO-8859-1?Q?J=FCrgen?= =?ISO-8859-1?Q?_Wei=DF?= <jw@example.de>\n"
                               "Subject: hello\n");
    // Four addresses come from the From, To and Cc lines, including the folded To value and the
    // folded Cc continuation. The Subject line is not chosen and gives nothing.
    EXPECT_EQ(scan(home.file("headers.mbox"), headerLinesOf("headers.mbox")), 4);
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("yolanda@example.com|Yolanda|G\u00F3mez"),
                                   "tom.baker@example.com|Tom|Baker", "ursula.king@example.com|Ursula|King",
                                   QStringLiteral("jw@example.de|J\u00FCrgen|Wei\u00DF")}));
}

// A file without line breaks is read in bounded pieces: every address is
// found whole, also one that runs across the end of a piece, whether blanks,
// commas or nothing at all stand between the addresses, in text files and in
// a mailbox's chosen header line.
TEST_F(ScannerTest, ALongLineIsReadInPiecesAndLosesNoAddress)
{
    // The file is one long "To:" line of well over 600 KiB, so it serves both as a text file and
    // as a mailbox's To header.
    QByteArray text = "To: ";
    QStringList expected;
    int n = 0;
    // Appends numbered addresses, each followed by the separator, until the text reaches upTo
    // bytes. expected records every address in file order, with empty names.
    const auto add = [&](const QByteArray &separator, qsizetype upTo) {
        while (text.size() < upTo) {
            const QByteArray address = "member" + QByteArray::number(n++) + "@example.com";
            text += address + separator;
            expected << QString::fromLatin1(address) + "||";
        }
    };
    add(" ", 200 * 1024);
    add(",", 400 * 1024);
    // About 230 KiB with no address, followed by a blank. The scan must cross this stretch and
    // still find the addresses after it.
    text += QByteArray("x").repeated(150 * 1024) + QByteArray("\xc3\xbc").repeated(40 * 1024) + " ";
    add(" ", 600 * 1024);
    home.write("long.txt", text);
    wizard.noNames = true;
    // The Lines mode with only To chosen. The whole file is the value of its one To line.
    EmailSrcFileObj toLine = mailboxFile("long.txt", "Lines");
    toLine.SearchTo = 1;
    // Both scans share the list. The second stores nothing new but must still count every address,
    // so count and rows both match expected for each.
    for (const EmailSrcFileObj &options : {textFile("long.txt"), toLine}) {
        SCOPED_TRACE(options.SrcFileType.toStdString());
        EXPECT_EQ(scan(home.file("long.txt"), options), expected.size());
        EXPECT_EQ(rows(), expected);
    }
}

// Runs without the ScannerTest fixture, so it builds its own writer, parser and test home. It also
// clears the global interrupt flag a previous test may have left set.
TEST(GetMultipleAddress, SplitsAtCommasOutsideDisplayNames)
{
    ExtractionTarget writer;
    EmailParser parser(writer);
    parser.AskIfAmbigous(false);
    QStringList pieces;
    gbExtractInterrupt = false;
    TestHome home;
    home.makeDataFolders();
    EXPECT_EQ(parser.getMultipleAddress("\"Smith, John\" <js@x.com>, ann@x.com,", pieces), 2);
    EXPECT_EQ(pieces, (QStringList{"", "\"Smith, John\" <js@x.com>", " ann@x.com", ""}));
    // Empty input gives no address and leaves only the leading empty entry.
    EXPECT_EQ(parser.getMultipleAddress("", pieces), 0);
    EXPECT_EQ(pieces, QStringList{""});
    // An unquoted "Smith, John" before the address is kept whole, so there is one address and one
    // piece.
    EXPECT_EQ(parser.getMultipleAddress("Smith, John <js@x.com>", pieces), 1);
    EXPECT_EQ(pieces, (QStringList{"", "Smith, John <js@x.com>"}));
    // Ends the writer's list once the test is done with it.
    writer.end();
}

} // namespace

namespace {

// One case of the line suite. The text is written to lines.txt before the scan.
struct LineCase
{
    const char *name;
    EmailSrcFileObj options;
    QByteArray text;
    qint32 count;
    QStringList rows;
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << c.name;
}

class LineCases : public ScannerTest, public ::testing::WithParamInterface<LineCase>
{
};

TEST_P(LineCases, FindsWhatTheLinesHold)
{
    const LineCase &c = GetParam();
    home.write("lines.txt", c.text);
    EXPECT_EQ(scan(home.file("lines.txt"), c.options), c.count);
    const QStringList stored = rows();
    // Prints the stored rows when they differ from the expected ones.
    EXPECT_EQ(stored, c.rows) << stored.join('\n').toStdString();
}

// Received fields as servers write them: a queue id after "id", with or
// without angle brackets, folded or not; the recipient after "for".
const QByteArray ReceivedLines =
    "Received: from mail.groupcare.dk by mx.example.org for <ann@example.org>\n"
    "\twith SMTP id <0.0014F8A2@mail.groupcare.dk>; Tue, 5 May 2026 10:00:00 +0200\n"
    "Received: from cougar.noc.ucla.edu by mx.example.org (8.12.11)\n"
    " id <0GK500B01D0B8X@cougar.noc.ucla.edu>; Tue, 5 May 2026 09:59:58 +0200\n"
    "Received: by mx.example.org (Postfix, from userid 1001) id 4F5E6A1B2C@mx.example.org; Tue, 5 May 2026\n"
    "From: Bob Stone <bob@example.org>\n";

// Mailbox Lines mode with only the To header chosen.
EmailSrcFileObj toLines()
{
    EmailSrcFileObj file = mailboxFile("lines.txt", "Lines");
    file.SearchTo = 1;
    return file;
}

// Count and rows can differ: DelimiterBeforeTheFirstAtGivesOnlyTheNext meets 2 but stores only
// bob. TheMboxFromLineLeavesTheNameToTheFromField meets tina2 four times and stores one row, named
// from the first From: field, so the later "Other Name" does not replace Tina Two.
// ApostrophesAroundAnAddressQuoteIt takes the following word "now" as a first name.
INSTANTIATE_TEST_SUITE_P(
    Files, LineCases,
    ::testing::Values(
        LineCase{
            "TextTakesBothOfTwo", textFile("lines.txt"), "ann@x.com, bob@x.com\n", 2, {"ann@x.com||", "bob@x.com||"}},
        LineCase{"MailboxAllTakesBoth",
                 mailboxFile("lines.txt", "All"),
                 "ann@x.com, bob@x.com\n",
                 2,
                 {"ann@x.com||", "bob@x.com||"}},
        LineCase{"DelimiterBeforeTheFirstAtGivesOnlyTheNext",
                 textFile("lines.txt"),
                 "ann @x.com then bob@x.com\n",
                 2,
                 {"bob@x.com||"}},
        LineCase{"DelimiterAfterTheFirstAtGivesOnlyTheNext",
                 textFile("lines.txt"),
                 "ann@ x.com then bob@x.com\n",
                 2,
                 {"bob@x.com||"}},
        LineCase{"ApostropheInsideTheUserNameStays",
                 textFile("lines.txt"),
                 "pat.o'neil@x.ie\n",
                 1,
                 {"pat.o'neil@x.ie|Pat|O'neil"}},
        LineCase{"ApostrophesAroundAnAddressQuoteIt",
                 textFile("lines.txt"),
                 "mail 'ann@x.com' now\n'single@example.com'\n",
                 2,
                 {"ann@x.com|now|", "single@example.com||"}},
        LineCase{"SubjectEndsAToContinuationAndIsNotTaken",
                 toLines(),
                 "To: ann@x.com,\n bob@x.com\nSubject: for carol@x.com, dave@x.com\n eve@x.com\n",
                 2,
                 {"ann@x.com||", "bob@x.com||"}},
        LineCase{"EveryAtextCharacterStays",
                 textFile("lines.txt"),
                 "Write to x!#$%&*/=?^`{|}~@example.org\n",
                 1,
                 {"x!#$%&*/=?^`{|}~@example.org||"}},
        LineCase{"SentenceEndAfterAHeaderAddress", toLines(), "To: f4@example.com.\n", 1, {"f4@example.com||"}},
        LineCase{"MboxSeparatorDateIsNoName",
                 mailboxFile("lines.txt", "All"),
                 "From kate@example.net Tue May  5 10:00:00 2026\n",
                 1,
                 {"kate@example.net||"}},
        LineCase{"EveryAddressOfALineInTextFiles",
                 textFile("lines.txt"),
                 "c4@example.com c5@example.com\n"
                 "a1@example.com and a2@example.com and a3@example.com\n"
                 "Write to b1@example.com or b2@example.com.\n",
                 7,
                 {"c4@example.com||", "c5@example.com||", "a1@example.com||", "a2@example.com||", "a3@example.com||",
                  "b1@example.com||", "b2@example.com||"}},
        LineCase{"EveryAddressOfALineInMailboxes",
                 mailboxFile("lines.txt", "All"),
                 "c4@example.com c5@example.com\n"
                 "a1@example.com and a2@example.com and a3@example.com\n"
                 "Write to b1@example.com or b2@example.com.\n"
                 "To: Ann Lee <ann@example.com> Bob Stone <bob@example.com>, carl@example.com dora@example.com\n",
                 11,
                 {"c4@example.com||", "c5@example.com||", "a1@example.com||", "a2@example.com||", "a3@example.com||",
                  "b1@example.com||", "b2@example.com||", "ann@example.com|Ann|Lee", "bob@example.com|Bob|Stone",
                  "carl@example.com||", "dora@example.com||"}},
        LineCase{"EveryAddressOfAChosenHeaderLine",
                 toLines(),
                 "To: c4@example.com c5@example.com\n",
                 2,
                 {"c4@example.com||", "c5@example.com||"}},
        LineCase{"TheMboxFromLineLeavesTheNameToTheFromField",
                 mailboxFile("lines.txt", "All"),
                 "From tina2@example.com Tue May  5 10:00:00 2026\n"
                 "From: Tina Two <tina2@example.com>\n"
                 "From tina2@example.com Wed May  6 10:00:00 2026\n"
                 "From: Other Name <tina2@example.com>\n",
                 4,
                 {"tina2@example.com|Tina|Two"}},
        LineCase{"LinkParametersDashesAndApostrophes",
                 textFile("lines.txt"),
                 "<a href=\"https://example.com/unsub?email=query%40example.com&amp;list=7\">Leave</a>\n"
                 "see dash@example.com-\n"
                 "say 'single@example.com'.\n",
                 3,
                 {"query@example.com|Leave|", "dash@example.com||", "single@example.com||"}},
        LineCase{"GuessedNamesHoldOnlyAName",
                 textFile("lines.txt"),
                 "\"; ok\" <semi@example.com>\n"
                 "Ann=Marie <eq@example.com>\n"
                 "joe@example.com mary or\n"
                 "Jim \"JJ\" Jones <jim@example.com>\n"
                 "\"Jones, Jim\" <jj@example.com>\n",
                 5,
                 {"semi@example.com||", "eq@example.com||", "joe@example.com||", "jim@example.com|Jim|Jones",
                  "jj@example.com|Jim|Jones"}},
        LineCase{"MailtoParametersGiveTheirValues",
                 textFile("lines.txt"),
                 "<a href=\"mailto:one@example.com,two@example.org?cc=three@example.net&amp;bcc=four@example.com"
                 "&amp;subject=Hi\">Tell</a>\n"
                 "mailto:?to=five@example.com&CC=six@example.com\n",
                 6,
                 {"one@example.com||", "two@example.org||", "three@example.net||", "four@example.com|Tell|",
                  "five@example.com||", "six@example.com||"}},
        LineCase{"MailtoParametersInAMailbox",
                 mailboxFile("lines.txt", "All"),
                 "mailto:one@example.com,two@example.org?cc=three@example.net&bcc=four@example.com\n",
                 4,
                 {"one@example.com||", "two@example.org||", "three@example.net||", "four@example.com||"}},
        LineCase{"AQuotedPrintableSoftBreakSplitsNoAddress",
                 mailboxFile("lines.txt", "All"),
                 "Content-Type: text/html; charset=utf-8\n"
                 "Content-Transfer-Encoding: quoted-printable\n"
                 "\n"
                 "<p>Your account pat.degaar=\n"
                 "d@mail.example.net is ready; ask lmuller@mail.e=\n"
                 "xample.net or support=40example.com.</p>\n",
                 3,
                 {"pat.degaard@mail.example.net|Pat|Degaard", "lmuller@mail.example.net||", "support@example.com||"}},
        LineCase{"ABase64TextPartIsRead",
                 mailboxFile("lines.txt", "All"),
                 "Content-Type: multipart/mixed; boundary=\"b\"\n"
                 "\n"
                 "--b\n"
                 "Content-Type: text/plain; charset=utf-8\n"
                 "Content-Transfer-Encoding: base64\n"
                 "\n"
                 // "J\u00f6rg M\u00fcller <joerg@example.de>\n"
                 "SsO2cmcgTcO8bGxlciA8am9lcmdAZXhhbXBsZS5kZT4K\n"
                 "--b\n"
                 "Content-Type: image/png\n"
                 "Content-Transfer-Encoding: base64\n"
                 "\n"
                 "iVBORw0KGgo=\n"
                 "--b--\n",
                 1,
                 {"joerg@example.de|J\u00f6rg|M\u00fcller"}},
        LineCase{"FullWidthPunctuationAndUnspacedScriptsEndAnAddress",
                 textFile("lines.txt"),
                 "\u30e1\u30fc\u30eb\uff1atanaka@example.jp\u307e\u3067\u3002\n"
                 "\u62c5\u5f53\uff08sato@example.jp\uff09\n"
                 "\u3053\u3061\u3089kato@example.jp\u3002\n",
                 3,
                 {"tanaka@example.jp||", "sato@example.jp||", "kato@example.jp||"}},
        LineCase{"ContinuationUpToTheEndOfTheFile",
                 toLines(),
                 "To: ann@x.com,\n bob@x.com,\n carol@x.com",
                 3,
                 {"ann@x.com||", "bob@x.com||", "carol@x.com||"}},
        LineCase{"AServersIdOnAReceivedLineIsNoAddressInAMailbox",
                 mailboxFile("lines.txt", "All"),
                 ReceivedLines,
                 2,
                 {"ann@example.org||", "bob@example.org|Bob|Stone"}},
        LineCase{"AServersIdOnAReceivedLineIsNoAddressInATextFile",
                 textFile("lines.txt"),
                 ReceivedLines,
                 2,
                 {"ann@example.org||", "bob@example.org|Bob|Stone"}}));

} // namespace

namespace {

// The addresses of the list, in lower case and sorted.
QStringList addressesOf(const QStringList &rows)
{
    // Lowercases and sorts the addresses, so a list compares with a fixture file regardless of
    // storage order or case. The name fields are dropped.
    QStringList addresses;
    for (const QString &row : rows)
        addresses << row.section('|', 0, 0).toLower();
    addresses.sort();
    return addresses;
}

// The lines of a fixture, such as a list of addresses.
QStringList fixtureLines(const QString &name)
{
    QFile list(fixturePath(name));
    list.open(QIODevice::ReadOnly);
    // Empty parts are skipped, so a trailing newline in the fixture adds no empty entry.
    return QString::fromUtf8(list.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A mailbox of mail as it is sent: quoted-printable HTML with long lines
// and soft breaks inside addresses, base64 text parts, replies with
// References, an inline picture, a forwarded message, a folded header and
// Shift_JIS and KOI8-R parts. Its addresses are those Python's e-mail
// package shows once each part is decoded (realmail-addresses.txt, derived
// by realmail-addresses.py), and the names are the people's.
TEST_F(ScannerTest, AMailboxIsReadAsAMailReaderShowsIt)
{
    scan(copyFixture("realmail.mbox"), mailboxFile("realmail.mbox", "All"));
    const QStringList stored = rows();
    // The address set must equal the one the fixture lists. Names are checked below, but only for
    // the rows named there.
    EXPECT_EQ(addressesOf(stored), fixtureLines("extraction/realmail-addresses.txt"))
        << stored.join('\n').toStdString();
    for (const char *row :
         {"pat.degaard@mail.example.net|Pat|Degaard", "newsletter@shop.example.com|Example|Shop",
          "soren.olgaard@degaard.example.org|S\u00f8ren|\u00d8lgaard", "joerg@example.de|J\u00f6rg|M\u00fcller",
          "renee@example.fr|Ren\u00e9e|Blanc", "ole.hansen@example.dk|Ole|Hansen",
          "ivan.petrov@example.ru|\u0418\u0432\u0430\u043d|\u041f\u0435\u0442\u0440\u043e\u0432",
          "old.sender@archive.example.com|Old|Sender", "tanaka@example.jp||"})
        EXPECT_TRUE(stored.contains(QString::fromUtf8(row))) << row << "\n" << stored.join('\n').toStdString();
}

// A message too large to be held whole (an attachment of 20 MB) is read on
// line by line: the addresses before and after the attachment and those of
// the next message are all found.
TEST_F(ScannerTest, AMessageTooLargeToHoldIsReadOnLineByLine)
{
    // One message whose attachment part is padded to over 20 MiB, followed by a second message.
    // This shows that addresses before and after the padding, and in the next message, all
    // survive.
    QByteArray mail = "From ann@example.com Mon Mar  2 08:00:00 2026\n"
                      "From: Ann Lee <ann@example.com>\n"
                      "Content-Type: multipart/mixed; boundary=\"b\"\n"
                      "\n"
                      "--b\n"
                      "Content-Type: text/plain\n"
                      "\n"
                      "first@example.com\n"
                      "--b\n"
                      "Content-Type: application/octet-stream\n"
                      "Content-Transfer-Encoding: base64\n"
                      "\n";
    // Each padding line is 8192 bytes with its newline. Reaching 20 MiB takes about 2560 such
    // lines.
    const QByteArray line = QByteArray(8191, 'A') + "\n";
    while (mail.size() < 20 * 1024 * 1024)
        mail += line;
    mail += "--b\n"
            "Content-Type: text/plain\n"
            "\n"
            "last@example.com\n"
            "--b--\n"
            "\n"
            "From bob@example.com Mon Mar  2 09:00:00 2026\n"
            "From: Bob Stone <bob@example.com>\n"
            "\n"
            "next@example.com\n";
    home.write("big.mbox", mail);
    // Names are off so the rows show only which addresses were found. ann is met in both the
    // separator line and the From field but stored once.
    wizard.noNames = true;
    scan(home.file("big.mbox"), mailboxFile("big.mbox", "All"));
    EXPECT_EQ(rows(), (QStringList{"ann@example.com||", "first@example.com||", "last@example.com||",
                                   "bob@example.com||", "next@example.com||"}));
}

// The addresses a header word picks in a desktop client's plain-text reply
// (reply-quoted.mbox): it quotes the earlier message's header block, whose
// To line, longer than a line may be, went out quoted-printable with soft
// line breaks inside addresses and names, and a soft break splits a
// "mailto:" so that a line of the file begins "to:". Beside it, a base64
// reply whose text holds a "To:" line. The header words pick the lines of
// the text a reader shows (realmail-addresses.py --after, kept in
// reply-quoted-to.txt and reply-quoted-cc.txt), not the lines of the file.
TEST_F(ScannerTest, TheHeaderWordsPickTheLinesAReaderShows)
{
    struct Case
    {
        const char *expected;
        qint16 to, cc;
    };
    // The To and Cc header words are checked one at a time, each against its own expected list.
    for (const Case &c : {Case{"reply-quoted-to.txt", 1, 0}, Case{"reply-quoted-cc.txt", 0, 1}}) {
        SCOPED_TRACE(c.expected);
        EmailSrcFileObj options = mailboxFile("reply-quoted.mbox", "Lines");
        options.SearchTo = c.to;
        options.SearchCC = c.cc;
        scan(copyFixture("reply-quoted.mbox"), options);
        const QStringList stored = rows();
        EXPECT_EQ(addressesOf(stored), fixtureLines(QString("extraction/") + c.expected))
            << stored.join('\n').toStdString();
    }
}

// The lists above are what Python's e-mail package shows of the mailboxes.
TEST(RealMailAddresses, AreWhatPythonsEmailPackageShows)
{
    // Needs a python3 on the path, and skips rather than fails without one.
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    struct Case
    {
        QStringList arguments;
        const char *expected;
    };
    const QList<Case> cases = {
        {{"extraction/realmail.mbox"}, "extraction/realmail-addresses.txt"},
        {{"--after", "To:", "extraction/reply-quoted.mbox"}, "extraction/reply-quoted-to.txt"},
        {{"--after", "Cc:", "extraction/reply-quoted.mbox"}, "extraction/reply-quoted-cc.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        QStringList arguments = c.arguments;
        // Only the last argument, the mailbox, is turned into a fixture path. A "--after" and its
        // header word pass through as they are.
        arguments.last() = fixturePath(arguments.last());
        QProcess python;
        python.start("python3", QStringList{fixturePath("extraction/realmail-addresses.py")} + arguments);
        // -1 waits with no time limit for the script to finish.
        ASSERT_TRUE(python.waitForFinished(-1));
        // On a non-zero exit, the script's standard error is printed.
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // The script's output lines must equal the fixture list that the scanner tests above
        // compare against.
        EXPECT_EQ(QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
                  fixtureLines(c.expected));
    }
}

} // namespace
