#include "listdb/datatank.h"

#include "common/stores/deliveryoptionsstore.h"
#include "listdb/listdbhost.h"
#include "platform/ui/prompt.h"

void DataTank::VerifyDefaultProfile()
{
    if (DeliveryOptionsStore().exists(QString::fromLatin1(DefaultProfileName)))
        return;
    MsgBox(QStringLiteral("A default Delivery Options set was not found.  \nThe Delivery Options Wizard will now be "
                          "called so you can supply the default values needed"));
    if (ProfileWizard *wizard = listEngineHost().profileWizard()) {
        wizard->gbDefProfile = true;
        wizard->NewProfile();
        wizard->showModal();
    }
}
