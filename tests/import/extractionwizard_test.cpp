/*
 * Tests the four steps of the email extraction wizard, first through the controller and then
 * through the frmEmailWizard view. The controller tests call click methods directly and check
 * captions, titles, help topics, buttons, the selected files and the driver's state. The view
 * tests click named child widgets with QTest and check that the view follows the controller and
 * forwards its clicks. The end-to-end test splits the fixture mailbox into single mail files,
 * builds a list from them through the view and compares the addresses and names found.
 */
#include "extractionfixture.h"

#include "import/frmemailwizard.h"
#include "shell/settingsfile.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Button = EmailWizardController::Button;

class ExtractionWizard : public ExtractionTest
{
  protected:
    AddrManager driver;
    EmailWizardController wizard{driver};
};

TEST_F(ExtractionWizard, EachStepHasItsCaptionTitleHelpAndButtons)
{
    struct Step
    {
        const char *caption;
        const char *title;
        int help;
        bool back;
        bool next;
    };
    // Only the last step has Next disabled, and on that step Build List becomes the default
    // button.
    const Step steps[] = {
        {"Mailbox file - Step 1 of 4", "Import Addresses from Mailbox or Text Files", 52, false, true},
        {"Mailbox file - Step 2 of 4", "Select File(s) to Scan for Addresses", 53, true, true},
        {"Mailbox file - Step 3 of 4", "Extract Personal Names", 54, true, true},
        {"Mailbox file - Step 4 of 4", "Extract Addresses and Build Mailing List", 55, true, false},
    };
    // A file is chosen before activating, so the Next on step 2 is not refused.
    addFile(wizard, source("a.txt", "a@example.com"), "Text");
    wizard.activate();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.caption);
        EXPECT_EQ(wizard.caption(), step.caption);
        EXPECT_EQ(wizard.pageTitle(), step.title);
        EXPECT_EQ(wizard.helpTopic(), step.help);
        EXPECT_EQ(wizard.buttonEnabled(Button::Back), step.back);
        EXPECT_EQ(wizard.buttonEnabled(Button::Next), step.next);
        EXPECT_FALSE(wizard.buttonEnabled(Button::Finish));
        EXPECT_EQ(wizard.buildIsDefault(), !step.next);
        wizard.cmdWizard_Click(Button::Next);
    }
    EXPECT_EQ(wizard.currentPage(), 4) << "Next does nothing on the last step";
    EXPECT_FALSE(wizard.progressVisible()) << "the scanner shows the progress rows once it works";
    EXPECT_EQ(wizard.nameOption(), EmailWizardController::AskMe);
    EXPECT_FALSE(wizard.interruptEnabled());
}

TEST_F(ExtractionWizard, StepTwoNeedsAFileAndMakesTheFirstListedOneCurrent)
{
    wizard.activate();
    // Reaches step 2 with no file chosen, so the next Next is refused with an OK-only message.
    wizard.cmdWizard_Click(Button::Next);
    prompts.button(vbOK);
    wizard.cmdWizard_Click(Button::Next);
    EXPECT_EQ(wizard.currentPage(), 2);
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().text, "Please select at least one source file for addresses, or exit.");
    EXPECT_EQ(prompts.asked().first().title, "No Source Files Selected");
    EXPECT_EQ(prompts.asked().first().style, vbOKOnly | vbQuestion);

    const QString first = source("first.txt", "x");
    addFile(wizard, first, "Text");
    addFile(wizard, source("second.mbox", "x"), "Mailbox");
    wizard.cmdWizard_Click(Button::Next);
    EXPECT_EQ(wizard.currentPage(), 3);
    // The first listed file becomes current even though the mailbox file was added last.
    EXPECT_EQ(driver.gCurSrcFileO->FilePathAndName, first);
    // The first entry is a text file, so its type button is shown checked.
    EXPECT_TRUE(wizard.optAscii()) << "picking the entry shows its type";
}

