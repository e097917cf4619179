#pragma once

#include <QString>

// The start-up check that brings every list file in AddressLists to the shape
// the system expects: every column text, the standard columns present, the
// key column required. It asks nothing and shows no message; only the main
// window's status bar shows the file being checked.

// Checks every .mdb file of the list folder.
void CheckAddressLists();

// Checks one list file. Every failing step is skipped and the check goes on;
// the result is 0, the number of the last error met, or -1 for an empty path.
qint32 VerifyAddressList(const QString &path, const QString &table = QStringLiteral("AddressList"),
                         const QString &key = QStringLiteral("EAddress"));
