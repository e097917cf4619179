#pragma once

#include "common/stores/systemstore.h"

#include <QString>

#include <optional>

// A mailing: one row of table MailEvent, joining a group, a list, a message
// and a set of delivery options.
struct Mailing
{
    qint32 MailEventName = 0; // the mailing's number
    QString PlenvoxName;      // its group
    QString ListName;
    QString MessageName;
    QString Profile; // its delivery options
    qint32 SentCount = 0;
};

// The mailings: the rows of table MailEvent.
class MailingStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    // The mailing of that number; nothing when there is none. A row whose
    // values cannot be read (a Null name) raises 94.
    std::optional<Mailing> find(qint32 mailEventName);

    // Adds the results of a send to the mailing's row: the date sent is
    // replaced, the accepted and refused counts are added to the stored ones
    // (a count that is Null stays Null). One statement, so senders finishing
    // at once each add their own counts.
    void addResults(qint32 mailEventName, qint32 sent, qint32 failed, const QString &dateSent);
};
