#include "engine/clssocketcommunicator.h"

#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "engine/headerblock.h"
#include "engine/headertext.h"
#include "engine/messagefiles.h"

#include "common/addressfield.h"
#include "common/generalprocedures.h"
#include "common/settingssection.h"
#include "platform/conversions.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/vberror.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

const QString EndOfBody = QStringLiteral("\r\n.\r\n");
const QString CrLf = QStringLiteral("\r\n");
constexpr int ReplyTimeoutSeconds = 30;
constexpr int StatePollMs = 50;
// How often a list that another mailing is being sent to is tried again.
constexpr int ListWaitPollMs = 250;

// Why an address of the list is not offered to the server, given its form
// with the domain in ASCII; empty when it can go in that form.
QString unsendableReason(const QString &address, const QString &ascii)
{
    if (!IsValidEmailAddress(address) || ascii.isEmpty())
        return holdsTwoAddresses(address) ? QStringLiteral("Address holds two addresses, not sent: ")
                                          : QStringLiteral("Invalid address, not sent: ");
    // Such a local part may go only to a server that offered SMTPUTF8 and was
    // asked for it; this sender asks for no extension.
    if (!isAscii(ascii))
        return QStringLiteral("Address whose local part is not ASCII needs SMTPUTF8, which the server has not "
                              "agreed to; not sent: ");
    // RFC 5321 limits a mail path, the address in its angle brackets, to 256
    // octets: a longer one is refused by servers or cut.
    if (ascii.size() + 2 > 256)
        return QStringLiteral("Address longer than a mail server accepts, not sent: ");
    return {};
}

QString stateName(int socketstate)
{
    static const char *const names[] = {"Closed",         "Open",          "Listening",  "Connection Pending",
                                        "Resolving Host", "Host Resolved", "Connecting", "Connected",
                                        "Closing",        "Error"};
    if (socketstate < 0 || socketstate > 9)
        return {};
    return QString::fromLatin1(names[socketstate]);
}

// What the window says while a timed block's pause keeps the connection closed.
QString blockPauseStatus(const QDateTime &ends)
{
    const QString until = ends.date() == QDate::currentDate() ? formatLongTime(ends.time()) : formatGeneralDate(ends);
    return QStringLiteral("Waiting for the next block until ") + until;
}

// A command sent to the server as its send-log line.
QString commandLine(const QString &command)
{
    return QStringLiteral("C: ") + (command == EndOfBody ? QStringLiteral("<CrLf>.<CrLf>") : szTrimCRLF(command));
}

QString bracketed(const QString &address)
{
    return QLatin1Char('<') + address + QLatin1Char('>');
}

const QString LogLocation = QStringLiteral("LogSend in SMTPSocket");

// Why a start ends when its mailing was stopped while it was being set up.
const QString StoppedBeforeStart = QStringLiteral("The mailing was stopped before it started.");

// Why a running mailing ends when its user stops it.
const QString StoppedByItsUser = QStringLiteral("The mailing was stopped by its user.");

// Why a mailing ends when the server closes the connection without a reply
// that says why: its last reply ("354 go ahead") would say nothing.
const QString ServerClosedConnection = QStringLiteral("The mail server closed the connection.");

// Why a mailing ends when the server closed the connection after lastReply:
// a refusal says why in the server's words ("421 4.3.2 Shutting down"),
// whichever command it answered.
QString closedConnectionReason(const QString &lastReply)
{
    const QString reply = szTrimCRLF(lastReply).trimmed();
    const int code = reply.left(3).toInt();
    return code >= 400 && code < 600 ? reply : ServerClosedConnection;
}

// How long a run stopped at once waits for the server's answer to a message
// whose end has gone out: a session's end leaves a program a few seconds,
// and this is well within the reply limit.
constexpr qint64 MessageEndAnswerWaitMs = 5000;

// Why a mailing ends when the server leaves a command unanswered past the
// reply limit.
const QString ServerTimedOut = QStringLiteral("Server timed out.");

// The server the mailing is sent through is one the user has set: not
// blank, and not the first-run placeholder of the settings file.
bool mailServerSet(const QString &server)
{
    return !server.isEmpty() && server.compare(QLatin1String(PlaceholderMailServer), Qt::CaseInsensitive) != 0;
}

// The first address of the delivery options that a first start left for the
// user to replace, if any.
std::optional<qint32> placeholderAddress(const MailingStart &start)
{
    const std::pair<qint32, const QString &> addresses[] = {{EngineNotice::FromAddress, start.FromAddress},
                                                            {EngineNotice::ReplyToAddress, start.ReplyTo},
                                                            {EngineNotice::ErrorsToAddress, start.ErrorsTo}};
    for (const auto &[address, text] : addresses)
        if (isPlaceholderAddress(text))
            return address;
    return std::nullopt;
}

