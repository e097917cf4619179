/*
 * Compares the list registry with the .mdb files of the list folder, and then applies the user's
 * choices back to the registry. CompareListRegistry collects two things: registered paths that
 * have no file, and unregistered files that open as list databases. It adds a message for each
 * file that fails to open. RemoveListEntries and RegisterListFiles then drop or add the rows the
 * user checked.
 */
#include "listdb/listregistrycheck.h"

#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "listdb/listdatabase.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"

#include <QDir>
#include <QFile>

namespace {

const QString kImportCopy = QStringLiteral("Import Copy of ");

// With an empty registry no file counts as named, not even an import copy, so every list file is
// examined.
bool namedByRegistry(const QString &file, const QStringList &registered)
{
    if (registered.isEmpty())
        return false;
    if (file.startsWith(kImportCopy, Qt::CaseInsensitive))
        return true;
    return registered.contains(file, Qt::CaseInsensitive);
}

} // namespace

ListRegistryMismatch CompareListRegistry()
{
    ListRegistryMismatch result;
    QDir folder(ListFolder());
    folder.setNameFilters({QStringLiteral("*.mdb")});
    const QStringList files = folder.entryList(QDir::Files);
    const QStringList registered = ListRegistryStore().listPaths();
    for (const QString &listPath : registered) {
        // File names compare as on the system the lists came from, without regard to case.
        if (!files.contains(listPath, Qt::CaseInsensitive) && !QFile::exists(ListFolder() + listPath))
            result.missing << listPath;
    }
    for (const QString &file : files) {
        if (namedByRegistry(file, registered))
            continue;
        // Appended before the open, so a file that fails with NotADatabase stays listed beside its
        // message. A file that opens but is not a list database is taken back out.
        result.extra << file;
        try {
            Database db = Database::openToRead(folder.filePath(file));
            if (!ListEngine::IsPlenvoxDB(db))
                result.extra.removeLast();
        } catch (const VbError &e) {
            result.messages << ListMessage{QStringLiteral("Error #%1 In Synchronize Lists \n").arg(e.number()) +
                                           e.description() + QStringLiteral("\nThe database file may be damaged")};
            // Any other error stops the walk, and the files not yet reached are not examined.
            if (e.number() != JetErr::NotADatabase) {
                result.ended = true;
                return result;
            }
        }
    }
    return result;
}

void RemoveListEntries(const QStringList &checkedPaths)
{
    ListRegistryStore lists;
    for (const QString &path : checkedPaths)
        lists.removeOneByPath(path);
}

ListMessages RegisterListFiles(const QStringList &checkedFiles)
{
    ListMessages messages;
    ListRegistryStore lists;
    for (const QString &file : checkedFiles) {
        // The first ".mdb" in any letter case ends the list name, so "Club.MDB" gives "Club".
        const qsizetype mdb = file.indexOf(QLatin1String(".mdb"), 0, Qt::CaseInsensitive);
        const QString name = mdb < 0 ? file : file.left(mdb);
        try {
            lists.add(name, file, QStringLiteral("Added at startup"));
        } catch (const VbError &e) {
            // Other errors propagate, and the files added before this one stay in the registry.
            if (e.number() != JetErr::DuplicateKey)
                throw;
            messages << ListMessage{QStringLiteral("A list named '") + name + QStringLiteral("' already exists, so ") +
                                    file + QStringLiteral(" was not added.")};
        }
    }
    return messages;
}
