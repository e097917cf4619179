#pragma once

#include "shell/storedobjects.h"

#include <QString>
#include <QStringList>

// Stored-object services whose routines record each call as "routine args",
// in charge while they live. A test that needs a subsystem's own routines
// puts its part in their place.
class RecordedStoredObjects
{
  public:
    RecordedStoredObjects() { setStoredObjectServices(&services); }
    ~RecordedStoredObjects() { setStoredObjectServices(nullptr); }
    RecordedStoredObjects(const RecordedStoredObjects &) = delete;
    RecordedStoredObjects &operator=(const RecordedStoredObjects &) = delete;

    QStringList calls;
    bool untitledMessage = true;
    bool stores = true; // what a save routine answers

    StoredObjectServices services{
        .messages = {.isUntitled = [this](QWidget *) { return untitledMessage; },
                     .discardUntitled = [this](QWidget *) { calls << "discardUntitled"; },
                     .Messagesave =
                         [this](QWidget *, const QString &n, const QString &d, bool r) {
                             calls << QString("Messagesave %1|%2|%3").arg(n, d).arg(r);
                             return stores;
                         },
                     .MessageSaveAs =
                         [this](QWidget *, const QString &n, const QString &d, bool r) {
                             calls << QString("MessageSaveAs %1|%2|%3").arg(n, d).arg(r);
                             return stores;
                         },
                     .OpenMessage = [this](const QString &n) { calls << "OpenMessage " + n; },
                     .DeleteMessage = [this](const QString &n) { calls << "DeleteMessage " + n; },
                     .newMessage = [this] { calls << "newMessage"; }},
        .lists = {.SaveList =
                      [this](const QString &p, const QString &n, const QString &d, bool r) {
                          calls << QString("SaveList %1|%2|%3|%4").arg(p, n, d).arg(r);
                          return stores;
                      },
                  .OpenListIntoWindow = [this](const QString &n) { calls << "OpenListIntoWindow " + n; },
                  .DeleteList = [this](const QString &n) { calls << "DeleteList " + n; }},
        .deliveryOptions = {
            .EditDeliveryOptions = [this](const QString &n,
                                          int mode) { calls << QString("Edit %1 %2").arg(n).arg(mode); },
            .DeleteDeliveryOptions = [this](const QString &n) { calls << "DeleteDeliveryOptions " + n; },
            .UpdateDeliveryOptionsInPVDisplay = [this](const QString &n) { calls << "UpdateDisplay " + n; }},
        .groups = {
            .AddMailingGroup =
                [this](const QString &n, const QString &d) {
                    calls << QString("AddMailingGroup %1|%2").arg(n, d);
                    return stores;
                },
            .UpdateMailingGroupDescription =
                [this](const QString &n, const QString &d) { calls << QString("UpdateDescription %1|%2").arg(n, d); },
            .DeleteMailingGroup = [this](const QString &n) { calls << "DeleteMailingGroup " + n; }}};
};
