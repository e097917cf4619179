/*
 * Keeps the chosen source files as shared records in a list in the order added, found by an exact
 * comparison of their paths with a linear search. Add refuses a path already present, Item reads a
 * record by 1-based position or by path, and Remove drops one by path.
 */
#include "import/emailsrcfilecoll.h"

#include "platform/ui/prompt.h"
#include "platform/vberror.h"

EmailSrcFileColl::Record EmailSrcFileColl::Add(const QString &sKey)
{
    // An empty key is never found by indexOf, so records with an empty path are always accepted,
    // however many there are.
    if (!sKey.isEmpty() && contains(sKey)) {
        MsgBox(QStringLiteral("You have already selected this file. Please select another."));
        return nullptr;
    }
    auto record = std::make_shared<EmailSrcFileObj>();
    record->FilePathAndName = sKey;
    m_records.append(record);
    return record;
}

EmailSrcFileColl::Record EmailSrcFileColl::Item(int index) const
{
    if (index < 1 || index > Count())
        raiseError(VbErr::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    // Positions count from 1, so Item(1) returns m_records.at(0).
    return m_records.at(index - 1);
}

EmailSrcFileColl::Record EmailSrcFileColl::Item(const QString &key) const
{
    const qsizetype at = indexOf(key);
    if (at < 0)
        raiseError(VbErr::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    return m_records.at(at);
}

void EmailSrcFileColl::Remove(const QString &key)
{
    // The lookup through Item comes first so that an absent key raises the same error as Item(key)
    // before any removal is tried.
    Item(key);
    m_records.removeAt(indexOf(key));
}

qsizetype EmailSrcFileColl::indexOf(const QString &key) const
{
    if (key.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_records.size(); ++i)
        if (m_records.at(i)->FilePathAndName == key)
            return i;
    return -1;
}
