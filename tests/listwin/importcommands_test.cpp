/*
 * Drives the mailbox and contact-database import commands through the composed main window's
 * command dispatcher by clicking their ids. Each test then checks the list windows that opened,
 * their addresses, any prompts, and the import summary the spy records. Both wizards are lambdas
 * that return whatever wizardAnswer holds when a command runs, so each test sets it first. The
 * answer is a temp list file to import, an empty string, a "<"-marked answer such as "<Cancel", or
 * a path with no file behind it.
 */
#include "listwinfixture.h"

#include "listwin/frmlist.h"
#include "listwin/importcommands.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"

#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"
#include "shell/mainprogramhost.h"
#include "shell/mdimain.h"
#include "shell/toolset.h"

#include <QCoreApplication>
#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

// The composed main window with wizards that answer as told.
class Imports : public ComposedListTest
{
  protected:
    // This runs in the constructor body, after imports is built, so the registered commands bind
    // to this fixture's ImportCommands.
    Imports() { registerImportCommands(frame.commands(), imports); }

    // Both hooks read wizardAnswer only when called, so declaring it after imports does no harm.
    // NewListInitiate wraps the answer in an ExtractedList, while LoadImportWizard returns it as
    // is.
    ImportCommands imports{opener,
                           operations,
                           {.NewListInitiate = [this] { return ExtractedList{wizardAnswer}; },
                            .LoadImportWizard = [this] { return wizardAnswer; }}};
    QString wizardAnswer;
};

TEST_F(Imports, AMailboxImportShowsTheNewListAndItsInvalidAddressesWithOneSummary)
{
    // "Unknown1" is not an address, so the import yields two windows. List 1, captioned "(No
    // Addresses)", holds the invalid entry, and list 2 holds the two good ones. One summary covers
    // both: its output frame counts 2 and its invalid frame counts 1.
    wizardAnswer = makeTempList({{"ann@x.org"}, {"Unknown1"}, {"bob@x.org"}});
    frame.commands().click(QStringLiteral("id_ToolsImportMailbox"));
    EXPECT_EQ(captions(), QStringList({"Untitled Mailing List 1 (No Addresses)", "Untitled Mailing List 2"}));
    EXPECT_EQ(addresses(wizardAnswer), QStringList({"ann@x.org", "bob@x.org"}));
    ASSERT_EQ(spy.titles, QStringList{"Mailbox Import Summary"});
    EXPECT_EQ(spy.frames[0][0], (ListActionSummary::Frame{true, "Output - Untitled Mailing List 2", 2}));
    EXPECT_EQ(spy.frames[0][1], (ListActionSummary::Frame{true, "Untitled Mailing List 1 (No Addresses)", 1}));
}

TEST_F(Imports, ACancelledWizardOpensNothingAndSaysNothing)
{
    // An empty answer and "<Cancel" both count as a cancelled wizard for either command. The
    // missing file after the loop likewise leaves no window and no prompt.
    for (const QString &answer : {QString(), QStringLiteral("<Cancel")}) {
        wizardAnswer = answer;
        frame.commands().click(QStringLiteral("id_ToolsImportMailbox"));
        frame.commands().click(QStringLiteral("id_ToolsImportContactDatabase"));
    }
    wizardAnswer = home.file("temp/missing.mdb"); // an extraction that left no file
    frame.commands().click(QStringLiteral("id_ToolsImportMailbox"));
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(Imports, AContactImportThatSelectsNothingSaysSoAndOpensNoWindow)
{
    // Save is disabled first, so the last check shows the command enabling it again even though no
    // list opens.
    frame.tools().setEnabled(QStringLiteral("id_FileSave"), false);
    wizardAnswer = QStringLiteral("<No Records");
    prompts.button(vbOK);
    frame.commands().click(QStringLiteral("id_ToolsImportContactDatabase"));
    EXPECT_EQ(prompts.messages(), QStringList{"There were no records satisfying your selection parameters"});
    EXPECT_TRUE(captions().isEmpty());
    EXPECT_TRUE(frame.tools().tool(QStringLiteral("id_FileSave"))->isEnabled());
}

TEST_F(Imports, AContactImportShowsTheNewListWithItsSummary)
{
    wizardAnswer = makeTempList({{"ann@x.org"}});
    frame.commands().click(QStringLiteral("id_ToolsImportContactDatabase"));
    EXPECT_EQ(captions(), QStringList{"Untitled Mailing List 1"});
    ASSERT_EQ(spy.titles, QStringList{"Contact Database Import Summary"});
    EXPECT_EQ(spy.frames[0][0], (ListActionSummary::Frame{true, "Output - Untitled Mailing List 1", 1}));
}

TEST_F(Imports, AnEmptyContactImportBesideAnActiveListShowsItsSummaryAndThenCloses)
{
    // The other window is made active so the import starts beside an existing active list.
    frmList *other = opener.openListWindow(makeTempList({{"x@x.org"}}), "AddressList", "Other", false);
    frame.mdiArea()->setActiveSubWindow(other);
    wizardAnswer = makeTempList({});
    frame.commands().click(QStringLiteral("id_ToolsImportContactDatabase"));
    // The emptied import window goes by deferred deletion. Flushing DeferredDelete events lets
    // captions() see it gone, while its summary, counting 0, was still shown.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(spy.titles, QStringList{"Contact Database Import Summary"});
    EXPECT_EQ(spy.frames[0][0], (ListActionSummary::Frame{true, "Output - Untitled Mailing List 1", 0}));
    EXPECT_EQ(captions(), QStringList{"Other"});
}

} // namespace
