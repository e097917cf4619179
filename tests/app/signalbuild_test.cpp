// The system asks the program to end while Build List runs: the build stops,
// the program ends, and the list it keeps of the rows read so far says in
// its name, its description and the error log that it is partial, how far
// its build got, and that the signal stopped it, not the user.
#include "app/mainprogram.h"

#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "common/uiservices.h"
#include "engine/clslistmgr.h"
#include "import/dbimportwizardcontroller.h"
#include "import/emailparser.h"
#include "import/emailwizardcontroller.h"
#include "listdb/listrules.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "shell/commanddispatcher.h"
#include "common/programend.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "support/mailingfixture.h"
#include "support/importwizardwalk.h"
#include "support/scriptedprompts.h"
#include "app/programhometest.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Wiz = DBImportWizardController;

// Large enough that the build is still running when the counter shows 1000, so the kept list must
// hold fewer rows than the source.
constexpr int SourceRows = 3000;

// Each test runs once for each signal number the instantiation gives.
class SignalBuild : public ProgramHomeTest, public ::testing::WithParamInterface<int>
{
  protected:
    ScriptedPrompts prompts;
};

// Steps 1 to 6 of the wizard over one CSV file, its Email column on the
// e-mail tray; then Build List, with the signal raised once the counter
// shows `signalAt` rows.
void buildWithSignalAt(Wiz &wizard, const QString &folder, int signalAt, int signal)
{
    walkToBuildList(wizard, folder);
    // Connected only after the walk; the building() check keeps a reading of 1000 outside the
    // build from raising the signal.
    QObject::connect(&wizard, &Wiz::changed, [&wizard, signalAt, signal] {
        // The counter is compared as text. raise() runs the program's handler in this same
        // process, during the build.
        if (wizard.building() && wizard.lblCounter1() == QString::number(signalAt))
            ::raise(signal);
    });
    // Starts the build; the signal comes from inside it, through the connection above.
    wizard.cmdBuild_Click();
}

