// The send road of the main program end to end: the console sends a stored
// mailing through the real send window and engine to a mail server on
// 127.0.0.1, and the results come back to the mailing's row and the outline.
#include "console/frmpvcentral.h"
#include "console/mailingcommands.h"
#include "console/profilewizardcontroller.h"

#include "common/programend.h"
#include "common/programfolders.h"
#include "common/settingssection.h"
#include "common/stores/errortablestore.h"
#include "common/stores/groupstore.h"
#include "common/stores/mailingstore.h"
#include "common/stores/pendingruns.h"
#include "common/stores/systemdatabase.h"
#include "common/stores/systemstore.h"
#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "mailings/engineprompts.h"
#include "mailings/frmsendmail.h"
#include "mailings/mailingrecord.h"
#include "platform/processfilelock.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/applicationsettings.h"
#include "shell/settingsfile.h"
#include "shell/toolset.h"
#include "support/courlaneprocess.h"
#include "support/mailingfixture.h"
#include "support/mailservers.h"
#include "support/processsignal.h"
#include "consolefixture.h"
#include "sendingprompts.h"
#include "support/scriptedprompts.h"
#include "support/scriptedserver.h"
#include "support/storedmailing.h"
#include "support/testhome.h"
#include "consolesendfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

namespace {

// Opens the delivery options "Weekly" in the Delivery Options wizard, makes
// the edits on its pages and finishes it.
void finishWeeklyInTheWizard(const std::function<void(ProfileWizardController &)> &edit)
{
    ProfileWizardController wizard;
    wizard.load();
    ASSERT_TRUE(wizard.LoadProfile("Weekly"));
    edit(wizard);
    wizard.HandleWizardButton(ProfileWizardController::Finish);
    ASSERT_TRUE(wizard.closed());
}

// Delivery options that send only to the addresses not yet marked sent.
void sendOnlyToTheUnmarked()
{
    StoredMailing::setOptions({{"bSendInBlocks", -1}, {"bIfNotYetFlagged", -1}, {"SentFlagToCheck", "SentNov5"}});
}

// A list of `count` recipients, every one already marked sent, to delivery
// options that send only to the addresses not yet marked.
void everyAddressMarkedSent(int count)
{
    auto rows = StoredMailing::recipients(count);
    for (auto &row : rows)
        row["Sent"] = "SentNov5";
    StoredMailing::writeList(rows);
    sendOnlyToTheUnmarked();
}

// The windows the prompts were asked to show, in order.
QStringList windowsAsked(const ScriptedPrompts &prompts)
{
    QStringList windows;
    for (const PromptRequest &asked : prompts.asked())
        if (asked.kind == PromptKind::Window)
            windows << asked.text;
    return windows;
}

// Answers the send-again question with Send Again, as the user's click does.
void pressSendAgain(ScriptedPrompts &prompts)
{
    prompts.shown([](QWidget *resend) {
        QTest::mouseClick(resend->findChild<QPushButton *>("cmdOK"), Qt::LeftButton); // Send Again
    });
}

} // namespace

TEST_F(ConsoleSendTest, ConsoleSendsThroughTheSendWindowAndShowsTheResults)
{
    server.greet();
    server.accept(1);
    server.reply("250 sender ok").reply("550 no such user").reply("250 reset");
    server.accept(1);
    server.reply("221 bye");
    const QDateTime started = QDateTime::currentDateTime();
    sendFromConsole();

    EXPECT_EQ(prompts.sendWindows, 1);
    EXPECT_EQ(state.currentDeliveryOptions, "Weekly") << "the mailing's set becomes the current one";
    const DbRow row = results();
    ASSERT_EQ(row.values.size(), 3);
    EXPECT_EQ(row.values[0].toInt(), 2);
    EXPECT_EQ(row.values[1].toInt(), 1);
    const QString dateSent = row.values[2].toString();
    // The date of completion, in the engine's date-sent form.
    const QDateTime completed = QLocale::c().toDateTime(dateSent, "MMM dd yyyy  hh:mm AP");
    ASSERT_TRUE(completed.isValid()) << dateSent.toStdString();
    EXPECT_GE(completed.addSecs(60), started);
    const ConsoleOutline &outline = console().outline();
    const int shown = outline.FindRowByMailingID(mailingNumber);
    EXPECT_EQ(outline.row(shown).mailing.total, 2);
    EXPECT_EQ(outline.row(shown).mailing.dateSent, dateSent);
    EXPECT_EQ(outline.selectedRow(), shown);
    // The list's sent marks match what the server accepted.
    const auto marks = StoredMailing::sentMarks();
    EXPECT_EQ(marks["r000@example.com"], "SentNov5");
    EXPECT_EQ(marks["r001@example.com"], "");
    EXPECT_EQ(marks["r002@example.com"], "SentNov5");
}

TEST_F(ConsoleSendTest, AMailingSendsWithTheValuesStoredInTheDeliveryOptionsWizard)
{
    ASSERT_NO_FATAL_FAILURE(finishWeeklyInTheWizard([](ProfileWizardController &wizard) {
        wizard.GoToPage(3);
        wizard.edit().txtFromField = "wizard@example.com";
        wizard.edit().txtReplyTo = "answers@example.com";
        wizard.GoToPage(5);
        wizard.setBlockSendToN(true);
        wizard.edit().txtBlockSendNumber = "2";
        wizard.GoToPage(7);
        wizard.edit().txtSMTPServer = "127.0.0.1";
    }));

    server.greet();
    server.accept(2);
    server.reply("221 bye");
    sendFromConsole();

    EXPECT_EQ(recipientsReceived(server), QStringList({"RCPT TO:<r000@example.com>", "RCPT TO:<r001@example.com>"}));
    EXPECT_EQ(server.received().filter("MAIL FROM:").value(0), "MAIL FROM:<wizard@example.com>");
    EXPECT_FALSE(server.received().filter("Reply-To: answers@example.com").isEmpty());
}

