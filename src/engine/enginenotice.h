#pragma once

#include <QString>

#include <functional>

// What the engine has to tell the user about a mailing. The engine shows no
// window: its program words each notice and shows it.
struct EngineNotice
{
    enum Kind {
        SelectionStepFailed,  // a step of the selection failed (number, detail: its description); the next one runs
        ListNotRegistered,    // the mailing's list is no longer in Plenvox (detail: its name)
        ListFileMissing,      // detail: the list file's path
        ListWithoutAddresses, // the list holds no address at all
        SelectionUnfinished,  // the criterion was stopped or ran too long (detail: why)
        NoMatchingAddresses,  // the criterion selected nobody
        SendToFirstNone,      // the delivery options send to the first 0 addresses
        MessageNameBlank,
        MessageNotFound, // detail: the message's name
        FromAddressRefused,
        ReplyToAddressRefused,
        ErrorsToAddressRefused,
        ServerNotResponding,
        FilesMissing,        // files the message sends are missing or unreadable (detail: one path a line)
        PicturesNotPictures, // pictures of the message's HTML name files that are no pictures (detail: one path a line)
        FilesNotRegular,     // files the message sends are folders, devices, pipes or sockets (detail: one path a line)
        ListBeingSent,       // another mailing is being sent to the list's file now (detail: the list's name)
        MailingBeingSent,    // this mailing is being sent now by another run (detail: its list, number: the mailing)
        NoMailServer, // neither the delivery options nor the settings name a mail server (detail: the options' name)
        RunNotKept,   // the run's record cannot be kept in the folder of runs (detail: the folder and why)
        // an address of the delivery options is a first-run placeholder
        // (detail: the options' name, number: which address, a DeliveryAddress)
        PlaceholderAddress,
    };
    // The addresses of a set of delivery options that go out with a mailing.
    enum DeliveryAddress : qint32 {
        FromAddress,
        ReplyToAddress,
        ErrorsToAddress,
    };

    Kind kind;
    QString detail;
    qint32 number = 0;
};

// What the delivery-options wizard calls an address of the set.
inline QString deliveryAddressCaption(qint32 address)
{
    switch (address) {
    case EngineNotice::ReplyToAddress:
        return QStringLiteral("Reply To");
    case EngineNotice::ErrorsToAddress:
        return QStringLiteral("Errors To");
    default:
        return QStringLiteral("From");
    }
}

// Where the engine's pieces hand their notices; none: they are dropped.
using EngineNotices = std::function<void(const EngineNotice &)>;
