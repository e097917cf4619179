/*
 * Drives the mailbox import from its menu command through the extraction wizard, then checks the
 * one list window it opens. The fixture builds a main frame, a list window opener, list operations
 * and the import commands, in that order, because each takes the ones before it. Each parameter
 * case scans the mbox one way, adds the CSV fixture and usually the HTML fixture as text files,
 * and picks a name option. It then expects rows of the form "address|first|last": mailbox rows
 * first, then CSV rows, then HTML rows, in the order the files were added.
 */
#include "extractionfixture.h"

#include "import/contactimportcommands.h"
#include "import/extractioncommands.h"
#include "listwin/fakehost.h"
#include "listwin/frmlist.h"
#include "listwin/importcommands.h"
#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"
#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"
#include "shell/mdimain.h"
#include "support/hostparts.h"

#include <gtest/gtest.h>

namespace {

using Button = EmailWizardController::Button;

// The mbox of tests/fixtures/extraction searched one way, with the CSV and
// HTML fixtures as text files, into one list shown in a list window.
struct ImportCase
{
    const char *name;
    PromptAnswer mailboxOptions;
    EmailWizardController::NameOption names;
    QStringList rows;
    bool withHtml = true; // guessed names of free HTML text are no one's: left out where names are guessed
};

// Gives googletest the case name, so a failing parameter is reported by name and not as raw bytes.
void PrintTo(const ImportCase &c, std::ostream *os)
{
    *os << c.name;
}

// With NoNames, every row keeps both name fields empty, so these lists hold only the addresses of
// each text fixture.
const QStringList CsvNoNames{"john@example.com||", "mary@example.com||", "pat@example.com||",
                             "ann@example.com||",  "carl@example.com||", "dup@example.com||"};
const QStringList HtmlNoNames{"sales@example.com||", "web.master@example.com||", "jane@example.com||",
                              "tom@example.com||", "info@example.org||"};

// Mailbox rows come first because the drive adds the mbox before the CSV and HTML files.
QStringList withTextFiles(const QStringList &mailboxRows)
{
    return mailboxRows + CsvNoNames + HtmlNoNames;
}

class MailboxImport : public ExtractionTest, public ::testing::WithParamInterface<ImportCase>
{
  protected:
    MailboxImport()
    {
        // Runs after every member is built, since the commands and the summary come from imports
        // and operations.
        registerImportCommands(frame.commands(), imports);
        wizardPrompts.summary = &operations.summary();
    }
    ~MailboxImport() override
    {
        // Clears each list's changed flag before deleting its window, so the next test starts with
        // no frmList windows.
        for (QWidget *w : Forms::named(QStringLiteral("frmList"))) {
            if (auto *list = qobject_cast<frmList *>(w))
                list->controller().mbDataChanged = false;
            delete w;
        }
    }

    // Members are built in declaration order, and each of the next three takes references to the
    // members above it, so this order must stay.
    mdiMain frame{HostParts::noConsoleToShow};
    ListWindowOpener opener{frame, cancelledSave};
    ListOperations operations{opener};
    ImportCommands imports{
        opener, operations, {.NewListInitiate = extractionWizard(), .LoadImportWizard = contactImportWizard()}};
    WizardPrompts wizardPrompts{prompts};
    HostParts::NoWindows host;
};

TEST_P(MailboxImport, GivesTheAddressesAndNamesInANewListWindow)
{
    const ImportCase &c = GetParam();
    const QString mbox = fixture("mailbox.mbox");
    const QString csv = fixture("contacts.csv");
    const QString html = fixture("page.html");
    // Runs while the command shows the wizard; the references it captures stay valid because run
    // returns only after the wizard is done.
    wizardPrompts.drive = [&](EmailWizardController &wizard) {
        wizard.activate();
        wizard.cmdWizard_Click(Button::Next);
        addFile(wizard, mbox, "Mailbox", c.mailboxOptions);
        addFile(wizard, csv, "Text");
        if (c.withHtml)
            addFile(wizard, html, "Text");
        goToBuild(wizard, c.names);
        wizard.cmdBuild_Click();
    };
    // Goes through the registered command id, as the menu does, and not through ImportMailbox
    // directly.
    frame.commands().run(QStringLiteral("id_ToolsImportMailbox"), QStringLiteral("test"));

    const QList<QWidget *> windows = Forms::named(QStringLiteral("frmList"));
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows.first()->windowTitle(), "Untitled Mailing List 1");
    EXPECT_EQ(rows(Forms::tag(windows.first())), c.rows);
    // Exactly one summary is shown, and it carries the mailbox title.
    EXPECT_EQ(wizardPrompts.summaryTitles, QStringList{"Mailbox Import Summary"});
    // A null loaded wizard shows it was unloaded after Build.
    EXPECT_EQ(EmailWizardController::loaded(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Options, MailboxImport,
    ::testing::Values(
        ImportCase{"FromLinesByDefault", PromptAnswer{}, EmailWizardController::NoNames,
                   withTextFiles({"ann.lee@example.com||", "MAILER-DAEMON@mx.example.org||", "oscar@example.com||"})},
        ImportCase{"ToAndCcLines", headerLines({"TO:", "CC:"}), EmailWizardController::NoNames,
                   withTextFiles({"bob@example.org||", "carol@example.net||", "dave_brown@example.com||",
                                  "eve@example.co.uk||", "frank@example.com||", "ann.lee@example.com||"})},
        ImportCase{"LookAfterText", lookAfter("> send"), EmailWizardController::NoNames,
                   withTextFiles({"jack.white@example.com||"})},
        ImportCase{"AllAddresses", allAddresses(), EmailWizardController::NoNames,
                   // Message ids are no addresses, with names or without.
                   withTextFiles({"ann.lee@example.com||", "bob@example.org||", "carol@example.net||",
                                  "dave_brown@example.com||", "eve@example.co.uk||", "frank@example.com||",
                                  "larry@example.com||", "gina@example.com||", "harry@example.com||",
                                  "ivan@example.com||", "jack.white@example.com||", "MAILER-DAEMON@mx.example.org||",
                                  "kate@example.net||", "oscar@example.com||"})},
        ImportCase{"HeaderNamesGuessed",
                   headerLines({"FROM:", "BCC:"}),
                   EmailWizardController::Guess,
                   {"ann.lee@example.com|Ann|Lee", "larry@example.com|Larry|King",
                    "MAILER-DAEMON@mx.example.org|Mail|Delivery System", "oscar@example.com|Oscar|Peters",
                    "john@example.com|John|Smith", "mary@example.com|Mary|Jones", "pat@example.com|Pat|O'Neil",
                    "ann@example.com||", "carl@example.com|Carl Diaz|", "dup@example.com|First|Time"},
                   false}));

TEST_F(MailboxImport, ExitOpensNoListWindow)
{
    // Queues a Yes before pressing Exit, so the question Exit raises is answered without a person.
    wizardPrompts.drive = [this](EmailWizardController &wizard) {
        wizard.activate();
        prompts.button(vbYes);
        wizard.cmdWizard_Click(Button::Exit);
    };
    imports.ImportMailbox();
    EXPECT_TRUE(Forms::named(QStringLiteral("frmList")).isEmpty());
}

} // namespace
