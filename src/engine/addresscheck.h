#pragma once

#include <QString>

// The address check of the mailing's sender, reply and error addresses and
// of every recipient; rejectAngleBrackets is the rule that the unattended
// sender leaves out.
bool isValidMailingAddress(const QString &address, bool rejectAngleBrackets);
