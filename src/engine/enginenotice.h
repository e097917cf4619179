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
        NoMailServer, // neither the delivery options nor the settings name a mail server (detail: the options' name)
        RunNotKept,   // the run's record cannot be kept in the folder of runs (detail: the folder and why)
    };

    Kind kind;
    QString detail;
    qint32 number = 0;
};

// Where the engine's pieces hand their notices; none: they are dropped.
using EngineNotices = std::function<void(const EngineNotice &)>;
