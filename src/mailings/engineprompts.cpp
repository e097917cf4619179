/*
 * Turns what the send engine and the socket library report into message boxes and one yes/no
 * question. showEngineNotice picks a text, buttons and title for each EngineNotice kind, filling
 * in notice.detail and notice.number where that kind uses them. refusedFiles and refusedAddress
 * give the shared layouts for refusals about files and addresses. bindEnginePrompts(engine)
 * connects one engine's Notice signal and sets its invalid-fields question. The overload with no
 * arguments registers that binding for engines made later and sends socket notices to a plain OK
 * box.
 */
#include "mailings/engineprompts.h"

#include "engine/sendengine.h"
#include "platform/ui/prompt.h"
#include "socket/clssocket.h"

namespace {

// A CR-LF pair goes between the paragraphs built here, matching the literal texts that already
// contain \r\n.
const QString kCrLf = QStringLiteral("\r\n");

// First half of all three address-refusal texts; each caller adds its own line break and the
// closing words.
const QString kCorrectIt =
    QStringLiteral("You can correct this by opening the Mail Delivery Options for this mailing and");

// Ends in a blank line and is shown with an OK button only.
const QString kServerNotResponding =
    QStringLiteral("Your mail server is not currently responding.  \r\n\r\n"
                   "This situation could be caused by:\r\n"
                   "1) A lost network or modem connection\r\n"
                   "2) An unfinished or incorrect exchange between Plenvox and the mail server\r\n"
                   "3) Having reached the limit of the mail server's message capacity or your mail quota\r\n\r\n"
                   "Note that if your mailing Delivery Options have been set to record which messages have been sent, "
                   "you can then resume this mailing, where it stopped, at a later time.\r\n\r\n"
                   "If the mail server is reaching its capacity, modify the Delivery Options to send your mail in "
                   "smaller blocks at timed intervals. \r\n\r\n");

// Every address refusal shows an exclamation icon and OK only; only the title and the text change
// from field to field.
void refusedAddress(const QString &title, const QString &text)
{
    MsgBox(text, vbExclamation | vbOKOnly, title);
}

} // namespace

// A start refused for files (of the message, or the run's own record): what
// is wrong, the files one to a line, and what to do.
void refusedFiles(const QString &what, const QString &files, const QString &remedy, const QString &title)
{
    // The layout is the fixed opening, then what, a blank line, the files, a blank line and the
    // remedy; FilesMissing, for example, passes the files named in notice.detail as files.
    MsgBox(QStringLiteral("This mailing cannot be sent.  ") + what + kCrLf + kCrLf + files + kCrLf + kCrLf + remedy,
           vbExclamation | vbOKOnly, title);
}