// The main program sends the addresses of a list as the unattended sender
// does: without the list's brackets, the domain in ASCII form, quoted local
// parts and domain literals as they are; a local part beyond ASCII is
// counted failed.
TEST_F(ConsoleSendTest, ListAddressesGoOutWithoutBracketsAndInAscii)
{
    StoredMailing::writeList(
        {{{"EAddress", "<angle@example.com>"}, {"FirstName", "Angle"}, {"LastName", "Brackets"}},
         {{"EAddress", QStringLiteral("j\u00F6rg@b\u00FCcher.example")}, {"FirstName", "Jorg"}},
         {{"EAddress", QStringLiteral("anna@b\u00FCcher.example")}, {"FirstName", "Anna"}, {"LastName", "Lee"}},
         {{"EAddress", "\"john.doe\"@example.com"}, {"FirstName", "John"}, {"LastName", "Doe"}},
         {{"EAddress", "user@[192.0.2.1]"}, {"FirstName", "Literal"}, {"LastName", "User"}}});
    server.greet();
    server.accept(4);
    server.reply("221 bye");
    sendFromConsole();

    // In the list's order of addresses.
    EXPECT_EQ(recipientsReceived(server),
              QStringList({"RCPT TO:<\"john.doe\"@example.com>", "RCPT TO:<angle@example.com>",
                           "RCPT TO:<anna@xn--bcher-kva.example>", "RCPT TO:<user@[192.0.2.1]>"}));
    QStringList toLines;
    for (const QString &message : server.received().filter("\r\nTo: ")) {
        const qsizetype to = message.indexOf("\r\nTo: ") + 2;
        toLines << message.mid(to, message.indexOf("\r\n", to) - to);
    }
    EXPECT_EQ(toLines, QStringList({"To: \"John Doe\" <\"john.doe\"@example.com>",
                                    "To: \"Angle Brackets\" <angle@example.com>",
                                    "To: \"Anna Lee\" <anna@xn--bcher-kva.example>",
                                    "To: \"Literal User\" <user@[192.0.2.1]>"}));
    const DbRow row = results();
    EXPECT_EQ(row.values.value(0).toInt(), 4);
    EXPECT_EQ(row.values.value(1).toInt(), 1);
    EXPECT_TRUE(StoredMailing::sendLog().contains("needs SMTPUTF8")) << StoredMailing::sendLog().toStdString();
}

TEST_F(ConsoleSendTest, ResendingOnlyNotYetSentAfterAnInterruptedMailingSendsTheRest)
{
    sendOnlyToTheUnmarked();
    // The server goes away after the first message.
    server.greet();
    server.accept(1);
    server.hangUp();
    sendFromConsole();
    EXPECT_EQ(StoredMailing::sentMarks()["r000@example.com"], "SentNov5");
    EXPECT_EQ(StoredMailing::sentMarks()["r001@example.com"], "");

    ScriptedServer second;
    useServer(second.port());
    second.greet();
    second.accept(2);
    second.reply("221 bye");
    // Sent before or not, the road goes on with the rest: Send Again when asked.
    if (!results().values.value(2).toString().isEmpty())
        prompts.button(vbOK);
    sendFromConsole();
    EXPECT_EQ(recipientsReceived(second), QStringList({"RCPT TO:<r001@example.com>", "RCPT TO:<r002@example.com>"}));
    for (const QString &mark : StoredMailing::sentMarks())
        EXPECT_EQ(mark, "SentNov5");
    // The aborted run counts too: the total is that of both runs.
    EXPECT_EQ(results().values.value(0).toInt(), 3);
    EXPECT_EQ(console().outline().row(console().outline().FindRowByMailingID(mailingNumber)).mailing.total, 3);
}

// Stop with the window's button, or its frame's close box (which asks
// first), mid-mailing: the message under way is finished, the send log gets
// its stop and end lines, and the mailing's row and the console hold what
// the server accepted with the date.
TEST_F(ConsoleSendTest, StopOrTheCloseBoxMidMailingRecordsWhatTheServerAccepted)
{
    const struct
    {
        const char *name;
        std::function<void(frmSendMail &)> act;
    } cases[] = {
        {"Stop button",
         [](frmSendMail &w) { QTest::mouseClick(w.findChild<QToolButton *>("cmdSend_2"), Qt::LeftButton); }},
        {"close box", [](frmSendMail &w) { w.close(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshMailingOfThree();
        ScriptedServer local;
        useServer(local.port());
        local.greet();
        local.accept(1);
        // The second message is under way when the user stops.
        local.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").replyAfter(300, "250 queued");
        local.reply("221 bye");
        if (QLatin1String(c.name) == QLatin1String("close box"))
            prompts.button(vbYes); // stop it and close the window
        afterTheFirstMessage(window.get(), c.act);
        sendFromConsole();

        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_EQ(recipientsReceived(local).size(), 2);
        EXPECT_TRUE(local.waitForReceived(2 * 4 + 2, 5000));
        EXPECT_EQ(local.received().last(), "QUIT");
        const QString log = StoredMailing::sendLog();
        EXPECT_TRUE(log.contains(
            "Stopping\r\nReason: The mailing was stopped by its user.\r\nMailing Aborted...Sending Quit\r\n"))
            << log.toStdString();
        EXPECT_TRUE(log.contains("*** Total Passed:      2\r\n"));
        const DbRow row = results();
        EXPECT_EQ(row.values.value(0).toInt(), 2);
        EXPECT_FALSE(row.values.value(2).toString().isEmpty());
        const ConsoleOutline &outline = console().outline();
        const int shown = outline.FindRowByMailingID(mailingNumber);
        EXPECT_EQ(outline.row(shown).mailing.total, 2);
        EXPECT_EQ(outline.row(shown).mailing.dateSent, row.values.value(2).toString());
    }
}

// Another program holds the system database's write lock when a send ends:
// the run is kept, the send window and the send log say that its record
// waits, and Send of the mailing asks as for a mailing already sent. Once the
// lock goes the record is written and the console shows it.
TEST_F(ConsoleSendTest, ARunWhoseRecordWaitsIsWrittenOnceTheDatabaseIsFreeAndSendAsksMeanwhile)
{
    server.greet();
    server.accept(3);
    server.reply("221 bye");
    Database holder = Database::open(SystemDatabasePath());
    holder.execute("BEGIN IMMEDIATE");
    QStringList shown;
    QObject::connect(&mailingRunRecorder(), &MailingRunRecorder::told, window.get(),
                     [&](const QString &line) { shown << line; });
    sendFromConsole();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("The record of this mailing waits")) << shown[0].toStdString();
    EXPECT_TRUE(StoredMailing::sendLog().contains(shown[0] + "\r\n"));
    EXPECT_EQ(Database::open(SystemDatabasePath())
                  .scalar("SELECT SentCount FROM MailEvent WHERE MailEventName = ?", {mailingNumber})
                  .toInt(),
              0);

    prompts.cancel(); // the send-again question: nothing goes
    sendFromConsole();
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked().last().text, "frmSendAgainWarning");
    EXPECT_EQ(prompts.sendWindows, 1);
    EXPECT_EQ(recipientsReceived(server).size(), 3);

    holder.execute("ROLLBACK");
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }, 10000));
    EXPECT_EQ(shown[1], QString("The record of mailing %1 has been written.").arg(mailingNumber));
    const DbRow row = results();
    EXPECT_EQ(row.values.value(0).toInt(), 3);
    EXPECT_FALSE(row.values.value(2).toString().isEmpty());
    const ConsoleOutline &outline = console().outline();
    EXPECT_EQ(outline.row(outline.FindRowByMailingID(mailingNumber)).mailing.total, 3);
    EXPECT_TRUE(QDir(SystemFolder() + "PendingRuns").isEmpty());
}

