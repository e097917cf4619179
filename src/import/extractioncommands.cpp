#include "import/extractioncommands.h"

#include "import/addrmanager.h"

std::function<ExtractedList()> extractionWizard()
{
    return [] {
        AddrManager AM;
        return AM.NewListInitiate();
    };
}
