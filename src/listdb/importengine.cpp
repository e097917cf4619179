// The import engine: one table of a source becomes a new list through the
// field map, rows without a valid address become placeholders, and the
// placeholders are set apart in a companion list. The list windows show the
// companion and what the import has to tell.

#include "listdb/importengine.h"

#include "common/addressfield.h"
#include "common/generalprocedures.h"
#include "common/listfile.h"
#include "listdb/listmailboxes.h"
#include "listdb/listoperations.h"
#include "listdb/listrules.h"
#include "listdb/templistnames.h"
#include "platform/db/jeterrors.h"
#include "platform/db/storedtext.h"
#include "platform/db/tabledef.h"
#include "platform/filestamp.h"
#include "platform/timescale.h"
#include "platform/usercharacters.h"
#include "platform/vberror.h"

#include <QFile>
#include <QScopedValueRollback>
#include <QStringEncoder>

#include <algorithm>

#include <sqlite3.h>

namespace {

ColumnDef textColumn(const QString &name)
{
    ColumnDef column;
    column.name = name;
    column.size = ImportTextSize;
    return column;
}

// The new list's columns: the standard ones in the import's order, then the
// extra columns of the map.
QList<ColumnDef> importColumns(const FieldMap &map)
{
    QList<ColumnDef> columns;
    for (const QString &name : StandardListColumns())
        columns << textColumn(name);
    columns[0].required = true;
    for (const QString &extra : map.extraColumns())
        columns << textColumn(extra);
    return columns;
}

QString columnList(const QStringList &names, const QString &prefix = {})
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << prefix + quoteIdentifier(name);
    return quoted.join(QLatin1String(", "));
}

const QLatin1String kPlaceholderWord("Unknown");

QString placeholderAddress(qint64 row)
{
    return kPlaceholderWord + QString::number(row);
}

// The place among the rows read that a placeholder address names.
qint64 placeholderPlace(const QString &address)
{
    return QStringView(address).mid(kPlaceholderWord.size()).toLongLong();
}

// The rows an import set apart: "Unknown" and the row number, which no real
// address matches (it has no "@").
// The range lets the address key find them without reading every row.
const QString kPlaceholderTest =
    QStringLiteral("\"EAddress\" >= 'Unknown0' AND \"EAddress\" < 'Unknown:' AND \"EAddress\" GLOB 'Unknown[0-9]*' "
                   "AND NOT \"EAddress\" GLOB 'Unknown*[^0-9]*'");

// Whether a list holds any row, at once whatever its size.
bool holdsRows(Database &db)
{
    return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"AddressList\")")).toBool();
}

// The rows of the list a criterion made, given its outcome: none when it
// made no list.
qint64 selectedRows(const QString &outcome)
{
    if (outcome.startsWith(QLatin1Char('<')))
        return 0;
    Database list = Database::open(outcome);
    const qint64 rows = list.scalar(QStringLiteral("SELECT COUNT(*) FROM \"AddressList\"")).toLongLong();
    list.close();
    return rows;
}

// The path of the companion list of rows without an address.
QString companionName(const QString &tempName)
{
    const qsizetype mdb = tempName.indexOf(QLatin1String(".mdb"), 0, Qt::CaseInsensitive);
    return (mdb < 0 ? tempName : tempName.left(mdb)) + QStringLiteral("(No Addresses).mdb");
}

// The rows of a companion list in the account, named as the source numbers
// them (a row's placeholder holds its place among the rows read): those
// whose cell held two addresses apart from those without a valid address.
void tellSetApartRows(const QString &companion, const SourceRowsOfPlaceholders &placeholders,
                      ImportRowsAccount &account)
{
    QList<qint64> places;
    Database list = Database::open(companion);
    for (Recordset rows = list.openRecordset(QStringLiteral("SELECT \"EAddress\" FROM \"AddressList\"")); !rows.eof();
         rows.moveNext())
        places << placeholderPlace(rows.value(0).toString());
    list.close();
    std::sort(places.begin(), places.end());
    account.setApart = {};
    account.twoAddresses = {};
    for (const qint64 place : std::as_const(places))
        (placeholders.twoAddresses.contains(place) ? account.twoAddresses : account.setApart)
            .add(placeholders.sourceRows.value(place, place));
}

