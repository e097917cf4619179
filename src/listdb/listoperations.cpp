// The first four operations build their result as a new temporary list.

#include "listdb/listoperations.h"

#include "listdb/listdatabase.h"
#include "listdb/listrules.h"
#include "listdb/templistnames.h"
#include "platform/db/criteria.h"
#include "platform/db/jeterrors.h"
#include "platform/db/mailboxkeyfunction.h"
#include "platform/db/tabledef.h"
#include "platform/durablefile.h"
#include "platform/timescale.h"
#include "platform/vberror.h"

#include <QFile>

#include <sqlite3.h>

namespace {

const QString kAddressList = QStringLiteral("AddressList");

bool hasRows(Database &db)
{
    return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"AddressList\")")).toBool();
}

QStringList listColumns(Database &db)
{
    return db.tableDef(kAddressList).columnNames();
}

QString quotedList(const QStringList &names, const QString &prefix = {})
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << prefix + quoteIdentifier(name);
    return quoted.join(QLatin1String(", "));
}

// The result table of merge, clean and find duplicates: every column of the
// union as text; keyed on the address for merge and find duplicates.
void createUnionTable(Database &result, const QStringList &columns, bool keyed)
{
    QList<ColumnDef> defs;
    for (const QString &name : columns) {
        ColumnDef def;
        def.name = name;
        def.required = keyed && name.compare(QLatin1String("EAddress"), Qt::CaseInsensitive) == 0;
        defs << def;
    }
    if (keyed)
        result.createTable(kAddressList, defs, QStringLiteral("MyPrKey"), {QStringLiteral("EAddress")});
    else
        result.createTable(kAddressList, defs);
}

// The columns of a source list that the union holds, named on both sides of
// a copy so that no value lands in another column.
QStringList copiedColumns(const QStringList &source, const QStringList &unionColumns)
{
    QStringList copied;
    for (const QString &name : source) {
        if (unionColumns.contains(name, Qt::CaseInsensitive))
            copied << name;
    }
    return copied;
}

// Copies the rows of an attached list into the result; rows whose address is
// present already are passed over when the result is keyed.
void copyRows(Database &result, const QString &alias, const QStringList &columns, const QString &where = {},
              const QString &orderBy = {})
{
    result.appendRows(kAddressList, columns,
                      QStringLiteral("SELECT ") + quotedList(columns, QStringLiteral("a.")) + QStringLiteral(" FROM ") +
                          quoteIdentifier(alias) + QStringLiteral(".\"AddressList\" AS a") + where + orderBy);
}

// Rows of `a` whose mailbox the other attached list holds (or does not). The
// other list's keys are made once, into an index of their own; a row
// without an address matches nothing.
QString addressIn(const QString &otherAlias, bool present)
{
    const QString key = QLatin1String(MailboxKeyFunction);
    const QString otherKeys = QStringLiteral("(SELECT ") + key + QStringLiteral("(o.\"EAddress\") FROM ") +
                              quoteIdentifier(otherAlias) +
                              QStringLiteral(".\"AddressList\" AS o WHERE o.\"EAddress\" IS NOT NULL)");
    const QString rowKey = key + QStringLiteral("(a.\"EAddress\")");
    return present
               ? QStringLiteral(" WHERE ") + rowKey + QStringLiteral(" IN ") + otherKeys
               : QStringLiteral(" WHERE a.\"EAddress\" IS NULL OR ") + rowKey + QStringLiteral(" NOT IN ") + otherKeys;
}

// The first row of each mailbox of an attached list, by its key, as a
// scratch table of the connection's own temporary schema, gone when it
// closes.
QString firstsOf(const QString &alias)
{
    return QStringLiteral("temp.") + quoteIdentifier(alias + QStringLiteral("Firsts"));
}

