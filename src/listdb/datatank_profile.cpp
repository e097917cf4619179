#include "listdb/datatank.h"

#include "common/programfolders.h"
#include "listdb/listdbhost.h"
#include "platform/db/database.h"
#include "platform/ui/prompt.h"

void DataTank::VerifyDefaultProfile()
{
    Database system = Database::open(SystemDatabasePath());
    const bool found = system
                           .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Profile WHERE ProfileName = "
                                                  "'Default Delivery Options' COLLATE NOCASE)"))
                           .toBool();
    system.close();
    if (found)
        return;
    MsgBox(QStringLiteral("A default Delivery Options set was not found.  \nThe Delivery Options Wizard will now be "
                          "called so you can supply the default values needed"));
    if (ProfileWizard *wizard = listEngineHost().profileWizard()) {
        wizard->gbDefProfile = true;
        wizard->NewProfile();
        wizard->showModal();
    }
}
