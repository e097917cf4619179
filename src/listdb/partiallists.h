#pragma once

#include <QString>

// The lists whose build was cut short, as long as the program runs: each
// list file with the words that tell how far its build got, so that a list
// kept for the user (when the program ends for the system) says it is
// partial.
namespace PartialLists {

// Marks the list file at `path`: `howFar` completes "Its build stopped
// ..." ("when the user pressed Interrupt, after row 120 of the 300 rows of
// table people#csv of /data").
void mark(const QString &path, const QString &howFar);
// Marks the lists a build made, when it stopped (stoppedAt, "row 120 of the
// 300 rows of table ...", is not empty), for cause ("when the user pressed
// Interrupt").
void markStopped(const QStringList &paths, const QString &cause, const QString &stoppedAt);
// The words of a marked list; empty for a list built whole.
QString howFar(const QString &path);

// Why a build stops at this moment: the system's request to end the
// program ("when the program was asked to end (SIGTERM)") or the user's
// ("when the user pressed Interrupt").
QString stopCause();

} // namespace PartialLists
