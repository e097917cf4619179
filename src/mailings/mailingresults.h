#pragma once

#include <QString>

class Database;

// Adds the results of a send to the mailing's row of table MailEvent: the
// date sent is replaced, the accepted and refused counts are added to the
// stored ones (a count that is Null stays Null). One statement, so senders
// finishing at once each add their own counts.
void addMailingResults(Database &systemDb, qint32 mailEventId, qint32 sent, qint32 failed, const QString &dateSent);
