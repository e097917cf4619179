#pragma once

#include "listdb/sourcedriver.h"

#include <QString>

// What became of every row an import read: in the new list, set apart for
// want of a valid address or for holding two, not selected by the criterion, or left out for
// repeating an address the list held already (or refused by it otherwise),
// or left out for belonging to no contact of a contact store.
// The parts add up to the rows read. Every road that fills a list from
// outside tells its summary in these words.
struct ImportRowsAccount
{
    // What was read: the rows of a table or contact store, named by the
    // numbers its own program gives them, or the addresses found in mail,
    // which have no such numbers and are only counted.
    enum class Counted { Rows, FoundAddresses };

    Counted counted = Counted::Rows;
    qint64 read = 0;
    qint64 listed = 0;
    RowTally setApart;     // no valid address
    RowTally twoAddresses; // set apart for holding two addresses in one cell
    qint64 notSelected = 0;
    RowTally repeated;
    RowTally refused;
    RowTally withoutContact;

    qint64 setApartRows() const { return setApart.rows() + twoAddresses.rows(); }

    // What the summary tells of them, line by line; empty when nothing was
    // read.
    QString text() const;
};
