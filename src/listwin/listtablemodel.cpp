#include "listwin/listtablemodel.h"

#include "common/generalprocedures.h"
#include "platform/db/jeterrors.h"
#include "platform/db/tabledef.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString kAddressList = QStringLiteral("AddressList");
const QString kAddressField = QStringLiteral("EAddress");

// Rows kept in memory before the cache starts again from the rows asked for.
constexpr int kCachedRows = 8 * ListTableModel::PageSize;

// U+FEFF draws as nothing: a value that came with a file's byte-order mark
// would look like one without it, and a value of the mark alone like an
// empty cell. The cell shows it as a mark of its own; the editor gets the
// text as stored.
QString shownText(const QString &text)
{
    constexpr QChar ByteOrderMark(0xFEFF);
    if (!text.contains(ByteOrderMark))
        return text;
    return QString(text).replace(ByteOrderMark, QStringLiteral("[U+FEFF]"));
}

} // namespace

QString rowKeyQuery(const QString &recordSource)
{
    static const QRegularExpression selectAll(QStringLiteral(R"(^\s*select\s+(?:\S+\.)?\*\s+from\s)"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tableName(QStringLiteral(R"(^\s*\[?(\w+)\]?\s*$)"));
    static const QRegularExpression orderBy(QStringLiteral(R"(\sorder\s+by\s)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // Without an order of its own a table is read in its stored order (SQLite
    // would otherwise walk the key's index).
    const QString storedOrder = QStringLiteral(" ORDER BY rowid");
    QString sql = recordSource;
    if (const QRegularExpressionMatch bare = tableName.match(sql); bare.hasMatch())
        return QStringLiteral("SELECT rowid FROM ") + quoteIdentifier(bare.captured(1)) + storedOrder;
    const QRegularExpressionMatch select = selectAll.match(sql);
    if (!select.hasMatch())
        raiseJetError(JetErr::InvalidArgument, recordSource);
    sql.replace(0, select.capturedLength(), QStringLiteral("SELECT rowid FROM "));
    return orderBy.match(sql).hasMatch() ? sql : sql.trimmed() + storedOrder;
}

ListTableModel::ListTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

ListTableModel::~ListTableModel() = default;

void ListTableModel::setDatabaseName(const QString &path)
{
    if (path != m_path)
        closeDatabase();
    m_path = path;
}

void ListTableModel::Refresh()
{
    beginResetModel();
    m_values.clear();
    m_keys.clear();
    m_columns.clear();
    try {
        if (!m_db.isOpen()) {
            m_db = Database::open(m_path);
            m_db.refuseWritesAwayFromPath();
            if (m_lockWaitNotice)
                m_db.setLockWaitNotice(m_lockWaitNotice);
        }
        m_columns = m_db.tableDef(kAddressList).columnNames();
        readKeys();
    } catch (const VbError &) {
        endResetModel();
        emit rowsChanged();
        throw;
    }
    endResetModel();
    emit rowsChanged();
}

void ListTableModel::closeDatabase()
{
    beginResetModel();
    m_db.close();
    m_keys.clear();
    m_values.clear();
    m_columns.clear();
    m_newRow.clear();
    endResetModel();
}

void ListTableModel::readKeys()
{
    m_readVersion = dataVersion();
    m_keys = keysNow();
}

// Read at SQLite's own cost: a list of many rows is read whole again each
// time another program changes one of them.
QList<qint64> ListTableModel::keysNow()
{
    return m_db.integers(rowKeyQuery(m_recordSource));
}

qint64 ListTableModel::dataVersion()
{
    return m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
}

void ListTableModel::readChanges()
{
    if (!m_db.isOpen())
        return;
    try {
        const qint64 version = dataVersion();
        if (version == m_readVersion)
            return;
        if (m_db.tableDef(kAddressList).columnNames() != m_columns) {
            Refresh(); // the columns changed: nothing is where it was
            return;
        }
        m_readVersion = version;
        const QList<qint64> keys = keysNow();
        const bool rowsChangedMeanwhile = keys != m_keys;
        // Told as a change of layout, not of values: the grid draws its rows
        // afresh, reading them anew, and leaves an open editor's text as the
        // user typed it.
        emit layoutAboutToBeChanged();
        m_values.clear();
        if (rowsChangedMeanwhile)
            moveToKeys(keys);
        emit layoutChanged();
        if (rowsChangedMeanwhile)
            emit rowsChanged();
    } catch (const VbError &) {
        // A file busy or gone now is read at the next look.
    }
}

void ListTableModel::moveToKeys(const QList<qint64> &keys)
{
    QHash<qint64, int> rowOf;
    rowOf.reserve(keys.size());
    for (int row = 0; row < keys.size(); ++row)
        rowOf.insert(keys.at(row), row);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &at : before) {
        const int row = isNewRowLine(at.row()) ? int(keys.size()) : rowOf.value(m_keys.value(at.row()), -1);
        after << (row < 0 ? QModelIndex() : createIndex(row, at.column()));
    }
    m_keys = keys;
    changePersistentIndexList(before, after);
}

bool ListTableModel::isFileMissing() const
{
    return m_db.isOpen() && !m_db.isAtItsPath();
}

int ListTableModel::addressColumn() const
{
    return int(m_columns.indexOf(kAddressField));
}

int ListTableModel::rowOfKey(qint64 key) const
{
    return int(m_keys.indexOf(key));
}

const QVariantList &ListTableModel::rowValues(int row) const
{
    static const QVariantList none;
    const qint64 key = m_keys.value(row, -1);
    if (key < 0)
        return none;
    auto found = m_values.constFind(key);
    if (found == m_values.cend()) {
        readPage(row);
        found = m_values.constFind(key);
    }
    return found == m_values.cend() ? none : *found;
}

// Reads the page of rows around `row` in one statement.
void ListTableModel::readPage(int row) const
{
    if (m_values.size() > kCachedRows)
        m_values.clear();
    const int first = row - row % PageSize;
    const int last = std::min(first + PageSize, recordCount());
    QVariantList keys;
    for (int i = first; i < last; ++i)
        keys << m_keys.at(i);
    try {
        Recordset rows = const_cast<Database &>(m_db).openRecordset(
            QStringLiteral("SELECT rowid, * FROM AddressList WHERE rowid IN (") + parameterList(int(keys.size())) +
                QLatin1Char(')'),
            keys);
        for (; !rows.eof(); rows.moveNext()) {
            QVariantList values;
            values.reserve(m_columns.size());
            for (int c = 0; c < m_columns.size(); ++c)
                values << rows.value(c + 1);
            m_values.insert(rows.value(0).toLongLong(), values);
        }
    } catch (const VbError &) {
        // A file gone from under the window shows empty cells; the next
        // Refresh reports the failure.
    }
}

QVariant ListTableModel::value(int row, int column) const
{
    if (isNewRowLine(row))
        return m_newRow.contains(column) ? QVariant(m_newRow.value(column)) : QVariant();
    return rowValues(row).value(column);
}

int ListTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_db.isOpen())
        return 0;
    return recordCount() + 1;
}

int ListTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ListTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant v = value(index.row(), index.column());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (role == Qt::DisplayRole && v.typeId() == QMetaType::QString)
        return shownText(v.toString());
    return v;
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_columns.value(section);
    return isNewRowLine(section) ? QStringLiteral("*") : QString();
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

bool ListTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    const int column = index.column();
    const QString oldText = this->value(row, column).toString();
    QString text = value.toString();
    if (text == oldText && !(isNewRowLine(row) && m_newRow.contains(column)))
        return false; // nothing changed: nothing to check or write
    if (column == addressColumn()) {
        const std::optional<QString> accepted = m_editCheck ? m_editCheck(m_path, text) : mailboxAddress(text);
        if (!accepted) {
            // An address refused as it stands (one the list holds) waits in
            // its editor to be corrected; a blank one gives the old back.
            if (text.trimmed().isEmpty())
                emit blankAddressRefused();
            else
                emit writeRefused();
            return false;
        }
        text = *accepted;
    }
    if (isNewRowLine(row)) {
        m_newRow.insert(column, text); // written when the user leaves the row
        emit dataChanged(index, index);
        return true;
    }
    if (!writeValue(row, column, text))
        return false;
    emit dataChanged(index, index);
    emit dataChangedByUser();
    return true;
}

