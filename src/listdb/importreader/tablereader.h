#pragma once

#include "readerprotocol.h"

#include <functional>
#include <memory>

// One file opened with its library inside the reader process.

// A failure the list engine raises as the Jet error `number` (jeterrors.h).
struct ReaderFailure
{
    int number;
};

class TableReader
{
  public:
    // A row, with its number where the file numbers its rows (else 0).
    using RowSink = std::function<void(const QVariantList &row, qint64 number)>;

    virtual ~TableReader() = default;
    virtual QList<ImportReader::TableInfo> catalog() = 0;
    // Hands each row of the table to `sink`, in the file's order.
    virtual void rows(const QString &table, const RowSink &sink) = 0;
};

std::unique_ptr<TableReader> openAccessFile(const QString &path);
std::unique_ptr<TableReader> openExcelFile(const QString &path);
// One Paradox table, with the memo file beside it when there is one.
std::unique_ptr<TableReader> openParadoxFile(const QString &path);
