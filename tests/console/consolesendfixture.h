#pragma once

// The main program's send road as the console tests drive it: a stored
// mailing of three recipients, the main window with its mailing commands,
// the send window shown by the prompts, and a scripted mail server.
#include "console/mailingcommands.h"

#include "common/programfolders.h"
#include "platform/db/database.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "consolefixture.h"
#include "sendingprompts.h"
#include "support/scriptedserver.h"
#include "support/testhome.h"

#include <QStringList>

#include <functional>
#include <memory>

class frmSendMail;

QStringList recipientsReceived(const ScriptedServer &server);

// Runs `act` once on the console's send window as soon as `when` holds for it.
void onSendWindow(QObject *context, std::function<bool(frmSendMail &)> when, std::function<void(frmSendMail &)> act);
// Runs `act` once on the console's send window as soon as it has counted
// its first message.
void afterTheFirstMessage(QObject *context, std::function<void(frmSendMail &)> act);

class ConsoleSendTest : public HomeTest
{
  protected:
    void SetUp() override;
    void TearDown() override;

    void useServer(quint16 port) { state.settings.SMTPPort = port; }

    ConsoleController &console() { return mailings->console().controller(); }

    // Sends the stored mailing from its outline row.
    void sendFromConsole();

    // Puts the mailing back as never sent, to three recipients, with no send
    // log, so each case of a table starts alike.
    void freshMailingOfThree();

    DbRow results() const
    {
        return OpenSystemDatabase().firstRow(
            "SELECT SentCount, SentCountFailed, DateSent FROM MailEvent WHERE MailEventName = ?", {mailingNumber});
    }

    SendingPrompts prompts;
    ScriptedServer server;
    ProgramState state;
    RecordingWizard wizard;
    qint32 mailingNumber = 0;
    std::unique_ptr<mdiMain> window;
    std::unique_ptr<MailingCommands> mailings;
};
