#include "import/addressscan.h"
#include "import/mdlparser.h"

#include "support/scriptedprompts.h"

#include <gtest/gtest.h>

namespace {

struct FinderCase
{
    const char *name;
    QString text;
    QString address; // empty: none returned
    QString first;
    QString last;
};

void PrintTo(const FinderCase &c, std::ostream *os)
{
    *os << c.name;
}

class FinderCases : public ::testing::TestWithParam<FinderCase>
{
};

// The first call on a header value, as the mailbox processing makes it.
TEST_P(FinderCases, FindsTheAddressAndGuessesTheNames)
{
    const FinderCase &c = GetParam();
    qint32 position = 1;
    QString first = "unset";
    QString last = "unset";
    EXPECT_EQ(FindNextEmailAddress(c.text, position, first, last), c.address);
    if (!c.address.isEmpty()) {
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

const QString A = "jsmith@example.com";

INSTANTIATE_TEST_SUITE_P(
    Table, FinderCases,
    ::testing::Values(
        FinderCase{"FromHeaderWords", "From: John Smith <" + A + ">", A, "John", "Smith"},
        FinderCase{"WordsWithoutHeader", "John Smith <" + A + ">", A, "John", "Smith"},
        FinderCase{"QuotedLastCommaFirst", "\"Smith, John\" <" + A + ">", A, "John", "Smith"},
        FinderCase{"QuotedLastCommaTwoFirst", "\"Smith, John Paul\" <" + A + ">", A, "John Paul", "Smith"},
        FinderCase{"ParenthesisedName", A + " (John Smith)", A, "John", "Smith"},
        FinderCase{"ParenthesisRightAfterAddressIsMissed", A + "(John Smith)", A, "", ""},
        FinderCase{"UserNameWithDot", "john.smith@example.com", "john.smith@example.com", "John", "Smith"},
        FinderCase{"UserNameWithUnderscore", "j_doe@example.com", "j_doe@example.com", "J", "Doe"},
        FinderCase{"UserNameEndingInUnderscore", "jdoe_@example.com", "jdoe_@example.com", "", ""},
        FinderCase{"AddressAlone", A, A, "", ""},
        FinderCase{"TitleRemoved", "Mr. John Smith <" + A + ">", A, "John", "Smith"},
        FinderCase{"TitleInsideQuotes", "\"Dr. Ann Lee\" <" + A + ">", A, "Ann", "Lee"},
        FinderCase{"FamilyKeptWhole", "The Smith Family <" + A + ">", A, "The Smith Family", ""},
        FinderCase{"CoupleKeptWhole", "John & Mary Smith <" + A + ">", A, "John & Mary Smith", ""},
        FinderCase{"FourWordsEndingInGeneration", "John Paul Smith III <" + A + ">", A, "John", "Paul Smith III"},
        FinderCase{"FourOrdinaryWordsGiveNoName", "John Paul Smith Jones <" + A + ">", A, "", ""},
        FinderCase{"SuffixKeepsTheComma", "\"John Smith, Jr.\" <" + A + ">", A, "John", "Smith, Jr."},
        FinderCase{"TwoWordsCommaLast", "\"John Smith,\" <" + A + ">", A, "John", "Smith"},
        FinderCase{"DisplayNameOf41CharactersGivesNoName", "\"" + QString(41, 'x') + "\" <" + A + ">", A, "", ""},
        FinderCase{"DisplayNameOf40CharactersIsOneName", "\"" + QString(40, 'x') + "\" <" + A + ">", A,
                   QString(40, 'x'), ""},
        FinderCase{"ReplyToCountsAsTo", "Reply-To: Ann Lee <" + A + ">", A, "Ann", "Lee"},
        FinderCase{"OtherHeaderWordIsNoName", "Sender: Ann Lee <" + A + ">", A, "", "Ann Lee"},
        FinderCase{"LowerCaseFromIsAHeader", "from: Ann Lee <" + A + ">", A, "Ann", "Lee"},
        FinderCase{"MixedCaseHeaderWordIsNot", "FrOm: Ann Lee <" + A + ">", A, "", "Ann Lee"},
        FinderCase{"UndecodedEncodedWordIsNoName", "From: =?utf-8?Q?J=C3=B6rg?= <jm@example.de>", "jm@example.de", "",
                   ""},
        FinderCase{"EveryAtextCharacterStays", "To: x!#$%&*/=?^`{|}~@example.org", "x!#$%&*/=?^`{|}~@example.org", "",
                   ""},
        FinderCase{"ApostropheInUserName", "Pat O'Brien <pat.o'brien@example.ie>", "pat.o'brien@example.ie", "Pat",
                   "O'Brien"},
        FinderCase{"AngleFirstLooksForParenthesis", "<" + A + "> (Ann Lee)", A, "Ann", "Lee"},
        FinderCase{"PostfixBounceLine",
                   "<jdoe@example.net>: host mx.example.net[192.0.2.1] said: 550 5.1.1 User unknown",
                   "jdoe@example.net", "", ""},
        FinderCase{"QmailBounceLine", "<bad.user@example.org>:", "bad.user@example.org", "", ""},
        FinderCase{"CommaRecordWithQuotedNames", "\"John\",\"Smith\"," + A, A, "John", "Smith"},
        FinderCase{"AddressThenCommaNames", A + ",John,Smith", A, "John", "Smith"},
        FinderCase{"RestOfLineIsTheName", A + " Ann Lee", A, "Ann Lee", ""},
        FinderCase{"MailtoTakesTheLinkText", "<a href=\"mailto:info@example.com\">Write</a>", "info@example.com",
                   "Write", ""},
        FinderCase{"EscapedQuotePairInDisplayName", "\"Ann \\\"AL\\\" Lee\" <" + A + ">", A, "Ann", "Lee"},
        FinderCase{"AddressInUrlIsRejected", "see http://user@www.example.com/page", "", "", ""},
        FinderCase{"SentenceFullStopIsLeftOut", "write to " + A + ".", A, "", ""},
        FinderCase{"QuotedPrintableSoftBreakCutsTheAddress", "jsmith@exam=", "", "", ""},
        FinderCase{"QuotedPrintableEncodedAtIsNoAddress", "sales=40example.com", "", "", ""},
        FinderCase{"SpelledOutAtIsNoAddress", "jsmith at example dot com", "", "", ""},
        FinderCase{"MessageIdLineIsSkipped", "Message-ID: <1234.5678@mail.example.com>", "", "", ""},
        FinderCase{"MessageIdLowerIsSkipped", "Message-Id: <abc@mail.example.com>", "", "", ""}));

TEST(FindNextEmailAddress, WalksEveryAddressOfAHeaderValue)
{
    const QString to = "\"Doe, Jane\" <jane@example.com>, bob.jones@example.org, Carol <carol@example.net>";
    qint32 position = 1;
    QString first, last;
    EXPECT_EQ(FindNextEmailAddress(to, position, first, last), "jane@example.com");
    EXPECT_EQ(first + "|" + last, "Jane|Doe");
    EXPECT_EQ(position, to.indexOf(">,") + 2);
    EXPECT_EQ(FindNextEmailAddress(to, position, first, last), "bob.jones@example.org");
    EXPECT_EQ(first + "|" + last, "Bob|Jones");
    EXPECT_EQ(FindNextEmailAddress(to, position, first, last), "carol@example.net");
    EXPECT_EQ(position, to.size() + 1);
    EXPECT_EQ(FindNextEmailAddress(to, position, first, last), "");
    EXPECT_EQ(position, 0);
}

TEST(FindNextEmailAddress, PositionTellsWhereToGoOn)
{
    struct Case
    {
        QString text;
        qint32 start;
        qint32 after;
    };
    const Case cases[] = {
        {"no address here", 1, 0},
        {"@example.com", 1, 0},      // "@" right at the position
        {"x@example.com", 13, 0},    // the position is the last character
        {"john@ example.com", 1, 7}, // delimiter after "@": two past it
        {"john @example.com", 1, 8}, // delimiter before "@": two past it
        {"a@b.c. next", 1, 8},       // invalid: past the delimiter that ended it
        {"x@example.com y@example.com", 1, 15},
        {"x@example.com y@example.com", 15, 29},
    };
    for (const Case &c : cases) {
        qint32 position = c.start;
        QString first, last;
        FindNextEmailAddress(c.text, position, first, last);
        EXPECT_EQ(position, c.after) << qPrintable(c.text);
    }
}

// What the scan takes for an address, before the address check: every
// character a local part may hold, up to the delimiter before it; a link's
// query parameter gives its value; a sentence's full stop is left out.
TEST(LocateAddress, BoundsOfTheAddressInALine)
{
    struct Case
    {
        QString line;
        QString address;
    };
    const QList<Case> cases = {
        {"mail x!#$%&*/=?^`{|}~@example.org now", "x!#$%&*/=?^`{|}~@example.org"},
        {"<o'brien@example.ie>", "o'brien@example.ie"},
        {"write to ann@example.com.", "ann@example.com"},
        {"write to ann@example.com...", "ann@example.com"},
        {"Ask ann@example.com!", "ann@example.com"},
        {"<a href=\"join.php?email=ann@example.com\">", "ann@example.com"},
        {"join.php?list=news&to=ann@example.com", "ann@example.com"},
        {"mailto:ann@example.com?cc=bob@example.com", "ann@example.com"},
        {"value=ann@example.com", "value=ann@example.com"},
        // A key that names the address after it is no part of it; a local
        // part that holds "=" with no such key is kept whole.
        {"dn: cn=Ann Lee,mail=ann@example.com", "ann@example.com"},
        {"user=ann@example.com login=bo@example.com", "ann@example.com"},
        {"EMAIL=ann@example.com;", "ann@example.com"},
        {"e-mail=ann@example.com", "ann@example.com"},
        {"a=b@example.com", "a=b@example.com"},
        {"bounce+news=ann@lists.example.com", "bounce+news=ann@lists.example.com"},
        {"SRS0=HHH=TT=example.com=ann@srs.example.net", "SRS0=HHH=TT=example.com=ann@srs.example.net"},
        {"mail=.ann@example.com", "mail=.ann@example.com"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const AddressBounds b = locateAddress(c.line, 0);
        ASSERT_EQ(b.kind, AddressBounds::Found);
        EXPECT_EQ(b.address(c.line), c.address);
    }
    // The address after a query's "?" is found from where the first one ended.
    const QString link = "mailto:ann@example.com?cc=bob@example.com";
    qint32 position = 1;
    QString first, last;
    EXPECT_EQ(FindNextEmailAddress(link, position, first, last), "ann@example.com");
    EXPECT_EQ(FindNextEmailAddress(link, position, first, last), "bob@example.com");
}

// Taken as an address: what passes the address check, without a dot at
// either end of its local part, and not a picture's or page's file name.
TEST(LocateAddress, FoundAddressesAreNoFileNames)
{
    const QList<std::pair<QString, bool>> cases = {
        {"ann@example.com", true},     {".leading@example.com", false}, {"trailing.@example.com", false},
        {"logo@2x.png", false},        {"photo@small.JPG", false},      {"pic@hi.jpeg", false},
        {"anim@2x.gif", false},        {"icon@3x.svg", false},          {"img@2x.webp", false},
        {"style@print.css", false},    {"app@1.2.js", false},           {"ann@example.jsx", true},
        {"ann@png.example.com", true},
    };
    for (const auto &[address, taken] : cases)
        EXPECT_EQ(isFoundAddress(address), taken) << qPrintable(address);
}

// The text a reader sees of HTML: tags gone, those that end a line as line
// breaks, the source's own line breaks and runs of blanks as one blank
// outside <pre>, styles, scripts and comments dropped, entities read.
TEST(HtmlText, ReadsAsTheReaderSeesIt)
{
    const QList<std::pair<QString, QString>> cases = {
        {"<p>Your message to <a href=\"mailto:ann@example.com\">ann@example.com</a>\r\n  failed.</p>",
         "\nYour message to ann@example.com failed.\n"},
        {"ann@example.com<br>Remote Server returned &#39;550 5.1.1&#39;<BR/>",
         "ann@example.com\nRemote Server returned '550 5.1.1'\n"},
        {"<style>p { color: red }</style><script>var a = '<b>';</script><!-- ann@old.example -->x", "x"},
        {"<pre>To: ann@example.com\nSubject: a   b</pre>", "\nTo: ann@example.com\nSubject: a   b\n"},
        {"<table><tr><td>ann@example.com</td><td>550</td></tr></table>", "\n\n ann@example.com  550 \n\n"},
        {"&lt;ann@example.com&gt; &amp;&nbsp;more", "<ann@example.com> & more"},
    };
    for (const auto &[html, text] : cases)
        EXPECT_EQ(htmlText(html), text) << qPrintable(html);
}

// A notice laid out as a table can be read with each cell a line of its
// own, so an address and the answer beside it stand on lines of their own.
TEST(HtmlText, TableCellsAsLines)
{
    EXPECT_EQ(htmlText("<table><tr><td>ann@example.com</td><td>550 unknown</td></tr><tr><th>bob</th></tr></table>",
                       TableCells::Lines)
                  .toStdString(),
              "\n\nann@example.com\n550 unknown\n\n\nbob\n\n\n");
}

// The edges of the rules: the blanks on either side of a tag fold apart, a
// "<" before a tag's ">" is text, a name that goes on is no script and a
// tag may end a line, only ASCII white space folds, and an entity not known
// or too large reads as a blank while one not ended is text.
TEST(HtmlText, EdgesOfTagsBlanksAndEntities)
{
    const QList<std::pair<QString, QString>> cases = {
        {"a <b> c", "a  c"},
        {"<a <p>x", "<a \nx"},
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"<scripts>x</scripts>y", "xy"},
        {"<div\nclass=a>b</div\n>", "\nb\n"},
        {"<PRE>a  b</PRE > c  d", "\na  b\n c d"},
        {"x<!-->y-->z", "xz"},
        {QString::fromUtf8("a\t\v\f\r\nb\u00A0 c"), QString::fromUtf8("a b\u00A0 c")},
        {"&#x41;&#65;&#0;&#12a;&unknown;&Amp;&#99999999999;", "AA &#12a; & "},
    };
    for (const auto &[html, text] : cases)
        EXPECT_EQ(htmlText(html).toStdString(), text.toStdString()) << qPrintable(html);
}

// A comment, script or style never closed runs to the end of the text, as a
// browser reads it: nothing after it is shown, however many follow.
TEST(HtmlText, UnclosedScriptStyleOrCommentRunsToTheEnd)
{
    const QList<std::pair<QString, QString>> cases = {
        {"Notice<script>var a = '<b>'; ann@example.com", "Notice"},
        {"a<style>p { color: red } <p>b</p>", "a"},
        {"a<!-- b <p>c", "a"},
        {"<p>x</p><SCRIPT>1</script >y<script>2<style>3</style>z", "\nx\ny"},
        {"<p>x</p><style type=\"text/css\">p{}</STYLE>y<!--z<script>--></script>w", "\nx\nyw"},
        {"<b>x</b>" + QString("<p>y<script>").repeated(1000), "x\ny"},
    };
    for (const auto &[html, text] : cases)
        EXPECT_EQ(htmlText(html).toStdString(), text.toStdString()) << qPrintable(html.left(80));
}

TEST(FindNextEmailAddress, UnmatchedEscapedQuotesAreReportedAndTheAddressKept)
{
    ScriptedPrompts prompts;
    prompts.button(vbOK).button(vbOK);
    const QString pair = "\"Ann \\\"AL\" <" + A + ">";
    qint32 position = 1;
    QString first, last;
    EXPECT_EQ(FindNextEmailAddress(pair, position, first, last), A);
    EXPECT_EQ(first + "|" + last, "|");
    const QString open = "\"Ann \\\"AL\\\" Lee <" + A + ">";
    position = 1;
    EXPECT_EQ(FindNextEmailAddress(open, position, first, last), A);
    EXPECT_EQ(first + "|" + last, "|");
    EXPECT_EQ(prompts.messages(), (QStringList{"Unmatched  \\\" pair at positions 7 and 10in string " + pair,
                                               "Unmatched \" in string " + open}));
}

} // namespace
