// The delivery-options wizard: pages and their checks, the controls that
// keep each other in step, opening a new, an existing and the default set,
// Finish (what is stored, what is refused) and closing.
#include "console/frmpvprofilewiz.h"
#include "console/profilewizardcontroller.h"

#include "common/programend.h"
#include "common/stores/deliveryoptionsstore.h"
#include "common/stores/systemstore.h"
#include "mailings/mailevent.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "support/hostparts.h"
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

using namespace MailingFixture;

namespace {

using W = ProfileWizardController;

class ProfileWizardTest : public HomeTest
{
  protected:
    // Order matters: the system database must exist before the list and sets are added, and the
    // program state is installed last, once its settings file and mail server are filled in. The
    // wizard reads the server from there, not from the stored set.
    void SetUp() override
    {
        makeSystemDatabase();
        addList("Customers", "Customers.mdb", {{{"EAddress", "a@example.com"}}});
        // This default set supplies what a new set starts from. bSendFiltered -1 reads back as
        // optSendFiltered true. Its description and stored server are not carried over.
        addProfile("Default Delivery Options", {{"ProfileDescription", "The defaults"},
                                                {"From", "office@example.com"},
                                                {"bSendFiltered", -1},
                                                {"SQLFilter", "WHERE (([AddressList].[City]  =  \"Oslo\"))"},
                                                {"SmtpServer", "stored.example.com"},
                                                {"TimedBlockSize", 100},
                                                {"TimeIncrement", 5}});
        // The existing set most tests open. Its optional addresses are empty, so page 3 passes as
        // loaded. Its SendBlockSize of 0 is what the "send to the first" tests expect to remain
        // after a refused edit.
        addProfile("Weekly", {{"From", "weekly@example.com"}, {"SendBlockSize", 0}});
        state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
        state.settings.MailServer = QStringLiteral("smtp.example.com");
        setProgramState(&state);
    }
    // The pointer is cleared because `state` is a member and is destroyed with the fixture.
    void TearDown() override { setProgramState(nullptr); }

    // A new set, loaded as the command opens it.
    void openNew()
    {
        // NewSet is set before load(), and NewProfile() runs after it, so the fresh values are
        // built from the loaded defaults. activate() comes last, as the window would call it when
        // shown.
        wizard.NewSet = true;
        wizard.load();
        wizard.NewProfile();
        wizard.activate();
    }
    void openExisting(const QString &name)
    {
        // An ASSERT inside a void helper returns only from the helper. The calling test goes on,
        // and its own expectations then fail.
        wizard.load();
        ASSERT_TRUE(wizard.LoadProfile(name));
        wizard.activate();
    }
    void next(int times = 1)
    {
        // Each press validates the current page first, so a refused page stops the walk where it
        // is.
        for (int i = 0; i < times; ++i)
            wizard.HandleWizardButton(W::Next);
    }

    // Answers queued with button() are consumed in order by each question, and messages() records
    // every text shown. Declared first, it is destroyed after the wizard and state that may still
    // use it.
    ScriptedPrompts prompts;
    ProgramState state;
    W wizard;
};

ProfileFormValues storedSet(const QString &name)
{
    // The set is read back straight from the database, not from any wizard, so a comparison checks
    // what was actually stored.
    MailEvent set;
    set.GetMEPFromDB(name);
    return set.LoadProfileWizard();
}

} // namespace

TEST_F(ProfileWizardTest, ANewSetStartsAsTheDefaultSetWithTheServerSettingANewNameAndNoDescription)
{
    openNew();
    const ProfileFormValues &v = wizard.values();
    // The generated name is "New", two spaces and a timestamp. Only its length is checked against
    // a sample stamp: 5 + 11 + 1 + 8 = 25 characters.
    EXPECT_TRUE(v.txtPVProfile.startsWith("New  "));
    EXPECT_EQ(v.txtPVProfile.size(), QString("New  Mar-05-2001 14.07.09").size());
    // The default set's description "The defaults" is not inherited, while its From, filter choice
    // and SQL filter are.
    EXPECT_EQ(v.txtMEDescription, "");
    EXPECT_EQ(v.txtFromField, "office@example.com");
    EXPECT_TRUE(v.optSendFiltered);
    EXPECT_EQ(v.StrSQLQuery, "WHERE (([AddressList].[City]  =  \"Oslo\"))");
    // The server comes from the program settings, not the stored "stored.example.com".
    EXPECT_EQ(v.txtSMTPServer, "smtp.example.com");
    EXPECT_EQ(wizard.caption(), "Create a New Set of Plenvox Mail Delivery Options - Step 1 of 7");
    EXPECT_TRUE(wizard.nameBoxShown());
}