// Closes a list the import made. A closing checkpoint that fails (a full
// disk) leaves the list whole, its last changes in its -wal, and is told in
// `messages`, naming the file.
void closeTelling(Database &db, ListMessages &messages)
{
    try {
        db.closeChecked();
    } catch (const VbError &e) {
        messages << ListMessage{e.description(), vbOKOnly | vbExclamation};
    }
}

// Moves the placeholder rows of the list into a new companion list at
// `companion`, in the order of the source's rows; how many it holds.
// Both files change in one step each: the companion is whole before the
// rows leave the list. Its closing is told in `messages`.
qint64 setPlaceholdersApart(Database &list, const QString &companion, ListMessages &messages)
{
    const TableDef def = list.tableDef(QStringLiteral("AddressList"));
    QList<ColumnDef> columns;
    for (ColumnDef column : def.columns) {
        column.required = false;
        column.allowZeroLength = true;
        column.autoIncrement = false;
        column.defaultValue.clear();
        columns << column;
    }
    Database::removeFile(companion);
    Database q = Database::create(companion);
    q.createTable(QStringLiteral("AddressList"), columns);
    q.attach(list.path(), QStringLiteral("import"));
    const QString names = columnList(def.columnNames());
    // The list's rows stand in the source's order; read through the address
    // key the test uses, they would come as text does ("Unknown10" before
    // "Unknown2").
    const qint64 kept =
        q.execute(QStringLiteral("INSERT INTO \"AddressList\" (") + names + QStringLiteral(") SELECT ") + names +
                  QStringLiteral(" FROM \"import\".\"AddressList\" WHERE ") + kPlaceholderTest +
                  QStringLiteral(" ORDER BY _rowid_"));
    q.detach(QStringLiteral("import"));
    closeTelling(q, messages);
    list.execute(QStringLiteral("DELETE FROM \"AddressList\" WHERE ") + kPlaceholderTest);
    return kept;
}

