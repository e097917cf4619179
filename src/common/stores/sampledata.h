#pragma once

#include <QString>

// Fills a system database just made with one complete, sendable example: the
// group "Sample", the list "Sample - Formal Letter" with its list file of
// five contacts, the message "Sample - Plenvox HTML" and a mailing joining
// them with the default delivery options; puts the logo the message shows
// into Templates. Failures reach the caller; rows written before stay.
void CreateSampleData(const QString &path);

// Makes AddressLists/Sample - Formal Letter.mdb with its five contacts,
// asking before it replaces one that exists. Reports its own failures.
void CreateSampleLists();