// SIGTERM during a send ends the program without a question, as no one is
// there to answer it: the send window stops its mailing, whatever the server
// does (here it never answers the second message's end, which is abandoned
// and left unmarked once its answer has had its few seconds), the send log
// says why, the run is recorded, the window closes, and then the main window
// closes too.
TEST_F(ConsoleSendTest, SigtermDuringASendStopsItWithoutAskingAndEndsTheProgram)
{
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    window->show();
    server.greet();
    server.accept(1);
    server.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").silent();
    afterTheFirstMessage(window.get(), [](frmSendMail &) { ::raise(SIGTERM); });
    sendFromConsole();

    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 10000)) << "the main window closes after it";
    EXPECT_EQ(results().values.value(0).toInt(), 1);
    EXPECT_EQ(StoredMailing::sentMarks().values(), QStringList({"SentNov5", "", ""}));
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("Reason: The program was asked to end (SIGTERM).\r\nMailing Aborted...Sending Quit\r\n"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("*** MAILING ENDS HERE")) << log.toStdString();
}

// The send-again question closes on Cancel: the console shows the mailing's
// count as recorded, the run whose record still waits included, when it is
// drawn again as its window comes back to the front.
TEST_F(ConsoleSendTest, AfterTheSendAgainQuestionTheConsoleShowsTheRecordedCount)
{
    server.greet();
    server.accept(3);
    server.reply("221 bye");
    Database holder = Database::open(SystemDatabasePath());
    holder.execute("BEGIN IMMEDIATE");
    sendFromConsole();
    ASSERT_EQ(QDir(SystemFolder() + "PendingRuns").count() - 2, 1u) << "the record waits";

    prompts.cancel(); // the send-again question: nothing goes
    sendFromConsole();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&mailings->console(), &activate);
    const ConsoleOutline &outline = console().outline();
    EXPECT_EQ(outline.row(outline.FindRowByMailingID(mailingNumber)).mailing.total, 3);
    holder.execute("ROLLBACK");
    // Written here, not into the program folder of a later test.
    ASSERT_TRUE(waitUntil([] { return QDir(SystemFolder() + "PendingRuns").count() == 2; }, 10000));
    EXPECT_EQ(results().values.value(0).toInt(), 3);
}

// The unattended sender sends the mailing while Plenvox Central is open in
// the main window, which stays in front: Central shows what the run has sent
// so far as it goes, and what it recorded once it has ended, the user's
// selection staying where it is. Coming back to the program from the
// sender's window shows them as well.
TEST_F(ConsoleSendTest, PlenvoxCentralShowsTheCountsOfAnotherProgramsRunAsItGoes)
{
    server.greet();
    server.accept(2);
    server.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").replyWhenReleased("250 queued");
    server.reply("221 bye");
    StoredMailing::useServer(server.port());
    window->show();
    window->showConsole();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    frmPVCentral &central = mailings->console();
    const ConsoleOutline &outline = central.controller().outline();
    const int row = outline.FindRowByMailingID(mailingNumber);
    ASSERT_GE(row, 0);
    QTest::mouseClick(central.grdFlex()->viewport(), Qt::LeftButton, {},
                      central.grdFlex()->visualRect(outline.index(row, ConsoleOutline::ColName)).center());
    ASSERT_EQ(outline.selectedRow(), row);
    const auto totalShown = [&] {
        return central.grdFlex()->model()->index(row, ConsoleOutline::ColTotal).data().toString();
    };
    ASSERT_EQ(totalShown(), "0");

    QProcess courlane;
    courlane.setProcessEnvironment(senderEnvironment(home));
    courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
    ASSERT_TRUE(courlane.waitForStarted(10000));
    const bool sentSoFar = waitUntil([&] { return totalShown() == "2"; }, 30000);
    const bool stillInFront = QApplication::activeWindow() == window.get();
    server.release();
    const bool recorded = waitUntil([&] { return totalShown() == "3"; }, 30000);
    courlane.kill();
    courlane.waitForFinished(10000);

    EXPECT_TRUE(sentSoFar) << totalShown().toStdString() << StoredMailing::sendLog().toStdString();
    EXPECT_TRUE(stillInFront);
    EXPECT_TRUE(recorded) << totalShown().toStdString() << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(StoredMailing::record(mailingNumber).first, 3);
    EXPECT_EQ(outline.selectedRow(), row);
    EXPECT_EQ(central.grdFlex()->currentIndex().row(), row);

    // Recorded while the user was away: shown on coming back.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    OpenSystemDatabase().execute("UPDATE MailEvent SET SentCount = 412 WHERE MailEventName = ?", {mailingNumber});
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(totalShown(), "412");
}

