#include "import/contactimportcommands.h"

#include "import/frmdbimportwiz.h"

std::function<QString()> contactImportWizard()
{
    return [] { return LoadImportWizard(); };
}