TEST_F(ExtractionWizard, PickingAnEntryShowsItsType)
{
    addFile(wizard, source("box.mbox", "x"), "Mailbox");
    addFile(wizard, source("notes.txt", "x"), "Text");
    addFile(wizard, source("plain", "x"), "");
    // One entry gets a type other than Mailbox, Text or empty.
    driver.SourceFilesColl.Item(3)->SrcFileType = "Binary";
    addFile(wizard, source("other", "x"), "");
    struct Pick
    {
        int entry;
        bool mailbox;
        bool text;
    };
    // The mailbox button is set before the picks, so the state a pick leaves can be told from the
    // one before it.
    wizard.setOptMailBox(true);
    for (const Pick &pick : {Pick{1, false, true}, Pick{0, true, false}, Pick{3, true, false}, Pick{2, false, false}}) {
        wizard.lstSelected_Click(pick.entry);
        EXPECT_EQ(wizard.optMailBox(), pick.mailbox) << pick.entry;
        EXPECT_EQ(wizard.optAscii(), pick.text) << pick.entry;
        // Each pick also makes that entry the driver's current source file.
        EXPECT_EQ(driver.gCurSrcFileO->FilePathAndName, wizard.lstSelected().at(pick.entry));
    }
}

TEST_F(ExtractionWizard, FileButtonsNeedASelectedEntry)
{
    addFile(wizard, source("a.txt", "x"), "Text");
    struct Refusal
    {
        void (EmailWizardController::*click)();
        const char *message;
    };
    // Each of the three file buttons is clicked with no entry picked; each gives its own message,
    // all under the same title.
    for (const Refusal &r :
         {Refusal{&EmailWizardController::cmdRemoveFile_Click, "Please select a file to remove."},
          Refusal{&EmailWizardController::cmdSrcOptions_Click, "Please select a file whose options you wish to view."},
          Refusal{&EmailWizardController::cmdViewFile_Click, "Please select a file to view."}}) {
        // One OK is queued for each refusal message.
        prompts.button(vbOK);
        (wizard.*r.click)();
        EXPECT_EQ(prompts.asked().last().text, r.message);
        EXPECT_EQ(prompts.asked().last().title, "No file selected!");
    }
    EXPECT_EQ(wizard.lstSelected().size(), 1);
}

TEST_F(ExtractionWizard, RemoveTakesTheFileOutOfTheListAndTheDriver)
{
    const QString a = source("a.txt", "x");
    const QString b = source("b.txt", "x");
    addFile(wizard, a, "Text");
    addFile(wizard, b, "Text");
    wizard.lstSelected_Click(0);
    wizard.cmdRemoveFile_Click();
    EXPECT_EQ(wizard.lstSelected(), QStringList{b});
    EXPECT_EQ(driver.SourceFilesColl.Count(), 1);
    EXPECT_FALSE(driver.SourceFilesColl.contains(a));
    // Removing an entry leaves nothing selected.
    EXPECT_EQ(wizard.selectedIndex(), -1);
}

TEST_F(ExtractionWizard, ViewShowsTheFileAndNothingWhenItWasDeleted)
{
    const QString path = source("a.txt", "x");
    addFile(wizard, path, "Text");
    wizard.lstSelected_Click(0);
    // An empty answer closes the file display window.
    prompts.answer(PromptAnswer{});
    wizard.cmdViewFile_Click();
    // The two prompts are the file dialog and the display window, whose title carries the path.
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked().last().text, "frmFileDisplay");
    EXPECT_EQ(prompts.asked().last().title, "Contents of file:" + path);
    QFile::remove(path);
    wizard.cmdViewFile_Click();
    // Viewing a deleted file asks nothing at all.
    EXPECT_EQ(prompts.asked().size(), 2);
}

TEST_F(ExtractionWizard, EnteringTheNamesStepEmptiesTheKeywordSettings)
{
    state.settings.KeyCategoryVal1 = "Customers";
    state.settings.KeyCategoryVal2 = "Spring";
    // The value is also written to the settings file, to check that the file is emptied too.
    state.settingsFile->WriteKeyName("ApplicationDefaults", "KeyCategoryVal1", "Customers");
    addFile(wizard, source("a.txt", "x"), "Text");
    wizard.activate();
    wizard.cmdWizard_Click(Button::Next);
    // The second Next enters the names step.
    wizard.cmdWizard_Click(Button::Next);
    EXPECT_TRUE(state.settings.KeyCategoryVal1.isEmpty());
    EXPECT_TRUE(state.settings.KeyCategoryVal2.isEmpty());
    // An empty string instead of the default "missing" shows that the key is still stored, with an
    // empty value.
    EXPECT_EQ(state.settingsFile->value("ApplicationDefaults", "KeyCategoryVal1", "missing"), "");
    EXPECT_EQ(state.settingsFile->value("ApplicationDefaults", "KeyCategoryVal2", "missing"), "");
}