// Fills the table of an attached list's first rows, making each key once,
// and counts the list's rows into `source`: those without an address and
// those that repeat a mailbox of an earlier row. Answers whether any does.
bool keyRows(Database &result, const QString &alias, MergeAccount::Source &source)
{
    const QString list = quoteIdentifier(alias) + QStringLiteral(".\"AddressList\"");
    const DbRow counts = result.firstRow(QStringLiteral("SELECT count(*), count(\"EAddress\") FROM ") + list);
    source.rows = counts.values.value(0).toLongLong();
    source.withoutAddress = source.rows - counts.values.value(1).toLongLong();
    result.execute(QStringLiteral("CREATE TABLE ") + firstsOf(alias) +
                   QStringLiteral(" (key TEXT PRIMARY KEY, row INTEGER) WITHOUT ROWID"));
    const qint64 mailboxes =
        result.execute(QStringLiteral("INSERT OR IGNORE INTO ") + firstsOf(alias) + QStringLiteral(" SELECT ") +
                       QLatin1String(MailboxKeyFunction) + QStringLiteral("(\"EAddress\"), rowid FROM ") + list +
                       QStringLiteral(" WHERE \"EAddress\" IS NOT NULL ORDER BY rowid"));
    source.repeated = counts.values.value(1).toLongLong() - mailboxes;
    return source.repeated > 0;
}

// Fills the keyed result with one row a mailbox of the attached lists list1
// and list2, each in its own order: list1's first rows of their mailboxes,
// each with the columns only list2 has taken from list2's first row of its
// mailbox, then list2's first rows of the other mailboxes. The rows come in
// their list's order, as an IN list of row keys hands them on.
MergeAccount mergeRows(Database &result, const QStringList &firstColumns, const QStringList &secondColumns,
                       const QStringList &unionColumns)
{
    const QString list1 = QStringLiteral("list1");
    const QString list2 = QStringLiteral("list2");
    MergeAccount account;
    const bool firstRepeats = keyRows(result, list1, account.first);
    keyRows(result, list2, account.second);
    const QString onFirst = QStringLiteral(" IN (SELECT key FROM ") + firstsOf(list1) + QLatin1Char(')');
    account.onFirst =
        result
            .scalar(QStringLiteral("SELECT count(*) FROM ") + firstsOf(list2) + QStringLiteral(" WHERE key") + onFirst)
            .toLongLong();

    const QStringList secondCopied = copiedColumns(secondColumns, unionColumns);
    QStringList secondOnly;
    for (const QString &name : secondCopied) {
        if (!firstColumns.contains(name, Qt::CaseInsensitive))
            secondOnly << name;
    }
    const QStringList firstCopied = copiedColumns(firstColumns, unionColumns);
    QString fromFirst = QStringLiteral("SELECT ") + quotedList(firstCopied, QStringLiteral("a."));
    if (!secondOnly.isEmpty())
        fromFirst += QStringLiteral(", ") + quotedList(secondOnly, QStringLiteral("b."));
    fromFirst += QStringLiteral(" FROM \"list1\".\"AddressList\" AS a");
    if (!secondOnly.isEmpty())
        fromFirst += QStringLiteral(" LEFT JOIN ") + firstsOf(list2) + QStringLiteral(" AS s ON s.key = ") +
                     QLatin1String(MailboxKeyFunction) +
                     QStringLiteral("(a.\"EAddress\") LEFT JOIN \"list2\".\"AddressList\" AS b ON b.rowid = s.row");
    if (firstRepeats)
        fromFirst += QStringLiteral(" WHERE a.rowid IN (SELECT row FROM ") + firstsOf(list1) + QLatin1Char(')');
    account.first.taken =
        result.appendRows(kAddressList, firstCopied + secondOnly, fromFirst + QStringLiteral(" ORDER BY a.rowid"));
    account.filled = secondOnly.isEmpty() ? 0 : account.onFirst;

    account.second.taken = result.appendRows(
        kAddressList, secondCopied,
        QStringLiteral("SELECT ") + quotedList(secondCopied, QStringLiteral("b.")) +
            QStringLiteral(" FROM \"list2\".\"AddressList\" AS b WHERE b.rowid IN (SELECT row FROM ") +
            firstsOf(list2) + QStringLiteral(" WHERE key NOT") + onFirst + QStringLiteral(") ORDER BY b.rowid"));
    return account;
}

// Shows a status text and clears it on every way out.
class StatusText
{
  public:
    StatusText(const ListStatus &status, const QString &text)
        : m_status(status)
    {
        if (m_status)
            m_status(text);
    }
    ~StatusText()
    {
        if (m_status)
            m_status(QString());
    }
    StatusText(const StatusText &) = delete;
    StatusText &operator=(const StatusText &) = delete;

  private:
    const ListStatus &m_status;
};

ListMessage told(const QString &text, int style = vbOKOnly, const QString &title = {})
{
    return {text, style, title};
}

const QString kErrorCode = QStringLiteral("<Error:");

