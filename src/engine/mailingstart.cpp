/*
 * Builds a mailing's start from the stored delivery options and the send settings, copying each
 * option across and taking the mail server from the options unless it is blank.
 */
#include "engine/mailingstart.h"

#include "common/stores/deliveryoptionsstore.h"

MailingStart mailingStartFrom(const DeliveryOptions &options, const SendSettings &settings,
                              const QString &fallbackMailServer)
{
    MailingStart start;
    // A From of blanks alone becomes empty; any other is kept as typed, untrimmed.
    start.FromAddress = options.From.trimmed().isEmpty() ? QString() : options.From;
    start.ErrorsTo = options.ErrorsTo;
    start.ReplyTo = options.ReplyTo;
    start.XURL = options.X_URL;
    // Trimmed first, so a server of only blanks also falls back to fallbackMailServer.
    start.MailServer = options.SmtpServer.trimmed();
    if (start.MailServer.isEmpty())
        start.MailServer = fallbackMailServer;
    start.bFlagSends = options.bFlagSends;
    start.pacing = {options.bInsertTimeDelay, options.TimeDelay, options.bTimedBlocks, options.TimedBlockSize,
                    options.TimeIncrement};
    start.selection = {options.bSendInBlocks, options.bIfNotYetFlagged, options.SendBlockSize, options.SentFlagToCheck,
                       options.SentFlag};
    start.settings = settings;
    return start;
}
