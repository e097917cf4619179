#include "shell/storedobjects.h"

#include "platform/ui/prompt.h"

namespace {

void notAvailable(const QString &what)
{
    MsgBox(what + QStringLiteral(" not available yet."), vbInformation);
}

// A routine whose subsystem has not set it yet: it says so and stores nothing.
template <typename... Args> std::function<void(Args...)> sayNotAvailable(const QString &what)
{
    return [what](Args...) { notAvailable(what); };
}

template <typename... Args> std::function<bool(Args...)> refuseNotAvailable(const QString &what)
{
    return [what](Args...) {
        notAvailable(what);
        return false;
    };
}

} // namespace

StoredObjectServices::StoredObjectServices()
{
    const QString messagesWhat = QStringLiteral("Message windows are");
    messages.isUntitled = [](QWidget *) { return false; };
    messages.discardUntitled = sayNotAvailable<QWidget *>(messagesWhat);
    messages.Messagesave = refuseNotAvailable<QWidget *, const QString &, const QString &, bool>(messagesWhat);
    messages.MessageSaveAs = refuseNotAvailable<QWidget *, const QString &, const QString &, bool>(messagesWhat);
    messages.OpenMessage = sayNotAvailable<const QString &>(messagesWhat);
    messages.DeleteMessage = sayNotAvailable<const QString &>(messagesWhat);
    messages.newMessage = sayNotAvailable<>(messagesWhat);

    const QString listsWhat = QStringLiteral("List windows are");
    lists.SaveList = refuseNotAvailable<const QString &, const QString &, const QString &, bool>(listsWhat);
    lists.OpenListIntoWindow = sayNotAvailable<const QString &>(listsWhat);
    lists.DeleteList = sayNotAvailable<const QString &>(listsWhat);

    const QString optionsWhat = QStringLiteral("Delivery options windows are");
    deliveryOptions.EditDeliveryOptions = sayNotAvailable<const QString &, int>(optionsWhat);
    deliveryOptions.DeleteDeliveryOptions = sayNotAvailable<const QString &>(optionsWhat);
    deliveryOptions.UpdateDeliveryOptionsInPVDisplay = [](const QString &) {};

    const QString groupsWhat = QStringLiteral("Plenvox groups are");
    groups.AddMailingGroup = refuseNotAvailable<const QString &, const QString &>(groupsWhat);
    groups.UpdateMailingGroupDescription = sayNotAvailable<const QString &, const QString &>(groupsWhat);
    groups.DeleteMailingGroup = sayNotAvailable<const QString &>(groupsWhat);
}
