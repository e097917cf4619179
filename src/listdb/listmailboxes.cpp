#include "listdb/listmailboxes.h"

#include "common/generalprocedures.h"
#include "platform/db/tabledef.h"

ListMailboxes::ListMailboxes(HoldsPlain listHolds)
    : m_listHolds(std::move(listHolds))
{}

ListMailboxes::ListMailboxes(Database &list, const QString &table)
    : m_listHolds([&list, sql = QString(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + quoteIdentifier(table) +
                                        QStringLiteral(" WHERE \"EAddress\" = ?1)"))](const QString &plain) {
        return list.scalar(sql, {plain}).toBool();
    })
{}

void ListMailboxes::held(const QString &stored)
{
    if (!keysAsLowerCase(stored))
        m_otherForms.insert(mailboxKey(stored));
}

bool ListMailboxes::repeats(const QString &address)
{
    if (keysAsLowerCase(address))
        return !m_otherForms.isEmpty() && m_otherForms.contains(address.toLower());
    const QString key = mailboxKey(address);
    // A plain key ("b@xn--bcher-kva.example" of "b@bücher.example") is a
    // plain address the list may hold.
    if (m_otherForms.contains(key) || (keysAsLowerCase(key) && m_listHolds(key)))
        return true;
    m_otherForms.insert(key);
    return false;
}
