#pragma once

#include <QString>

// The ACT! contact import: every contact of the database at `path` becomes a
// row of a new temporary list (its address from its e-mail records, its
// fields as columns); the path of the list, or the empty text when the import
// failed (the failing step has been shown and logged).
QString ImportActDatabase(const QString &path);