QString unableToOpen(const QString &path)
{
    return QStringLiteral("<Error: Unable to open ") + path + QStringLiteral(" for input");
}

} // namespace

namespace ListEngine {

MergeOutcome mergeLists(const QString &append1, const QString &append2, const ListStatus &status)
{
    MergeOutcome answer;
    ListMessages &messages = answer.messages;
    auto failed = [&](const VbError &e) {
        if (e.number() != JetErr::ObjectInvalid)
            messages << told(QStringLiteral("In gMergeLists, Error %1 ").arg(e.number()) + e.description());
        answer.code = kErrorCode;
        return answer;
    };
    auto ends = [&](const QString &message, const QString &code) {
        messages << told(message);
        answer.code = code;
        return answer;
    };
    Database first;
    try {
        first = OpenListDatabase(append1);
        if (!first.isOpen())
            return ends(QStringLiteral("Error opening ") + append1, kErrorCode);
        if (!IsPlenvoxDB(first))
            return ends(QStringLiteral("Both elements of a Merge action must be valid Plenvox address lists"),
                        kErrorCode);
        if (!hasRows(first))
            return ends(QStringLiteral("Both elements of a Merge operation must contain records."),
                        QStringLiteral("<Cancel"));
    } catch (const VbError &e) {
        return failed(e);
    }
    Database result;
    try {
        result = CreateTargetDatabase(false);
    } catch (const VbError &) {
        // Told below as the merge file that could not be made.
    }
    if (!result.isOpen()) {
        messages << told(QStringLiteral("Error creating temporary merge file"), vbOKOnly,
                         QStringLiteral("Plenvox Error"));
        answer.code = kErrorCode;
        return answer;
    }
    const StatusText shown(status, QStringLiteral("Merging..."));
    Database second;
    try {
        second = OpenListDatabase(append2);
    } catch (const VbError &e) {
        failed(e);
    }
    try {
        if (!second.isOpen() || !hasRows(second))
            return ends(QStringLiteral("Both elements of a Merge operation must contain records."),
                        QStringLiteral("<Cancel"));
        const QStringList firstColumns = listColumns(first);
        const QStringList secondColumns = listColumns(second);
        const QStringList columns = BuildUnionColumnList(secondColumns, firstColumns);
        createUnionTable(result, columns, true);
        result.attach(append1, QStringLiteral("list1"));
        result.attach(append2, QStringLiteral("list2"));
        // The keys are gathered in memory, as find duplicates gathers them.
        result.execute(QStringLiteral("PRAGMA temp_store=MEMORY"));
        Transaction copy(result);
        answer.rows = mergeRows(result, firstColumns, secondColumns, columns);
        copy.commit();
        result.detach(QStringLiteral("list1"));
        result.detach(QStringLiteral("list2"));
        result.close();
    } catch (const VbError &e) {
        return failed(e);
    }
    answer.code = CurrentTempListName();
    return answer;
}

ListOpResult cleanList(const QString &toClean, const QString &cleanSource, const ListStatus &status)
{
    auto ends = [](const QString &message, const QString &code) { return ListOpResult{code, {told(message)}}; };
    std::optional<StatusText> shown;
    try {
        Database first = OpenListDatabase(toClean);
        if (!first.isOpen())
            return ends(QStringLiteral("Error opening ") + toClean, kErrorCode);
        if (!IsPlenvoxDB(first) || !hasRows(first))
            return ends(
                QStringLiteral("Both elements of a Clean action must be valid Plenvox address lists with records"),
                kErrorCode);
        Database result = CreateTargetDatabase(false);
        if (!result.isOpen())
            return ends(QStringLiteral("Unable to create target database"), kErrorCode);
        shown.emplace(status, QStringLiteral("Scrubbing..."));
        Database second = OpenListDatabase(cleanSource);
        if (!second.isOpen())
            raiseError(VbErr::ObjectNotSet, QStringLiteral("Object variable or With block variable not set"));
        if (!hasRows(second))
            return {QStringLiteral("<Cancel"), {}};
        const QStringList firstColumns = listColumns(first);
        const QStringList columns = BuildUnionColumnList(listColumns(second), firstColumns);
        second.close();
        createUnionTable(result, columns, false);
        result.attach(toClean, QStringLiteral("list1"));
        result.attach(cleanSource, QStringLiteral("list2"));
        copyRows(result, QStringLiteral("list1"), copiedColumns(firstColumns, columns),
                 addressIn(QStringLiteral("list2"), false), QStringLiteral(" ORDER BY a.\"EAddress\""));
        result.detach(QStringLiteral("list1"));
        result.detach(QStringLiteral("list2"));
        const bool empty = !hasRows(result);
        result.close();
        return {empty ? QStringLiteral("<No Records") : CurrentTempListName(), {}};
    } catch (const VbError &e) {
        return ends(QStringLiteral("Error %1 in Clean Database:\n").arg(e.number()) + e.description(), kErrorCode);
    }
}

ListOpResult filterList(const QString &listPath, const QString &Filter, const std::function<QString()> &askCriterion,
                        const std::function<bool()> &cancelled)
{
    auto failed = [](const VbError &e, const QString &code) {
        return ListOpResult{code,
                            {told(QStringLiteral("Error %1 in Filter List\r\n").arg(e.number()) + e.description())}};
    };
    Database source;
    try {
        source = Database::open(listPath);
    } catch (const VbError &e) {
        return failed(e, unableToOpen(listPath));
    }
    try {
        if (!hasRows(source))
            return {QStringLiteral("<Cancel"), {told(QStringLiteral("There are no records to select from"))}};
        const QString path = NextTempListName();
        Database result;
        try {
            Database::removeFile(path);
            result = Database::create(path);
        } catch (const VbError &) {
            return {QStringLiteral("<Error: Cannot open database for output"), {}};
        }
        QList<ColumnDef> columns;
        for (ColumnDef column : source.tableDef(kAddressList).columns) {
            column.required = false;
            column.allowZeroLength = true;
            column.autoIncrement = false;
            column.defaultValue.clear();
            columns << column;
        }
        result.createTable(kAddressList, columns);

        const QString criterion = !Filter.isEmpty() ? Filter : askCriterion ? askCriterion() : QString();
        if (criterion.trimmed().isEmpty()) {
            result.close();
            Database::removeFile(path);
            return {QStringLiteral("<Cancel"), {}};
        }
        source.close();
        result.attach(listPath, QStringLiteral("source"));
        QStringList names;
        QStringList values;
        // An empty text is copied as Null. NULLIF would copy every value it
        // keeps once more; CASE hands it on as it stands.
        for (const ColumnDef &column : columns) {
            names << column.name;
            const QString name = quoteIdentifier(column.name);
            values << QStringLiteral("CASE WHEN %1 <> '' THEN %1 END").arg(name);
        }
        // A cancel (the import wizard's Interrupt) stops a criterion that runs long.
        result.setCriteriaLimits({0, [&cancelled] {
                                      DoEvents();
                                      return cancelled && cancelled();
                                  }});
        int matches = 0;
        try {
            // Outside text: one condition in parentheses of its own, and the
            // statement may only read and append to the new list.
            const QString selection =
                QStringLiteral("SELECT AddressList.* FROM \"source\".\"AddressList\" AS AddressList WHERE (") +
                criterionCondition(criterion) + QLatin1Char(')');
            matches = result.appendRows(kAddressList, names,
                                        QStringLiteral("SELECT ") + values.join(QLatin1String(", ")) +
                                            QStringLiteral(" FROM (") + selection + QLatin1Char(')'),
                                        {}, RecordsetOption::Criteria);
        } catch (const VbError &e) {
            if (e.number() == JetErr::OperationCanceled)
                return {QStringLiteral("<Cancel:"), {told(e.description(), vbOKOnly | vbInformation)}};
            return {QStringLiteral("<Cancel:"),
                    {told(QStringLiteral("The selection criteria you supplied appears to have an error in it.\r\n"
                                         "If you used the advanced SQL editor to modify or create your criteria,\r\n"
                                         "there may be a syntax error, a reference to an invalid field or an "
                                         "incorrect\r\noperator/operand pair.\r\n\r\n") +
                              e.description(),
                          vbOKOnly | vbExclamation)}};
        }
        if (matches == 0)
            return {QStringLiteral("<No Records"), {}};
        result.detach(QStringLiteral("source"));
        return {CurrentTempListName(), {}};
    } catch (const VbError &e) {
        return failed(e, QStringLiteral("<Error: ") + e.description());
    }
}

ListOpResult findDuplicates(const QString &db1, const QString &db2)
{
    auto noRecords = [] {
        return ListOpResult{QStringLiteral("<Cancel"),
                            {told(QStringLiteral("Both elements of a Find Duplicates action must be valid Plenvox "
                                                 "address lists with records"))}};
    };
    Database first = OpenListDatabase(db1);
    if (!first.isOpen())
        return {unableToOpen(db1), {}};
    if (!hasRows(first))
        return noRecords();
    Database second = OpenListDatabase(db2);
    if (!second.isOpen())
        return {unableToOpen(db2), {}};
    if (!hasRows(second))
        return noRecords();
    Database result = CreateTargetDatabase(false);
    if (!result.isOpen())
        return {QStringLiteral("<Error: Unable to open target database for output"), {}};
    const QStringList firstColumns = listColumns(first);
    const QStringList columns = BuildUnionColumnList(listColumns(second), firstColumns);
    first.close();
    second.close();
    createUnionTable(result, columns, true);
    // The second list's keys are gathered in memory, a few bytes an address:
    // past SQLite's small page cache they would go through a temporary file,
    // whose reads and writes took longer than the search itself.
    result.execute(QStringLiteral("PRAGMA temp_store=MEMORY"));
    result.attach(db1, QStringLiteral("list1"));
    result.attach(db2, QStringLiteral("list2"));
    copyRows(result, QStringLiteral("list1"), copiedColumns(firstColumns, columns),
             addressIn(QStringLiteral("list2"), true));
    result.detach(QStringLiteral("list1"));
    result.detach(QStringLiteral("list2"));
    const bool empty = !hasRows(result);
    result.close();
    return {empty ? QStringLiteral("<No Records") : CurrentTempListName(), {}};
}

} // namespace ListEngine