TEST_F(ProfileWizardTest, ASetMadeInTheWizardIsStoredAndReopensWithTheSameValues)
{
    openNew();
    // `v` is a reference into the wizard's values, so later writes through it still reach the
    // wizard after the setters below have changed linked fields.
    ProfileFormValues &v = wizard.edit();
    v.txtPVProfile = "Spring";
    // Embedded quotes here and in the URL check that text survives storing and reloading
    // unchanged.
    v.txtMEDescription = "Quotes \"kept\" as typed";
    v.txtFromField = "sender@example.com";
    v.txtReplyTo = "reply@example.com";
    v.txtErrorsTo = "errors@example.com";
    v.txtXURL = "http://www.example.com/?a=\"b\"";
    // Choices that switch other controls go through the setters. Plain text boxes are written
    // directly.
    wizard.setSendFiltered(false);
    wizard.edit().chkSentFlag = true;
    wizard.setSentFlag("SentMay");
    wizard.setBlockSendToN(true);
    v.txtBlockSendNumber = "250";
    v.chkWhoAreNotFlagged = true;
    v.txtSentFlagToCheck = "SentApr";
    wizard.setTimedBlocks(true);
    v.txtTimedBlockSize = "50";
    v.txtTimeIncr = "2";
    wizard.setInsertDelay(true);
    v.txtMsgDelay = "15";
    // Six presses move from step 1 to step 7, and each page is validated on the way.
    next(6);
    ASSERT_EQ(wizard.currentPage(), 7);
    v.txtSMTPServer = "mail.example.org";
    wizard.HandleWizardButton(W::Finish);

    EXPECT_TRUE(wizard.closed());
    EXPECT_EQ(prompts.messages(), QStringList());
    // The wizard's values after Finish are the reference: the stored set and a fresh reload must
    // both equal them field for field.
    ProfileFormValues expected = wizard.values();
    EXPECT_EQ(storedSet("Spring"), expected);
    EXPECT_EQ(state.currentDeliveryOptions, "Spring");
    // Finish also makes the new set the current one, both in the program state and in the settings
    // file's ApplicationDefaults section.
    EXPECT_EQ(state.settingsFile->GetSetting("ApplicationDefaults", "MailEventProfile", ""), "Spring");

    W reopened;
    reopened.load();
    ASSERT_TRUE(reopened.LoadProfile("Spring"));
    EXPECT_EQ(reopened.values(), expected);
    EXPECT_EQ(reopened.existingName(), "Spring");
    // Timed blocks and a delay are both on, so "all at once" reads false.
    // ControlsKeepEachOtherInStep shows it is true only when both are off.
    EXPECT_FALSE(reopened.timedBlockAll());
}