TEST_F(ExtractionWizard, BackFromTheBuildStepEnablesBuildListAgain)
{
    addFile(wizard, source("a.txt", "x"), "Text");
    goToBuild(wizard, EmailWizardController::Guess);
    // Build is disabled first, so Back can be seen enabling it again.
    wizard.setBuildEnabled(false);
    wizard.cmdWizard_Click(Button::Back);
    EXPECT_EQ(wizard.currentPage(), 3);
    EXPECT_TRUE(wizard.buildEnabled());
}

TEST_F(ExtractionWizard, ExitAsksAndNoKeepsTheWizardOnItsStep)
{
    wizard.activate();
    wizard.cmdWizard_Click(Button::Next);
    // No answers the Exit button's question, and Yes answers the close box's question.
    prompts.button(vbNo).button(vbYes);
    wizard.cmdWizard_Click(Button::Exit);
    EXPECT_FALSE(wizard.closed());
    // Answering No neither closes the wizard nor marks it cancelled.
    EXPECT_FALSE(wizard.mbCancelled());
    EXPECT_EQ(wizard.currentPage(), 2);
    const PromptRequest &question = prompts.asked().first();
    EXPECT_EQ(question.text, "Are you sure you wish to exit?  Any changes you made in the wizard will be lost\nUse "
                             "the finish button to save modifications.");
    EXPECT_EQ(question.style, vbYesNo | vbInformation);
    EXPECT_EQ(question.title, "Mailbox file");
    EXPECT_TRUE(wizard.Form_QueryUnload()) << "the close box asks the same";
    EXPECT_TRUE(wizard.closed());
    EXPECT_TRUE(wizard.result().isEmpty());
}

TEST_F(ExtractionWizard, TheViewFollowsTheControllerAndItsClicksReachIt)
{
    frmEmailWizard view(wizard);
    view.show();
    EXPECT_EQ(view.windowTitle(), "Mailbox file - Step 1 of 4");
    // The wizard buttons are named by index: _3 is Next, _2 is Back and _0 is hidden.
    auto *next = view.findChild<QPushButton *>("cmdWizard_3");
    auto *back = view.findChild<QPushButton *>("cmdWizard_2");
    ASSERT_TRUE(next && back);
    EXPECT_FALSE(back->isEnabled());
    EXPECT_FALSE(view.findChild<QPushButton *>("cmdWizard_0")->isVisible());
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(view.findChild<QLabel *>("lblCaption")->text(), "Select File(s) to Scan for Addresses");
    // Page 1 of the stack is step 2.
    EXPECT_EQ(view.findChild<QStackedWidget *>("picMainWindow")->currentIndex(), 1);
    auto *ascii = view.findChild<QRadioButton *>("optAscii");
    EXPECT_FALSE(ascii->isChecked());
    QTest::mouseClick(ascii, Qt::LeftButton);
    EXPECT_TRUE(wizard.optAscii());
    const QString path = source("a.txt", "x");
    prompts.file(path);
    QTest::mouseClick(view.findChild<QPushButton *>("cmdSelect"), Qt::LeftButton);
    auto *list = view.findChild<QListWidget *>("lstSelected");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), path);
    // Adding a file selects no row in the list.
    EXPECT_EQ(list->currentRow(), -1);
    // Clicks the centre of the first item inside the list's viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(wizard.selectedIndex(), 0) << "the pick reaches the controller";
    prompts.button(vbNo);
    view.close();
    // Closing the window asks the exit question, and No keeps it open.
    EXPECT_TRUE(view.isVisible()) << "No to the exit question";
    prompts.button(vbYes);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
    // Escape with Yes closes the view and marks the wizard cancelled.
    EXPECT_TRUE(wizard.mbCancelled());
}

