#include "mailings/deliveryoptionscommands.h"

#include "common/stores/deliveryoptionsstore.h"
#include "platform/ui/prompt.h"

namespace {

DeliveryOptionsWizard *g_wizard = nullptr;

bool wizardAvailable()
{
    if (g_wizard)
        return true;
    MsgBox(QStringLiteral("The delivery-options wizard is not available yet."), vbInformation);
    return false;
}

} // namespace

void setDeliveryOptionsWizard(DeliveryOptionsWizard *wizard)
{
    g_wizard = wizard;
}

void NewDeliveryOptions()
{
    if (wizardAvailable())
        g_wizard->newSet();
}

void EditDeliveryOptions(const QString &name, int page)
{
    if (wizardAvailable())
        g_wizard->editSet(name, page > 0 ? page : 0);
}

void DeleteDeliveryOptions(const QString &name)
{
    DeliveryOptionsStore sets;
    if (!sets.exists(name)) {
        MsgBox(QStringLiteral("This set of delivery options does not exist."));
        return;
    }
    sets.remove(name);
}
