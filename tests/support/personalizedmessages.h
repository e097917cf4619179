#pragma once

#include "common/generalprocedures.h"
#include "engine/clslistmgr.h"
#include "engine/messagecomposer.h"

#include <functional>

// A composed message as one text, as it goes out.
inline QString wholeText(const MimeMessage &message)
{
    QString whole = message.text;
    for (const QByteArray &piece : message.tail)
        whole += QString::fromLatin1(piece);
    return whole;
}

struct PersonalizedMessage
{
    QString address;
    QString name; // the personal name, empty when the row gives none
    MimeMessage composed;
};

// Walks the mailing's selection as the send session does: each valid address
// gets its personalised message, addressed to the personal name or, without
// one, to the address.
inline void forEachPersonalizedMessage(clsListMgr &mailing, MessageComposer &composer, const GreetingSettings &greeting,
                                       const std::function<void(const PersonalizedMessage &)> &take)
{
    for (QString address = mailing.GetFirstAddr(); address != kEndOfList; address = mailing.GetNextAddr()) {
        if (!IsValidEmailAddress(address))
            continue;
        const QString name = mailing.GetPersonalName(greeting);
        take({address, name,
              composer.personalizedMessage(mailing.currentRecipient(), name.isEmpty() ? address : name)});
    }
}
