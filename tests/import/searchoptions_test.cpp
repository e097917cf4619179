#include "extractionfixture.h"

#include "import/frmsearchoptions.h"
#include "import/searchoptionscontroller.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Option = SearchOptionsController::Option;
using Header = SearchOptionsController::Header;

class SearchOptions : public ExtractionTest
{
  protected:
    // A current source file of the type, as "Select file..." leaves it.
    EmailSrcFileObj &current(const QString &type)
    {
        driver.gCurSrcFileO = driver.SourceFilesColl.Add(home.file("box" + QString::number(++added)));
        driver.gCurSrcFileO->SrcFileType = type;
        return *driver.gCurSrcFileO;
    }
    static QString stored(const EmailSrcFileObj &f)
    {
        return QStringLiteral("%1 %2%3%4%5 %6 '%7'")
            .arg(f.SearchOption)
            .arg(f.SearchFrom)
            .arg(f.SearchTo)
            .arg(f.SearchCC)
            .arg(f.SearchBCC)
            .arg(f.SearchText)
            .arg(f.SearchTextVal);
    }

    AddrManager driver;
    EmailWizardController wizard{driver};
    int added = 0;
};

struct OkCase
{
    const char *name;
    PromptAnswer answer;
    const char *stored; // SearchOption, the four header flags, SearchText, 'SearchTextVal'
};

void PrintTo(const OkCase &c, std::ostream *os)
{
    *os << c.name;
}

class OkStores : public SearchOptions, public ::testing::WithParamInterface<OkCase>
{
};

// The file had other options before, so each case shows what OK overwrites
// and what it keeps.
TEST_P(OkStores, TheChoiceInTheCurrentFile)
{
    EmailSrcFileObj &file = current("Mailbox");
    file.SearchOption = "Msg";
    file.SearchFrom = 1;
    file.SearchText = 1;
    file.SearchTextVal = "old";
    SearchOptionsController dialog(driver);
    dialog.SetDefaults();
    prompts.answer(GetParam().answer);
    showSearchOptions(dialog);
    EXPECT_EQ(stored(file), QLatin1String(GetParam().stored));
}

INSTANTIATE_TEST_SUITE_P(
    Choices, OkStores,
    ::testing::Values(OkCase{"DefaultsAsShown", PromptAnswer{}, "Lines 1000 0 'old'"},
                      OkCase{"HeaderBoxesChosen", headerLines({"TO:", "BCC:"}), "Lines 0101 0 'old'"},
                      OkCase{"NoHeaderBox", headerLines({}), "Lines 0000 0 'old'"},
                      OkCase{"LookAfterTextAsTyped", lookAfter(" Reply-To: "), "Msg 0000 1 ' Reply-To: '"},
                      OkCase{"EmptyLookAfterText", lookAfter(""), "Msg 0000 1 ''"},
                      OkCase{"AllKeepsTheRest", allAddresses(), "All 1000 1 'old'"}));

TEST_F(SearchOptions, TheCloseBoxStoresNothing)
{
    EmailSrcFileObj &file = current("Mailbox");
    driver.options.mOptMsg = 1;
    SearchOptionsController dialog(driver);
    dialog.SetDefaults();
    prompts.cancel();
    showSearchOptions(dialog);
    EXPECT_EQ(stored(file), " 0000 0 ''");
    EXPECT_EQ(driver.options.mOptMsg, 1);
    EXPECT_EQ(driver.options.mOptLines, 0);
}

TEST_F(SearchOptions, NoCurrentFileClosesTheDialogWithAMessage)
{
    prompts.button(vbOK);
    SearchOptionsController dialog(driver);
    EXPECT_EQ(dialog.aborted, 1);
    EXPECT_EQ(prompts.messages(), QStringList{"Please select a source file and then reinvoke this dialog."});
}

TEST_F(SearchOptions, ATextFileCanOnlyBeSearchedForAllAddresses)
{
    EmailSrcFileObj &file = current("Text");
    SearchOptionsController dialog(driver);
    EXPECT_EQ(dialog.chosen(), Option::All);
    EXPECT_FALSE(dialog.optionEnabled(Option::Predefined));
    EXPECT_FALSE(dialog.optionEnabled(Option::UserDefined));
    EXPECT_FALSE(dialog.headersEnabled());
    EXPECT_FALSE(dialog.lookAfterEnabled());
    dialog.choose(Option::Predefined);
    dialog.cmdOK_Click();
    EXPECT_EQ(file.SearchOption, "All");
}