TEST_F(ConsoleSendTest, AnEmptySelectionOpensTheAllAddressesSentDialog)
{
    everyAddressMarkedSent(2);
    server.greet();
    server.reply("221 bye");
    prompts.cancel();
    sendFromConsole();
    EXPECT_EQ(windowsAsked(prompts), QStringList({"frmSendErrorNoAddr"}));
    EXPECT_EQ(recipientsReceived(server), QStringList());
}

// Send Again on a mailing whose every address is marked sent: the box that
// says so waits with no server connected to, and none is connected to
// after it; the run records nothing sent.
TEST_F(ConsoleSendTest, SendAgainWithNothingLeftConnectsToNoServer)
{
    everyAddressMarkedSent(3);
    OpenSystemDatabase().execute("UPDATE MailEvent SET SentCount = 3, DateSent = '12/1/2026 10:00:00 AM'");
    server.greet();
    server.reply("221 bye");
    window->show();
    pressSendAgain(prompts);
    int connectionsWhileAsked = -1;
    prompts.shown([&](QWidget *allSent) {
        connectionsWhileAsked = server.connectionCount();
        QTest::mouseClick(allSent->findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    });
    sendFromConsole();

    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.sendWindows, 1);
    EXPECT_EQ(windowsAsked(prompts), QStringList({"frmSendAgainWarning", "frmSendErrorNoAddr"}));
    EXPECT_EQ(connectionsWhileAsked, 0);
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(results().values.value(0).toInt(), 3);
    EXPECT_TRUE(StoredMailing::sendLog().contains("*** MAILING ENDS HERE ")) << StoredMailing::sendLog().toStdString();
}

// One list manager serves every mailing of the run: a mailing refused by
// its selection must not leave its list to the next one, whose own list
// file is missing.
TEST_F(ConsoleSendTest, TheNextMailingOfTheRunNeverSendsToTheListOfARefusedOne)
{
    StoredMailing::setOptions({{"bSendFiltered", true}, {"SQLFilter", "WHERE [City] = \"Nowhere\""}});
    MailingFixture::addList("Gone", "Gone.mdb", StoredMailing::recipients(1), {"City"});
    QFile::remove(ListFolder() + "Gone.mdb");
    StoredMailing::addOptions("Leeds", {{"bSendFiltered", true}, {"SQLFilter", "WHERE [City] = \"Leeds\""}});
    const qint32 refused = mailingNumber;
    const qint32 missing = StoredMailing::addMailing("Gone", "Leeds");
    server.greet();
    server.accept(1);
    server.reply("221 bye");

    prompts.button(vbOK);
    sendFromConsole();
    ASSERT_EQ(prompts.messages().size(), 1);
    mailingNumber = missing;
    prompts.button(vbOK).button(vbOK);
    sendFromConsole();

    const QStringList shown = prompts.messages();
    ASSERT_EQ(shown.size(), 3) << shown.join("|").toStdString();
    EXPECT_TRUE(shown.at(1).startsWith("In Open List Filtered, Error: 3024  ")) << shown.at(1).toStdString();
    EXPECT_TRUE(shown.at(2).startsWith("No messages were sent because there were no addresses"));
    EXPECT_EQ(prompts.sendWindows, 2);
    EXPECT_EQ(recipientsReceived(server), QStringList());
    for (const QString &mark : StoredMailing::sentMarks())
        EXPECT_EQ(mark, "");
    for (const qint32 number : {refused, missing})
        EXPECT_EQ(
            OpenSystemDatabase().scalar("SELECT SentCount FROM MailEvent WHERE MailEventName = ?", {number}).toInt(),
            0);
}

TEST_F(ConsoleSendTest, ConsoleSendsThroughSmtpSink)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    StoredMailing::writeList(StoredMailing::recipients(5));
    useServer(sink.port());
    sendFromConsole();
    ASSERT_TRUE(waitUntil([&] { return sink.dumpedMessages().size() == 5; }, 10000));
    EXPECT_EQ(sink.dumpedMessages().filter("Subject: News for First00").size(), 5);
    EXPECT_EQ(results().values.value(0).toInt(), 5);
    EXPECT_EQ(StoredMailing::sentMarks().values(), QStringList(5, QStringLiteral("SentNov5")));
    EXPECT_EQ(console().outline().row(console().outline().FindRowByMailingID(mailingNumber)).mailing.total, 5);
}

TEST_F(ConsoleSendTest, TheChoosersGroupRoutinesReachTheStoreAndTheConsole)
{
    GroupObjects groups = groupObjects();
    ConsoleController &loaded = console();
    ASSERT_TRUE(groups.AddMailingGroup("Autumn Campaign", "The \"A\" team"));
    EXPECT_GE(loaded.outline().FindGroupRow("Autumn Campaign"), 0);
    groups.UpdateMailingGroupDescription("autumn campaign", "Second");
    EXPECT_EQ(GroupStore().description("Autumn Campaign"), "Second");
    groups.DeleteMailingGroup("News");
    EXPECT_FALSE(MailingStore().exists(mailingNumber));
    EXPECT_EQ(loaded.outline().FindRowByMailingID(mailingNumber), -1);

    deliveryOptionsObjects(wizard).EditDeliveryOptions("Weekly", 0);
    EXPECT_EQ(wizard.openings, QStringList{"edit Weekly 0"});
}