// Each case returns straight after its box, so each notice shows one box at most; a kind matching
// none of these cases falls out of the switch and shows nothing.
void showEngineNotice(const EngineNotice &notice)
{
    switch (notice.kind) {
    // Here number carries the error number and detail carries its text, separated by two spaces.
    case EngineNotice::SelectionStepFailed:
        MsgBox(QStringLiteral("In Open List Filtered, Error: ") + QString::number(notice.number) +
               QStringLiteral("  ") + notice.detail);
        return;
    // detail names the list that is no longer registered.
    case EngineNotice::ListNotRegistered:
        MsgBox(QStringLiteral("This mailing cannot be sent.  The '") + notice.detail +
                   QStringLiteral("' mailing list has been deleted from Plenvox.  Please either re-create this list "
                                  "or create another mailing using a valid list."),
               vbExclamation);
        return;
    // detail names what cannot be found; a bare '\n' separates the two lines here, not kCrLf.
    case EngineNotice::ListFileMissing:
        MsgBox(QStringLiteral("Cannot find ") + notice.detail + QLatin1Char('\n') +
               QStringLiteral("Please check that the file exists, or choose another list"));
        return;
    case EngineNotice::ListWithoutAddresses:
        MsgBox(QStringLiteral("This List contains no email addresses."), vbOKOnly,
               QStringLiteral("No Addresses in List"));
        return;
    // Whatever detail reports is added after a blank line, below the explanation.
    case EngineNotice::SelectionUnfinished:
        MsgBox(QStringLiteral("No messages were sent because selecting the addresses of this mailing's ") + kCrLf +
                   QStringLiteral("'Selection Criteria' did not finish.") + kCrLf + kCrLf + notice.detail,
               vbOKOnly, QStringLiteral("No Messages Sent"));
        return;
    case EngineNotice::NoMatchingAddresses:
        MsgBox(QStringLiteral("No messages were sent because there were no addresses that ") + kCrLf +
                   QStringLiteral("matched the 'Selection Criteria' in this mailing's Delivery Options.") + kCrLf +
                   kCrLf + QStringLiteral("Please review this mailing's Delivery Options before attempting to send."),
               vbOKOnly, QStringLiteral("No Messages Sent"));
        return;
    // Unlike NoMatchingAddresses, here the options themselves ask for zero addresses, so the text
    // asks for a count of 1 or more.
    case EngineNotice::SendToFirstNone:
        MsgBox(QStringLiteral("No messages were sent because this mailing's Delivery Options send to the first 0 "
                              "addresses on the list.") +
                   kCrLf + kCrLf +
                   QStringLiteral("Please enter a number of 1 or more for 'Send to the first' in the Delivery "
                                  "Options before attempting to send."),
               vbOKOnly, QStringLiteral("No Messages Sent"));
        return;
    case EngineNotice::MessageNameBlank:
        MsgBox(QStringLiteral("The message name was blank. Please recreate your mailing and try again."));
        return;
    case EngineNotice::MessageNotFound:
        MsgBox(QStringLiteral("Plenvox was unable to find the Message ") + notice.detail +
               QStringLiteral("  Please recreate your mailing and try again."));
        return;
    // The From and Errors To texts put a blank line before kCorrectIt and a bare '\n' after it;
    // the Reply To text uses a single CR-LF on each side.
    case EngineNotice::FromAddressRefused:
        refusedAddress(QStringLiteral("Invalid 'From' Address"),
                       QStringLiteral("The 'From:' address for this mailing is invalid. \r\n\r\n") + kCorrectIt +
                           QStringLiteral("\nmodifying this address."));
        return;
    case EngineNotice::ReplyToAddressRefused:
        refusedAddress(QStringLiteral("Invalid 'Reply To' Address"),
                       QStringLiteral("The 'ReplyTo:' address for this mailing is invalid\r\n") + kCorrectIt +
                           QStringLiteral("\r\nmodifying this address."));
        return;
    case EngineNotice::ErrorsToAddressRefused:
        refusedAddress(QStringLiteral("Invalid 'Errors To' Address"),
                       QStringLiteral("The 'Error-To:' address for this mailing is invalid\r\n\r\n") + kCorrectIt +
                           QStringLiteral("\nmodifying this address."));
        return;
    case EngineNotice::ServerNotResponding:
        MsgBox(kServerNotResponding, vbOKOnly, QStringLiteral("No response from Mail Server"));
        return;
    // detail holds the files, one to a line, and refusedFiles places them between the two blank
    // lines.
    case EngineNotice::FilesMissing:
        refusedFiles(QStringLiteral("These files of its message are missing or cannot be read:"), notice.detail,
                     QStringLiteral("Please attach them again, or remove them from the message, before sending."),
                     QStringLiteral("Files Missing"));
        return;
    case EngineNotice::PicturesNotPictures:
        refusedFiles(QStringLiteral("These pictures of its message are not picture files:"), notice.detail,
                     QStringLiteral("Please choose the pictures again, or remove them from the message, before "
                                    "sending."),
                     QStringLiteral("Not Pictures"));
        return;
    case EngineNotice::FilesNotRegular:
        refusedFiles(QStringLiteral("These files of its message are folders, devices or pipes, not files that can "
                                    "be sent:"),
                     notice.detail,
                     QStringLiteral("Please choose the files again, or remove them from the message, before sending."),
                     QStringLiteral("Not Files"));
        return;
    // detail names the list that is already being sent.
    case EngineNotice::ListBeingSent:
        MsgBox(QStringLiteral("This mailing cannot be sent now.  The list '") + notice.detail +
                   QStringLiteral("' is being sent now by another mailing, in this program or in the unattended "
                                  "sender.") +
                   kCrLf + kCrLf + QStringLiteral("Please send this mailing once that one has ended."),
               vbExclamation | vbOKOnly, QStringLiteral("List Being Sent"));
        return;
    // number fills %1 with the mailing's number and detail fills %2 with its list, in that order.
    case EngineNotice::MailingBeingSent:
        MsgBox(QStringLiteral("This mailing cannot be sent now.  This mailing (number %1, to the list '%2') is being "
                              "sent now, in this program or in the unattended sender.")
                       .arg(notice.number)
                       .arg(notice.detail) +
                   kCrLf + kCrLf + QStringLiteral("Its results show in Plenvox Central once that send has ended."),
               vbExclamation | vbOKOnly, QStringLiteral("Mailing Being Sent"));
        return;
    // detail names the delivery options set, which is the second place where a server can be
    // entered.
    case EngineNotice::NoMailServer:
        MsgBox(QStringLiteral("This mailing cannot be sent.  No mail server is set.") + kCrLf + kCrLf +
                   QStringLiteral("Please enter your mail server in Tools > Options, or in the delivery options '") +
                   notice.detail + QStringLiteral("'."),
               vbExclamation | vbOKOnly, QStringLiteral("No Mail Server"));
        return;
    // number picks the address's caption through deliveryAddressCaption and is also compared with
    // FromAddress: only addresses other than From get ", or leave it empty,", so the From address
    // must be filled in.
    case EngineNotice::PlaceholderAddress:
        MsgBox(QStringLiteral("This mailing cannot be sent.  The '%1' address of its delivery options '%2' is still "
                              "a placeholder that Plenvox wrote at its first start.")
                       .arg(deliveryAddressCaption(notice.number), notice.detail) +
                   kCrLf + kCrLf + QStringLiteral("Please enter your own address there") +
                   (notice.number == EngineNotice::FromAddress ? QString() : QStringLiteral(", or leave it empty,")) +
                   QStringLiteral(" in step 3 of the Delivery Options wizard (File > Open > Open Delivery Options)."),
               vbExclamation | vbOKOnly, QStringLiteral("Placeholder Address"));
        return;
    // Uses the file-refusal layout; detail names what could not be made.
    case EngineNotice::RunNotKept:
        refusedFiles(QStringLiteral("Its run cannot be recorded: the file that keeps it until it is on the "
                                    "mailing's row cannot be made."),
                     notice.detail,
                     QStringLiteral("Please make room on the disk, or make that folder one Plenvox can write, before "
                                    "sending."),
                     QStringLiteral("Run Not Recorded"));
        return;
    }
}