// A notice that refuses a start, as the one line of its reason.
QString noticeReason(const EngineNotice &notice)
{
    switch (notice.kind) {
    case EngineNotice::SelectionStepFailed:
        return QStringLiteral("Error %1 while selecting the addresses: %2").arg(notice.number).arg(notice.detail);
    case EngineNotice::ListNotRegistered:
        return QStringLiteral("The '%1' mailing list has been deleted from Plenvox.").arg(notice.detail);
    case EngineNotice::ListFileMissing:
        return QStringLiteral("Cannot find the list file ") + notice.detail;
    case EngineNotice::ListWithoutAddresses:
        return QStringLiteral("The list contains no email addresses.");
    case EngineNotice::SelectionUnfinished:
        return notice.detail;
    case EngineNotice::NoMatchingAddresses:
        return QStringLiteral("No addresses matched the Selection Criteria of the Delivery Options.");
    case EngineNotice::SendToFirstNone:
        return QStringLiteral("The Delivery Options send to the first 0 addresses on the list ('Send to the "
                              "first').");
    case EngineNotice::MessageNameBlank:
        return QStringLiteral("The message name is blank.");
    case EngineNotice::MessageNotFound:
        return QStringLiteral("The message ") + notice.detail + QStringLiteral(" was not found.");
    case EngineNotice::FromAddressRefused:
        return QStringLiteral("The 'From:' address of the Delivery Options is invalid.");
    case EngineNotice::ReplyToAddressRefused:
        return QStringLiteral("The 'ReplyTo:' address of the Delivery Options is invalid.");
    case EngineNotice::ErrorsToAddressRefused:
        return QStringLiteral("The 'Error-To:' address of the Delivery Options is invalid.");
    case EngineNotice::ServerNotResponding:
        return ServerTimedOut;
    case EngineNotice::FilesMissing:
        return QStringLiteral("Files of the message are missing or cannot be read: ") +
               notice.detail.split(QStringLiteral("\r\n")).join(QStringLiteral(", "));
    case EngineNotice::PicturesNotPictures:
        return QStringLiteral("Pictures of the message are not picture files: ") +
               notice.detail.split(QStringLiteral("\r\n")).join(QStringLiteral(", "));
    case EngineNotice::FilesNotRegular:
        return QStringLiteral("Files of the message are not regular files: ") +
               notice.detail.split(QStringLiteral("\r\n")).join(QStringLiteral(", "));
    case EngineNotice::ListBeingSent:
        return QStringLiteral("The list '%1' is being sent now by another mailing.").arg(notice.detail);
    case EngineNotice::MailingBeingSent:
        return QStringLiteral("This mailing (number %1, to the list '%2') is being sent now by another run of it.")
            .arg(notice.number)
            .arg(notice.detail);
    case EngineNotice::NoMailServer:
        return QStringLiteral("No mail server is set. Set it in Tools > Options, or in the delivery options '%1'.")
            .arg(notice.detail);
    case EngineNotice::RunNotKept:
        return QStringLiteral("The record of this mailing's run cannot be kept: ") + notice.detail;
    case EngineNotice::PlaceholderAddress:
        return QStringLiteral("The '%1' address of the delivery options '%2' is a placeholder. Enter your own in "
                              "step 3 of the Delivery Options wizard.")
            .arg(deliveryAddressCaption(notice.number), notice.detail);
    }
    return {};
}

} // namespace

// Runs one step of a procedure that goes on after a failing step.
template <typename Step> void clsSocketCommunicator::guarded(const QString &location, Step step)
{
    try {
        step();
    } catch (const VbError &error) {
        logEngineError(location, error.number(), error.description());
    }
}

clsSocketCommunicator::clsSocketCommunicator(clsListMgr &mailing, QObject *parent)
    : SendEngine(parent)
    , m_mailing(mailing)
    , m_waits([this] {
        emit waitsEnded();
        // A stop at once that came during a wait ends the run once the wait's
        // caller has gone on.
        if (m_running && m_pacer.stoppingAtOnce())
            QMetaObject::invokeMethod(this, &clsSocketCommunicator::abandonRun, Qt::QueuedConnection);
    })
    , m_pacer(*this, m_waits)
    , sckWirelet(std::make_unique<clsSocket>())
{
    tmrStateClock.setObjectName(QStringLiteral("tmrState"));
    m_composer.setErrorLog(this);
    m_composer.setNotices([this](const EngineNotice &notice) { tell(notice); });
    clsSocket *socket = sckWirelet.get();
    connect(socket, &clsSocket::Connected, this, &clsSocketCommunicator::sckWirelet_Connected);
    connect(socket, &clsSocket::DataRecieved, this, &clsSocketCommunicator::sckWirelet_DataRecieved);
    connect(socket, &clsSocket::Disconnected, this, &clsSocketCommunicator::sckWirelet_Disconnected);
    connect(socket, &clsSocket::Ready, this, &clsSocketCommunicator::sckWirelet_Ready);
    connect(socket, &clsSocket::SENDFrom, this, &clsSocketCommunicator::sckWirelet_SENDFrom);
    connect(socket, &clsSocket::SENDTo, this, &clsSocketCommunicator::sckWirelet_SENDTo);
    connect(socket, &clsSocket::SENDToArray, this, &clsSocketCommunicator::sckWirelet_SENDToArray);
    connect(socket, &clsSocket::SENDBody, this, &clsSocketCommunicator::sckWirelet_SENDBody);
    connect(socket, &clsSocket::SENT, this, &clsSocketCommunicator::sckWirelet_SENT);
    connect(socket, &clsSocket::SENTBlock, this, &clsSocketCommunicator::sckWirelet_SENTBlock);
    connect(socket, &clsSocket::State, this, &clsSocketCommunicator::sckWirelet_State);
    connect(socket, &clsSocket::Timeout, this, &clsSocketCommunicator::sckWirelet_Timeout);
    // Refusals and transport errors would otherwise leave the mailing waiting
    // for ever. A refused DATA refuses that one message only: the library
    // reports its recipients unsent and resets, and the mailing goes on.
    connect(socket, &clsSocket::Failure, this, [this](const QString &command, const QString &reply) {
        if (!command.startsWith(QLatin1String("DATA"), Qt::CaseInsensitive))
            abortWithReason(szTrimCRLF(reply));
    });
    connect(socket, &clsSocket::MAILADDRRejected, this,
            [this](const QVariant &reply) { abortWithReason(szTrimCRLF(reply.toString())); });
    connect(socket, &clsSocket::error, this,
            [this](short, const QString &description, const QString &) { abortWithReason(description); });

    m_answerWait.setSingleShot(true);
    connect(&m_answerWait, &QTimer::timeout, this, [this] {
        m_answerWaitOver = true;
        abandonRun();
    });
    connect(&tmrStateClock, &QTimer::timeout, this, &clsSocketCommunicator::tmrStateClock_Timer);
    tmrStateClock.setInterval(StatePollMs);
    tmrStateClock.start();
    bindEngine(*this);
}