TEST_F(SearchOptions, SwitchingAwayClearsTheHeaderBoxesAndBackEnablesThemUnchecked)
{
    current("Mailbox");
    SearchOptionsController dialog(driver);
    dialog.SetDefaults();
    dialog.setHeaderChecked(Header::CC, true);
    for (Option away : {Option::UserDefined, Option::All}) {
        dialog.choose(away);
        EXPECT_FALSE(dialog.headersEnabled());
        EXPECT_FALSE(dialog.headerChecked(Header::From));
        EXPECT_FALSE(dialog.headerChecked(Header::CC));
        EXPECT_EQ(dialog.lookAfterEnabled(), away == Option::UserDefined);
        dialog.choose(Option::Predefined);
        EXPECT_TRUE(dialog.headersEnabled());
        EXPECT_FALSE(dialog.headerChecked(Header::From));
        EXPECT_FALSE(dialog.lookAfterEnabled());
        dialog.setHeaderChecked(Header::CC, true);
    }
}

// The first mailbox file of an extraction starts from the defaults, each
// later one from the options confirmed last or loaded last by Options.
TEST_F(SearchOptions, NewMailboxFilesStartFromTheOptionsHeldByTheDriver)
{
    wizard.setOptMailBox(true);
    const QString first = source("first.mbox", "x");
    const QString second = source("second.mbox", "x");
    const QString third = source("third.mbox", "x");
    const QString fourth = source("fourth.mbox", "x");
    prompts.file(first).answer(headerLines({"FROM:", "CC:"}));
    wizard.cmdSelect_Click();
    prompts.file(second).answer(PromptAnswer{});
    wizard.cmdSelect_Click();
    EXPECT_EQ(stored(*driver.SourceFilesColl.Item(second)), "Lines 1010 0 ''");

    driver.SourceFilesColl.Item(first)->SearchOption = "Msg";
    driver.SourceFilesColl.Item(first)->SearchText = 1;
    driver.SourceFilesColl.Item(first)->SearchTextVal = "X-Sender:";
    wizard.lstSelected_Click(0);
    prompts.cancel(); // Options, then the close box: the file's options are still loaded
    wizard.cmdSrcOptions_Click();
    prompts.file(third).answer(PromptAnswer{});
    wizard.cmdSelect_Click();
    EXPECT_EQ(stored(*driver.SourceFilesColl.Item(third)), "Msg 0000 1 'X-Sender:'");

    prompts.file(fourth).answer(allAddresses());
    wizard.cmdSelect_Click();
    EXPECT_EQ(driver.options.mOptAll, 1);
    EXPECT_EQ(driver.options.mOptMsg, 0);
}

TEST_F(SearchOptions, TheViewShowsAndWritesThroughTheController)
{
    current("Mailbox");
    SearchOptionsController dialog(driver);
    dialog.SetDefaults();
    frmSearchOptions view(dialog);
    view.show();
    auto *chkFrom = view.findChild<QCheckBox *>("chkFrom");
    auto *chkTo = view.findChild<QCheckBox *>("chkTo");
    auto *text = view.findChild<QLineEdit *>("txtLookAfter");
    ASSERT_TRUE(chkFrom && chkTo && text);
    EXPECT_TRUE(view.findChild<QRadioButton *>("optPredefined")->isChecked());
    EXPECT_TRUE(chkFrom->isChecked());
    EXPECT_FALSE(text->isEnabled());
    QTest::mouseClick(chkTo, Qt::LeftButton);
    EXPECT_TRUE(dialog.headerChecked(Header::To));
    view.findChild<QRadioButton *>("optUserDefined")->click();
    EXPECT_FALSE(chkFrom->isChecked());
    EXPECT_FALSE(chkFrom->isEnabled());
    EXPECT_TRUE(text->isEnabled());
    QTest::keyClicks(text, "Sender:");
    view.findChild<QWidget *>("cmdOK")->setFocus();
    QTest::mouseClick(view.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(driver.gCurSrcFileO->SearchOption, "Msg");
    EXPECT_EQ(driver.gCurSrcFileO->SearchTextVal, "Sender:");
}

} // namespace