TEST_F(ConsoleSendTest, TheMainWindowShowsTheConsoleAndClosingItUnchecksTheTool)
{
    window->show();
    window->showConsole();
    frmPVCentral &shown = mailings->console();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.windowTitle(), "Plenvox Central");
    EXPECT_TRUE(window->tools().isChecked("id_PVCentral"));
    EXPECT_EQ(window->documentWindows().size(), 1);
    shown.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window->tools().isChecked("id_PVCentral"));
    EXPECT_EQ(ConsoleController::instance(), nullptr);
}

namespace {

// The failed attempts the error table holds for the mailing: program, reason.
QList<QPair<QString, QString>> failedAttempts(qint32 mailingNumber)
{
    QList<QPair<QString, QString>> attempts;
    for (const ErrorRow &row : StoredMailing::failedAttempts(mailingNumber))
        attempts.append({row.ErrSource, row.ErrDescription});
    return attempts;
}

} // namespace

// A first-run program folder: the settings file's placeholder server, and
// delivery options that name none or the placeholder. The start is refused
// before any connection, saying where the server is set; the failed run is
// recorded as the unattended sender records one, and the console shows it
// failed on one line.
TEST_F(ConsoleSendTest, AMailingWithoutAMailServerIsRefusedAndShownFailedInTheConsole)
{
    WriteDefaultSettings(*state.settingsFile, state.settings);
    ReadApplicationSettings(*state.settingsFile, state.settings);
    useServer(server.port());
    for (const QString &optionsServer : {QStringLiteral(" "), QString::fromLatin1(PlaceholderMailServer)}) {
        SCOPED_TRACE(optionsServer.toStdString());
        StoredMailing::setOptions({{"SmtpServer", optionsServer}});
        OpenSystemDatabase().execute("DELETE FROM ErrorTable");
        QFile::remove(home.file("sendlog.log"));
        prompts.button(vbOK);
        sendFromConsole();

        EXPECT_EQ(server.connectionCount(), 0);
        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_TRUE(prompts.messages().last().contains("No mail server is set."))
            << prompts.messages().last().toStdString();
        EXPECT_TRUE(prompts.messages().last().contains("Tools > Options"));
        const QString reason = "No mail server is set. Set it in Tools > Options, or in the delivery options 'Weekly'.";
        EXPECT_TRUE(StoredMailing::sendLog().contains("Reason: " + reason + "\r\n"))
            << StoredMailing::sendLog().toStdString();
        EXPECT_EQ(failedAttempts(mailingNumber), (QList<QPair<QString, QString>>{{"Plenvox", reason}}));
    }

    window->show();
    window->showConsole();
    const ConsoleOutline &outline = console().outline();
    const int shown = outline.FindRowByMailingID(mailingNumber);
    ASSERT_GE(shown, 0);
    const QString dateMailed = outline.row(shown).mailing.dateSent;
    EXPECT_TRUE(dateMailed.startsWith("Failed ")) << dateMailed.toStdString();
    auto *grid = mailings->console().findChild<QTableView *>("grdFlex");
    ASSERT_TRUE(grid);
    EXPECT_LE(grid->sizeHintForIndex(grid->model()->index(shown, ConsoleOutline::ColDateSent)).width(),
              grid->columnWidth(ConsoleOutline::ColDateSent))
        << "\"" << dateMailed.toStdString() << "\" does not fit on one line";
}

namespace {

// The addresses of the delivery options a first start makes, read from a
// system database made as a first start makes it.
QVariantMap firstStartAddresses(const TestHome &home, ScriptedPrompts &prompts)
{
    const QString path = home.file("first-start.pvf");
    prompts.button(vbNo); // no sample data
    CreateSystemDatabase(path, true, true);
    const DbRow row = Database::open(path).firstRow(
        "SELECT \"From\", ReplyTo, ErrorsTo FROM Profile WHERE ProfileName = 'Default Delivery Options'");
    QVariantMap addresses;
    const char *const columns[] = {"From", "ReplyTo", "ErrorsTo"};
    for (int i = 0; i < 3; ++i) {
        // An empty address is stored as none: the column takes no empty text.
        const QString address = row.values.value(i).toString();
        addresses.insert(columns[i], address.isEmpty() ? QVariant() : QVariant(address));
    }
    return addresses;
}

} // namespace

// A new user's first mailing: the delivery options of the first start send
// from the settings file's placeholder, so the start is refused before any
// connection, saying where the sender is set. Once the user has entered
// their own address there, the mailing goes out from it.
TEST_F(ConsoleSendTest, AFirstStartsDeliveryOptionsSendFromTheAddressTheUserEnters)
{
    const QVariantMap firstStart = firstStartAddresses(home, prompts);
    EXPECT_EQ(firstStart.value("From").toString(), QString::fromLatin1(PlaceholderSenderAddress));
    StoredMailing::setOptions(firstStart);
    prompts.button(vbOK);
    sendFromConsole();

    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(prompts.pending(), 0);
    const PromptRequest &box = prompts.asked().last();
    EXPECT_EQ(box.title, "Placeholder Address");
    EXPECT_EQ(box.text, "This mailing cannot be sent.  The 'From' address of its delivery options 'Weekly' is still a "
                        "placeholder that Plenvox wrote at its first start.\r\n\r\nPlease enter your own address "
                        "there in step 3 of the Delivery Options wizard (File > Open > Open Delivery Options).");
    const QString reason = "The 'From' address of the delivery options 'Weekly' is a placeholder. Enter your own in "
                           "step 3 of the Delivery Options wizard.";
    EXPECT_TRUE(StoredMailing::sendLog().contains("Reason: " + reason + "\r\n"))
        << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(failedAttempts(mailingNumber), (QList<QPair<QString, QString>>{{"Plenvox", reason}}));

    ASSERT_NO_FATAL_FAILURE(finishWeeklyInTheWizard([](ProfileWizardController &wizard) {
        wizard.GoToPage(3);
        wizard.edit().txtFromField = "me@my-shop.example";
    }));
    server.greet();
    server.accept(3);
    server.reply("221 bye");
    sendFromConsole();

    EXPECT_EQ(server.received().filter("MAIL FROM:"), QStringList(3, "MAIL FROM:<me@my-shop.example>"));
    EXPECT_TRUE(server.received().filter("Reply-To:").isEmpty());
    EXPECT_EQ(results().values.value(0).toInt(), 3);
}

