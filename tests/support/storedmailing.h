#pragma once

#include "support/mailingfixture.h"

#include "common/stores/errortablestore.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <utility>

// A stored mailing in the current program folder, as the unattended sender
// finds it: the group "News", the list "Customers" (file Customers.mdb, with
// a City column), the message "Autumn" (personalised, merging FirstName and
// City), the delivery options "Weekly" (marking accepted addresses SentNov5,
// server 127.0.0.1) and the MailEvent row that joins them.
namespace StoredMailing {

// count recipients r000@example.com ... with first and last names and cities.
QVector<MailingFixture::ListRow> recipients(int count);

// Makes the system database and the mailing; returns the mailing's number.
qint32 create(const QVector<MailingFixture::ListRow> &rows);
// Another mailing of the same group and message, of the list and delivery
// options named; returns its number.
qint32 addMailing(const QString &list = QStringLiteral("Customers"), const QString &options = QStringLiteral("Weekly"));
// Delivery options like "Weekly", with columns set over them.
void addOptions(const QString &name, const QVariantMap &columns);
// Replaces the list's rows.
void writeList(const QVector<MailingFixture::ListRow> &rows);
// Sets columns of the message "Autumn" and of the delivery options "Weekly".
void setMessage(const QVariantMap &columns);
void setOptions(const QVariantMap &columns);
// Writes a key of section ApplicationDefaults of Plenvox.ini.
void setSetting(const QString &key, const QString &value);
// Sends to this port (setting SMTPPort).
void useServer(quint16 port);

QString listPath();
// Address -> Sent column of the list ("" for Null).
QMap<QString, QString> sentMarks();
// The send log's text.
QString sendLog();
// The run records still waiting to be written to the mailing's row.
QStringList pendingRuns();
// The error table's failed attempts of a mailing, oldest first.
QList<ErrorRow> failedAttempts(qint32 mailingNumber);
// The mailing's SentCount and DateSent, read without writing anything.
std::pair<int, QString> record(qint32 mailingNumber);

} // namespace StoredMailing
