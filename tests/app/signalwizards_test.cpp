// A wizard whose close asks "Are you sure you wish to exit?" is open when
// the system asks the program to end: nobody is there to answer, and the
// question's answer that changes nothing (No) would keep the wizard and so
// the program. The close asks nothing then, the program ends, and
// Errors.log names the wizard the end closed, once.
#include "app/mainprogram.h"

#include "common/programend.h"
#include "common/uiservices.h"
#include "platform/apppath.h"
#include "engine/clslistmgr.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "app/programhometest.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct WizardCase
{
    const char *name;
    const char *command;
    const char *form;   // a wizard of the main window; null for a modal one
    const char *window; // its window's name
};

const WizardCase kWizards[] = {
    {"MailingWizard", "id_PVWiz", FormNames::PVWalkWiz, FormNames::PVWalkWiz},
    {"DeliveryOptionsWizard", "id_FileNewPlenvoxSetup", nullptr, FormNames::PVProfileWiz},
    {"ContactDatabaseImportWizard", "id_ToolsImportContactDatabase", nullptr, FormNames::DBImportWiz},
    {"MailboxExtractionWizard", "id_ToolsImportMailbox", nullptr, FormNames::EmailWizard},
};

class SignalWizards : public ProgramHomeTest, public ::testing::WithParamInterface<std::tuple<WizardCase, int>>
{
  protected:
    SignalWizards() { logPromptsAnsweredForTheEnd(); }

    ScriptedPrompts prompts;
};

TEST_P(SignalWizards, TheWizardClosesAskingNothingAndTheProgramEnds)
{
    const auto [c, signal] = GetParam();
    MainProgram program;
    program.window().show();
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    if (!c.form)
        prompts.shown([signal](QWidget *) { ::raise(signal); });
    program.window().commands().click(QString::fromLatin1(c.command));
    if (c.form) {
        ASSERT_TRUE(waitUntil([&] { return !Forms::named(QLatin1String(c.form)).isEmpty(); }, 30000));
        ::raise(signal);
    }
    EXPECT_TRUE(waitUntil([&] { return !program.window().isVisible(); }, 30000)) << "the program ends";
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
    EXPECT_EQ(prompts.pending(), 0);
    QFile log(appFile("Errors.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString said = QString::fromUtf8(log.readAll());
    const QString named = QStringLiteral("The program was asked to end (SIG%1). Closed as its close box closes it, "
                                         "answering Cancel: PROMPT ")
                              .arg(sigabbrev_np(signal));
    EXPECT_EQ(said.count(QRegularExpression(QRegularExpression::escape(named) + ".*: \\[window\\] " +
                                            QLatin1String(c.window) + "\r\n")),
              1)
        << said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Wizards, SignalWizards,
                         ::testing::Combine(::testing::ValuesIn(kWizards), ::testing::Values(SIGTERM, SIGHUP)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_SIG" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

} // namespace
