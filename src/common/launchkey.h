#pragma once

#include <QString>

// The launch key that the scheduler passes to the unattended sender and the
// sender checks: setting LaunchKey in section ApplicationDefaults of
// Plenvox.ini in the program folder; "PVX" when the file, the key or its
// value is missing.
QString LaunchKey();