TEST_F(ProfileWizardTest, PageChecksRefuseWhatCannotBeSentAndPassTheRest)
{
    // Each case names a page, edits applied to a freshly loaded "Weekly" set, and the messages
    // that page must show, in order. An empty list means the page passes.
    struct Case
    {
        const char *what;
        int page;
        std::function<void(W &)> setUp;
        QStringList messages;
    };
    // One template serves both optional address boxes; %1 is the box's label.
    const QString invalid = "The '%1' address is invalid.  \r\n\r\nPlease re-enter using a valid email address "
                            "format.  \r\nFor example: someone@example.com";
    const Case cases[] = {
        {"empty name", 2, [](W &w) { w.edit().txtPVProfile = "  "; },
         {"Please enter a name for your delivery options."}},
        {"empty from only", 3, [](W &w) { w.edit().txtFromField.clear(); },
         {"The 'From' address is required. Please enter a valid email address."}},
        {"empty optional addresses pass", 3, [](W &w) { w.edit().txtFromField = "a@example.com"; }, {}},
        {"bad reply and errors: two boxes", 3,
         [](W &w) {
             // Both boxes are bad, and the expected list holds two messages. The page reports
             // every bad box, not just the first.
             w.edit().txtReplyTo = "nope";
             w.edit().txtErrorsTo = "no pe@";
         },
         {invalid.arg("Reply To"), invalid.arg("Errors To")}},
        {"line break in X-URL", 3, [](W &w) { w.edit().txtXURL = "http://a\r\nBcc: x@example.com"; },
         {"The X-URL cannot contain line breaks or other control characters."}},
        {"filtered without a filter", 4,
         [](W &w) {
             // With "send filtered" on, an empty filter is refused. The next case shows that the
             // same empty filter passes once "everyone" is chosen.
             w.setSendFiltered(true);
             w.StrSQLQuery().clear();
         },
         {"Please specify a filter with 'Specify Filter..', or choose 'Send to everyone on the list'."}},
        {"everyone without a filter", 4,
         [](W &w) {
             w.setSendFiltered(false);
             w.StrSQLQuery().clear();
         },
         {}},
        {"first N without a count", 5,
         [](W &w) {
             // A count is required only when "send to the first N" is chosen.
             w.setBlockSendToN(true);
             w.edit().txtBlockSendNumber.clear();
         },
         {"Please enter a number for 'Send to the First' addresses."}},
        {"all addresses without a count", 5,
         [](W &w) {
             w.setBlockSendToN(false);
             w.edit().txtBlockSendNumber.clear();
         },
         {}},
        {"timed blocks without size; delay without value", 6,
         [](W &w) {
             // Both empty boxes on page 6 are reported in one check, block size first and then
             // delay.
             w.setTimedBlocks(true);
             w.edit().txtTimedBlockSize.clear();
             w.setInsertDelay(true);
             w.edit().txtMsgDelay.clear();
         },
         {"Please enter a number for 'Send in Blocks'.", "Please enter a number for 'Insert a Delay'."}},
        {"timed blocks without wait", 6,
         [](W &w) {
             w.setTimedBlocks(true);
             w.edit().txtTimeIncr.clear();
         },
         {"Please enter a number for 'Wait __ Minutes'."}},
        {"no timed blocks, empty boxes", 6,
         [](W &w) {
             // With timed blocks off, the empty size and wait boxes are not checked.
             w.setTimedBlocks(false);
             w.edit().txtTimedBlockSize.clear();
             w.edit().txtTimeIncr.clear();
         },
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh controller per case keeps one case's edits and agreements from reaching the
        // next.
        W w;
        w.load();
        ASSERT_TRUE(w.LoadProfile("Weekly"));
        c.setUp(w);
        // One OK is queued per expected message, since each message waits for an answer. A message
        // nobody expects finds no queued answer.
        for (qsizetype i = 0; i < c.messages.size(); ++i)
            prompts.button(vbOK);
        const qsizetype before = prompts.messages().size();
        // The page's result is true exactly when no message is expected.
        EXPECT_EQ(w.ValidateProfilePage(c.page), c.messages.isEmpty());
        // Only the messages added by this check are compared. The fixture's prompts accumulate
        // across cases.
        EXPECT_EQ(prompts.messages().mid(before), c.messages);
    }
}

TEST_F(ProfileWizardTest, EveryStoredNameAsksOnceBeforeItIsReplaced)
{
    addProfile("New Year", {});
    // The stored name exactly, a second stored name, a different case and outer blanks all count
    // as taken, so matching ignores case and outer blanks.
    for (const QString name : {"Weekly", "New Year", "weekly", " Weekly  "}) {
        SCOPED_TRACE(name.toStdString());
        W w;
        w.NewSet = true;
        w.load();
        w.NewProfile();
        w.edit().txtPVProfile = name;
        // Answering No refuses the page and asks for the focus to go back to the name box.
        prompts.button(vbNo);
        EXPECT_FALSE(w.ValidateProfilePage(2));
        EXPECT_EQ(w.focusRequest(), "txtPVProfile");
        prompts.button(vbYes);
        EXPECT_TRUE(w.ValidateProfilePage(2));
        // A Yes is remembered for that name, so a repeat check passes without a question.
        // pending() being 0 shows each queued answer was used exactly once.
        EXPECT_TRUE(w.ValidateProfilePage(2)); // agreed already: no second question
        EXPECT_EQ(prompts.pending(), 0);
    }
    EXPECT_EQ(prompts.messages().last(), "That Delivery Options name is being used. Overwrite?");

    openNew();
    wizard.edit().txtPVProfile = "  Fresh ";
    // A new name asks nothing. The check trims the stored text and already makes it the current
    // set at page 2, before Finish.
    EXPECT_TRUE(wizard.ValidateProfilePage(2));
    EXPECT_EQ(wizard.values().txtPVProfile, "Fresh") << "typed with outer blanks, named without them";
    EXPECT_EQ(state.currentDeliveryOptions, "Fresh");
}

TEST_F(ProfileWizardTest, FinishChecksEveryPageWithInputAndShowsTheFirstThatFails)
{
    openExisting("Weekly");
    // GoToPage jumps without validating the pages passed, as opening straight on a later page
    // does.
    wizard.GoToPage(5); // as the resend warning opens it
    EXPECT_TRUE(wizard.finishEnabled());
    wizard.edit().txtReplyTo = "broken";
    prompts.button(vbOK);
    // Finish validates each page that has input. It stops on the first refusal, here page 3, shows
    // that page and stores nothing.
    wizard.HandleWizardButton(W::Finish);
    EXPECT_FALSE(wizard.closed());
    EXPECT_EQ(wizard.currentPage(), 3);
    EXPECT_EQ(storedSet("Weekly").txtReplyTo, "");

    wizard.edit().txtReplyTo = "reply@example.com";
    wizard.HandleWizardButton(W::Finish);
    EXPECT_TRUE(wizard.closed());
    EXPECT_EQ(storedSet("Weekly").txtReplyTo, "reply@example.com");
}

TEST_F(ProfileWizardTest, NumbersBeyondTheirStoredRangeAreRefusedBeforeSaving)
{
    struct Case
    {
        // A pointer to the text box's member, so one loop can set and read back different fields.
        QString ProfileFormValues::*box;
        const char *text;
        int page;
        const char *message;
    };
    const Case cases[] = {
        {&ProfileFormValues::txtBlockSendNumber, "99999999999", 5,
         "Please enter a number from 0 to 2147483647 for 'Send to the First'."},
        {&ProfileFormValues::txtTimeIncr, "99999", 6, "Please enter a number from 0 to 32767 for 'Wait __ Minutes'."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        W w;
        w.load();
        ASSERT_TRUE(w.LoadProfile("Weekly"));
        // Finish starts from the last page, yet the refusal brings the wizard back to the page
        // that holds the box.
        w.GoToPage(7);
        w.edit().*c.box = c.text;
        prompts.button(vbOK);
        w.HandleWizardButton(W::Finish);
        EXPECT_FALSE(w.closed());
        EXPECT_EQ(w.currentPage(), c.page);
        EXPECT_EQ(prompts.messages().last(), c.message);
        EXPECT_EQ(w.values().*c.box, c.text); // the user's value stays
    }
}

TEST_F(ProfileWizardTest, ASaveTheDatabaseRefusesKeepsTheWizardOpenWithTheValues)
{
    openExisting("Weekly");
    // The trigger aborts every insert into Profile. Saving an existing set therefore goes through
    // an insert, and it must fail with the database's reason.
    OpenSystemDatabase().execute("CREATE TRIGGER refuse BEFORE INSERT ON Profile BEGIN SELECT RAISE(ABORT, 'locked'); END");
    wizard.edit().txtFromField = "changed@example.com";
    wizard.GoToPage(7);
    prompts.button(vbOK);
    wizard.HandleWizardButton(W::Finish);
    EXPECT_FALSE(wizard.closed());
    // The fixed first line is followed by the database's own reason after CRLF, so only the start
    // is compared.
    EXPECT_TRUE(prompts.messages().last().startsWith("The Delivery Options could not be saved.\r\n"));
    EXPECT_EQ(wizard.values().txtFromField, "changed@example.com");
    // The stored row keeps its old From, so no partial save happened.
    EXPECT_EQ(storedSet("Weekly").txtFromField, "weekly@example.com");
}

TEST_F(ProfileWizardTest, FinishOfANewSetOnlyOnTheLastPageOfAnExistingOneFromPageTwo)
{
    openNew();
    for (int page = 1; page <= 7; ++page) {
        wizard.GoToPage(page);
        // A new set can finish only on step 7. Back works from step 2 and Next up to step 6.
        EXPECT_EQ(wizard.finishEnabled(), page == 7) << page;
        EXPECT_EQ(wizard.backEnabled(), page > 1);
        EXPECT_EQ(wizard.nextEnabled(), page < 7);
        EXPECT_EQ(wizard.caption(), QString("Create a New Set of Plenvox Mail Delivery Options - Step %1 of 7").arg(page));
        // The help topic follows the step: step 1 is 112 and step 7 is 118.
        EXPECT_EQ(wizard.helpContext(), 111 + page);
    }
    W existing;
    existing.load();
    ASSERT_TRUE(existing.LoadProfile("Weekly"));
    for (int page = 1; page <= 7; ++page) {
        existing.GoToPage(page);
        // An existing set can finish from step 2 onward.
        EXPECT_EQ(existing.finishEnabled(), page > 1) << page;
    }
    // Exit answered No: from then on it behaves as a new set.
    prompts.button(vbNo);
    // Answering No to Exit keeps the wizard open but changes its mode, so Finish is then limited
    // as for a new set and closing asks first.
    existing.HandleWizardButton(W::Exit);
    EXPECT_FALSE(existing.closed());
    existing.GoToPage(3);
    EXPECT_FALSE(existing.finishEnabled());
    prompts.button(vbYes);
    EXPECT_TRUE(existing.queryClose());
    EXPECT_EQ(prompts.messages().last(), "Are you sure you wish to exit?  Any changes you made in the wizard will be "
                                         "lost\r\nUse the finish button to save modifications.");
}

TEST_F(ProfileWizardTest, NextStaysOnARefusedPageAndBackChecksNothing)
{
    openExisting("Weekly");
    // Next from step 1 to step 2. Clearing the name then makes step 2 refuse the next press.
    next();
    wizard.edit().txtPVProfile.clear();
    prompts.button(vbOK);
    next();
    EXPECT_EQ(wizard.currentPage(), 2);
    wizard.edit().txtPVProfile = "Weekly";
    next();
    wizard.edit().txtFromField.clear();
    // With From now empty, Back still moves to step 2. No answer is queued because Back validates
    // nothing.
    wizard.HandleWizardButton(W::Back);
    EXPECT_EQ(wizard.currentPage(), 2);
}

TEST_F(ProfileWizardTest, AMissingSetIsToldAndNotOpened)
{
    wizard.load();
    prompts.button(vbOK);
    // A name with no stored row makes LoadProfile fail after one titled message.
    EXPECT_FALSE(wizard.LoadProfile("Gone"));
    EXPECT_EQ(prompts.asked().last().title, "This Mail Delivery Option Set Not Available");
    EXPECT_EQ(prompts.messages().last(), "The Mail Delivery Options named Gone is no longer available or is damaged. "
                                         "\r\nYou can either re-create it, or delete the reference to it and try "
                                         "another.");
}

TEST_F(ProfileWizardTest, ClosingANewSetAsksAndTheExistingSetsCloseBoxDoesNot)
{
    openNew();
    prompts.button(vbNo);
    // No keeps a new set's wizard open, and Yes lets it close.
    EXPECT_FALSE(wizard.queryClose());
    prompts.button(vbYes);
    EXPECT_TRUE(wizard.queryClose());

    W existing;
    existing.load();
    ASSERT_TRUE(existing.LoadProfile("Weekly"));
    // An existing set closes with no question. pending() staying 0 shows nothing consumed an
    // answer.
    EXPECT_TRUE(existing.queryClose());
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(ProfileWizardTest, DefaultModeStaysUntilTheSetIsStoredAndExitCanEndTheProgram)
{
    // Removing the default row puts the wizard in the mode used when no default set exists.
    OpenSystemDatabase().execute("DELETE FROM Profile WHERE ProfileName = 'Default Delivery Options'");
    wizard.gbDefProfile = true;
    wizard.load();
    wizard.NewProfile();
    wizard.activate();
    // In default mode the name is fixed, and its box is neither shown nor enabled.
    EXPECT_EQ(wizard.values().txtPVProfile, "Default Delivery Options");
    EXPECT_FALSE(wizard.nameBoxShown());
    EXPECT_FALSE(wizard.nameBoxEnabled());
    // No answer is queued, so closing is refused in this mode without a question.
    EXPECT_TRUE(wizard.queryClose() == false);

    int ended = 0;
    // The program end is replaced by a counter, so the test binary keeps running.
    wizard.endProgram = [&ended] { ++ended; };
    // The first question is whether to end the program. After No and then Yes to the general exit
    // question, the wizard still stays open in default mode.
    prompts.button(vbNo).button(vbYes); // not the program; then the general question
    wizard.HandleWizardButton(W::Exit);
    EXPECT_FALSE(wizard.closed());
    EXPECT_EQ(ended, 0);
    prompts.button(vbYes);
    // Yes to the first question calls endProgram once and nothing else.
    wizard.HandleWizardButton(W::Exit);
    EXPECT_EQ(ended, 1);

    // A Finish that fails leaves default mode on.
    wizard.edit().txtFromField.clear();
    wizard.GoToPage(7);
    prompts.button(vbOK);
    wizard.HandleWizardButton(W::Finish);
    // A refused Finish leaves default mode on, so the rules above still apply.
    EXPECT_TRUE(wizard.gbDefProfile);
    wizard.edit().txtFromField = "boss@example.com";
    wizard.HandleWizardButton(W::Finish);
    EXPECT_TRUE(wizard.closed());
    // Only a stored default set turns the mode off.
    EXPECT_FALSE(wizard.gbDefProfile);
    EXPECT_TRUE(DeliveryOptionsStore().exists("Default Delivery Options"));
}

TEST_F(ProfileWizardTest, ControlsKeepEachOtherInStep)
{
    openExisting("Weekly");
    wizard.setSentFlag("Sent1");
    // Choosing a sent flag also fills the flag to check against.
    EXPECT_EQ(wizard.values().txtSentFlagToCheck, "Sent1");

    wizard.setTimedBlocks(false);
    wizard.setInsertDelay(false);
    // "All at once" reads true exactly when both timed blocks and the delay are off.
    EXPECT_TRUE(wizard.timedBlockAll());
    wizard.setTimedBlockAll(false);
    // Leaving "all at once" switches the delay on. Choosing it again switches both timed blocks
    // and the delay off.
    EXPECT_TRUE(wizard.values().chkSSInsertDelay);
    wizard.setTimedBlocks(true);
    wizard.setTimedBlockAll(true);
    EXPECT_FALSE(wizard.values().chkSSTimedBlocks);
    EXPECT_FALSE(wizard.values().chkSSInsertDelay);

    wizard.setSendFiltered(false);
    // Sending to everyone disables the filter controls, and "send to the first N" enables the
    // unsent-flag controls.
    EXPECT_FALSE(wizard.filterControlsEnabled());
    wizard.setBlockSendToN(true);
    EXPECT_TRUE(wizard.unsentControlsEnabled());
}

TEST_F(ProfileWizardTest, ThePlaceholderServerIsReplacedOnArrivalAtTheServerPage)
{
    struct Case
    {
        const char *stored;
        const char *setting;
        const char *shown;
    };
    // A stored placeholder, matched regardless of case, is replaced by the program's mail server
    // when one is set. An empty setting leaves the placeholder. A Null server stays empty, and any
    // other server is kept.
    const Case cases[] = {{"MAIL.yourdomain.com", "smtp.example.com", "smtp.example.com"},
                          {"mail.yourdomain.com", "", "mail.yourdomain.com"},
                          {"", "smtp.example.com", ""},
                          {"own.example.com", "smtp.example.com", "own.example.com"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        // An empty string in the table stands for a Null column, not an empty text.
        const QVariant stored = *c.stored ? QVariant(QString(c.stored)) : QVariant(); // no server stored: Null
        OpenSystemDatabase().execute("UPDATE Profile SET SmtpServer = ? WHERE ProfileName = 'Weekly'", {stored});
        state.settings.MailServer = c.setting;
        W w;
        w.load();
        ASSERT_TRUE(w.LoadProfile("Weekly"));
        // The replacement happens on arriving at step 7, so the values are read after GoToPage(7).
        w.GoToPage(7);
        EXPECT_EQ(w.values().txtSMTPServer, c.shown);
    }
}

TEST_F(ProfileWizardTest, TheFilterNeedsAListTheRegistryHolds)
{
    HostParts::NoWindows host;
    openExisting("Weekly");
    const QString filter = wizard.StrSQLQuery();
    // An empty list name and an unknown one are each refused with one message, and the filter text
    // is left as it was.
    wizard.setListName("");
    prompts.button(vbOK);
    wizard.specifyFilter();
    EXPECT_EQ(prompts.messages().last(), "You must select a list first");
    wizard.setListName("Nowhere");
    prompts.button(vbOK);
    wizard.specifyFilter();
    EXPECT_EQ(prompts.messages().last(), "List file not found");
    EXPECT_EQ(wizard.StrSQLQuery(), filter);

    // Opened for a mailing of the console, the list is the mailing's.
    state.deliveryOptionsWizardFromConsole = true;
    state.currentList = "Customers";
    // Opened from the console for a mailing, step 4 fixes the list to the program state's current
    // list instead of the one chosen in the wizard.
    wizard.GoToPage(4);
    EXPECT_TRUE(wizard.listFixed());
    EXPECT_EQ(wizard.fixedListName(), "Customers");
    wizard.specifyFilter(); // the builder (here cancelled) hands the start text back
    EXPECT_EQ(wizard.StrSQLQuery(), filter);
    // Unloading clears the console flag, so a later opening is not tied to the console's list.
    wizard.ForceUnload();
    EXPECT_FALSE(state.deliveryOptionsWizardFromConsole);
}

namespace {

// Runs the wizard window shown through the seam, doing `act` once it is up.
class WizardWindowRunner : public ScriptedPrompts
{
  public:
    std::function<void(QWidget *)> act;
    // Questions go to the scripted answers. Only a window request is actually shown.
    PromptAnswer answer(const PromptRequest &request) override
    {
        if (request.kind != PromptKind::Window)
            return ScriptedPrompts::answer(request);
        // The zero-delay timer is queued before showing and fires from the event loop that runs
        // while the window is up, so `act` finds the wizard as the active modal widget.
        QTimer::singleShot(0, [this] { act(QApplication::activeModalWidget()); });
        return request.showWindow();
    }
};

QPushButton *wizardButton(QWidget *window, int index)
{
    // Wizard buttons are named cmdWizard_ followed by the controller's button value. findChild
    // returns null when no such button exists.
    return window->findChild<QPushButton *>(QStringLiteral("cmdWizard_%1").arg(index));
}

} // namespace

TEST_F(ProfileWizardTest, TheWindowWalksThePagesByClicksAndStoresTheSet)
{
    WizardWindowRunner runner;
    ProfileWizardWindows windows;
    runner.act = [](QWidget *window) {
        ASSERT_TRUE(window);
        // editSet opens an existing set on the given step, so the title reads "View or Modify" and
        // "Step 5 of 7".
        EXPECT_EQ(window->windowTitle(), "View or Modify a Set of Plenvox Mail Delivery Options - Step 5 of 7");
        auto *count = window->findChild<QLineEdit *>("txtBlockSendNumber");
        QTest::mouseClick(window->findChild<QWidget *>("optBlockSendToN"), Qt::LeftButton, {}, QPoint(5, 5));
        // Clicking the option is what enables the count box.
        ASSERT_TRUE(count->isEnabled());
        count->setFocus();
        count->selectAll();
        QTest::keyClicks(count, "1x2");
        // Typing "1x2" leaves "12", so the box drops anything that is not a digit.
        EXPECT_EQ(count->text(), "12");
        QTest::mouseClick(wizardButton(window, W::Finish), Qt::LeftButton);
    };
    // editSet returns true here after the Finish click has stored the set.
    EXPECT_TRUE(windows.editSet("Weekly", 5));
    const ProfileFormValues stored = storedSet("Weekly");
    EXPECT_TRUE(stored.optBlockSendToN);
    EXPECT_EQ(stored.txtBlockSendNumber, "12");
}

namespace {

// std::exit from inside a window would end the test binary with status 0,
// which reads as a pass; an exit while this guard lives fails instead.
class ExitGuard
{
  public:
    // Every guard shares one exit handler and one flag. The handler turns an exit while any guard
    // lives into status 1.
    ExitGuard()
    {
        // A static local is initialised only once, so std::atexit is registered once however many
        // guards are made.
        static const int registered = std::atexit([] {
            if (armed)
                std::_Exit(1);
        });
        Q_UNUSED(registered);
        armed = true;
    }
    // Once disarmed, a normal exit at the end of the binary passes through unchanged.
    ~ExitGuard() { armed = false; }

  private:
    static inline bool armed = false;
};

} // namespace

TEST_F(ProfileWizardTest, ExitFromTheDefaultSetClosesTheMainWindowFromTheApplicationsLoop)
{
    OpenSystemDatabase().execute("DELETE FROM Profile WHERE ProfileName = 'Default Delivery Options'");
    QWidget mainWindow;
    mainWindow.show();
    WizardWindowRunner runner;
    runner.act = [](QWidget *window) {
        ASSERT_TRUE(window);
        QTest::mouseClick(wizardButton(window, W::Exit), Qt::LeftButton);
    };
    // Yes answers the question that ends the program from the default set's wizard.
    runner.button(vbYes); // "This will exit Plenvox."
    ProfileWizardWindows windows(&mainWindow);
    windows.gbDefProfile = true;
    {
        ExitGuard guard;
        // The guard lives only while the modal wizard runs. An exit from inside it fails the
        // binary instead of passing.
        windows.showModal();
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "the wizard has closed";
    // When showModal returns, the main window is still visible, so closing it was only posted.
    EXPECT_TRUE(mainWindow.isVisible()) << "nothing ends from inside the wizard";
    // Delivering the posted events runs the close the wizard requested through the application's
    // loop.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(mainWindow.isVisible()) << "the application's loop closes the main window";
    EXPECT_EQ(runner.pending(), 0);
}

// The timing page's numbers are shown and stepped whole: the block size steps
// by 25 up to 5000, the pause takes every minute count a set can store.
TEST_F(ProfileWizardTest, TheTimingNumbersAreShownAndSteppedWhole)
{
    // TimeIncrement 1440 is beyond what the block size's spin box would show. The pause is
    // therefore a line edit that takes any storable minute count.
    addProfile("Slow", {{"From", "slow@example.com"},
                        {"bTimedBlocks", -1},
                        {"TimedBlockSize", 985},
                        {"TimeIncrement", 1440},
                        {"bInsertTimeDelay", -1},
                        {"TimeDelay", 99}});
    WizardWindowRunner runner;
    ProfileWizardWindows windows;
    runner.act = [](QWidget *window) {
        ASSERT_TRUE(window);
        auto *blocks = window->findChild<QSpinBox *>("txtTimedBlockSize");
        auto *pause = window->findChild<QLineEdit *>("txtTimeIncr");
        auto *delay = window->findChild<QSpinBox *>("txtMsgDelay");
        ASSERT_TRUE(blocks && pause && delay);
        EXPECT_EQ(blocks->text(), "985");
        EXPECT_EQ(pause->text(), "1440");
        blocks->setFocus();
        QTest::keyClick(blocks, Qt::Key_Up);
        // One step up from 985 gives 1010, a step of 25.
        EXPECT_EQ(blocks->text(), "1010");
        blocks->selectAll();
        QTest::keyClicks(blocks, "4990");
        QTest::keyClick(blocks, Qt::Key_Up);
        // 4990 plus one step would be 5015, which is clamped to the maximum of 5000.
        EXPECT_EQ(blocks->text(), "5000");
        delay->setFocus();
        QTest::keyClick(delay, Qt::Key_Up);
        // The delay starts at 99 and steps by one. The second press is held at the maximum of 100.
        QTest::keyClick(delay, Qt::Key_Up); // no further than 100
        EXPECT_EQ(delay->text(), "100");
        QTest::mouseClick(wizardButton(window, W::Finish), Qt::LeftButton);
    };
    EXPECT_TRUE(windows.editSet("Slow", 6));
    const ProfileFormValues stored = storedSet("Slow");
    EXPECT_EQ(stored.txtTimedBlockSize, "5000");
    EXPECT_EQ(stored.txtTimeIncr, "1440");
    EXPECT_EQ(stored.txtMsgDelay, "100");
}

// Every block size from one message up is kept as typed, small ones included,
// when the focus leaves the box and the set is stored.
TEST_F(ProfileWizardTest, ATypedBlockSizeIsStoredAsTyped)
{
    // Each pass adds "Timed" afresh with a block size of 100 and deletes it at the end, so every
    // typed value starts from the same stored set.
    for (const char *typed : {"1", "5", "9", "10", "26", "5000"}) {
        SCOPED_TRACE(typed);
        addProfile("Timed", {{"From", "timed@example.com"}, {"bTimedBlocks", -1}, {"TimedBlockSize", 100}});
        WizardWindowRunner runner;
        ProfileWizardWindows windows;
        runner.act = [typed](QWidget *window) {
            ASSERT_TRUE(window);
            auto *blocks = window->findChild<QSpinBox *>("txtTimedBlockSize");
            ASSERT_TRUE(blocks);
            blocks->setFocus();
            blocks->selectAll();
            QTest::keyClicks(blocks, typed);
            // Leaving the box with Tab is when a spin box would fix up its text. An unchanged text
            // shows no rounding to the step of 25.
            QTest::keyClick(blocks, Qt::Key_Tab); // the focus leaves the box
            EXPECT_EQ(blocks->text(), typed);
            QTest::mouseClick(wizardButton(window, W::Finish), Qt::LeftButton);
        };
        EXPECT_TRUE(windows.editSet("Timed", 6));
        EXPECT_EQ(storedSet("Timed").txtTimedBlockSize, typed);
        OpenSystemDatabase().execute("DELETE FROM Profile WHERE ProfileName = 'Timed'");
    }
}

// "Send to the first" takes a number of addresses from 1 up to what a set
// can store: 0 would send nothing, and Enter (Next) refuses it on its page.
TEST_F(ProfileWizardTest, SendToTheFirstRefusesZeroAndNumbersOutOfRangeTypedByKeys)
{
    struct Case
    {
        const char *typed;
        bool taken;
    } cases[] = {{"0", false}, {"000", false}, {"2147483648", false}, {"1", true}, {"2147483647", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        WizardWindowRunner runner;
        ProfileWizardWindows windows;
        runner.act = [&](QWidget *window) {
            ASSERT_TRUE(window);
            window->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
            auto *toN = window->findChild<QWidget *>("optBlockSendToN");
            toN->setFocus();
            // Space selects the option, and the focus moves into the count box it enables.
            QTest::keyClick(toN, Qt::Key_Space);
            auto *count = window->findChild<QLineEdit *>("txtBlockSendNumber");
            EXPECT_EQ(QApplication::focusWidget(), count);
            QTest::keyClicks(count, c.typed);
            // An OK is queued only when a refusal message is expected.
            if (!c.taken)
                runner.button(vbOK);
            // Return acts as Next. On a refusal the wizard stays on step 5 with the focus back in
            // the count.
            QTest::keyClick(count, Qt::Key_Return);
            if (!c.taken) {
                EXPECT_EQ(runner.messages().constLast(),
                          "Please enter a number from 1 to 2147483647 for 'Send to the First'.");
                EXPECT_TRUE(window->windowTitle().endsWith("Step 5 of 7"));
                EXPECT_EQ(QApplication::focusWidget(), count);
                // Escape closes the existing set's wizard without a question, so nothing is queued
                // for it.
                QTest::keyClick(count, Qt::Key_Escape);
                return;
            }
            EXPECT_TRUE(window->windowTitle().endsWith("Step 6 of 7"));
            QTest::mouseClick(wizardButton(window, W::Finish), Qt::LeftButton);
        };
        windows.editSet("Weekly", 5);
        const ProfileFormValues stored = storedSet("Weekly");
        EXPECT_EQ(stored.optBlockSendToN, c.taken);
        // After a refusal nothing was stored, so Weekly keeps its option off and its count of 0.
        EXPECT_EQ(stored.txtBlockSendNumber, c.taken ? c.typed : "0");
    }
}

// "Send to the fi&rst" by its letter hands the keys to the number it
// enables: digits typed at once, in one burst with the letter, are the count.
TEST_F(ProfileWizardTest, AltRAndANumberTypedAtOnceFillTheCount)
{
    WizardWindowRunner runner;
    ProfileWizardWindows windows;
    runner.act = [&](QWidget *window) {
        ASSERT_TRUE(window);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        // Alt+R is the option's mnemonic. Keys go to the window handle, so they reach whichever
        // widget has the focus.
        QTest::keyClick(window->windowHandle(), Qt::Key_R, Qt::AltModifier);
        for (const char digit : std::string("250"))
            QTest::keyClick(window->windowHandle(), digit);
        QTest::keyClick(window->windowHandle(), Qt::Key_Return);
        EXPECT_TRUE(window->windowTitle().endsWith("Step 6 of 7"));
        QTest::mouseClick(wizardButton(window, W::Finish), Qt::LeftButton);
    };
    windows.editSet("Weekly", 5);
    const ProfileFormValues stored = storedSet("Weekly");
    EXPECT_TRUE(stored.optBlockSendToN);
    EXPECT_EQ(stored.txtBlockSendNumber, "250");
}

// Each step opens on its first field, or on Next where it has none: a new
// set opens on Next, and Enter brings the name box with the focus in it.
TEST_F(ProfileWizardTest, EachStepOpensOnItsFirstFieldOrOnNext)
{
    WizardWindowRunner runner;
    ProfileWizardWindows windows;
    QStringList focused;
    runner.act = [&](QWidget *window) {
        ASSERT_TRUE(window);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        focused << QApplication::focusWidget()->objectName();
        // A new set's step 1 has no field, so the focus is on Next, and Return moves to step 2
        // with the focus in the name box.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        focused << QApplication::focusWidget()->objectName();
        // Escape asks whether to leave the new set, answered by the Yes queued below.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    };
    runner.button(vbYes); // leave the new set unstored
    windows.newSet();
    const QString next = QStringLiteral("cmdWizard_%1").arg(W::Next);
    EXPECT_EQ(focused, QStringList({next, "txtPVProfile"}));

    // An existing set keeps its name: its step 2 opens on the description.
    focused.clear();
    windows.editSet("Weekly", 2);
    // An existing set's name is not editable, so its step 2 opens on the description.
    EXPECT_EQ(focused.value(0), "txtMEDescription");
}

namespace {

// The parameter is the signal number to raise.
class DefaultSetWizardEnd : public ProfileWizardTest, public ::testing::WithParamInterface<int>
{};

} // namespace

// The system ends the program while the start-up's wizard for a missing
// default set waits for the user: the wizard goes without its question, as
// nobody is there, nothing is stored, and the main window closes after it.
TEST_P(DefaultSetWizardEnd, TheWizardClosesWithoutAQuestionAndTheProgramEnds)
{
    const int signal = GetParam();
    // The termination handler is installed before the wizard shows, so the raised signal ends the
    // program the way its close boxes do.
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    OpenSystemDatabase().execute("DELETE FROM Profile WHERE ProfileName = 'Default Delivery Options'");
    QWidget mainWindow;
    mainWindow.show();
    ProfileWizardWindows windows(&mainWindow);
    windows.gbDefProfile = true;
    // The callback runs once the wizard is shown. The signal arrives while the wizard waits for
    // the user, and the wizard must close on its own within 30 seconds.
    prompts.shown([signal](QWidget *wizard) {
        ::raise(signal);
        if (!waitUntil([wizard] { return !wizard->isVisible(); }, 30000)) {
            ADD_FAILURE() << "the wizard stays";
            // Hiding the wizard after a timeout lets showModal return, so the test reports the
            // failure instead of hanging.
            wizard->hide();
        }
    });
    windows.showModal();

    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.asked().size(), 1) << "no question after the wizard";
    // The default set is still missing afterwards, so closing this way stored nothing.
    EXPECT_FALSE(DeliveryOptionsStore().exists("Default Delivery Options"));
    EXPECT_TRUE(waitUntil([&] { return !mainWindow.isVisible(); }, 30000)) << "the program ends";
}

INSTANTIATE_TEST_SUITE_P(Signals, DefaultSetWizardEnd, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto &info) { return std::string("SIG") + sigabbrev_np(info.param); });
