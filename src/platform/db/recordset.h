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
// the set opens (no lock is held while it is walked); Edit and Update write
// through to the table at once. Fields are found by name
// without regard to case; Null is an invalid QVariant, Yes/No a bool, dates
// QDateTime, QDate or QTime.
class Recordset
{
  public:
    Recordset();
    ~Recordset();
    Recordset(Recordset &&) noexcept;
    Recordset &operator=(Recordset &&) noexcept;

    bool eof() const; // after the last row (or no rows)
    int recordCount() const;
    void moveNext();

    QStringList fieldNames() const;
    bool hasField(const QString &name) const;
    // The current row's value (3021 at BOF/EOF, 3265 for an unknown field).
    // During Edit, the value as set so far.
    QVariant value(const QString &name) const;
    QVariant value(int index) const;
    void edit();
    void setValue(const QString &name, const QVariant &value);
    // Saves the edited row.
    void update();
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
