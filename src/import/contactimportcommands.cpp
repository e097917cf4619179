#include "import/contactimportcommands.h"

#include "import/frmdbimportwiz.h"
#include "listwin/importcommands.h"

void installImportWizard(ImportWizards &wizards)
{
    wizards.LoadImportWizard = [] { return LoadImportWizard(); };
}