TEST_P(SignalBuild, TheKeptListSaysItIsPartialHowFarAndWhy)
{
    const int signal = GetParam();
    const QString folder = home.file(QStringLiteral("source"));
    QDir().mkpath(folder);
    QByteArray csv = "Email,Note\r\n";
    for (int row = 1; row <= SourceRows; ++row)
        csv += "p" + QByteArray::number(row) + "@example.com,Row " + QByteArray::number(row) + "\r\n";
    QFile file(folder + QStringLiteral("/people.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(csv);
    file.close();

    MainProgram program;
    program.window().show();
    // A termination request is routed to endProgramAsItsCloseBoxesDo, so the raised signal ends
    // the program through that routine instead of killing the test process.
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    bool driven = false;
    prompts.shown([&](QWidget *) {
        Wiz *wizard = Wiz::loaded();
        // The callback fires for every window shown. driven makes the wizard be walked only once,
        // at the first prompt after it has loaded, so prompts shown during the build start no
        // second walk.
        if (driven || !wizard)
            return;
        driven = true;
        buildWithSignalAt(*wizard, folder, 1000, signal);
    });
    program.window().commands().click(QStringLiteral("id_ToolsImportContactDatabase"));
    // The main window hiding is the sign that the program ended; the limit bounds the wait if the
    // signal is never acted on.
    ASSERT_TRUE(waitUntil([&] { return !program.window().isVisible(); }, 30000)) << "the program ends";

    const QStringList kept = ListRegistryStore().listNames().filter(QStringLiteral(" (kept "));
    // Exactly one list is expected under the kept marker; on failure every list name is printed.
    ASSERT_EQ(kept.size(), 1) << ListRegistryStore().listNames().join(" | ").toStdString();
    EXPECT_TRUE(kept[0].startsWith(QStringLiteral("Untitled Mailing List 1 (partial) (kept ")))
        << kept[0].toStdString();
    const QString list = ListFolder() + kept[0] + QStringLiteral(".mdb");
    const qint64 rows = Database::open(list).scalar(QStringLiteral("SELECT count(*) FROM AddressList")).toLongLong();
    // At least 1000 rows, because the signal came once the counter showed 1000, and fewer than
    // 3000, because the build stopped before its end.
    EXPECT_GE(rows, 1000);
    EXPECT_LT(rows, SourceRows);
    // sigabbrev_np gives the name without its SIG prefix: SIGTERM gives "TERM", so the reason
    // reads "(SIGTERM)".
    const QString reason = QStringLiteral("The program was asked to end (SIG%1).").arg(sigabbrev_np(signal));
    // The row count read back from the list is used, so with 1047 rows kept the text reads "after
    // row 1047 of the 3000 rows".
    const QString partial =
        QStringLiteral(" It is partial: its build stopped when the program was asked to end (SIG%1), after row %2 "
                       "of the %3 rows of table people#csv of %4.")
            .arg(sigabbrev_np(signal))
            .arg(rows)
            .arg(SourceRows)
            .arg(folder);
    Database system = Database::open(SystemDatabasePath());
    // The description must be exactly the reason followed by the partial text.
    EXPECT_EQ(
        system.scalar(QStringLiteral("SELECT ListDescription FROM List WHERE ListName = ?1"), {kept[0]}).toString(),
        reason + partial);
    QFile log(appFile(QStringLiteral("Errors.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    // The log puts the sentence naming the unsaved list and its kept name between the reason and
    // the partial text.
    EXPECT_TRUE(logged.contains(reason +
                                QStringLiteral(" The list 'Untitled Mailing List 1' had not been saved: it is "
                                               "kept as the list '%1'.")
                                    .arg(kept[0]) +
                                partial))
        << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("by user"))) << logged.toStdString();
}

// An extraction from a mailbox file stopped by the signal: the message
// shown (and logged, as nobody is there to read it) names the signal and
// where the build stopped; the kept list says it is partial.
TEST_P(SignalBuild, AnExtractionStoppedByTheSignalSaysSoAndItsListIsPartial)
{
    const int signal = GetParam();
    constexpr int Messages = 2000;
    QByteArray mailbox;
    for (int m = 1; m <= Messages; ++m)
        mailbox += "From m" + QByteArray::number(m) + "@example.com Mon Dec 14 10:00:00 2026\nFrom: m" +
                   QByteArray::number(m) + "@example.com\nSubject: note\n\nHello\n\n";
    home.write(QStringLiteral("Mailboxes/box.mbx"), mailbox);
    const QString path = home.file(QStringLiteral("Mailboxes/box.mbx"));

    MainProgram program;
    program.window().show();
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    logPromptsAnsweredForTheEnd(); // as main() does
    bool driven = false;
    prompts.shown([&](QWidget *) {
        EmailWizardController *wizard = EmailWizardController::loaded();
        if (driven || !wizard)
            return;
        driven = true;
        // The file and options dialogs are answered here; the wizard's own
        // window stays the real one.
        setPromptResponder(&prompts);
        wizard->activate();
        wizard->setOptMailBox(true);
        PromptAnswer everyAddress;
        everyAddress.value = 3;
        // The file prompt gets the path, and the prompt after it gets this answer.
        prompts.file(path).answer(everyAddress);
        wizard->cmdSelect_Click();
        wizard->cmdWizard_Click(EmailWizardController::Next);
        wizard->cmdWizard_Click(EmailWizardController::Next);
        wizard->setNameOption(EmailWizardController::Guess);
        // Three Next clicks, with the name option set before the last, are expected to reach page
        // 4; the assertion below checks this before Build.
        wizard->cmdWizard_Click(EmailWizardController::Next);
        QObject::connect(wizard, &EmailWizardController::changed, [wizard, signal] {
            // The gbExtractInterrupt check stops the signal from being raised again after the
            // extraction has been interrupted, in case the counter still shows 500 on later
            // changes.
            if (wizard->building() && wizard->lblCounter2() == QStringLiteral("500") && !gbExtractInterrupt)
                ::raise(signal);
        });
        setPromptResponder(nullptr);
        ASSERT_EQ(wizard->currentPage(), 4) << prompts.messages().join(" | ").toStdString();
        wizard->cmdBuild_Click();
    });
    program.window().commands().click(QStringLiteral("id_ToolsImportMailbox"));
    ASSERT_TRUE(waitUntil([&] { return !program.window().isVisible(); }, 30000)) << "the program ends";

    const QString name = QStringLiteral("SIG%1").arg(sigabbrev_np(signal));
    const QString stopped =
        QStringLiteral("after line (\\d+) \\(message (\\d+)\\) of ") + QRegularExpression::escape(path);
    const QRegularExpression said(
        QStringLiteral("The program was asked to end \\(%1\\)\\. The list build stopped ").arg(name) + stopped +
        QStringLiteral(": the addresses extracted so far are in the new list, which is "
                       "partial\\."));
    QFile log(appFile(QStringLiteral("Errors.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(said.match(logged).hasMatch()) << "the message nobody was there to read" << logged.toStdString();
    EXPECT_FALSE(logged.contains(QStringLiteral("by user"))) << logged.toStdString();
    const QStringList kept = ListRegistryStore().listNames().filter(QStringLiteral(" (partial) (kept "));
    ASSERT_EQ(kept.size(), 1) << ListRegistryStore().listNames().join(" | ").toStdString();
    Database system = Database::open(SystemDatabasePath());
    const QString description =
        system.scalar(QStringLiteral("SELECT ListDescription FROM List WHERE ListName = ?1"), {kept[0]}).toString();
    // Anchored at both ends, so the description must be this text and nothing more.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^The program was asked to end \\(%1\\)\\. It is partial: its build stopped "
                                          "when the program was asked to end \\(%1\\), ")
                               .arg(name) +
                           stopped + QStringLiteral("\\.$"))
            .match(description);
    ASSERT_TRUE(match.hasMatch()) << description.toStdString();
    const int message = match.captured(2).toInt();
    // With two addresses a message, a counter that reached 500 means at least 500 / 2 = 250
    // messages were read.
    EXPECT_GE(message, 250) << "two addresses offered a message: the \"From \" line and the From: field";
    EXPECT_LT(message, Messages);
    const qint64 rows = Database::open(ListFolder() + kept[0] + QStringLiteral(".mdb"))
                            .scalar(QStringLiteral("SELECT count(*) FROM AddressList"))
                            .toLongLong();
    // Each message gives one row, though it offers two addresses, so the row count equals the
    // message reached.
    EXPECT_EQ(rows, message) << "one address a message, up to the one reached";
    EXPECT_TRUE(logged.contains(QStringLiteral("It is partial: its build stopped when the program was asked to end")))
        << logged.toStdString();
}

// sigabbrev_np supplies the test names SIGTERM and SIGHUP.
INSTANTIATE_TEST_SUITE_P(Signals, SignalBuild, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto &info) { return std::string("SIG") + sigabbrev_np(info.param); });

} // namespace
