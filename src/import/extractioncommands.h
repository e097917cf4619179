#pragma once

#include <QString>

#include <functional>

// The address-extraction wizard as the main window's mailbox import (File >
// Import > Mailbox, and New List's "Import from a mailbox file") runs it:
// each run makes a new driver, shows the wizard and gives the new list's
// path or the empty text.
std::function<QString()> extractionWizard();