// The copy's inserts, prepared once on the new list's connection: the
// layer's statement cache would look the text up again for every row. Rows
// go in batches, one statement for many rows, which spares SQLite the
// start and end of a statement for each. The rows left out are told by
// their source rows: those whose mailbox the list already holds, in any of
// its forms, and any the list refuses otherwise.
class RowWriter
{
  public:
    RowWriter(Database &db, const QStringList &columns, int addressAt)
        : m_db(db.handle())
        , m_columns(int(columns.size()))
        , m_addressAt(addressAt)
        , m_batchRows(std::max(
              1, std::min(BatchRows, sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1) / std::max(1, m_columns))))
        , m_insert(QStringLiteral("INSERT OR IGNORE INTO \"AddressList\" (") + columnList(columns) +
                   QStringLiteral(") VALUES "))
        , m_batch(prepare(m_batchRows))
        , m_single(prepare(1))
    {}
    ~RowWriter()
    {
        sqlite3_finalize(m_batch);
        sqlite3_finalize(m_single);
        sqlite3_finalize(m_storedSince);
        sqlite3_finalize(m_holds);
    }
    RowWriter(const RowWriter &) = delete;
    RowWriter &operator=(const RowWriter &) = delete;

    // The row's values go to SQLite as UTF-8 in one buffer kept until its
    // batch is written, so they are neither copied into a text of their own
    // nor copied again by SQLite. A row whose mailbox the list holds in
    // another form is left out here, one in other ASCII case by the list's
    // key, as is a row the list refuses; a write that fails (a full disk)
    // raises.
    void write(const QStringList &values, qint64 sourceRow)
    {
        if (m_mailboxes.repeats(values.at(m_addressAt))) {
            m_repeated.add(sourceRow);
            return;
        }
        m_sourceRows << sourceRow;
        for (const QString &value : values) {
            const qsizetype at = m_utf8.size();
            m_utf8.resize(at + value.size() * 3);
            char *const end = m_encoder.appendToBuffer(m_utf8.data() + at, value);
            m_utf8.resize(end - m_utf8.constData());
            m_ends << m_utf8.size();
        }
        if (m_ends.size() == qsizetype(m_batchRows) * m_columns)
            flush();
    }

    // Writes the rows that wait for a full batch.
    void flush()
    {
        const int rows = int(m_ends.size() / m_columns);
        // A batch the list refuses is written row by row, so only the row it
        // refuses is left out.
        if (rows == m_batchRows && run(m_batch, 0, rows)) {
            const int stored = sqlite3_changes(m_db);
            if (stored < rows)
                findRepeats(rows);
            m_stored += stored;
            m_lastRowid = sqlite3_last_insert_rowid(m_db);
            clear();
            return;
        }
        for (int row = 0; row < rows; ++row) {
            if (!run(m_single, row, 1))
                m_refused.add(m_sourceRows.at(row));
            else if (sqlite3_changes(m_db) == 0)
                m_repeated.add(m_sourceRows.at(row));
            else
                ++m_stored;
        }
        m_lastRowid = sqlite3_last_insert_rowid(m_db);
        clear();
    }

    qint64 stored() const { return m_stored; }
    const RowTally &repeated() const { return m_repeated; }
    const RowTally &refused() const { return m_refused; }

  private:
    static constexpr int BatchRows = 64;

    sqlite3_stmt *prepare(int rows) const
    {
        QStringList row(m_columns, QStringLiteral("?"));
        const QString values = u'(' + row.join(QLatin1String(", ")) + u')';
        const QString sql = m_insert + QStringList(rows, values).join(QLatin1String(", "));
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *statement = nullptr;
        const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &statement, nullptr);
        if (rc != SQLITE_OK)
            raiseSqliteError(m_db, rc, sql);
        return statement;
    }

    // Writes `rows` rows from `first` on; false when the list refused one.
    bool run(sqlite3_stmt *statement, int first, int rows)
    {
        for (int i = 0; i < rows * m_columns; ++i) {
            const qsizetype value = qsizetype(first) * m_columns + i;
            const qsizetype start = value == 0 ? 0 : m_ends.at(value - 1);
            sqlite3_bind_text(statement, i + 1, m_utf8.constData() + start, int(m_ends.at(value) - start),
                              SQLITE_STATIC);
        }
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE && (rc & 0xff) != SQLITE_CONSTRAINT)
            raiseSqliteError(m_db, rc);
        return rc == SQLITE_DONE;
    }

    QByteArrayView value(int row, int column) const
    {
        const qsizetype at = qsizetype(row) * m_columns + column;
        const qsizetype start = at == 0 ? 0 : m_ends.at(at - 1);
        return QByteArrayView(m_utf8.constData() + start, m_ends.at(at) - start);
    }

    // Whether the list, or a row waiting for its batch, holds this plain
    // address in any ASCII case, as the list's key compares.
    bool holds(const QString &plain)
    {
        const QByteArray address = plain.toLatin1();
        for (qsizetype row = 0; row < m_sourceRows.size(); ++row) {
            const QByteArrayView waiting = value(int(row), m_addressAt);
            if (waiting.size() == address.size() &&
                sqlite3_strnicmp(waiting.data(), address.constData(), int(address.size())) == 0)
                return true;
        }
        if (!m_holds) {
            const QByteArray sql = "SELECT 1 FROM \"AddressList\" WHERE \"EAddress\" = ?1";
            const int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_holds, nullptr);
            if (rc != SQLITE_OK)
                raiseSqliteError(m_db, rc, QString::fromUtf8(sql));
        }
        sqlite3_bind_text(m_holds, 1, address.constData(), int(address.size()), SQLITE_STATIC);
        const int rc = sqlite3_step(m_holds);
        sqlite3_reset(m_holds);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            raiseSqliteError(m_db, rc);
        return rc == SQLITE_ROW;
    }

    // A batch stored fewer rows than it held: the key left out those whose
    // address was there already. The rows stored stand after the last row
    // before the batch, in the batch's order and with their addresses as
    // written, so each row of the batch is either the next of them or a
    // repeat (a repeat's twin in the batch is a repeat too).
    void findRepeats(int rows)
    {
        if (!m_storedSince) {
            const QByteArray sql = "SELECT \"EAddress\" FROM \"AddressList\" WHERE _rowid_ > ? ORDER BY _rowid_";
            const int rc = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &m_storedSince, nullptr);
            if (rc != SQLITE_OK)
                raiseSqliteError(m_db, rc, QString::fromUtf8(sql));
        }
        sqlite3_bind_int64(m_storedSince, 1, m_lastRowid);
        bool more = sqlite3_step(m_storedSince) == SQLITE_ROW;
        for (int row = 0; row < rows; ++row) {
            const QByteArrayView address = value(row, m_addressAt);
            const QByteArrayView stored =
                more ? QByteArrayView(static_cast<const char *>(sqlite3_column_blob(m_storedSince, 0)),
                                      sqlite3_column_bytes(m_storedSince, 0))
                     : QByteArrayView();
            if (more && stored == address)
                more = sqlite3_step(m_storedSince) == SQLITE_ROW;
            else
                m_repeated.add(m_sourceRows.at(row));
        }
        sqlite3_reset(m_storedSince);
    }

    void clear()
    {
        m_utf8.resize(0);
        m_ends.resize(0);
        m_sourceRows.resize(0);
    }

    sqlite3 *m_db;
    int m_columns;
    int m_addressAt;
    int m_batchRows;
    QString m_insert;
    sqlite3_stmt *m_batch = nullptr;
    sqlite3_stmt *m_single = nullptr;
    QByteArray m_utf8;
    QList<qsizetype> m_ends;    // where each value of the rows held ends in m_utf8
    QList<qint64> m_sourceRows; // the source's number of each row held
    sqlite3_stmt *m_storedSince = nullptr;
    sqlite3_stmt *m_holds = nullptr;
    ListMailboxes m_mailboxes{[this](const QString &plain) { return holds(plain); }};
    sqlite3_int64 m_lastRowid = 0; // the last row stored before the rows held
    qint64 m_stored = 0;
    RowTally m_repeated;
    RowTally m_refused;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
};

