#include "mailings/mailingresults.h"

#include "platform/db/database.h"

void addMailingResults(Database &systemDb, qint32 mailEventId, qint32 sent, qint32 failed, const QString &dateSent)
{
    systemDb.execute(QStringLiteral("UPDATE [MailEvent] SET [DateSent] = ?, [SentCount] = [SentCount] + ?, "
                                    "[SentCountFailed] = [SentCountFailed] + ? WHERE [MailEventName] = ?"),
                     {dateSent, sent, failed, mailEventId});
}