// Every address of the delivery options that goes out is checked, however
// it is written; an address like a placeholder but not one is sent.
TEST_F(ConsoleSendTest, NoMailingGoesOutWithAPlaceholderAddress)
{
    const struct
    {
        QVariantMap options;
        const char *address; // what the box and the reason call it; none: the mailing goes
    } cases[] = {
        {{{"From", " <You@YourDomain.COM> "}}, "From"},
        {{{"From", "sender@example.com"}}, "From"},
        {{{"ReplyTo", "reply@example.com"}}, "Reply To"},
        {{{"ErrorsTo", "you@yourdomain.com"}}, "Errors To"},
        {{{"From", "you@yourdomain.com.example"}, {"ReplyTo", "reply@example.org"}}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.value(c.options.firstKey()).toString().toStdString());
        freshMailingOfThree();
        OpenSystemDatabase().execute("DELETE FROM ErrorTable");
        StoredMailing::setOptions({{"From", "news@example.com"}, {"ReplyTo", QVariant()}, {"ErrorsTo", QVariant()}});
        StoredMailing::setOptions(c.options);
        const int connections = server.connectionCount();
        if (c.address) {
            prompts.button(vbOK);
        } else {
            server.greet();
            server.accept(3);
            server.reply("221 bye");
        }
        sendFromConsole();

        EXPECT_EQ(prompts.pending(), 0);
        if (!c.address) {
            EXPECT_EQ(results().values.value(0).toInt(), 3);
            continue;
        }
        EXPECT_EQ(server.connectionCount(), connections);
        EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("The '%1' address of its delivery options "
                                                                      "'Weekly' is still a placeholder")
                                                           .arg(c.address)))
            << prompts.messages().last().toStdString();
        EXPECT_EQ(failedAttempts(mailingNumber),
                  (QList<QPair<QString, QString>>{
                      {"Plenvox", QStringLiteral("The '%1' address of the delivery options 'Weekly' is a "
                                                 "placeholder. Enter your own in step 3 of the Delivery Options "
                                                 "wizard.")
                                      .arg(c.address)}}));
    }
}

// A folder of runs that cannot be written (a file in its place): the start is
// refused before any connection, the box and the send log naming the folder
// and the system's reason, and the failed run is on the mailing's row.
TEST_F(ConsoleSendTest, AMailingWhoseRunCannotBeKeptIsRefusedBeforeAnyConnection)
{
    const QString folder = SystemFolder() + "PendingRuns";
    ASSERT_TRUE(QDir(folder).removeRecursively());
    home.write("system/PendingRuns", "a file in the folder's place");
    prompts.button(vbOK);
    sendFromConsole();

    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(prompts.pending(), 0);
    const QString why = "Could not write '" + QDir::toNativeSeparators(folder) + "' (Not a directory).";
    EXPECT_TRUE(prompts.messages().last().contains(why)) << prompts.messages().last().toStdString();
    const QString reason = "The record of this mailing's run cannot be kept: Path/File access error: " + why;
    EXPECT_TRUE(StoredMailing::sendLog().contains("Reason: " + reason + "\r\n"))
        << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(failedAttempts(mailingNumber), (QList<QPair<QString, QString>>{{"Plenvox", reason}}));
    EXPECT_EQ(results().values.value(0).toInt(), 0);
}

// The system ends the program while the box of a refused start waits for the
// user: the box closes, the start is recorded as refused for its own reason,
// not for the signal, and the send window and the program end. The send log
// ended on that reason before the box was shown.
enum class Refusal { ListBeingSent, RunNotRecorded };

class RefusedStartEnd : public ConsoleSendTest, public ::testing::WithParamInterface<std::tuple<Refusal, int>>
{
  protected:
    // Makes the start be refused; its reason.
    QString refuseTheStart(Refusal refusal)
    {
        if (refusal == Refusal::ListBeingSent) {
            EXPECT_EQ(otherMailing.tryLock(StoredMailing::listPath()), ProcessFileLock::Locked);
            return "The list 'Customers' is being sent now by another mailing.";
        }
        const QString folder = SystemFolder() + "PendingRuns";
        EXPECT_TRUE(QDir(folder).removeRecursively());
        home.write("system/PendingRuns", "a file in the folder's place");
        return "The record of this mailing's run cannot be kept: Path/File access error: Could not write '" +
               QDir::toNativeSeparators(folder) + "' (Not a directory).";
    }

    ProcessFileLock otherMailing;
};