// Where the copy writes: the new list's columns, each filled from a source
// column or with the empty text.
struct CopyPlan
{
    QStringList targets;
    QList<int> fromIndex; // per target: the source column, -1 for the empty text
    int addressAt = -1;
    int keywordAt = -1;
};

CopyPlan planCopy(const FieldMap &map, const QString &tableName, const SourceDatabase &srcdb)
{
    CopyPlan plan;
    for (int i = 0; i < map.targets.size(); ++i) {
        const QString &source = map.sources[i];
        plan.targets << map.targets[i];
        plan.fromIndex << (source.isEmpty() ? -1 : srcdb.columnIndex(tableName, source));
    }
    plan.addressAt = int(plan.targets.indexOf(QStringLiteral("EAddress")));
    plan.keywordAt = int(plan.targets.indexOf(QStringLiteral("Keyword1")));
    return plan;
}

// The source stopped answering before its last row, or changed while it
// was read: the copy is not the table. The row reached is named unless the
// source reads ahead of its rows, whose failure names its own place, or the
// fault is a change, which lies nowhere in particular.
[[noreturn]] void raiseReadFailure(const VbError &e, const QString &tableName, const SourceDatabase &srcdb,
                                   const SourceCursor &source, qint64 rowsRead)
{
    const QString where =
        source.readsAhead() || changedWhileRead(e) ? QString() : QStringLiteral(" after row %1").arg(rowsRead);
    raiseError(e.number(), QStringLiteral("Reading table %1 of %2 failed%3: %4\r\nNo list was made.")
                               .arg(tableName, srcdb.name(), where, e.description()));
}

// The values the copy cut: to the columns' width, to the whole characters
// that fit the field's room, or inside a character longer than that room.
struct CutValues
{
    RowTally toWidth;
    RowTally toRoom;
    RowTally insideCharacter;

