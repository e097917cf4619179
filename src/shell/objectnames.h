#pragma once

#include <QString>

// Whether a name may name a stored message, list, set of delivery options or
// mailing group: not starting with an apostrophe, and none of " / \ ? : ; | *
// anywhere. An empty name passes this check; callers refuse it themselves.
bool IsValidObjectName(const QString &name);