bool ListTableModel::writeValue(int row, int column, const QString &text)
{
    return reportRefusedWrite([&] { updateValue(row, column, text); });
}

void ListTableModel::updateValue(int row, int column, const QVariant &value)
{
    const qint64 key = m_keys.value(row, -1);
    if (key < 0)
        raiseJetError(JetErr::NoCurrentRecord);
    m_values.remove(key); // read back as stored, written or not
    // A row deleted from under the grid takes no edit: the user learns it
    // rather than seeing the edit as done.
    if (m_db.execute(QStringLiteral("UPDATE AddressList SET ") + quoteIdentifier(m_columns.at(column)) +
                         QStringLiteral(" = ?1 WHERE rowid = ?2"),
                     {value, key}) == 0)
        raiseJetError(JetErr::RecordDeleted);
    emit dataChanged(index(row, column), index(row, column));
}

QSet<qint64> ListTableModel::keysWhere(const QString &condition, const QVariantList &params)
{
    const QList<qint64> keys =
        m_db.integers(QStringLiteral("SELECT rowid FROM AddressList WHERE ") + condition, params);
    return QSet<qint64>(keys.cbegin(), keys.cend());
}

bool ListTableModel::discardNewRow()
{
    if (m_newRow.isEmpty())
        return false;
    m_newRow.clear();
    const int row = recordCount();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

// The new row goes at the end of the rows until the next refresh sorts it in.
bool ListTableModel::writeNewRow()
{
    const int address = addressColumn();
    if (address < 0 || m_newRow.value(address).isEmpty())
        return false;
    qint64 key = -1;
    const bool written = reportRefusedWrite([&] { key = insertValues(m_newRow); });
    if (!written)
        return false;
    const int row = recordCount();
    beginInsertRows({}, row + 1, row + 1); // the new-row line moves down one
    m_keys.append(key);
    m_newRow.clear();
    endInsertRows();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit rowsChanged();
    emit dataChangedByUser();
    return true;
}

qint64 ListTableModel::insertValues(const QHash<int, QString> &row)
{
    QStringList names;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        names << quoteIdentifier(m_columns.at(it.key()));
        values << it.value();
    }
    m_db.execute(QStringLiteral("INSERT INTO AddressList (") + names.join(QStringLiteral(", ")) +
                     QStringLiteral(") VALUES (") + parameterList(int(values.size())) + QLatin1Char(')'),
                 values);
    return m_db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
}

