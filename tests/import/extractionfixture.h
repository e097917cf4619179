#pragma once

#include "import/addrmanager.h"
#include "import/emailwizardcontroller.h"
#include "listwin/listactionsummary.h"
#include "shell/programstate.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QStringList>

#include <functional>

// Answers the wizard's own window by driving its controller (the wizard is
// modal: its steps run while the window would be shown), records the
// summary box and hands every other prompt to the scripted answers.
class WizardPrompts : public PromptResponder
{
  public:
    explicit WizardPrompts(ScriptedPrompts &prompts);
    ~WizardPrompts() override;
    PromptAnswer answer(const PromptRequest &request) override;

    std::function<void(EmailWizardController &)> drive;
    // The summary box's action titles, read from it when it is shown.
    const ListActionSummary *summary = nullptr;
    QStringList summaryTitles;

  private:
    ScriptedPrompts &m_prompts;
};

// A program folder with its settings file and system database, a driver
// and its wizard (loaded, not shown); the driver ends its target list.
class ExtractionTest : public HomeTest
{
  protected:
    ExtractionTest();
    ~ExtractionTest() override;

    // Writes a source file below the program folder; its full path.
    QString source(const QString &name, const QByteArray &content) const;
    // Copies a file of tests/fixtures/extraction into the program folder.
    QString fixture(const QString &name) const;
    // "Select file..." with the wizard's type buttons set first: a mailbox
    // file answers its options dialog with `options` (nothing for others).
    void addFile(EmailWizardController &wizard, const QString &path, const QString &type,
                 const PromptAnswer &options = {});
    // Steps 1 to 4 over the files already chosen, with the name option.
    static void goToBuild(EmailWizardController &wizard, EmailWizardController::NameOption names);
    // The list's rows "address|first|last" in the order stored.
    static QStringList rows(const QString &listPath);

    ProgramState state;
    ScriptedPrompts prompts;
};

// A scripted answer of the options dialog: OK after choosing.
PromptAnswer headerLines(const QStringList &boxes);
PromptAnswer lookAfter(const QString &text);
PromptAnswer allAddresses();
