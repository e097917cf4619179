#pragma once

#include "common/generalprocedures.h"

#include <QHash>
#include <QString>
#include <QStringList>

// What the readings of a notice's layouts share of its addresses.

// The address of a mailbox value ("Ann Bell <ann@x.test>", "<ann@x.test>",
// "MAILER-DAEMON (Mail Delivery System)"): the one between angle brackets,
// else the value without its comments.
QString mailboxValueAddress(const QString &value);

// Addresses in the order met, each mailbox once, held by its key so that
// a notice naming thousands is read in time linear in its size.
class MailboxList
{
  public:
    bool contains(const QString &address) const
    {
        return !m_places.isEmpty() && m_places.contains(mailboxKey(address));
    }
    // Adds the address unless the list already holds that mailbox.
    void add(const QString &address)
    {
        const QString key = mailboxKey(address);
        if (!m_places.contains(key)) {
            m_places.insert(key, m_addresses.size());
            m_addresses << address;
        }
    }
    void reserve(qsizetype size)
    {
        m_addresses.reserve(size);
        m_places.reserve(size);
    }
    // Takes the mailbox out, leaving its place empty.
    void remove(const QString &address)
    {
        if (const auto place = m_places.constFind(mailboxKey(address)); place != m_places.cend()) {
            m_addresses[*place].clear();
            m_places.erase(place);
        }
    }
    QStringList addresses() const
    {
        QStringList held = m_addresses;
        held.removeAll(QString());
        return held;
    }

  private:
    QStringList m_addresses;
    QHash<QString, qsizetype> m_places;
};
