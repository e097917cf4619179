#pragma once

struct ImportWizards;

// Lends the main window's mailbox import (File > Import > Mailbox, and New
// List's "Import from a mailbox file") the address-extraction wizard: each
// run makes a new driver, shows the wizard and gives the new list's path
// or the empty text.
void installExtractionWizard(ImportWizards &wizards);
