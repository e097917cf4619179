/*
 * Sets up the console send tests: a stored three-recipient mailing, program settings pointing at a
 * scripted local mail server, and the main window with its mailing commands, torn down in reverse.
 * onSendWindow polls the active modal widget every 5 ms until it is a frmSendMail that passes
 * `when`, then runs `act` on it once.
 */
#include "consolesendfixture.h"

#include "console/frmpvcentral.h"
#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "mailings/engineprompts.h"
#include "mailings/frmsendmail.h"
#include "platform/timescale.h"
#include "shell/settingsfile.h"
#include "support/storedmailing.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

QStringList recipientsReceived(const ScriptedServer &server)
{
    return server.received().filter(QStringLiteral("RCPT TO:"));
}

void onSendWindow(QObject *context, std::function<bool(frmSendMail &)> when, std::function<void(frmSendMail &)> act)
{
    // Parenting the timer to `context` deletes it with `context` if the window never shows up.
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, when, act] {
        auto *window = qobject_cast<frmSendMail *>(QApplication::activeModalWidget());
        if (window && when(*window)) {
            // Stopping before `act` keeps an action that spins the event loop from being started a
            // second time.
            poll->stop();
            poll->deleteLater();
            act(*window);
        }
    });
    poll->start(5);
}

void afterTheFirstMessage(QObject *context, std::function<void(frmSendMail &)> act)
{
    // The controller reports the count as text, so it is compared with "1".
    onSendWindow(
        context, [](frmSendMail &window) { return window.controller().msgCount() == QLatin1String("1"); },
        std::move(act));
}

void ConsoleSendTest::SetUp()
{
    // Waits of a second or more run ten times faster, while the mail
    // server's reply limit stays seconds away from a busy machine.
    setTimeScale(0.1);
    setEngineHost(mainProgramEngineHost());
    bindEnginePrompts();
    mailingNumber = StoredMailing::create(StoredMailing::recipients(3));
    state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
    state.currentMailing = std::make_unique<clsListMgr>();
    state.settings.MailServer = QStringLiteral("127.0.0.1");
    setProgramState(&state);
    useServer(server.port());
    // The console callback reads `mailings`, which is only created after the window.
    window = std::make_unique<mdiMain>([this](QMdiSubWindow *behind) { mailings->showConsole(behind); });
    // No list or message window is opened here.
    mailings = std::make_unique<MailingCommands>(
        *window, wizard, [](const QString &) {}, [](const QString &, const QString &) {});
    registerMailingCommands(*mailings, *window);
}

void ConsoleSendTest::TearDown()
{
    // `mailings` holds a reference to `*window`, so it must go first.
    mailings.reset();
    window.reset();
    setProgramState(nullptr);
    setTimeScale(1.0);
}

void ConsoleSendTest::sendFromConsole()
{
    // A failed ASSERT_GE only returns from this method, so the send is skipped.
    const int row = console().outline().FindRowByMailingID(mailingNumber);
    ASSERT_GE(row, 0);
    console().SendPlenvoxIfPossible(row);
}

void ConsoleSendTest::freshMailingOfThree()
{
    StoredMailing::writeList(StoredMailing::recipients(3));
    // This clears the counts of every MailEvent row, not just this mailing's.
    OpenSystemDatabase().execute("UPDATE MailEvent SET SentCount = 0, DateSent = NULL");
    QFile::remove(home.file("sendlog.log"));
}