clsSocketCommunicator::~clsSocketCommunicator()
{
    flushLog();
    tmrStateClock.stop();
    sckWirelet->disconnect(this);
    if (m_mailing.errorLog() == this) {
        m_mailing.setErrorLog(nullptr);
        m_mailing.setNotices({});
    }
    m_mailing.setCriteriaLimits({}); // its stop check asks this engine
}

void clsSocketCommunicator::logEngineError(const QString &location, int number, const QString &description)
{
    // Both programs keep the failure with the mailing's own lines as well.
    if (location != LogLocation)
        logExchange({QStringLiteral("Error %1 in %2: %3").arg(number).arg(location, logValue(description))});
    emit ErrorLogged(location, number, description);
}

void clsSocketCommunicator::tell(const EngineNotice &notice)
{
    // The first notice of a start is why it goes no further, unless the
    // system asked to end before it came (a selection it cut short).
    if (!m_running && m_startFailure.isEmpty() && stopReason().isEmpty())
        m_startFailure = noticeReason(notice);
    // A refused start has ended before its box waits for the user, who may
    // leave it overnight or never answer it (a program killed meanwhile).
    // Recorded later, the refusal would carry the total of whatever run ended
    // in the meantime (this mailing's own, sent from the other program) and
    // make that finished mailing read failed.
    if (!m_running && refusesStart(notice) && !m_startFailure.isEmpty())
        endRefusedStart(startFailure());
    show(notice);
}

bool clsSocketCommunicator::refusesStart(const EngineNotice &notice)
{
    return notice.kind != EngineNotice::SelectionStepFailed && notice.kind != EngineNotice::ServerNotResponding;
}

void clsSocketCommunicator::show(const EngineNotice &notice)
{
    WaitDepth::Scope wait(m_waits); // the program shows it and waits for the user
    emit Notice(notice);
}

bool clsSocketCommunicator::waitForBusyList(bool first)
{
    if (first) {
        const QString waiting = QStringLiteral("Waiting: the list '%1' is being sent now by another mailing; this "
                                               "mailing starts once that one ends.")
                                    .arg(m_mailing.AddrListName());
        LogSend(waiting);
        emit Mailed(waiting, false, false);
    }
    WaitDepth::Scope wait(m_waits);
    waitUntil([this] { return Stopped(); }, ListWaitPollMs);
    return !Stopped();
}

qint32 clsSocketCommunicator::sendEmailToList(const MailingStart &start)
{
    emit MailingStarted();
    m_stats = SendStatistics{};
    m_stats.start = QDateTime::currentDateTime();
    SenderAddress = start.FromAddress.trimmed();
    MailServerName = start.MailServer.trimmed();
    m_settings = start.settings;
    m_flagSends = start.bFlagSends;
    m_mailing.setSelectionOptions(start.selection);
    // The Stop button reaches a selection criterion that runs long.
    m_mailing.setCriteriaLimits({m_settings.SelectionTimeout, [this] {
                                     DoEvents();
                                     return Stopped();
                                 }});
    m_mailing.setErrorLog(this);
    m_mailing.setNotices([this](const EngineNotice &notice) { tell(notice); });
    if (engineHost().waitsForBusyList)
        m_mailing.setListWait([this](bool first) { return waitForBusyList(first); });
    m_pacer.begin(start.pacing);
    m_running = false;
    m_firstRead = true;
    m_bodyRefused = false;
    m_offered = 0;
    m_startFailure.clear();
    m_refusalEnded = false;
    m_abortReason.clear();
    clearStopReason();
    m_endAfterMessage.clear();
    m_answerWait.stop();
    m_answerWaitOver = false;
    m_endOfBodyLogged = false;
    m_inFlight.clear();
    m_pendingBody = {};
    m_composedAhead.reset();
    if (Stopped())
        return refuseStart(StoppedBeforeStart);

    LogSend(QStringLiteral("Opening Addresslist..."), true, false);
    bool listOpen = false;
    std::optional<qint32> systemDatabaseFailure;
    try {
        WaitDepth::Scope wait(m_waits); // the criterion lets the loop run
        listOpen = m_mailing.InitMailingDBSupport();
    } catch (const VbError &error) {
        logEngineError(QStringLiteral("sendEmailToList in SMTPSocket"), error.number(), error.description());
        if (!m_mailing.systemDatabaseOpen())
            systemDatabaseFailure = error.number();
    }
    if (!listOpen) {
        if (systemDatabaseFailure)
            emit SystemDatabaseUnavailable(*systemDatabaseFailure);
        return refuseStart(listOpenFailure(systemDatabaseFailure));
    }
    // Nothing is sent, or connected to, without a server the user has set.
    if (!mailServerSet(MailServerName)) {
        tell({EngineNotice::NoMailServer, m_mailing.MailOptionsName()});
        return refuseStart(m_startFailure);
    }
    // Nor from, or asking answers at, an address the user has not set.
    if (const std::optional<qint32> placeholder = placeholderAddress(start)) {
        tell({EngineNotice::PlaceholderAddress, m_mailing.MailOptionsName(), *placeholder});
        return refuseStart(m_startFailure);
    }
    if (const QString reason = startSession(start); !reason.isEmpty())
        return refuseStart(reason);
    if (!acceptInvalidFields())
        return refuseStart(QStringLiteral("The message holds invalid fields: ") +
                           m_composer.invalidFields().join(QStringLiteral(", ")));
    // Nothing left to send (every address marked) opens no session: no
    // server is held while the program says so.
    if (m_mailing.selection().isEmpty())
        return endWithNothingToSend();
    // Nothing goes out that its record could not count.
    if (const QString failure =
            keepRun(m_mailing.MailEventID(), StartDateText(m_stats.start), qint32(m_mailing.selection().size()));
        !failure.isEmpty()) {
        const EngineNotice notice{EngineNotice::RunNotKept, failure};
        tell(notice);
        return refuseStart(noticeReason(notice));
    }
    m_running = true;
    connectToServer();
    tmrStateClock.start();
    return 1;
}

