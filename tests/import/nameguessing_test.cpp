#include "import/addressscan.h"
#include "import/emailparser.h"
#include "import/nameconfirmation.h"
#include "scannerfixture.h"

#include <gtest/gtest.h>

namespace {

const QString Manual = "a name manually if you can.";
const QString UserNameReason = "No name was found but we may guess from \"%1\" in the username. Confirm the guess "
                               "or extract " +
                               Manual;
const QString Guessed = "The program guessed the following names. Confirm or extract " + Manual;
const QString Unguessable = "Unable to guess at parsing a name. Extract " + Manual;

struct GuessCase
{
    const char *name;
    QString type;
    QString line;
    QString first; // in effect without asking; "not_found" for none
    QString last;
    QString reason; // empty: nothing to ask
    QString offerFirst = {};
    QString source = {};
};

void PrintTo(const GuessCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScannerGuessCases : public ::testing::TestWithParam<GuessCase>
{
};

TEST_P(ScannerGuessCases, GuessesAndSaysWhatToAsk)
{
    const GuessCase &c = GetParam();
    // The address is the one in angle brackets when there is one.
    const AddressBounds b = locateAddress(c.line, std::max<qsizetype>(0, c.line.lastIndexOf('<')));
    ASSERT_EQ(b.kind, AddressBounds::Found);
    const NameGuess g =
        guessNamesNearAddress(c.line, b.start, b.end, b.afterAngle, b.userName(c.line), EmailParser::nameStyle(c.type));
    EXPECT_EQ(g.first + "|" + g.last, c.first + "|" + c.last);
    EXPECT_EQ(g.reason, c.reason);
    EXPECT_EQ(g.doubtful, !c.reason.isEmpty());
    if (!c.offerFirst.isEmpty()) {
        EXPECT_EQ(g.offerFirst, c.offerFirst);
    }
    EXPECT_EQ(g.showSource, !c.source.isEmpty());
    EXPECT_EQ(g.source, c.source);
}

const QString NF = "not_found";

INSTANTIATE_TEST_SUITE_P(
    Table, ScannerGuessCases,
    ::testing::Values(
        GuessCase{"HeaderWordInAnyCase", "Mailbox", "fRoM: Ann Lee <a@x.com>", "Ann", "Lee", ""},
        GuessCase{"BccCountsByItsEnding", "Mailbox", "bcc: Ann Lee <a@x.com>", "Ann", "Lee", ""},
        GuessCase{"SubjectWordIsNoName", "Mailbox", "Subject: Ann Lee <a@x.com>", "", "Ann Lee", ""},
        GuessCase{"ColonAtTheStartIsNoHeader", "Mailbox", ": Ann Lee <a@x.com>", "", "Ann Lee", ""},
        GuessCase{"TabBeforeTheWordsIsDropped", "Mailbox", "To:\tAnn Lee <a@x.com>", "Ann", "Lee", ""},
        GuessCase{"UserNameWithDotIsAsked", "Text", "john.smith@x.com", "John", "Smith", UserNameReason.arg(".")},
        GuessCase{"UserNameWithUnderscoreIsAsked", "Text", "j_doe@x.com", "J", "Doe", UserNameReason.arg("_")},
        GuessCase{"UnderscoreBeforeDotWins", "Text", "ann.b_lee@x.com", "Ann.b", "Lee", UserNameReason.arg("_")},
        GuessCase{"UserNameEndingInSeparator", "Text", "jdoe_@x.com", NF, "", ""},
        GuessCase{"UnmatchedParenthesis", "Text", "a@x.com (Ann Lee", NF, "",
                  "String seems to have unmatched parenthesis. Extract " + Manual, "(Ann Lee"},
        GuessCase{"AtInTheDisplayName", "Mailbox", "\"ann@other.com\" <a@x.com>", NF, "",
                  "This case is suspicious because of the embedded \"@\". It may not be a valid name. Confirm it or "
                  "extract " +
                      Manual,
                  "ann@other.com"},
        GuessCase{"DisplayNameOf41", "Mailbox", "\"" + QString(41, 'n') + "\" <a@x.com>", NF, "",
                  "The name field is greater than 40 characters.  Extract " + Manual, QString(41, 'n')},
        GuessCase{"FourPlainWords", "Mailbox", "John Paul Smith Jones <a@x.com>", NF, "", Unguessable,
                  "John Paul Smith Jones"},
        GuessCase{"FourWordsEndingInGenerationAnyCase", "Mailbox", "John Paul Smith iv <a@x.com>", "John",
                  "Paul Smith iv", ""},
        GuessCase{"FourWordsWithCommaInside", "Mailbox", "\"Smith, John Paul Jones\" <a@x.com>", "Smith,", "Joh",
                  Guessed, "", "Smith, John Paul Jones"},
        GuessCase{"FourWordsCommaAndSuffix", "Mailbox", "\"John Paul Smith, jr\" <a@x.com>", "John", "Paul Smith, jr",
                  ""},
        GuessCase{"FiveWordsWithoutComma", "Mailbox", "Mary Ann Van Der Berg <a@x.com>", NF, "", Unguessable},
        GuessCase{"FiveWordsWithComma", "Mailbox", "\"Van Der Berg, Mary Ann\" <a@x.com>", "Van", "De", Guessed, "",
                  "Van Der Berg, Mary Ann"},
        GuessCase{"FamilyInAnyCase", "Mailbox", "the smith FAMILY <a@x.com>", "the smith FAMILY", "", ""},
        GuessCase{"AndInAnyCase", "Mailbox", "JOHN AND MARY <a@x.com>", "JOHN AND MARY", "", ""},
        GuessCase{"QuotedRecordInATextFile", "Text", "\"John\",\"Smith\",john@x.com", "John", "Smith", ""},
        GuessCase{"QuotedRecordIsNoRecordInAMailbox", "Mailbox", "\"John\",\"Smith\",john@x.com", NF, "", ""},
        GuessCase{"AngleFirstInATextFileIsARecord", "Text", "<john@x.com>,\"John\",\"Smith\"", "John", "Smith", ""},
        GuessCase{"AngleFirstInAMailboxLooksForParenthesis", "Mailbox", "<john@x.com> (John Smith)", "John", "Smith",
                  ""},
        GuessCase{"TwoAddressesWithABlank", "Text", "a@x.com b@y.com", "", "", ""},
        GuessCase{"OneQuoteThenHeaderWords", "Mailbox", "\"To: Ann Lee <a@x.com>", "Ann", "Lee", ""}));

// ---- asking through the dialog ----

PromptAnswer nameAnswer(NameAnswer::Choice choice, const QString &first = {}, const QString &last = {})
{
    PromptAnswer a;
    a.value = choice;
    a.files = {first, last};
    return a;
}

class AskingTest : public ScannerTest
{
  protected:
    void SetUp() override
    {
        ScannerTest::SetUp();
        parser.AskIfAmbigous(true);
    }
    QStringList scanText(const QByteArray &text)
    {
        home.write("names.txt", text);
        scan(home.file("names.txt"), textFile("names.txt"));
        return rows();
    }
};

TEST_F(AskingTest, ConfirmStoresTheNamesAsTheUserLeftThem)
{
    prompts.answer(nameAnswer(NameAnswer::Confirmed, "Johnny", "Smith"));
    EXPECT_EQ(scanText("john.smith@x.com\n"), QStringList{"john.smith@x.com|Johnny|Smith"});
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].kind, PromptKind::Window);
    EXPECT_EQ(prompts.asked()[0].text, "frmQueryUserReName");
    EXPECT_EQ(prompts.asked()[0].title, "Confirm, Correct, or Ignore Name");
}

