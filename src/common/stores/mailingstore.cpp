#include "common/stores/mailingstore.h"

#include "platform/conversions.h"

std::optional<Mailing> MailingStore::find(qint32 mailEventName)
{
    Recordset row =
        db().openRecordset(QStringLiteral("SELECT * FROM [MailEvent] WHERE [MailEventName] = ?"), {mailEventName});
    if (row.eof())
        return std::nullopt;
    Mailing mailing;
    mailing.MailEventName = CLng(row.value(QStringLiteral("MailEventName")));
    mailing.SentCount = CLng(row.value(QStringLiteral("SentCount")));
    mailing.PlenvoxName = CStr(row.value(QStringLiteral("PlenvoxName")));
    mailing.ListName = CStr(row.value(QStringLiteral("ListName")));
    mailing.MessageName = CStr(row.value(QStringLiteral("MessageName")));
    mailing.Profile = CStr(row.value(QStringLiteral("Profile")));
    return mailing;
}

void MailingStore::addResults(qint32 mailEventName, qint32 sent, qint32 failed, const QString &dateSent)
{
    db().execute(QStringLiteral("UPDATE [MailEvent] SET [DateSent] = ?, [SentCount] = [SentCount] + ?, "
                                "[SentCountFailed] = [SentCountFailed] + ? WHERE [MailEventName] = ?"),
                 {dateSent, sent, failed, mailEventName});
}
