#pragma once

#include "import/dbimportwizardcontroller.h"
#include "listdb/importtypes.h"

#include <QString>

// Steps 1 to 6 of the contact-database import wizard over the text file
// people.csv in `folder`, its Email column on the address tray: Build List
// is next.
inline void walkToBuildList(DBImportWizardController &wizard, const QString &folder)
{
    using Wiz = DBImportWizardController;
    wizard.activate();
    wizard.lstDBTypes_Click(DBTEXTFILE);
    wizard.HandleImportWizardButton(Wiz::Next);
    wizard.dirSource_Click(folder);
    wizard.filSource_Click(int(wizard.browser().files().indexOf(QStringLiteral("people.csv"))));
    wizard.HandleImportWizardButton(Wiz::Next); // the table is counted
    wizard.lstTables_Click(0);
    wizard.HandleImportWizardButton(Wiz::Next);
    wizard.setCurrentField(int(wizard.lstFields().indexOf(QStringLiteral("Email"))));
    wizard.dropOnTray(Wiz::EmailTray);
    wizard.HandleImportWizardButton(Wiz::Next);
    wizard.HandleImportWizardButton(Wiz::Next);
}