void ListTableModel::appendRows(const QList<QHash<int, QString>> &rows)
{
    if (rows.isEmpty())
        return;
    QList<qint64> keys;
    keys.reserve(rows.size());
    for (const QHash<int, QString> &values : rows)
        keys << insertValues(values);
    const int first = recordCount();
    beginInsertRows({}, first, first + int(keys.size()) - 1);
    m_keys.append(keys);
    endInsertRows();
    emit rowsChanged();
}

// A write the database refuses leaves the row as it was; the user learns why.
bool ListTableModel::reportRefusedWrite(const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const VbError &e) {
        emit writeRefused();
        if (e.number() == JetErr::FileNotFound && isFileMissing())
            emit fileMissing();
        else if (e.number() == JetErr::DuplicateKey)
            MsgBox(QStringLiteral("You have tried to enter a duplicate Email address.  Please correct it or press "
                                  "escape."),
                   vbOKOnly | vbInformation);
        else
            MsgBox(e.description(), vbOKOnly | vbExclamation);
        return false;
    }
}

void ListTableModel::deleteRow(qint64 key, int rowHint)
{
    const int row = m_keys.value(rowHint, -1) == key ? rowHint : rowOfKey(key);
    if (row < 0)
        raiseJetError(JetErr::NoCurrentRecord);
    if (m_db.execute(QStringLiteral("DELETE FROM AddressList WHERE rowid = ?1"), {key}) == 0)
        raiseJetError(JetErr::NoCurrentRecord);
    beginRemoveRows({}, row, row);
    m_keys.removeAt(row);
    m_values.remove(key);
    endRemoveRows();
    emit rowsChanged();
}
