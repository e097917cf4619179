#pragma once

#include <QString>

// Every list the program builds is first made in the temp folder under a
// numbered name: <program folder>/temp/NewMailingList<n>.mdb, n counting from
// 0 for each run.

// The next temporary list path; it becomes the current one. The file is
// neither made nor checked.
QString NextTempListName();
// The path NextTempListName made last (empty before the first).
QString CurrentTempListName();
// Deletes every .mdb file of the temp folder (any case of the extension);
// a file that cannot be deleted stays until the next start.
void ClearTempListFolder();
