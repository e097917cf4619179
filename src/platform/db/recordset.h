#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct DbConnection;

enum class RecordsetOption {
    Trusted,  // the program's own SQL
    Criteria, // text from outside (a typed criterion): run as one statement
              // that may only read; the set still writes its rows back
};

// The rows a SELECT gave, walked like a Jet record set. The rows are read when
// the set opens (no lock is held while it is walked); AddNew, Edit, Update
// and Delete write through to the table at once. Fields are found by name
// without regard to case; Null is an invalid QVariant, Yes/No a bool, dates
// QDateTime, QDate or QTime.
class Recordset
{
  public:
    Recordset();
    ~Recordset();
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;

    bool bof() const; // before the first row (or no rows)
    bool eof() const; // after the last row (or no rows)
    int recordCount() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Position 0 .. recordCount()-1 of the current row, -1 at BOF/EOF.
    int absolutePosition() const;

    QStringList fieldNames() const;
    bool hasField(const QString &name) const;
    // The current row's value (3021 at BOF/EOF, 3265 for an unknown field).
    // During AddNew or Edit, the value as set so far.
    QVariant value(const QString &name) const;
    QVariant value(int index) const;
    // The Jet type of a field (dbText when unknown, as for an expression).
    int fieldType(const QString &name) const;

    bool updatable() const;
    void addNew();
    void edit();
    void setValue(const QString &name, const QVariant &value);
    // Saves the new or edited row; a new row is added at the end of the set
    // with the values the table gave it (counters, defaults).
    void update();
    void cancelUpdate();
    // Deletes the current row; it stays current (3167) until the next move.
    void deleteRow();
    void close();

  private:
    friend class Database;
    struct Private;
    static Recordset open(const std::shared_ptr<DbConnection> &connection, const QString &sql,
                          const QVariantList &params, RecordsetOption option);
    Private &p() const;
    std::unique_ptr<Private> d;

    void requireCurrent() const;
    int fieldIndex(const QString &name) const;
};