QString clsSocketCommunicator::listOpenFailure(std::optional<qint32> systemDatabaseFailure) const
{
    // The system ending the program is why, whatever the selection or the
    // wait for a busy list was doing when it came; not when a notice had
    // refused the start already and its box was waiting for the user.
    if (!stopReason().isEmpty() && m_startFailure.isEmpty())
        return stopReason();
    if (const QString failure = startFailure(); !failure.isEmpty())
        return failure;
    if (Stopped()) // during the wait for a busy list
        return StoppedBeforeStart;
    if (systemDatabaseFailure)
        return QStringLiteral("The Plenvox database could not be opened (error %1).").arg(*systemDatabaseFailure);
    return {};
}

void clsSocketCommunicator::endRefusedStart(const QString &reason)
{
    if (std::exchange(m_refusalEnded, true))
        return;
    const QString line =
        QStringLiteral("Reason: ") + (reason.isEmpty() ? QStringLiteral("The mailing could not be started.") : reason);
    emit Mailed(line, false, false);
    m_stats.end = QDateTime::currentDateTime();
    // Recorded before the log's end block, which tells a watcher it is all
    // done.
    if (m_mailing.systemDatabaseOpen()) // else the mailing's row cannot be reached either
        reportOutcome(MailingOutcome::Failed, reason);
    LogSend(line, false, true);
}

QString clsSocketCommunicator::startFailure() const
{
    return m_mailing.selectionFailure().isEmpty() ? m_startFailure : m_mailing.selectionFailure();
}

qint32 clsSocketCommunicator::refuseStart(const QString &reason)
{
    endRefusedStart(reason); // unless its notice ended it already
    // The next mailing of the run must not find this one's list open.
    guarded(QStringLiteral("sendEmailToList in SMTPSocket"), [this] { m_mailing.EndMailingDBSupport(); });
    setStopped(true);
    emit ReenableSendButton();
    return 0;
}

QString clsSocketCommunicator::startSession(const MailingStart &mailingStart)
{
    LogSend(QStringLiteral("constructing Header Information..."));
    MessageComposer::Start start = MessageComposer::Start::AddressRefused;
    try {
        const MessageContent content = messageContentFromRow(m_mailing.CurMessageRS());
        m_greeting = content.greeting;
        // Every message carries every file, or none goes out; a picture
        // reference to another kind of file (a key, a document) is a mistake
        // that would mail it to everyone. A folder, device or pipe is never
        // opened: a pipe would hold the start, and the list's lock, for ever.
        const QStringList files = messageFiles(content);
        if (const QStringList others = nonRegularFiles(files); !others.isEmpty()) {
            tell({EngineNotice::FilesNotRegular, others.join(QStringLiteral("\r\n"))});
            return m_startFailure;
        }
        if (const QStringList missing = unreadableFiles(files); !missing.isEmpty()) {
            tell({EngineNotice::FilesMissing, missing.join(QStringLiteral("\r\n"))});
            return m_startFailure;
        }
        if (const QStringList others = nonPictureFiles(messagePictures(content)); !others.isEmpty()) {
            tell({EngineNotice::PicturesNotPictures, others.join(QStringLiteral("\r\n"))});
            return m_startFailure;
        }
        start = m_composer.prepare(
            {mailingStart.FromAddress, mailingStart.ErrorsTo, mailingStart.ReplyTo, mailingStart.XURL}, content,
            m_mailing.listColumns(), m_settings, m_stats.start);
    } catch (const VbError &error) {
        logEngineError(QStringLiteral("sendEmailToList in SMTPSocket"), error.number(), error.description());
        return m_startFailure.isEmpty() ? error.description() : m_startFailure;
    }
    if (start != MessageComposer::Start::Ready)
        return m_startFailure;
    SenderAddress = m_composer.senderAddress();
    LogSend(QStringLiteral("Initializing the greeting manager..."));
    LogSend(QStringLiteral("Encoding Images..."));
    LogSend(QStringLiteral("Encoding Attachments..."));
    return {};
}

bool clsSocketCommunicator::acceptInvalidFields()
{
    const QStringList invalid = m_composer.invalidFields();
    if (invalid.isEmpty())
        return true;
    WaitDepth::Scope wait(m_waits); // the program asks the user
    return continueWithInvalidFields(invalid);
}

void clsSocketCommunicator::connectToServer()
{
    m_quitSent = false;
    sckWirelet->setCommandSet(CS_SMTP);
    sckWirelet->setPort(QString::number(m_settings.SMTPPort));
    sckWirelet->setHostName(MailServerName);
    sckWirelet->setTimeoutLength(ReplyTimeoutSeconds);
    sckWirelet->connect();
}

void clsSocketCommunicator::sckWirelet_Connected()
{
    // Once the connection has its own: none is kept from it.
    m_descriptors.hold();
    m_checkDescriptors = true;
    emit ResultString(QStringLiteral("Connected"));
    const qsizetype at = SenderAddress.indexOf(QLatin1Char('@'));
    sckWirelet->SayHELO((at < 0 ? SenderAddress : SenderAddress.mid(at + 1)).trimmed());
}