TEST_P(RefusedStartEnd, TheBoxClosesTheStartKeepsItsReasonAndTheProgramEnds)
{
    const auto [refusal, signal] = GetParam();
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    window->show();
    const QString reason = refuseTheStart(refusal);
    QString logAtTheBox;
    prompts.shown([signal, &logAtTheBox](QWidget *) {
        logAtTheBox = StoredMailing::sendLog();
        ::raise(signal);
    });
    sendFromConsole();

    // The refused start was whole in the send log before its box asked anything.
    const qsizetype said = logAtTheBox.indexOf("Reason: " + reason + "\r\n");
    EXPECT_GE(said, 0) << logAtTheBox.toStdString();
    EXPECT_GT(logAtTheBox.indexOf("*** MAILING ENDS HERE ", said), said) << logAtTheBox.toStdString();

    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 30000)) << "the program ends";
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_EQ(prompts.sendWindows, 1);
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_EQ(failedAttempts(mailingNumber), (QList<QPair<QString, QString>>{{"Plenvox", reason}}));
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("Reason: " + reason + "\r\n")) << log.toStdString();
    EXPECT_FALSE(log.contains("asked to end")) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, RefusedStartEnd,
                         ::testing::Combine(::testing::Values(Refusal::ListBeingSent, Refusal::RunNotRecorded),
                                            ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const auto &info) {
                             const bool listBeingSent = std::get<0>(info.param) == Refusal::ListBeingSent;
                             return std::string(listBeingSent ? "ListBeingSent" : "RunNotRecorded") + "_SIG" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

// The unattended sender sends the mailing to a list of twelve, a few seconds
// between messages, while the user works in the main program, which sends to
// the same smtp-sink; skipped where smtp-sink is not installed.
class ConsoleBesideCourlaneTest : public ConsoleSendTest
{
  protected:
    static constexpr int Recipients = 12;

    void SetUp() override
    {
        ConsoleSendTest::SetUp();
        if (!SmtpSink::installed())
            GTEST_SKIP() << "smtp-sink is not installed";
        ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
        StoredMailing::writeList(StoredMailing::recipients(Recipients));
        StoredMailing::useServer(sink.port());
        StoredMailing::setOptions({{"bInsertTimeDelay", -1}, {"TimeDelay", 3}});
        useServer(sink.port());
    }

    // Starts the unattended sender on the mailing, as the scheduler does.
    void startCourlane()
    {
        courlane.setProcessEnvironment(senderEnvironment(home));
        courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
    }

    QTemporaryDir dumps;
    SmtpSink sink{dumps.path()};
    QProcess courlane;
};

// The unattended sender runs the list's mailing; the main program's start of
// a mailing to the same list is refused before anything is sent, and is a
// failed attempt. The unattended sender's run goes on: one message each.
TEST_F(ConsoleBesideCourlaneTest, TheMainProgramIsRefusedAListTheUnattendedSenderIsSending)
{
    const qint32 other = StoredMailing::addMailing();
    startCourlane();
    ASSERT_TRUE(waitUntil([&] { return !sink.dumpedMessages().isEmpty(); }, 20000));

    mailingNumber = other;
    prompts.button(vbOK); // "List Being Sent"
    sendFromConsole();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains("The list 'Customers' is being sent now"))
        << prompts.messages()[0].toStdString();
    const QString reason = "The list 'Customers' is being sent now by another mailing.";
    EXPECT_EQ(failedAttempts(other), (QList<QPair<QString, QString>>{{"Plenvox", reason}}));

    EXPECT_TRUE(endCourlaneOncePassed(courlane, Recipients)) << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(sink.dumpedMessages().size(), Recipients);
    EXPECT_EQ(toLinesOf(sink.dumpedMessages()).size(), Recipients);
    EXPECT_TRUE(StoredMailing::sendLog().contains("Reason: " + reason + "\r\n"));
}

namespace {

// How Plenvox Central labels the mailing's Date Mailed once the user comes
// back to it, and how the scheduler reads its last send from the row.
struct MailingLabel
{
    QString dateMailed;
    qint32 total = 0;
    LastSend stored = LastSend::None;
};

MailingLabel labelOf(MailingCommands &mailings, qint32 mailingNumber)
{
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&mailings.console(), &activate);
    const ConsoleOutline &outline = mailings.console().controller().outline();
    const ConsoleOutline::MailingData shown = outline.row(outline.FindRowByMailingID(mailingNumber)).mailing;
    Database db = OpenSystemDatabase();
    return {shown.dateSent, shown.total, MailingStore(db).find(mailingNumber)->lastSend()};
}

QString sameMailingReason(qint32 mailingNumber)
{
    return QString("This mailing (number %1, to the list 'Customers') is being sent now by another run of it.")
        .arg(mailingNumber);
}

} // namespace

// The unattended sender sends a mailing and the user sends the same one from
// Plenvox Central: the start is refused in words that name this mailing, and
// the refusal is on the row before its box waits. Answered only after the
// other run has ended, the box leaves the mailing reading as sent, with the
// other run's total: nothing invites a resend to the whole list.
TEST_F(ConsoleBesideCourlaneTest, ARefusedStartOfAMailingTheUnattendedSenderSendsNeverMakesItReadFailed)
{
    startCourlane();
    // Once it has sent one, the console counts its run and asks before
    // sending again.
    ASSERT_TRUE(waitUntil(
        [&] {
            Database db = OpenSystemDatabase();
            Mailing shown = *MailingStore(db).find(mailingNumber);
            addPendingRuns(shown);
            return !shown.DateSent.isEmpty();
        },
        20000));

    window->show();
    window->showConsole();
    pressSendAgain(prompts);
    const QString passed = QStringLiteral("*** Total Passed:      %1\r\n").arg(Recipients);
    QList<QPair<QString, QString>> recordedWhileAsked;
    bool otherRunEnded = false;
    prompts.shown([&](QWidget *box) {
        recordedWhileAsked = failedAttempts(mailingNumber);
        otherRunEnded = waitUntil([&] { return StoredMailing::sendLog().contains(passed); }, 60000);
        QTest::keyClick(box, Qt::Key_Return);
    });
    sendFromConsole();
    courlane.kill();
    courlane.waitForFinished();

    const QString reason = sameMailingReason(mailingNumber);
    EXPECT_EQ(recordedWhileAsked, (QList<QPair<QString, QString>>{{"Plenvox", reason}}));
    EXPECT_TRUE(otherRunEnded) << StoredMailing::sendLog().toStdString();
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked()[0].text, "frmSendAgainWarning");
    EXPECT_EQ(prompts.asked()[1].title, "Mailing Being Sent");
    EXPECT_TRUE(prompts.messages()[0].contains(
        QString("This mailing (number %1, to the list 'Customers') is being sent now").arg(mailingNumber)))
        << prompts.messages()[0].toStdString();
    EXPECT_FALSE(prompts.messages()[0].contains("another mailing")) << prompts.messages()[0].toStdString();
    EXPECT_EQ(failedAttempts(mailingNumber).size(), 1);
    const MailingLabel label = labelOf(*mailings, mailingNumber);
    EXPECT_FALSE(label.dateMailed.startsWith("Failed")) << label.dateMailed.toStdString();
    EXPECT_FALSE(label.dateMailed.isEmpty());
    EXPECT_EQ(label.total, Recipients);
    EXPECT_EQ(label.stored, LastSend::Sent);
    EXPECT_EQ(sink.dumpedMessages().size(), Recipients);
}