    void add(qint64 row, const QList<ImportKeptText::Cut> &cuts)
    {
        for (const auto &[kind, tally] :
             {std::pair{ImportKeptText::Cut::ToWidth, &toWidth}, std::pair{ImportKeptText::Cut::ToRoom, &toRoom},
              std::pair{ImportKeptText::Cut::InsideCharacter, &insideCharacter}})
            if (const qint64 values = cuts.count(kind); values > 0)
                tally->add(row, values);
    }
};

// Rows between two write-back hints: a few MB of list.
constexpr qint64 WriteBackRows = 32768;

// How a copy ended: the rows read, whether an interrupt stopped it before
// the source's end, and what became of the rows read.
struct CopyEnd
{
    qint64 rows = 0;
    bool interrupted = false;
    qint64 stored = 0;
    RowTally repeated;
    RowTally refused;
    SourceRowsOfPlaceholders setApart;
};

// Copies the source's rows into the new list until the source ends or the
// import is interrupted. The values cut go to `cut`. A source that fails
// while it is read raises, naming the table, the source and the row reached.
CopyEnd copyRows(Database &db, const CopyPlan &plan, SourceCursor &source, const QString &tableName,
                 const SourceDatabase &srcdb, ImportRun &run, CutValues &cut, std::function<CopyEnd()> &endAtOnce)
{
    if (run.copyStarts)
        run.copyStarts();
    auto interrupted = [&] { return run.cancelled && run.cancelled(); };
    qint64 n = 0;
    bool stopped = false;
    SourceRowsOfPlaceholders setApart;
    Transaction copy(db);
    RowWriter writer(db, plan.targets, plan.addressAt);
    const auto copied = [&](bool interrupted) {
        writer.flush();
        copy.commit();
        return CopyEnd{n, interrupted, writer.stored(), writer.repeated(), writer.refused(), setApart};
    };
    // Ended from inside the loop it lets run, between two rows.
    const QScopedValueRollback endsAtOnce(endAtOnce, std::function<CopyEnd()>([&] { return copied(true); }));
    while (!(stopped = interrupted())) {
        if (n % WriteBackRows == 0)
            db.startWriteBack();
        if (n % 50 == 0) {
            if (run.rowsRead)
                run.rowsRead(n);
            // The one point of the copy at which a cancel is heard.
            DoEvents();
            if ((stopped = interrupted()))
                break;
        }
        bool more = false;
        try {
            more = source.next();
        } catch (const VbError &e) {
            raiseReadFailure(e, tableName, srcdb, source, n);
        }
        if (!more)
            break;
        ++n;
        QStringList values;
        values.reserve(plan.targets.size());
        QList<ImportKeptText::Cut> cutsInRow;
        for (int i = 0; i < plan.targets.size(); ++i) {
            QString text;
            try {
                if (plan.fromIndex[i] >= 0)
                    text = sourceValueText(source.value(plan.fromIndex[i]));
            } catch (const VbError &) {
                // A value that cannot be read leaves its column empty.
            }
            if (const ImportKeptText kept = importKeptText(text); kept.cut != ImportKeptText::Cut::None) {
                text.truncate(kept.length);
                cutsInRow << kept.cut;
            }
            // A source's own broken pair (a UTF-16 file cut inside one).
            replaceLoneSurrogates(text);
            values << text;
        }
        const qint64 sourceRow = source.sourceRow();
        cut.add(sourceRow, cutsInRow);
        if (run.rowCopied)
            run.rowCopied(n);
        const QString read = values[plan.addressAt];
        if (const QString address = mailboxAddress(read); IsValidEmailAddress(address)) {
            values[plan.addressAt] = address;
        } else {
            values[plan.addressAt] = placeholderAddress(n);
            values[plan.keywordAt] = read;
            setApart.sourceRows.insert(n, sourceRow);
            if (holdsTwoAddresses(read))
                setApart.twoAddresses.insert(n);
        }
        writer.write(values, sourceRow);
    }
    return copied(stopped);
}