void clsSocketCommunicator::sckWirelet_Ready()
{
    if (!m_endAfterMessage.isEmpty()) {
        abortWithReason(m_endAfterMessage);
        return;
    }
    // The last message's lines are not held through a delay.
    if (m_pacer.delaysEachMessage())
        flushLog();
    if (!m_pacer.beginReady(m_offered))
        return;
    // The delay lets the loop run: the mailing may have ended meanwhile.
    if (!m_running)
        return;
    // A program that can open no more files could neither log nor record
    // what it sends next: the run ends while its end can still be written.
    // A message opens no file of its own, so asking once a tick of the state
    // clock is enough, not before each of thousands a second.
    if (QString why; std::exchange(m_checkDescriptors, false) && !m_descriptors.spareLeft(&why)) {
        abortWithReason(QStringLiteral("No more files can be opened (%1).").arg(why));
        return;
    }
    emit ResultString(QStringLiteral("Ready for send"));
    // The lines of a message are held until it is through; those of the
    // messages through go to the log together at the next tick of the state
    // clock, while the server answers, never one write for each message.
    m_holdLog = true;
    m_lastMessageLines = m_heldLog.size();
    logExchange({QStringLiteral("Ready for Send")});
    GetNewRecipient();
    if (m_composer.personalizedMode()) {
        if (CurrentAddress.contains(kEndOfList)) {
            MailingComplete();
            return;
        }
        m_inFlight = {CurrentAddress};
        sckWirelet->SendPersonalizedMessage();
        // The sender address is on its way: the recipient's row is read and
        // the message composed while the server answers it, not before it is
        // sent.
        composeAhead();
        return;
    }
    if (RecipientBlock.isEmpty() && !m_endAfterMessage.isEmpty()) {
        abortWithReason(m_endAfterMessage); // the list could not be read for the block's first recipient
        return;
    }
    if (RecipientBlock.isEmpty() || RecipientBlock.first().sAddress == kEndOfList) {
        MailingComplete();
        return;
    }
    if (RecipientBlock.last().sAddress == kEndOfList)
        RecipientBlock.removeLast();
    m_inFlight.clear();
    for (const udtAddressList &recipient : std::as_const(RecipientBlock))
        m_inFlight << recipient.sAddress;
    sckWirelet->SendGroupMessage();
}

QString clsSocketCommunicator::GetNextAddress()
{
    for (;;) {
        QString address;
        if (m_firstRead) {
            m_firstRead = false;
            address = m_mailing.GetFirstAddr();
        } else {
            address = m_mailing.GetNextAddr();
        }
        if (address == kEndOfList)
            return address;
        const QString ascii = asciiDomainAddress(address);
        if (const QString reason = unsendableReason(address, ascii); reason.isEmpty())
            return ascii;
        else
            failUnsent(address, reason);
    }
}

void clsSocketCommunicator::failUnsent(const QString &address, const QString &why)
{
    ++m_stats.totalSent;
    countFailed(address, why);
    writeHeldLines();
}

void clsSocketCommunicator::countFailed(const QString &address, const QString &why)
{
    ++m_stats.totalFailed;
    logExchange({why + logValue(address)});
    emit Mailed(QStringLiteral("To: ") + address, true, false);
    emit CounterUpdate(m_stats.totalPassed, m_stats.totalFailed);
}

void clsSocketCommunicator::failMessage(const QStringList &addresses, const QString &why)
{
    m_inFlight.clear();
    for (const QString &address : addresses)
        countFailed(address, why);
    flushLog();
    sckWirelet->SayRSET();
}

void clsSocketCommunicator::GetNewRecipient()
{
    guarded(QStringLiteral("GetNewRecipient in SMTPSocket"), [this] {
        if (m_composer.personalizedMode()) {
            CurrentAddress = GetNextAddress();
            if (CurrentAddress != kEndOfList) {
                ++m_stats.totalSent;
                ++m_offered;
            }
            if (m_settings.ServerWantsBracket)
                CurrentAddress = bracketed(CurrentAddress);
            return;
        }
        // A block size below 1 could never hold a recipient.
        const int blockSize = std::max(m_settings.GroupMailBlockSize, 1);
        RecipientBlock.clear();
        while (RecipientBlock.size() < blockSize) {
            const QString address = GetNextAddress();
            if (address == kEndOfList) {
                if (RecipientBlock.isEmpty())
                    RecipientBlock.append({kEndOfList, false});
                break;
            }
            // A group message reads no row: the address is looked for instead.
            bool listed = false;
            try {
                listed = m_mailing.stillListed(address);
            } catch (const VbError &error) {
                // Not a recipient who has left the list: the block goes out
                // as it stands and the mailing ends after it.
                logEngineError(QStringLiteral("GetNewRecipient in SMTPSocket"), error.number(), error.description());
                m_endAfterMessage = listUnreadable(error);
                break;
            }
            if (!listed) {
                failUnsent(address, QStringLiteral("Recipient no longer in the list, not sent: "));
                continue;
            }
            RecipientBlock.append({m_settings.ServerWantsBracket ? bracketed(address) : address, false});
            ++m_stats.totalSent;
            ++m_offered;
        }
        ToName = m_mailing.GetGroupToAddress();
    });
}

bool clsSocketCommunicator::namePersonalRecipient()
{
    bool named = false;
    guarded(QStringLiteral("GetNewRecipient in SMTPSocket"), [this, &named] {
        const QString name = m_mailing.GetPersonalName(m_greeting);
        ToName = name.trimmed().isEmpty() ? mailboxAddress(CurrentAddress) : name;
        named = true;
    });
    return named;
}

void clsSocketCommunicator::composeAhead()
{
    m_composedAhead.reset();
    // A row that could not be read or has gone is left to SENDTo, which
    // reads it again and decides as the answer comes.
    if (!namePersonalRecipient() || !m_mailing.currentRecipientListed())
        return;
    // Lines logged while composing keep their place after the MAIL FROM
    // exchange, which is logged when its answer comes.
    QStringList held = std::exchange(m_heldLog, {});
    std::optional<MimeMessage> body = GetMsgBody();
    m_composedAhead = ComposedAhead{std::move(body), std::exchange(m_heldLog, std::move(held))};
}

