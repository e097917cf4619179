#pragma once

#include <QString>
#include <QStringList>

// Words an end of the main program leaves for its next start, about what it
// did not keep as its user had it: nobody is there at the end to be told, and
// the end's own record in the error log is easily missed among others. The
// next start names each in the error log, once. They wait in the system
// folder, which only the program holding the program folder's lock writes
// and reads.

// Adds a word to those left for the next start; a failure is named in the
// error log.
void leaveWordForTheNextStart(const QString &word);
// The words the last end left, in order, and none from now on.
QStringList takeWordsOfTheLastEnd();