namespace {

// A value in the text driver's delimited layout: text in double quotes
// (inner quotes doubled), numbers plain, Null as nothing.
void appendCsvValue(QByteArray &out, sqlite3_stmt *row, int column)
{
    switch (sqlite3_column_type(row, column)) {
    case SQLITE_NULL:
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        out += reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        return;
    default: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(row, column));
        int size = sqlite3_column_bytes(row, column);
        out += '"';
        for (const char *quote; size > 0 && (quote = static_cast<const char *>(memchr(text, '"', size)));) {
            const int upTo = int(quote - text) + 1;
            out.append(text, upTo);
            out += '"';
            text += upTo;
            size -= upTo;
        }
        out.append(text, size);
        out += '"';
    }
    }
}

constexpr qsizetype kBlockSize = 1 << 20;

void writeDelimited(Database &source, const QString &target)
{
    const QStringList columns = listColumns(source);
    SaveFile file(target);
    if (!file.open())
        raiseError(JetErr::CannotOpen, file.failure());
    QStringList header;
    for (const QString &name : columns)
        header << QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    file.write(header.join(QLatin1Char(',')).toUtf8() + "\r\n");

    sqlite3_stmt *row = nullptr;
    const QByteArray sql = QByteArrayLiteral("SELECT * FROM \"AddressList\"");
    if (const int rc = sqlite3_prepare_v2(source.handle(), sql.constData(), int(sql.size()), &row, nullptr);
        rc != SQLITE_OK)
        raiseSqliteError(source.handle(), rc);
    QByteArray block;
    block.reserve(kBlockSize + 4096);
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(row)) == SQLITE_ROW) {
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0)
                block += ',';
            appendCsvValue(block, row, c);
        }
        block += "\r\n";
        if (block.size() >= kBlockSize) {
            file.write(block);
            block.clear();
        }
    }
    file.write(block);
    sqlite3_finalize(row);
    if (rc != SQLITE_DONE)
        raiseSqliteError(source.handle(), rc);
    if (const QString failure = file.commit(); !failure.isEmpty())
        raiseError(JetErr::DiskOrNetworkError, failure);
}

} // namespace

namespace ListEngine {

ListMessages exportList(const QString &srcName, const QString &trgName)
{
    try {
        // The text goes to a temporary file that replaces trgName only once
        // it is complete: a failed export leaves the old file as it was.
        Database source = OpenListDatabase(srcName);
        if (!source.isOpen())
            return {told(QStringLiteral("Unable to open ") + srcName + QStringLiteral(" for input"))};
        if (!hasRows(source))
            return {told(QStringLiteral("There are no records to export"))};
        writeDelimited(source, trgName);
    } catch (const VbError &e) {
        return {told(QStringLiteral("The list could not be exported.\r\n") + e.description(), vbOKOnly,
                     QStringLiteral("Export List"))};
    }
    return {};
}

} // namespace ListEngine