void clsSocketCommunicator::sckWirelet_SENDFrom()
{
    emit ResultString(QStringLiteral("Sending From"));
    sckWirelet->MessageFrom(m_settings.BracketOnFrom ? bracketed(SenderAddress) : SenderAddress);
}

// The message is composed before its recipients are named: one whose row has
// gone, or whose merge fails, is never offered.
void clsSocketCommunicator::sckWirelet_SENDTo()
{
    emit ResultString(QStringLiteral("Sending To Info"));
    CurrentRecipient = {CurrentAddress, false};
    bool listed = false;
    try {
        listed = m_mailing.currentRecipientListed();
    } catch (const VbError &error) {
        // The recipient is not offered and not counted: the mailing ends on
        // the database's error, not on a recipient who has left the list.
        logEngineError(QStringLiteral("GetNewRecipient in SMTPSocket"), error.number(), error.description());
        m_inFlight.clear();
        --m_stats.totalSent;
        --m_offered;
        abortWithReason(listUnreadable(error));
        return;
    }
    if (!listed) {
        failMessage({CurrentAddress}, QStringLiteral("Recipient no longer in the list, not sent: "));
        return;
    }
    std::optional<MimeMessage> body;
    if (m_composedAhead) {
        logExchange(m_composedAhead->logLines);
        body = std::move(m_composedAhead->body);
        m_composedAhead.reset();
    } else {
        body = GetMsgBody();
    }
    if (!body) {
        failMessage({CurrentAddress}, QStringLiteral("Message could not be composed, not sent: "));
        return;
    }
    m_pendingBody = std::move(*body);
    sckWirelet->MessageTo(CurrentRecipient);
}

void clsSocketCommunicator::sckWirelet_SENDToArray()
{
    emit ResultString(QStringLiteral("Sending To List"));
    std::optional<MimeMessage> body = GetMsgBody();
    if (!body) {
        QStringList addresses;
        for (const udtAddressList &recipient : std::as_const(RecipientBlock))
            addresses << recipient.sAddress;
        failMessage(addresses, QStringLiteral("Message could not be composed, not sent: "));
        return;
    }
    m_pendingBody = std::move(*body);
    sckWirelet->MessageToArray(RecipientBlock);
}

void clsSocketCommunicator::sckWirelet_SENDBody()
{
    emit ResultString(QStringLiteral("Sending Message Body"));
    m_bodyRefused = false;
    const MimeMessage body = std::exchange(m_pendingBody, MimeMessage());
    try {
        m_stats.countMessage(sckWirelet->MessageBody(body.text, body.tail));
    } catch (const VbError &error) {
        abortWithReason(error.description());
    }
}

std::optional<MimeMessage> clsSocketCommunicator::GetMsgBody()
{
    std::optional<MimeMessage> message;
    guarded(QStringLiteral("GetMsgBody in SMTPSocket module"), [&] {
        message = m_composer.personalizedMode() ? m_composer.personalizedMessage(m_mailing.currentRecipient(), ToName)
                                                : m_composer.groupMessage(ToName);
    });
    return message;
}

// The message's log lines are held until the next recipient is on its way.
void clsSocketCommunicator::sckWirelet_SENT(const udtAddressList &sAddr)
{
    if (!m_running) {
        flushLog();
        return;
    }
    m_inFlight.clear();
    CurrentRecipient = sAddr;
    // A message the server refused after its body did not go out.
    const bool passed = sAddr.bSent && !m_bodyRefused;
    CurrentRecipient.bSent = passed;
    recordSentMarks();
    if (passed) {
        ++m_stats.totalPassed;
    } else {
        ++m_stats.totalFailed;
        writeHeldLines();
    }
    emit Mailed(QStringLiteral("To: ") + sAddr.sAddress, true, passed);
    emit CounterUpdate(m_stats.totalPassed, m_stats.totalFailed);
    endRunStoppedAtOnce();
}

void clsSocketCommunicator::sckWirelet_SENTBlock(const QList<udtAddressList> &block)
{
    if (!m_running) {
        flushLog();
        return;
    }
    m_inFlight.clear();
    RecipientBlock = block;
    if (m_bodyRefused) {
        for (udtAddressList &recipient : RecipientBlock)
            recipient.bSent = false;
    }
    recordSentMarks();
    qint32 accepted = 0;
    for (const udtAddressList &recipient : std::as_const(RecipientBlock)) {
        emit Mailed(QStringLiteral("To: ") + recipient.sAddress, true, recipient.bSent);
        if (recipient.bSent)
            ++accepted;
    }
    m_stats.totalPassed += accepted;
    m_stats.totalFailed += qint32(RecipientBlock.size()) - accepted;
    if (accepted < RecipientBlock.size())
        writeHeldLines();
    emit CounterUpdate(m_stats.totalPassed, m_stats.totalFailed);
    endRunStoppedAtOnce();
}

bool clsSocketCommunicator::RecordSentFlags()
{
    if (!m_flagSends)
        return true;
    // Every address the server accepted is marked, each with the list's
    // wait for its lock: one mark that fails leaves the others to be tried.
    // One left unmarked would be sent again by a "not yet sent" run, so it
    // is logged by address and counted in the end block.
    bool allMarked = true;
    const auto mark = [&](QString address) {
        if (m_mailing.UpdateSuccessfulSentFlag(address))
            return;
        allMarked = false;
        ++m_stats.totalNotMarked;
        logExchange({QStringLiteral("Accepted but not marked sent: ") + logValue(address)});
    };
    if (m_composer.personalizedMode()) {
        if (CurrentRecipient.bSent)
            mark(CurrentRecipient.sAddress);
        return allMarked;
    }
    for (const udtAddressList &recipient : std::as_const(RecipientBlock)) {
        if (recipient.bSent)
            mark(recipient.sAddress);
    }
    return allMarked;
}