TEST_F(AskingTest, BestGuessAnswersAndStopsFurtherQuestions)
{
    prompts.answer(nameAnswer(NameAnswer::BestGuess, "John", "Smith"));
    EXPECT_EQ(scanText("john.smith@x.com\nann.lee@x.com\n"),
              (QStringList{"john.smith@x.com|John|Smith", "ann.lee@x.com|Ann|Lee"}));
    EXPECT_EQ(prompts.asked().size(), 1);
}

TEST_F(AskingTest, NotFoundStoresEmptyNames)
{
    prompts.answer(nameAnswer(NameAnswer::NotFound, "ignored", "ignored"));
    EXPECT_EQ(scanText("john.smith@x.com\n"), QStringList{"john.smith@x.com||"});
}

TEST_F(AskingTest, TheCloseBoxKeepsTheGuess)
{
    prompts.cancel().answer(nameAnswer(NameAnswer::Confirmed, "Typed", "Name"));
    EXPECT_EQ(scanText("john.smith@x.com\nJohn Paul Smith Jones <jpsj@x.com>\n"),
              (QStringList{"john.smith@x.com|John|Smith", "jpsj@x.com|Typed|Name"}))
        << "a name left not found can be typed in";
}

TEST_F(AskingTest, AnAddressAlreadyStoredIsStillAskedAbout)
{
    prompts.answer(nameAnswer(NameAnswer::Confirmed, "John", "Smith"))
        .answer(nameAnswer(NameAnswer::Confirmed, "Other", "Name"));
    EXPECT_EQ(scanText("john.smith@x.com\nJOHN.SMITH@x.com\n"), QStringList{"john.smith@x.com|John|Smith"});
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(AskingTest, UnmatchedEscapedQuotesAreReportedEvenWithoutAsking)
{
    parser.AskIfAmbigous(false);
    prompts.button(vbOK);
    const QString line = "From: \"Ann \\\"AL\" <ann@x.com>";
    EXPECT_EQ(scanText(line.toUtf8() + "\n"), QStringList{"ann@x.com||"});
    EXPECT_EQ(prompts.messages(), QStringList{"Unmatched  \\\" pair at positions 13 and 16in string " + line});
}

} // namespace