// Where an interrupted copy stopped: the row reached, of how many when the
// source knows without reading the table again.
QString stoppedAtText(qint64 rows, const QString &tableName, const SourceDatabase &srcdb)
{
    std::optional<qint64> inSource;
    try {
        inSource = srcdb.countedRows(tableName);
    } catch (const VbError &) {
        // Told without the count.
    }
    const QString of = inSource ? QStringLiteral(" of the %1 rows").arg(*inSource) : QString();
    return QStringLiteral("row %1%2 of table %3 of %4").arg(rows).arg(of, tableName, srcdb.name());
}

// What the import tells of some rows of a table, so the user can look at
// them.
ListMessage rowsMessage(const QString &tableName, const SourceDatabase &srcdb, const QString &told)
{
    return ListMessage{QStringLiteral("Table %1 of %2: %3").arg(tableName, srcdb.name(), told),
                       vbOKOnly | vbInformation};
}

// Rows read as Windows-1252: a file that mixes encodings may hold a line
// the rule reads wrongly.
QString windows1252RowsText(const QList<qint64> &rows)
{
    RowTally tally;
    for (const qint64 row : rows)
        tally.add(row);
    const bool one = tally.rows() == 1;
    return tally.rowsText() + (one ? QStringLiteral(" is not UTF-8 text and was read as Windows-1252.")
                                   : QStringLiteral(" are not UTF-8 text and were read as Windows-1252."));
}

// Values the list does not keep whole: how many, and in which rows.
QString valuesText(const RowTally &values, const QString &what, const QString &done)
{
    const bool one = values.values() == 1;
    return QStringLiteral("%1 %2 %3 %4 %5, in %6.")
        .arg(values.values())
        .arg(one ? QStringLiteral("value") : QStringLiteral("values"), what,
             one ? QStringLiteral("was") : QStringLiteral("were"), done, values.rowsText());
}

// What the copy did not take as the source holds it: rows read as
// Windows-1252, a declared code page not read, values cut to the columns'
// width, values beyond the columns.
ListMessages copyMessages(const SourceCursor &source, const CutValues &cut, const QString &tableName,
                          const SourceDatabase &srcdb)
{
    ListMessages messages;
    if (const QList<qint64> windows1252 = source.windows1252Rows(); !windows1252.isEmpty())
        messages << rowsMessage(tableName, srcdb, windows1252RowsText(windows1252));
    if (const QString note = source.codePageNote(); !note.isEmpty())
        messages << rowsMessage(tableName, srcdb, note);
    if (!cut.toWidth.isEmpty())
        messages << rowsMessage(tableName, srcdb,
                                valuesText(cut.toWidth, QStringLiteral("longer than %1 characters").arg(ImportTextSize),
                                           QStringLiteral("cut to %1").arg(ImportTextSize)));
    const QString room = QStringLiteral("longer than a field holds (%1 UTF-16 units)").arg(ImportFieldRoom);
    if (!cut.toRoom.isEmpty())
        messages << rowsMessage(tableName, srcdb,
                                valuesText(cut.toRoom, room, QStringLiteral("cut to the whole characters that fit")));
    if (!cut.insideCharacter.isEmpty())
        messages << rowsMessage(tableName, srcdb,
                                valuesText(cut.insideCharacter, QStringLiteral("with a first character ") + room,
                                           QStringLiteral("cut inside that character")));
    if (const RowTally leftOut = source.valuesLeftOut(); !leftOut.isEmpty())
        messages << rowsMessage(
            tableName, srcdb,
            valuesText(leftOut, QStringLiteral("beyond the columns its first line names"), QStringLiteral("left out")));
    return messages;
}

// A list has room for so many columns: a table with more other columns
// than the standard ones leave room for is refused in words.
void checkColumnRoom(Database &db, const FieldMap &map, const QString &tableName, const SourceDatabase &srcdb)
{
    const qsizetype most = sqlite3_limit(db.handle(), SQLITE_LIMIT_COLUMN, -1);
    const qsizetype own = StandardListColumns().size();
    const qsizetype others = map.extraColumns().size();
    if (own + others <= most)
        return;
    raiseError(JetErr::TooManyFields,
               QStringLiteral("Table %1 of %2 has %3 columns beyond a list's standard ones, but a list holds at most "
                              "%4 columns: its %5 standard ones and %6 more.\r\nNo list was made.")
                   .arg(tableName, srcdb.name())
                   .arg(others)
                   .arg(most)
                   .arg(own)
                   .arg(most - own));
}