QString clsSocketCommunicator::listUnreadable(const VbError &error) const
{
    return QStringLiteral("The list %1 could not be read: %2").arg(m_mailing.AddrListName(), error.description());
}

void clsSocketCommunicator::recordSentMarks()
{
    // Without its marks a later "not yet sent" run would send to the same
    // people again: the mailing ends once this message is through.
    if (!RecordSentFlags())
        m_endAfterMessage = QStringLiteral("The sent mark could not be written to the list ") +
                            m_mailing.AddrListName() + QLatin1Char('.');
}

void clsSocketCommunicator::reportOutcome(MailingOutcome::End end, const QString &reason)
{
    // What was set aside for the end is needed now.
    m_descriptors.release();
    // The record counts the sent marks: they reach the disk before it.
    m_mailing.flushSentMarks();
    emit MailingEnded(
        {m_mailing.MailEventID(), end, m_stats.totalPassed, m_stats.totalFailed, StartDateText(m_stats.start), reason});
}

void clsSocketCommunicator::MailingComplete()
{
    recordCompletion(QStringLiteral("Mailing Complete. Send QUIT to Server."),
                     QStringLiteral("Mailing Complete...Sending QUIT"));
    sayQuit();
    setStopped(true);
}

qint32 clsSocketCommunicator::endWithNothingToSend()
{
    {
        WaitDepth::Scope wait(m_waits); // the program says so in a box, and may offer to change the mark
        emit NoAddresses();
    }
    recordCompletion(QStringLiteral("Mailing Complete. Nothing to send: no server was connected to."),
                     QStringLiteral("Mailing Complete...nothing to send, no server connected to"));
    setStopped(true);
    return 1;
}

void clsSocketCommunicator::recordCompletion(const QString &windowLine, const QString &logLine)
{
    m_stats.end = QDateTime::currentDateTime();
    m_running = false;
    reportOutcome(MailingOutcome::Completed, QString());
    emit MailOutComplete(m_stats.totalPassed);
    emit ReenableSendButton();
    guarded(QStringLiteral("sendEmailToList in SMTPSocket"), [this] { m_mailing.EndMailingDBSupport(); });
    emit Mailed(windowLine, false, false);
    LogSend(logLine, false, true);
}

void clsSocketCommunicator::AbortCleanup()
{
    const bool wasRunning = m_running;
    m_running = false;
    m_answerWait.stop();
    // The server never said it took the message under way: its recipients
    // are counted failed, so that the totals hold everyone sent to.
    for (const QString &address : std::exchange(m_inFlight, {}))
        countFailed(address, QStringLiteral("The mailing ended before the server took the message to: "));
    emit Mailed(QStringLiteral("***** MAILING ABORTED *****"), false, false);
    if (const QString reason = stoppedReason(); wasRunning && !reason.isEmpty()) {
        LogSend(QStringLiteral("Reason: ") + reason);
        emit Mailed(QStringLiteral("Reason: ") + reason, false, false);
    }
    m_stats.end = QDateTime::currentDateTime();
    // What the server accepted so far is recorded, once per run, before the
    // log's end block.
    if (wasRunning) {
        if (Stopped())
            reportOutcome(MailingOutcome::Stopped, QString());
        else
            reportOutcome(MailingOutcome::Failed, m_abortReason);
    }
    LogSend(QStringLiteral("Mailing Aborted...Sending Quit"), false, true);
    sayQuit();
    // A connection the server dropped stays "closing" until it is closed
    // here; a run stopped at once does not wait for the answer to its QUIT.
    if (!sckWirelet->IsConnected() || m_pacer.stoppingAtOnce()) {
        sckWirelet->DisConnect();
        emit ResultString(QStringLiteral("Disconnected"));
    }
    guarded(QStringLiteral("AbortCleanup in SMTPSocket"), [this] { m_mailing.EndMailingDBSupport(); });
    setStopped(true);
    emit ReenableSendButton();
    WaitDepth::Scope wait(m_waits);
    DoEvents();
}

QString clsSocketCommunicator::stoppedReason() const
{
    if (!Stopped() || (stopReason().isEmpty() && !m_abortReason.isEmpty()))
        return {};
    return stopReason().isEmpty() ? StoppedByItsUser : stopReason();
}

void clsSocketCommunicator::endRunAtOnce()
{
    m_pacer.stopAtOnce();
    // Past the display's loss the loop never runs again: the run ends now.
    if (displayLost()) {
        abandonRun();
        return;
    }
    // Not inside the caller's own state change.
    QMetaObject::invokeMethod(this, &clsSocketCommunicator::abandonRun, Qt::QueuedConnection);
}

void clsSocketCommunicator::abandonRun()
{
    // Past the display's loss no wait's caller goes on.
    if (!m_running || !m_pacer.stoppingAtOnce() || (m_waits.inWait() && !displayLost()))
        return;
    // The server may have taken the message whose end has gone out, whether
    // or not its answer reaches us: abandoned unmarked, it would be sent
    // again by the next run to the addresses not yet marked. Its answer is
    // waited for, a few seconds at most, and the run ends once it is in.
    if (messageEndUnanswered() && !m_answerWaitOver) {
        if (!m_answerWait.isActive()) {
            // The end of the message went out before the stop came: its line
            // comes first, and its answer's line once it is in.
            logExchange({commandLine(EndOfBody)});
            m_endOfBodyLogged = true;
            LogSend(QStringLiteral("Stopping once the mail server answers the message under way"));
            emit ResultString(QStringLiteral("Waiting for the mail server's answer"));
            m_answerWait.start(scaledInterval(MessageEndAnswerWaitMs));
        }
        if (!displayLost())
            return;
        awaitTheAnswerWithoutTheLoop();
        if (!m_running) // the answer ended the run (the server closed)
            return;
    }
    LogSend(QStringLiteral("Stopping"));
    AbortCleanup();
}

