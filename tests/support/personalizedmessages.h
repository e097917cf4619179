#pragma once

#include "common/generalprocedures.h"
#include "common/stores/deliveryoptionsstore.h"
#include "engine/clslistmgr.h"
#include "engine/mailingstart.h"
#include "engine/messagecomposer.h"

#include <QDateTime>

#include <functional>

// Opens the mailing of a list and a message with the delivery options stored
// as `optionsName` (read into `options`), selecting the addresses as a start
// does; false where it cannot be opened.
inline bool openMailing(clsListMgr &mailing, const QString &list, const QString &message, const QString &optionsName,
                        const DeliveryOptions &options)
{
    mailing.setAddrListName(list);
    mailing.setMsgName(message);
    mailing.setMailOptionsName(optionsName);
    mailing.setSelectionOptions(mailingStartFrom(options).selection);
    return mailing.InitMailingDBSupport();
}

// Prepares the composer for the open mailing's message from the delivery
// options' addresses, as a start does.
inline MessageComposer::Start prepareComposer(MessageComposer &composer, const clsListMgr &mailing,
                                              const DeliveryOptions &options, const MessageContent &content)
{
    return composer.prepare({options.From, options.ErrorsTo, options.ReplyTo, options.X_URL}, content,
                            mailing.listColumns(), SendSettings(), QDateTime::currentDateTime());
}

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
