#include "listdb/templistnames.h"

#include "common/programfolders.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/vberror.h"

#include <QDir>

namespace {
qint16 counter = 0;
QString current;
} // namespace

QString NextTempListName()
{
    current = dataFolder(AppNames::Temp) + QStringLiteral("NewMailingList%1.mdb").arg(counter);
    ++counter;
    return current;
}

QString CurrentTempListName()
{
    return current;
}

void ClearTempListFolder()
{
    const QDir folder(dataFolder(AppNames::Temp));
    for (const QString &name : folder.entryList({QStringLiteral("*.mdb")}, QDir::Files)) {
        try {
            Database::removeFile(folder.filePath(name));
        } catch (const VbError &) {
            // held open by another process: it goes at a later start
        }
    }
}
