#pragma once

#include <QString>
#include <QStringList>

// The calls that put a file on the disk and give it its name, watched: a test
// binary linking this holds its own fsync, rename and renameat2, which the
// program's libraries reach before the C library's. They record what they are
// asked, as "fsync <path>" and "rename <from> -> <to>" (renameat2 too), and
// refuse a rename onto a path the test names, as a file system can.
namespace FileCalls {

// Starts a new record (and forgets a refused path).
void startRecording();
QStringList recorded();

// Renames onto `path` fail with EACCES until the next startRecording.
void refuseRenameOnto(const QString &path);

} // namespace FileCalls
