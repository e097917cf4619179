#pragma once

#include "common/stores/systemstore.h"

#include <QList>
#include <QString>

// One recorded failure: a row of table ErrorTable. Its number is given by the
// table; date and time stay empty.
struct ErrorRow
{
    QString ErrFunction; // where it failed
    QString ErrDescription;
    QString ErrSQLStr; // the statement that was run, if any
    QString ErrSource;
    qint32 ErrNumber = 0;
};

// The failures the scheduler records: the rows of table ErrorTable.
class ErrorTableStore : public SystemStore
{
  public:
    using SystemStore::SystemStore;

    void append(const ErrorRow &row);
    // Every row, in the order they were written.
    QList<ErrorRow> rows();
};