// The reverse: the user sends from Plenvox Central and the unattended sender
// started for the same mailing is refused; its box stays open, as nobody is
// at the screen, while the user's run ends. Its refusal is on the row while
// the box waits, the mailing reads as sent, and the end of the box adds no
// second record.
TEST_F(ConsoleSendTest, AnUnattendedSenderRefusedTheSameMailingRecordsItBeforeItsBoxWaits)
{
    // The server holds its answer to the second message while the other
    // program starts: a reply limit of its real length.
    setTimeScale(1.0);
    constexpr int Recipients = 6;
    StoredMailing::writeList(StoredMailing::recipients(Recipients));
    server.greet();
    server.accept(1);
    server.reply("250 sender ok").replyWhenReleased("250 recipient ok").reply("354 go ahead").reply("250 queued");
    server.accept(Recipients - 2);
    server.reply("221 bye");
    QProcess courlane;
    QProcessEnvironment env = senderEnvironment(home);
    env.remove("PLENVOX_PROMPTS"); // its box waits for a user
    courlane.setProcessEnvironment(env);
    const QString reason = sameMailingReason(mailingNumber);
    bool recordedWhileAsked = false;
    afterTheFirstMessage(window.get(), [&](frmSendMail &) {
        courlane.start(binPath("courlane"), {courlaneArgument(mailingNumber)});
        const bool recorded = waitUntil(
            [&] { return !failedAttempts(mailingNumber).isEmpty() || courlane.state() == QProcess::NotRunning; },
            30000);
        recordedWhileAsked = recorded && courlane.state() == QProcess::Running;
        // HELO, the first message's four entries, the second's MAIL FROM and
        // RCPT TO, whose answer is held.
        EXPECT_TRUE(server.waitForReceived(7, 30000));
        server.release();
    });
    sendFromConsole();
    EXPECT_TRUE(recordedWhileAsked) << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(recipientsReceived(server).size(), Recipients);
    EXPECT_EQ(failedAttempts(mailingNumber), (QList<QPair<QString, QString>>{{"Courlane", reason}}));
    window->show();
    window->showConsole();
    MailingLabel label = labelOf(*mailings, mailingNumber);
    EXPECT_FALSE(label.dateMailed.startsWith("Failed")) << label.dateMailed.toStdString();
    EXPECT_EQ(label.stored, LastSend::Sent);

    ASSERT_TRUE(signalProcess(courlane, SIGTERM));
    ASSERT_TRUE(courlane.waitForFinished(30000));
    EXPECT_EQ(failedAttempts(mailingNumber).size(), 1);
    label = labelOf(*mailings, mailingNumber);
    EXPECT_FALSE(label.dateMailed.startsWith("Failed")) << label.dateMailed.toStdString();
    EXPECT_EQ(label.total, Recipients);
}

// Stop while a message is under way, in the main program's send window left
// open as the user leaves it: the message is finished, and the window's
// count and lines show it as the send log and the mailing's row do.
TEST_F(ConsoleSendTest, StopWithAMessageUnderWayShowsItInTheWindow)
{
    server.greet();
    server.accept(1);
    server.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").replyAfter(300, "250 queued");
    server.reply("221 bye");
    QString shownCount;
    QStringList shownLines;
    afterTheFirstMessage(window.get(), [&](frmSendMail &w) {
        QTest::mouseClick(w.findChild<QToolButton *>("cmdSend_2"), Qt::LeftButton);
        // The user looks at the window once the run has ended.
        prompts.keepOpen = true;
        waitUntil([] { return StoredMailing::sendLog().contains("MAILING ENDS HERE"); }, 10000);
        const QAbstractItemModel *lines = w.findChild<QListView *>("lstMailing")->model();
        // The window draws what the run wrote a moment after the log has it.
        waitUntil(
            [lines] {
                return !lines->match(lines->index(0, 0), Qt::DisplayRole, "Total Passed:", 1, Qt::MatchStartsWith)
                            .isEmpty();
            },
            2000);
        shownCount = w.findChild<QLabel *>("lblMsgCount")->text();
        for (int row = 0; row < lines->rowCount(); ++row)
            shownLines << lines->index(row, 0).data().toString();
        prompts.keepOpen = false;
    });
    sendFromConsole();

    ASSERT_TRUE(StoredMailing::sendLog().contains("*** Total Passed:      2\r\n"))
        << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(results().values.value(0).toInt(), 2);
    EXPECT_EQ(shownCount, "2");
    EXPECT_TRUE(shownLines.contains("To: <r001@example.com>")) << shownLines.join('|').toStdString();
    EXPECT_TRUE(shownLines.contains("Total Passed:      2")) << shownLines.join('|').toStdString();
}
