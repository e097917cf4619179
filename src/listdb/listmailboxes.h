#pragma once

#include "platform/db/database.h"

#include <QSet>
#include <QString>

#include <functional>

// The mailboxes of a list being filled, so that each is stored once in
// whichever form it comes: the letter case of any script, composed or
// decomposed letters, the domain's Unicode and "xn--" forms, a quoted local
// part (mailboxKey). A list's key column refuses by itself a plain ASCII
// address that it holds in other letter case; this finds the other forms,
// keeping the keys of the addresses that are not plain ASCII only, so a
// list of plain addresses costs it nothing.
class ListMailboxes
{
  public:
    // Whether the list holds, or is about to store, a plain ASCII address
    // equal to the one given without regard to ASCII case, as its key column
    // compares.
    using HoldsPlain = std::function<bool(const QString &plain)>;

    explicit ListMailboxes(HoldsPlain listHolds);
    // The mailboxes of a list's table as it stores them: the database stays
    // the caller's, open while this is asked.
    explicit ListMailboxes(Database &list, const QString &table = QStringLiteral("AddressList"));

    // An address the list held before it is filled further.
    void held(const QString &stored);
    // Whether the list holds the mailbox of `address` (as mailboxAddress
    // cleans it) in a form its key column does not find; if not, the mailbox
    // counts as the list's from now on.
    bool repeats(const QString &address);

  private:
    HoldsPlain m_listHolds;
    QSet<QString> m_otherForms; // the keys of the addresses held that are not plain ASCII
};
