#pragma once

#include "listdb/extractiontarget.h"

#include <functional>

// The address-extraction wizard as the main window's mailbox import (File >
// Import > Mailbox, and New List's "Import from a mailbox file") runs it:
// each run makes a new driver, shows the wizard and gives the new list (an
// empty path when none was built) with what became of the addresses found.
std::function<ExtractedList()> extractionWizard();