// What the import of a table came to, once its rows are copied: the rows
// without an address set apart, the criterion applied, what it tells.
ImportOutcome finishList(Database &db, QString path, const FieldMap &map, const QString &tableName,
                         std::unique_ptr<SourceDatabase> &srcdb, ImportRun &run, const CopyEnd &end,
                         ImportOutcome outcome)
{
    if (end.interrupted)
        outcome.stoppedAt = stoppedAtText(end.rows, tableName, *srcdb);
    // The copy never stores an empty address (it stores a placeholder), so
    // the rule is set once the rows are in, sparing the copy its check.
    try {
        db.setAllowZeroLength(QStringLiteral("AddressList"), QStringLiteral("EAddress"), false);
    } catch (const VbError &) {
        // The rule only guards later edits; the list itself is complete.
    }

    srcdb.reset();
    if (run.rowsRead)
        run.rowsRead(end.rows);
    outcome.rows.read = end.rows;
    outcome.rows.repeated = end.repeated;
    outcome.rows.refused = end.refused;
    outcome.target = path;
    if (!run.criterion.isEmpty())
        TranslateWizardFilter(run.criterion, map);
    try {
        ListEngine::SaveNullEntries(db, run.criterion, outcome, run.cancelled, end.setApart);
    } catch (...) {
        // Rows not set apart would stay in the list as placeholders: an
        // import that cannot finish leaves no list.
        db.close();
        Database::removeFile(path);
        throw;
    }
    outcome.rows.listed = end.stored - outcome.rows.setApartRows() - outcome.rows.notSelected;
    bool kept = false;
    try {
        kept = holdsRows(db);
    } catch (const VbError &) {
        // Taken as empty: the list is not kept.
    }
    if (!kept)
        db.close();
    else
        closeTelling(db, outcome.messages);
    if (!kept) {
        Database::removeFile(path);
        return outcome;
    }
    if (!run.criterion.isEmpty()) {
        ListOpResult filtered = ListEngine::filterList(path, run.criterion, {}, run.cancelled);
        path = filtered.code;
        outcome.messages << filtered.messages;
        const qint64 selected = selectedRows(path);
        outcome.rows.notSelected += outcome.rows.listed - selected;
        outcome.rows.listed = selected;
    }
    outcome.target = path;
    try {
        outcome.list = Database::open(path);
    } catch (const VbError &) {
        // The target is the filter's outcome code.
        outcome.list = Database();
    }
    return outcome;
}

// The new list with every row of the source table, or a failure: a list
// that could not be begun or whose source failed half way is not left behind.
// What the copy did not take as the source holds it is told in the
// outcome's messages. While the rows are copied, run.endAtOnce ends the
// import there and finishes its list.
Database buildList(const QString &path, const FieldMap &map, const QString &tableName,
                   std::unique_ptr<SourceDatabase> &srcdb, ImportRun &run, CopyEnd &end, ImportOutcome &outcome)
{
    Database db = Database::create(path);
    try {
        // Nobody else knows the new file yet.
        checkColumnRoom(db, map, tableName, *srcdb);
        db.beginBulkLoad();
        db.createTable(QStringLiteral("AddressList"), importColumns(map), QStringLiteral("MyPrKey"),
                       {QStringLiteral("EAddress")});
        std::unique_ptr<SourceCursor> source = srcdb->open(tableName);
        CutValues cut;
        const auto copyEnds = [&] {
            db.endBulkLoad();
            outcome.messages << copyMessages(*source, cut, tableName, *srcdb);
        };
        std::function<CopyEnd()> copyEndsAtOnce;
        const QScopedValueRollback importEndsAtOnce(run.endAtOnce, std::function<ImportOutcome()>([&] {
                                                        if (!copyEndsAtOnce) // the copy has not begun
                                                            return ImportOutcome{};
                                                        end = copyEndsAtOnce();
                                                        copyEnds();
                                                        return finishList(db, path, map, tableName, srcdb, run, end,
                                                                          std::move(outcome));
                                                    }));
        end = copyRows(db, planCopy(map, tableName, *srcdb), *source, tableName, *srcdb, run, cut, copyEndsAtOnce);
        copyEnds();
    } catch (...) {
        db.close();
        Database::removeFile(path);
        throw;
    }
    return db;
}