// Lists each invalid field on its own indented line. The result is true only for Yes; No gives
// false. An empty list leaves nothing between the heading and the question.
bool askContinueWithInvalidFields(const QStringList &invalidFields)
{
    QString prompt = QStringLiteral("The following fields were found to be invalid in your message: ") + kCrLf + kCrLf;
    for (const QString &tag : invalidFields)
        prompt += QStringLiteral("   ") + tag + kCrLf;
    prompt += kCrLf + kCrLf + QStringLiteral("Do you want to continue?");
    return MsgBox(prompt, vbYesNo, QStringLiteral("Invalid Fields")) == vbYes;
}

void bindEnginePrompts(SendEngine &engine)
{
    // The engine is also the context object, so the connection ends when the engine is destroyed.
    QObject::connect(&engine, &SendEngine::Notice, &engine, showEngineNotice);
    // The engine calls this when a message names merge fields the list lacks, and the answer
    // decides whether sending goes on.
    engine.setInvalidFieldsQuestion(askContinueWithInvalidFields);
}

void bindEnginePrompts()
{
    // Only engines made after this call are bound; an engine that already exists needs the
    // one-argument overload.
    setEngineBinding([](SendEngine &engine) { bindEnginePrompts(engine); });
    // Socket notices carry only text, so they get no title or icon, just an OK button.
    setSocketNotices([](const QString &text) { MsgBox(text, vbOKOnly); });
}
