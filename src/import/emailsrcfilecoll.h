#pragma once

#include "import/emailsrcfileobj.h"

#include <QList>
#include <QString>

#include <memory>

// The source files of one address extraction, in the order they were
// chosen, each under its full path, so one file cannot be chosen twice.
// Paths compare exactly: on this file system two paths that differ in
// letter case name two files.
class EmailSrcFileColl
{
  public:
    using Record = std::shared_ptr<EmailSrcFileObj>;

    // A new record under the key (FilePathAndName = sKey). A key already
    // taken is refused with a message to the user: nothing is added and
    // the result is null.
    Record Add(const QString &sKey);
    // The record at a position counted from 1 (VbError 9 past the end) or
    // under a key (VbError 5 when absent).
    Record Item(int index) const;
    Record Item(const QString &key) const;
    int Count() const { return int(m_records.size()); }
    bool contains(const QString &key) const { return indexOf(key) >= 0; }
    void Remove(const QString &key);

    QList<Record>::const_iterator begin() const { return m_records.cbegin(); }
    QList<Record>::const_iterator end() const { return m_records.cend(); }

  private:
    qsizetype indexOf(const QString &key) const;

    QList<Record> m_records;
};
