#include "import/extractioncommands.h"

#include "import/addrmanager.h"
#include "listwin/importcommands.h"

void installExtractionWizard(ImportWizards &wizards)
{
    wizards.NewListInitiate = [] {
        AddrManager AM;
        return AM.NewListInitiate();
    };
}