ImportOutcome ImportSourceTable(const QString &tableName, const QStringList &sourceColumns,
                                std::unique_ptr<SourceDatabase> &srcdb, ImportRun &run)
{
    ImportOutcome outcome;
    const FieldMap map = BuildFieldMap(sourceColumns, run.fields);

    const QString path = NextTempListName();
    Database::removeFile(path);
    CopyEnd end;
    Database db = buildList(path, map, tableName, srcdb, run, end, outcome);
    ImportOutcome built = finishList(db, path, map, tableName, srcdb, run, end, std::move(outcome));
    if (run.built)
        run.built(built);
    return built;
}

} // namespace

ImportKeptText importKeptText(const QString &text)
{
    const qsizetype kept = userCharactersLength(text, ImportTextSize, ImportFieldRoom);
    if (kept == text.size())
        return {kept};
    if (kept > 0)
        return {kept, userCharacterCount(QStringView(text).first(kept)) == ImportTextSize
                          ? ImportKeptText::Cut::ToWidth
                          : ImportKeptText::Cut::ToRoom};
    // A first character longer than the room: what of it fits is kept, whole
    // code points.
    const bool splitsPair = text.at(ImportFieldRoom - 1).isHighSurrogate();
    return {ImportFieldRoom - (splitsPair ? 1 : 0), ImportKeptText::Cut::InsideCharacter};
}

namespace ListEngine {

ImportOutcome importTable(const QString &tableName, QString FieldNames, std::unique_ptr<SourceDatabase> &srcdb,
                          ImportRun &run)
{
    auto status = [&](const QString &text) {
        if (run.status)
            run.status(text);
    };
    status(QStringLiteral("Converting..."));
    if (FieldNames.endsWith(QLatin1Char(',')))
        FieldNames.chop(1);
    const QStringList sourceColumns = SplitFieldList(FieldNames);
    ImportOutcome outcome;
    try {
        outcome = ImportSourceTable(tableName, sourceColumns, srcdb, run);
    } catch (...) {
        srcdb.reset();
        status(QString());
        throw;
    }
    srcdb.reset();
    status(QString());
    return outcome;
}

void SaveNullEntries(Database &impDB, const QString &criterion, ImportOutcome &outcome,
                     const std::function<bool()> &cancelled, const SourceRowsOfPlaceholders &sourceRows)
{
    // Most imports set nothing apart: the address key says so at once, and
    // no companion list is begun.
    if (!impDB
             .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"AddressList\" WHERE ") + kPlaceholderTest +
                     QLatin1Char(')'))
             .toBool()) {
        outcome.placeholdersSetApart = true;
        return;
    }
    QString companion = companionName(NextTempListName());
    qint64 kept = 0;
    try {
        kept = setPlaceholdersApart(impDB, companion, outcome.companionMessages);
    } catch (...) {
        // A companion half made, or whose rows are still in the list, is not
        // left behind.
        Database::removeFile(companion);
        throw;
    }
    outcome.placeholdersSetApart = true;
    if (kept == 0)
        return;
    if (!criterion.isEmpty()) {
        ListOpResult filtered = filterList(companion, criterion, {}, cancelled);
        outcome.companionMessages << filtered.messages;
        if (filtered.code.startsWith(QLatin1Char('<'))) {
            outcome.rows.notSelected += kept;
            return; // the criterion left no companion to show
        }
        companion = filtered.code;
    }
    tellSetApartRows(companion, sourceRows, outcome.rows);
    outcome.rows.notSelected += kept - outcome.rows.setApartRows();
    outcome.companion = companion;
}

} // namespace ListEngine
