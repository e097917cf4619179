#include "import/extractioncommands.h"

#include "import/addrmanager.h"

std::function<QString()> extractionWizard()
{
    return [] {
        AddrManager AM;
        return AM.NewListInitiate();
    };
}
