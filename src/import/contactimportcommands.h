#pragma once

#include <QString>

#include <functional>

// The import wizard as the main window's contact-database import (File >
// Import > Contact Database) runs it: each run loads the wizard, shows it
// and gives the new list's path or a status text.
std::function<QString()> contactImportWizard();