void clsSocketCommunicator::awaitTheAnswerWithoutTheLoop()
{
    const QDeadlineTimer waitEnds(std::max(m_answerWait.remainingTime(), 0));
    while (m_running && messageEndUnanswered() && !waitEnds.hasExpired() &&
           sckWirelet->WaitForReply(int(waitEnds.remainingTime()))) {
    }
    m_answerWait.stop();
}

void clsSocketCommunicator::endRunStoppedAtOnce()
{
    // The message's answer is in: a run stopped at once ends now, also when
    // the answer was a refusal, which the server's reset would follow.
    if (m_pacer.stoppingAtOnce())
        QMetaObject::invokeMethod(this, &clsSocketCommunicator::abandonRun, Qt::QueuedConnection);
}

bool clsSocketCommunicator::messageEndUnanswered() const
{
    return !m_inFlight.isEmpty() && sckWirelet->GetLastCmd() == EndOfBody && sckWirelet->IsConnected();
}

void clsSocketCommunicator::abortWithReason(const QString &reason)
{
    if (!m_running)
        return;
    // A run stopped for a reason of its own (the program's end) ends for that
    // reason alone, which AbortCleanup gives: a failure on the way out, the
    // server closing while its answer was awaited, is no second end.
    const bool stoppedForAReason = !stopReason().isEmpty();
    if (!stoppedForAReason)
        LogSend(QStringLiteral("Reason: ") + reason);
    m_abortReason = reason;
    AbortCleanup();
    if (!stoppedForAReason)
        emit Mailed(QStringLiteral("Reason: ") + reason, false, false);
}

void clsSocketCommunicator::TimeoutAndCleanup()
{
    LogSend(QStringLiteral("Server Timeout."));
    LogSend(QStringLiteral("Last Data recieved was : ") + sckWirelet->Data());
    LogSend(QStringLiteral("Last data transmitted : ") + sckWirelet->GetLastCmd());
    // The run ends, is recorded and frees its list before the box tells of
    // it: nobody may be there to answer it (a run stopped and left), and
    // another sender may be waiting for the list.
    m_abortReason = ServerTimedOut;
    LogSend(QStringLiteral("Reason: ") + m_abortReason);
    AbortCleanup();
    emit Mailed(ServerTimedOut, false, false);
    show({EngineNotice::ServerNotResponding});
}

void clsSocketCommunicator::sckWirelet_DataRecieved(const QString &sCMD, const QString &sResponse)
{
    if (sCMD == EndOfBody)
        m_bodyRefused = !sResponse.startsWith(QLatin1String("250"));
    const QString answer = QStringLiteral("S: ") + szTrimCRLF(sResponse);
    if (sCMD == EndOfBody && std::exchange(m_endOfBodyLogged, false))
        logExchange({answer});
    else
        logExchange({commandLine(sCMD), answer});
}

void clsSocketCommunicator::sckWirelet_Disconnected()
{
    const QDateTime pauseEnds = m_pacer.blockPauseEnds();
    emit ResultString(pauseEnds.isValid() ? blockPauseStatus(pauseEnds) : QStringLiteral("Disconnected"));
}

void clsSocketCommunicator::sckWirelet_State(int socketstate)
{
    // The server closed a conversation that this side did not end, also
    // after a Stop or a Pause that waited for its answer to a message.
    if (socketstate == sckClosing && m_running && !m_quitSent && !sckWirelet->IsConnected())
        abortWithReason(closedConnectionReason(sckWirelet->Data()));
    emit sckState(stateName(socketstate));
}

void clsSocketCommunicator::sckWirelet_Timeout(const QString &)
{
    if (m_running)
        TimeoutAndCleanup();
}

void clsSocketCommunicator::tmrStateClock_Timer()
{
    sckWirelet->SocketState();
    writeHeldLog(std::exchange(m_lastMessageLines, 0));
    m_checkDescriptors = true;
}

void clsSocketCommunicator::logExchange(const QStringList &lines)
{
    m_heldLog += lines;
    if (!m_holdLog)
        flushLog();
}

void clsSocketCommunicator::writeLog(const QStringList &lines)
{
    m_heldLog += lines;
    flushLog();
}

void clsSocketCommunicator::flushLog()
{
    m_holdLog = false;
    writeHeldLines();
}

void clsSocketCommunicator::writeHeldLines()
{
    m_lastMessageLines = 0;
    writeHeldLog(m_heldLog.size());
}

void clsSocketCommunicator::writeHeldLog(qsizetype count)
{
    count = std::min(count, m_heldLog.size());
    if (count == 0)
        return;
    const bool written = m_log.writeLines(count == m_heldLog.size() ? m_heldLog : m_heldLog.first(count));
    m_heldLog.remove(0, count);
    if (!written)
        logEngineError(LogLocation, 0, QStringLiteral("The send log cannot be written."));
}

void clsSocketCommunicator::LogSend(const QString &SendStr, bool bStartMailing, bool bEndMailing)
{
    QStringList lines;
    if (bStartMailing) {
        SendLogMailing heading{m_mailing.Plenvox(),
                               m_mailing.MsgName(),
                               m_mailing.AddrListName(),
                               m_mailing.MailOptionsName(),
                               MailServerName,
                               m_settings.SMTPPort,
                               SenderAddress,
                               engineHost().productVersion};
        lines << sendLogStartBlock(heading, m_stats.start);
    }
    lines << logValue(szTrimCRLF(SendStr));
    if (bEndMailing)
        lines << sendLogEndBlock(m_stats);
    writeLog(lines);
    if (bEndMailing) {
        for (const QString &line : sendStatisticsLines(m_stats))
            emit Mailed(line, false, false);
    }
}

void clsSocketCommunicator::sayQuit()
{
    m_quitSent = true;
    sckWirelet->SayQUIT();
}

void clsSocketCommunicator::reconnect()
{
    connectToServer();
}
