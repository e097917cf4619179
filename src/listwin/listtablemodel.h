#pragma once

#include "platform/db/database.h"
#include "shell/listenginehost.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <functional>

// The rows of one list file's AddressList for a grid, and the list window's
// data control `dtaAddresstarget`. Rows are held by their row key (SQLite's
// rowid), so sorting, deleting and editing never lose track of a row; the
// keys of the whole list are read in the record source's order and the
// values in pages as the grid asks for them, so a long list opens at once.
// A line for a new row follows the last row: its values wait until the user
// leaves the row, which is then written when it has an address.
class ListTableModel : public QAbstractTableModel, public ListDataControl
{
    Q_OBJECT
  public:
    // Rows read at once when the grid reaches a row not read yet.
    static constexpr int PageSize = 256;

    // Whether an edited value may be written: the address rules ask the user
    // and answer the value to write (trimmed), or nothing to refuse it.
    using EditCheck = std::function<std::optional<QString>(const QString &path, const QString &newValue)>;

    explicit ListTableModel(QObject *parent = nullptr);
    ~ListTableModel() override;

    // ListDataControl
    QString DatabaseName() const override { return m_path; }
    void setDatabaseName(const QString &path) override;
    void setRecordSource(const QString &sql) override { m_recordSource = sql; }
    void setRecordsetType(int) override {}
    void Refresh() override;
    void closeDatabase() override;
    // Shows what other connections to the file (another program's run
    // marking rows sent, another window) committed since the rows were
    // read; nothing when they committed nothing, which costs one question to
    // the database. Rows keep their places by key, so the grid keeps its
    // current cell, its selection, its scroll place and an open editor; the
    // line for a new row keeps what was typed into it.
    void readChanges();
    void moveLastAndFirst() override {}

    bool isOpen() const { return m_db.isOpen(); }
    Database &database() { return m_db; }
    QStringList fieldNames() const { return m_columns; }
    // The index of the first field named exactly EAddress, -1 when none.
    int addressColumn() const;
    // Rows of the record set (the new-row line not counted).
    int recordCount() const { return int(m_keys.size()); }
    bool isNewRowLine(int row) const { return row == recordCount(); }
    qint64 rowKey(int row) const { return m_keys.value(row, -1); }
    // The row that holds a key now, -1 when none.
    int rowOfKey(qint64 key) const;
    // The stored value of a field, Null on the new-row line.
    QVariant value(int row, int column) const;

    void setEditCheck(EditCheck check) { m_editCheck = std::move(check); }
    // What the window shows while a write waits for another program's lock
    // on the file (see Database::setLockWaitNotice).
    void setLockWaitNotice(std::function<void(bool waiting)> notice) { m_lockWaitNotice = std::move(notice); }
    // The open file was deleted or moved from its path: the rows shown are
    // still read from it, but no write is taken (fileMissing tells a refused one).
    bool isFileMissing() const;

    // Forgets the values typed into the new-row line that are not written
    // yet; false when there were none.
    bool discardNewRow();
    // Writes the new-row line's values as a row when they hold an address.
    // False when nothing was written: no address yet, or the database refused
    // the row (the user is told); the values then wait on the line.
    bool writeNewRow();
    // Adds rows of values by column after the last row, before the new-row
    // line (no address rules), told to the grid as one insertion: a paste of
    // many rows is drawn and counted once. Raises the database's failure,
    // the rows shown as they were; the rows written before it are the
    // caller's transaction to undo.
    void appendRows(const QList<QHash<int, QString>> &rows);
    // Deletes one row by its key; `rowHint` is where the row is expected
    // (a long list is not searched then). Raises the database's failure.
    void deleteRow(qint64 key, int rowHint = -1);
    // Writes one value of a stored row as it stands (no address rules).
    // Raises the database's failure, and "Record is deleted." when the row is
    // no longer in the file; the row keeps its value then.
    void updateValue(int row, int column, const QVariant &value);
    // The keys of the rows a condition selects (values bound as ?1, ...).
    QSet<qint64> keysWhere(const QString &condition, const QVariantList &params);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

  signals:
    // The user changed a value, or the set of rows changed under the grid.
    void dataChangedByUser();
    void rowsChanged();
    // A write the user asked for was refused (the user has been told why,
    // except for a missing file, which fileMissing reports): the database
    // refused it, or the address rules refused an address as it stands.
    void writeRefused();
    // An address cell left blank was refused (the user has been told): the
    // cell keeps its old address.
    void blankAddressRefused();
    void fileMissing();

  private:
    void readKeys();
    QList<qint64> keysNow();
    // SQLite's count of the commits of other connections to the file.
    qint64 dataVersion();
    // Takes the rows as they stand now, the grid's places (current cell,
    // selection, open editor) moving with their rows' keys; within a change
    // of layout.
    void moveToKeys(const QList<qint64> &keys);
    const QVariantList &rowValues(int row) const;
    void readPage(int row) const;
    bool writeValue(int row, int column, const QString &text);
    // Inserts a row of values by column; answers its key.
    qint64 insertValues(const QHash<int, QString> &values);
    bool reportRefusedWrite(const std::function<void()> &write);

    QString m_path;
    QString m_recordSource = QStringLiteral("AddressList");
    Database m_db;
    QStringList m_columns;
    QList<qint64> m_keys;
    qint64 m_readVersion = -1; // dataVersion() when the keys were read
    mutable QHash<qint64, QVariantList> m_values;
    QHash<int, QString> m_newRow; // the new-row line's values by column
    EditCheck m_editCheck;
    std::function<void(bool)> m_lockWaitNotice;
};

// The statement that reads the row keys of a record source in its order:
// its select list becomes the row key.
QString rowKeyQuery(const QString &recordSource);
