#pragma once

struct ImportWizards;

// Lends the main window's contact-database import (File > Import > Contact
// Database) the import wizard: each run loads the wizard, shows it and gives
// the new list's path or a status text.
void installImportWizard(ImportWizards &wizards);
