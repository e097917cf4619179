/*
 * Reads and writes rows of table POPAccounts: each method runs one statement through the store's
 * db() and binds the caller's values as parameters rather than placing them in the SQL text.
 * find() is the one reader of a single row, and contains() is built on it, so both match AccountID
 * the same way.
 */
#include "common/stores/pop3accountstore.h"

#include "common/stringfunctions.h"

namespace {

const QString AccountById = QStringLiteral("SELECT * FROM [POPAccounts] WHERE [AccountID] = ?");

} // namespace

QStringList Pop3AccountStore::accountIds()
{
    QStringList ids;
    for (Recordset rows = db().openTable(QStringLiteral("POPAccounts")); !rows.eof(); rows.moveNext())
        ids << rows.value(QStringLiteral("AccountID")).toString();
    return ids;
}

bool Pop3AccountStore::contains(const QString &accountId)
{
    return find(accountId).has_value();
}

std::optional<Pop3Account> Pop3AccountStore::find(const QString &accountId)
{
    Recordset row = db().openRecordset(AccountById, {accountId});
    if (row.eof())
        return std::nullopt;
    // A Null user name, password or server reads as an empty text, so a found account always has
    // all four fields set.
    const auto text = [&](const char *column) { return NullToString(row.value(QLatin1String(column))); };
    return Pop3Account{text("AccountID"), text("UserName"), text("Password"), text("ServerName")};
}

void Pop3AccountStore::add(const Pop3Account &account)
{
    db().execute(QStringLiteral("INSERT INTO [POPAccounts] ([AccountID], [UserName], [Password], [ServerName]) "
                                "VALUES (?, ?, ?, ?)"),
                 {account.AccountID, account.UserName, account.Password, account.ServerName});
}

void Pop3AccountStore::update(const Pop3Account &account)
{
    // The values follow the placeholders' order, so AccountID comes last for the WHERE clause and
    // is itself never rewritten.
    db().execute(QStringLiteral("UPDATE [POPAccounts] SET [UserName] = ?, [Password] = ?, [ServerName] = ? "
                                "WHERE [AccountID] = ?"),
                 {account.UserName, account.Password, account.ServerName, account.AccountID});
}

void Pop3AccountStore::remove(const QString &accountId)
{
    db().execute(QStringLiteral("DELETE FROM [POPAccounts] WHERE [AccountID] = ?"), {accountId});
}
