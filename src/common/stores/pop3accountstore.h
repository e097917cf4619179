#pragma once

#include "common/stores/systemstore.h"

#include <QString>
#include <QStringList>

#include <optional>

// One stored POP3 account. The password is kept as the account page stores it.
struct Pop3Account
{
    QString AccountID;
    QString UserName;
    QString Password;
    QString ServerName;
};

// The POP3 accounts of the mailbox processing: the rows of table POPAccounts.
class Pop3AccountStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    // The account names, in the order the table returns them.
    QStringList accountIds();
    bool contains(const QString &accountId);
    // The account; nothing when there is none (Null columns read as empty).
    std::optional<Pop3Account> find(const QString &accountId);
    // Adds an account (3022 when the name is taken).
    void add(const Pop3Account &account);
    // Rewrites an account's user name, password and host; no row, no change.
    void update(const Pop3Account &account);
    void remove(const QString &accountId);
};
