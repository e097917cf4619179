/*
 * Deletes a named set of delivery options from the store, or tells the user when no such set
 * exists.
 */
#include "mailings/deliveryoptionscommands.h"

#include "common/stores/deliveryoptionsstore.h"
#include "platform/ui/prompt.h"

void DeleteDeliveryOptions(const QString &name)
{
    DeliveryOptionsStore sets;
    if (!sets.exists(name)) {
        MsgBox(QStringLiteral("This set of delivery options does not exist."));
        return;
    }
    sets.remove(name);
}