// The first `count` messages of the fixture mailbox, each as a mail file of
// its own (without the mailbox's From line).
QList<QByteArray> fixtureMails(int count)
{
    QFile mbox(fixturePath(QStringLiteral("extraction/realmail.mbox")));
    mbox.open(QIODevice::ReadOnly);
    const QByteArray all = mbox.readAll();
    QList<QByteArray> mails;
    // Each mail runs up to a blank line followed by "From ", or to the end. For example, with
    // "From a\nX\n\nFrom b\nY\n", the split is found at 8, the first mail is "X\n" (from 7, length
    // 2), and the search goes on at 10, the next "From ".
    for (qsizetype from = 0; mails.size() < count && from < all.size();) {
        const qsizetype next = all.indexOf("\n\nFrom ", from);
        // The end is one past the split, so each mail keeps its own final newline but not the
        // blank line.
        const qsizetype end = next < 0 ? all.size() : next + 1;
        // Drops the mailbox's From line at the start of each mail.
        const qsizetype afterFromLine = all.indexOf('\n', from) + 1;
        mails << all.mid(afterFromLine, end - afterFromLine);
        from = next < 0 ? all.size() : next + 2;
    }
    return mails;
}

// Two mails as they are sent (quoted-printable HTML with soft breaks inside
// addresses, an inline picture, a base64 reply with References) become a
// list the way a user's hand makes it: every address whole, no tail of one,
// no message id, the mailto link's cc and bcc without their names.
TEST_F(ExtractionWizard, AListBuiltFromTwoMailsHoldsTheirAddressesWhole)
{
    const QList<QByteArray> mails = fixtureMails(2);
    ASSERT_EQ(mails.size(), 2);
    frmEmailWizard view(wizard);
    view.show();
    auto *next = view.findChild<QPushButton *>("cmdWizard_3");
    QTest::mouseClick(next, Qt::LeftButton);
    // The mailbox type is chosen before either mail is added.
    QTest::mouseClick(view.findChild<QRadioButton *>("optMailBox"), Qt::LeftButton);
    for (int i = 0; i < mails.size(); ++i) {
        prompts.file(source(QStringLiteral("mail%1.eml").arg(i + 1), mails[i]));
        // Each select is answered with the file and then with the options dialog's choice of all
        // addresses.
        prompts.answer(allAddresses());
        QTest::mouseClick(view.findChild<QPushButton *>("cmdSelect"), Qt::LeftButton);
    }
    ASSERT_EQ(view.findChild<QListWidget *>("lstSelected")->count(), 2);
    QTest::mouseClick(next, Qt::LeftButton);
    // Guess makes the names come from the addresses' headers.
    QTest::mouseClick(view.findChild<QRadioButton *>("optExtractGuess"), Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::keyClick(&view, Qt::Key_Return); // "Build List" is the default button of the last step
    EXPECT_FALSE(view.isVisible()) << "the build closes the wizard";
    ASSERT_FALSE(wizard.result().isEmpty());
    const QStringList list = rows(wizard.result());
    QStringList addresses;
    for (const QString &row : list)
        addresses << row.section(QLatin1Char('|'), 0, 0);
    // Sorted so that only the set of addresses is compared, not the order they were stored in.
    addresses.sort();
    EXPECT_EQ(addresses,
              (QStringList{"accounts@degaard.example.org", "bounce-7781@shop.example.com",
                           "customer.care@shop.example.com", "four@example.com", "leave-7781@shop.example.com",
                           "lmuller@mail.example.net", "newsletter@shop.example.com", "one@example.com",
                           "pat.degaard@mail.example.net", "soren.olgaard@degaard.example.org",
                           "support@shop.example.com", "three@example.net", "two@example.org"}))
        << list.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(list.contains(QStringLiteral("pat.degaard@mail.example.net|Pat|Degaard")));
    // Names are found for non-ASCII names too.
    EXPECT_TRUE(list.contains(QStringLiteral("soren.olgaard@degaard.example.org|S\u00f8ren|\u00d8lgaard")));
}

TEST_F(ExtractionWizard, OpensBelowAndRightOfTheCentreWhileTheMailingWizardIsOpen)
{
    // This view is made before the flag is set, so it gives the centred position to compare
    // against.
    frmEmailWizard centred(wizard);
    state.mailingWizardOpen = true;
    AddrManager otherDriver;
    EmailWizardController other(otherDriver);
    frmEmailWizard shifted(other);
    // With the mailing wizard open, the view opens 40 pixels right of and 58 pixels below the
    // centred one.
    EXPECT_EQ(shifted.pos() - centred.pos(), QPoint(40, 58));
    state.mailingWizardOpen = false;
}

} // namespace
