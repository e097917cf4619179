#pragma once

#include "common/stores/mailingstore.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// What Date Mailed shows for a last attempt that failed at `when`.
QString failedAttemptText(const QDateTime &when);

// What the outline asks of the system database when it writes a row: does
// the row's item still exist.
class OutlineLookups
{
  public:
    virtual ~OutlineLookups() = default;
    virtual bool groupExists(const QString &name) = 0;
    virtual bool listExists(const QString &name) = 0;
    virtual bool messageExists(const QString &name) = 0;
    virtual bool mailingExists(qint32 mailEventName) = 0;
};

// The console's outline: groups (level 0), under each the lists its mailings
// use (level 1), under each list its mailings named by their message
// (level 2), kept in name order. A table model whose columns are those of
// the console's grid; colours are platform colour values (red in the low
// byte; 0x80000000 names the scroll-bar system colour, which marks a row
// whose item is gone).
class ConsoleOutline : public QAbstractTableModel
{
    Q_OBJECT

  public:
    enum Column : int {
        ColLeftMarker = 1,
        ColDeliveryOptions = 2, // hidden
        ColName = 3,
        ColMailingId = 4,
        ColDateSent = 5,
        ColTotal = 6,
        ColRightMarker = 7,
        ColumnCount = 8,
    };
    enum Level : qint16 { GroupLevel = 0, ListLevel = 1, MailingLevel = 2 };

    static constexpr quint32 White = 0xFFFFFF;
    static constexpr quint32 MissingColour = 0x80000000;
    static constexpr quint32 HighlightColour = 0x00FFFF; // yellow
    static constexpr quint32 GroupColour = 0x3300CC;
    static constexpr quint32 ListColour = 0x408040;
    static constexpr quint32 MailingColour = 0x660000;

    // The values a mailing row carries.
    struct MailingData
    {
        qint32 id = 0;
        QString dateSent; // what Date Mailed shows

        qint32 total = 0;
        QString deliveryOptions;
    };

    struct Row
    {
        qint16 level = GroupLevel;
        QString name;
        MailingData mailing; // mailing rows only
        quint32 foreColour = 0;
        quint32 backColour = White;
    };

    explicit ConsoleOutline(OutlineLookups &lookups, QObject *parent = nullptr);

    // QAbstractTableModel: rows in use; the name, Mailing ID, date and total
    // as display text; colours; the row kind's picture and the hover markers.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // "Mailing ID", "Date Mailed" and "Total Mailed" over their columns.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const Row &row(int r) const { return m_rows.at(r); }
    qint16 level(int r) const { return m_rows.at(r).level; }
    // The trimmed name of the row; empty for a row out of range.
    QString nameAt(int r) const;

    // Fills the outline from the mailings in the console's order, then adds
    // every group (with or without mailings) in its sorted place.
    void fill(const QList<Mailing> &mailings, const QStringList &groups);

    // Lookups (negative: none; in insert mode, where a new row goes).
    int FindOutlineRow(const QString &name, bool insert) const;
    int FindGroupRow(const QString &name) const { return FindOutlineRow(name, false); }
    int FindListInsertRow(const QString &group, const QString &list) const;
    int FindMailingInsertRow(const QString &group, const QString &list, const QString &message) const;
    int CountGroupRows(const QString &group) const;
    int FindRowByMailingID(qint32 id) const;
    QString GetOutlineNameAtLevel(int row, int level) const;
    bool IsOutlineRowMissing(int row) const;

    // Changes in sorted place. Each returns the row written, or -1.
    int AddMailingToDisplay(const QString &group, const QString &list, const QString &message,
                            const QString &deliveryOptions, qint32 id);
    // -1 when the group has a row already (that row is restyled).
    int AddPlenvoxToPVDisplay(const QString &group);
    // Removes the group's block.
    void removeGroupBlock(const QString &group);
    // Removes a mailing row, and its list row when it was the list's only mailing.
    void RemoveMailingRowFromDisplay(int row);
    // Restyles every row of the level whose name is the item's (any case).
    void UpdateItemInPVDisplay(const QString &name, int level);
    // A row's Date Mailed and total as the mailing's record holds them.
    void WriteSentCells(int row, const Mailing &stored);
    // Shows the stored dates and totals of the mailings listed, and orders
    // each message's mailings as they are listed (the console's order); the
    // selected mailing stays selected.
    void showStoredMailings(const QList<Mailing> &mailings);

    // Moves the rows from first on by offset: a negative offset removes as
    // many rows before first, a positive one opens a gap the caller writes.
    void MoveOutlineRows(int first, int offset);

    // Selection: the selected row (-1 none).
    int selectedRow() const { return m_selectedRow; }
    // Makes row r the selected one. A mailing row that is not missing can be
    // sent: it is highlighted.
    enum class Selection { Unchanged, NotSendable, Sendable };
    Selection OutlineRowSelected(int r);
    void DeselectOutlineRowIfPossible();
    void SetOutlineRowBackColor(int row, quint32 colour);

    // Levels shown: 0 groups only, 1 with lists, 2 everything.
    qint16 levelShown() const { return m_levelShown; }
    bool isRowShown(int row) const { return m_rows.at(row).level <= m_levelShown; }
    bool CollapseOutlineLevel();
    bool ExpandOutlineLevel();
    void ExpandOutlineAll();

    // The hover markers follow the row under the pointer.
    void setHoveredRow(int row);

  signals:
    // The rows shown changed level (collapse or expand).
    void levelChanged();

  private:
    void WriteGroupRow(int r, const QString &name);
    void WriteListRow(int r, const QString &name);
    void WriteMailingRow(int r, const QString &message, const MailingData &data);
    void restyle(int r);
    void setBack(int r, quint32 colour);
    void SetOutlineRowCount(int count);
    void rowChanged(int r);

    OutlineLookups &m_lookups;
    QList<Row> m_rows;
    qint16 m_levelShown = 0;
    int m_selectedRow = -1;
    quint32 m_savedColour = 0;
    int m_hoveredRow = -1;
};
