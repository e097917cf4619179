/*
 * Drives one list window's non-visual work around the ListTableModel it owns: opening a list file,
 * counting and finding rows, pasting blocks, deleting rows and deciding whether the window may
 * close. User edits set mbDataChanged through the model's dataChangedByUser signal, while open,
 * pastes and keepRowsInNewFile set it directly; QueryUnload reads it to decide whether a temporary
 * list gets the save question. The save chooser runs only through runSaveChooser, which raises
 * m_suspendCloseChecks for as long as it runs, so a close started from inside the chooser passes
 * QueryUnload unasked. open must come before any call that reaches model().database() without
 * first testing isOpen.
 */
#include "listwin/listwindowcontroller.h"

#include "listwin/listgridrules.h"

#include "common/addressfield.h"
#include "common/databasequeries.h"
#include "common/generalprocedures.h"
#include "common/errorlog.h"
#include "common/stores/listregistrystore.h"
#include "listdb/listdatabase.h"
#include "listdb/partiallists.h"
#include "listdb/templistnames.h"
#include "listwin/listactions.h"
#include "listwin/listcolumns.h"
#include "platform/db/mailboxkeyfunction.h"
#include "platform/db/tabledef.h"
#include "platform/terminationsignal.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QScopeGuard>

#include <algorithm>
#include <functional>

ListWindowController::ListWindowController(ListSaveChooser saveChooser, QObject *parent)
    : QObject(parent)
    , m_saveChooser(std::move(saveChooser))
{
    m_model.setEditCheck(checkAddressEdit);
    // Only edits made by the user mark the list as changed here; programmatic loads through open
    // and Refresh do not go through this signal.
    connect(&m_model, &ListTableModel::dataChangedByUser, this, [this] { mbDataChanged = true; });
}

void ListWindowController::open(const QString &path, const QString &recordSource, const QString &caption,
                                bool dataChanged)
{
    m_model.setDatabaseName(path);
    m_model.setRecordSource(recordSource);
    setCaption(caption);
    mbDataChanged = dataChanged;
    // Refresh comes last, after the file, record source, caption and flag are set, so it reads the
    // new file.
    m_model.Refresh();
}

void ListWindowController::setCaption(const QString &caption)
{
    // An unchanged caption emits nothing, so listeners see captionChanged only on a real change.
    if (caption == m_caption)
        return;
    m_caption = caption;
    emit captionChanged(caption);
}

bool ListWindowController::isTemporary() const
{
    // The empty test keeps a window with no file from being passed to IsUnsavedList.
    return !tag().isEmpty() && IsUnsavedList(tag());
}

void ListWindowController::ListInit()
{
    if (!m_model.isOpen())
        return;
    Database &db = m_model.database();
    try {
        // The drop names main explicitly, so only a TEMPADDR stored in the list file itself goes;
        // a read-only file makes it throw, and the window carries on.
        db.execute(QStringLiteral("DROP TABLE IF EXISTS main.TEMPADDR"));
    } catch (const VbError &) {
        // A read-only list file keeps what it holds.
    }
    try {
        // TEMP puts the table in the connection's temp schema, never in the file; NOCASE on the
        // primary key makes two addresses that differ only in case collide.
        db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS TEMPADDR (EAddress TEXT(255) COLLATE NOCASE "
                                  "CONSTRAINT EAddress PRIMARY KEY)"));
    } catch (const VbError &) {
        // The window goes without it.
    }
}

int ListWindowController::countRecords()
{
    if (tag().isEmpty())
        return 0;
    if (!m_model.isOpen())
        return std::max(0, int(CountRecords(tag(), QStringLiteral("AddressList"), QStringLiteral("EAddress"))));
    try {
        // COUNT(EAddress) skips NULL addresses, so rows without an address are not counted.
        return m_model.database().scalar(QStringLiteral("SELECT COUNT(EAddress) FROM AddressList")).toInt();
    } catch (const VbError &) {
        return 0;
    }
}

QString ListWindowController::positionText(int currentRow) const
{
    // No current row (negative) reads as "New", like the new-row line; other rows show from 1, so
    // row 0 shows "1".
    if (currentRow < 0 || m_model.isNewRowLine(currentRow))
        return QStringLiteral("New");
    return QString::number(currentRow + 1);
}

int ListWindowController::runSaveChooser(bool saveCommand)
{
    m_suspendCloseChecks = true;
    m_lastSaveStored = false;
    // Cancel is the default, so a chooser that throws reads as Cancel to both saveMeAs and
    // QueryUnload.
    int button = SaveAnswer::Cancel;
    try {
        const ListSaveChoice choice = m_saveChooser(m_window, saveCommand);
        button = choice.button;
        m_lastSaveStored = choice.stored;
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("Error %1 in SaveAs\n").arg(e.number()) + e.description());
        LogError(QStringLiteral("SaveAs in frmList"), e);
    }
    // Reset on both paths, since the catch above swallows the error.
    m_suspendCloseChecks = false;
    return button;
}

void ListWindowController::saveMe()
{
    // With no file or no addressed rows, countRecords gives 0 and nothing is offered.
    if (countRecords() > 0)
        saveMeAs();
}

void ListWindowController::saveMeAs()
{
    // Only a Save that the chooser reports as stored closes this window; a Save that stored
    // nothing leaves it open.
    if (runSaveChooser(true) != SaveAnswer::Save || !m_lastSaveStored)
        return;
    // The stored list has opened in a window of its own; this one goes
    // without asking again.
    m_suspendCloseChecks = true;
    // The signal is emitted while checks are suspended, so a QueryUnload that runs during the
    // emission returns true at once.
    emit closeRequested();
    m_suspendCloseChecks = false;
}

void ListWindowController::keepRowsInNewFile()
{
    const QString path = NextTempListName();
    // The open connection still reads the old file, so copying from it keeps the rows the grid
    // shows even when the file is gone from disk.
    m_model.database().copyTo(path);
    m_model.setDatabaseName(path);
    m_model.Refresh();
    // Without setAskingWindow the window's tag is left as it was; the model's name, and so tag(),
    // still changes.
    if (m_window)
        Forms::setTag(m_window, path);
    // The new connection needs its own scratch table.
    ListInit();
    // Marked changed so the close offers to save the copy.
    mbDataChanged = true;
}

QStringList ListWindowController::duplicateAddresses()
{
    QStringList addresses;
    Recordset rows =
        m_model.database().openRecordset(QStringLiteral("SELECT EAddress FROM AddressList WHERE ") +
                                         ListEngine::RepeatedMailboxCondition() + QStringLiteral(" ORDER BY EAddress"));
    for (; !rows.eof(); rows.moveNext())
        addresses << rows.value(0).toString();
    return addresses;
}

bool ListWindowController::QueryUnload()
{
    // A close during the chooser, or right after a stored save, passes without any question.
    if (m_suspendCloseChecks)
        return true;
    // When the program is being terminated, nobody answers: the changed list is kept and the close
    // always goes ahead.
    if (terminationRequested()) {
        keepForTheNextStart(terminationReason());
        return true;
    }
    try {
        if (m_model.isOpen()) {
            const QStringList duplicates = duplicateAddresses();
            if (!duplicates.isEmpty()) {
                QString text = QStringLiteral(
                    "These fields are duplicates, To delete the extra copies (the first row of each address stays) "
                    "and close your database click Yes. To manually delete them, click No:\r\n");
                for (const QString &address : duplicates)
                    text += QStringLiteral("     ") + address + QStringLiteral(", ");
                // Any answer but Yes keeps the window open so the user can remove the copies.
                if (MsgBox(text, vbYesNo | vbExclamation, QStringLiteral("Duplicate entries found.")) != vbYes)
                    return false;
                ListEngine::DeleteRepeatedMailboxes(m_model.database());
                // The window may stay open (the save question can be
                // cancelled): the grid shows the rows that are left.
                m_model.Refresh();
            }
        }
    } catch (const VbError &e) {
        // A database failure is reported and the close goes on to the save question.
        reportFailure(QStringLiteral("frmList Form_QueryUnload"), e);
    }
    // A saved list, or an unchanged temporary one, closes without asking.
    if (!isTemporary() || !mbDataChanged)
        return true;
    // Cancel keeps the window; Save closes only when the chooser stored the list; any other answer
    // lets it close.
    switch (runSaveChooser(false)) {
    case SaveAnswer::Cancel:
        return false;
    case SaveAnswer::Save:
        return m_lastSaveStored;
    default:
        return true;
    }
}

// The program ends for the system: nobody is there to answer the duplicate
// or the save question. A changed new list lies in the temporary folder,
// which the next start empties: it is kept under a name of its own.
// Duplicates stay for the user.
void ListWindowController::keepForTheNextStart(const QString &reason)
{
    // Kept once: the close that follows the end keeps nothing more.
    if (isTemporary() && mbDataChanged && keepUnsavedList(tag(), m_caption, reason))
        mbDataChanged = false;
}

void ListWindowController::nameTypedValue(const QString &reason, int row, int column, const QString &text, bool written)
{
    // row is shown from 1; a column outside fieldNames gives an empty name through QList::value
    // rather than failing.
    const QString typed = QStringLiteral(" The list '%1' had a value being typed, '%2' (row %3, column %4): ")
                              .arg(m_caption, text)
                              .arg(row + 1)
                              .arg(m_model.fieldNames().value(column));
    LogError(QStringLiteral("Form_QueryUnload in frmList"), 0,
             reason + typed +
                 (written ? QStringLiteral("it is written into the list.")
                          : QStringLiteral("the list refused it, and it is not kept.")));
}

bool ListWindowController::deleteRows(const QList<int> &rows, const std::function<void(int)> &progress)
{
    if (MsgBox(QStringLiteral("You are about to delete %1 record(s) from your\r\nlist.\r\n\r\nThis action cannot be "
                              "undone.  Are you sure\r\nyou wish to continue?")
                   .arg(rows.size()),
               vbYesNo, QStringLiteral("Deletion Confirmation")) != vbYes)
        return false;
    // Each row goes by its key; from the last row up, so the rows still to
    // go keep their places.
    QList<int> order = rows;
    // Sorted descending, so deleting a row never shifts a row still waiting; for rows 2, 7, 4 the
    // order is 7, 4, 2.
    std::sort(order.begin(), order.end(), std::greater<>());
    QList<qint64> keys;
    // All keys are read before the first deletion, while the positions still match the grid.
    for (const int row : order)
        keys << m_model.rowKey(row);
    int failed = 0;
    QString reason;
    // A failure does not stop the rest; only the last failure's description is kept for the box.
    for (int i = 0; i < order.size(); ++i) {
        // progress gets the number of rows handled before this one, starting at 0.
        if (progress)
            progress(i);
        try {
            m_model.deleteRow(keys.at(i), order.at(i));
        } catch (const VbError &e) {
            ++failed;
            reason = e.description();
        }
    }
    if (failed > 0)
        MsgBox(QStringLiteral("%1 of %2 record(s) could not be deleted.\r\n").arg(failed).arg(rows.size()) + reason,
               vbOKOnly | vbExclamation);
    // True even when some rows failed; false means only that the user declined.
    return true;
}

namespace {

// How many rows hold each mailbox key.
QHash<QString, int> mailboxCounts(Database &db)
{
    QHash<QString, int> counts;
    // The key is computed in SQL by MailboxKeyFunction; a key held by two rows counts 2.
    for (Recordset keys = db.openRecordset(QStringLiteral("SELECT ") + QLatin1String(MailboxKeyFunction) +
                                           QStringLiteral("(\"EAddress\") FROM \"AddressList\""));
         !keys.eof(); keys.moveNext())
        ++counts[keys.value(0).toString()];
    return counts;
}

// Lines of a paste between two steps of its progress; a paste of fewer
// takes no more than a moment.
constexpr int PasteProgressStep = 1000;

// A pasted line as the box names it.
QString pastedLine(int line, const QStringList &cells)
{
    return QStringLiteral("     line %1: ").arg(line + 1) + cells.join(QStringLiteral("  |  "));
}

// One box names what a paste left out, and why.
void tellNotPasted(const QStringList &told)
{
    // An empty list shows no box.
    if (!told.isEmpty())
        MsgBox(told.join(QStringLiteral("\r\n")), vbOKOnly | vbExclamation, QStringLiteral("Paste"));
}

} // namespace

void ListWindowController::paste(int row, int column, const QString &text)
{
    PastedCells pasted = pastedCells(text);
    // A single value with no broken quote goes through setData, the same path as a typed edit, and
    // none of the block checks below apply.
    if (pasted.unclosedQuotes.isEmpty() && !pasted.isBlock()) {
        m_model.setData(m_model.index(row, column), pasted.value());
        return;
    }
    // A row whose quote never closes cannot be read as the spreadsheet
    // meant it: it is left out in its place, so the rows after it keep
    // theirs.
    QStringList told;
    if (!pasted.unclosedQuotes.isEmpty())
        told << QStringLiteral("These rows hold a cell whose opening quote is never closed, and were not pasted:");
    for (const int line : pasted.unclosedQuotes) {
        told << pastedLine(line, pasted.rows.at(line));
        // Clearing rather than removing keeps the later lines at their indexes; pasteBlock skips a
        // blank line but still moves its target row.
        pasted.rows[line].clear(); // an empty line pastes nothing
    }
    pasteBlock(row, column, pasted.rows, told);
}

// All or nothing: a failure of the database leaves the list as it was.
void ListWindowController::pasteBlock(int row, int column, const QList<QStringList> &cells, QStringList told)
{
    const int address = m_model.addressColumn();
    const int columns = m_model.columnCount();
    const int lines = int(cells.size());
    // Progress is reported only above 1000 lines.
    const bool showsProgress = lines > PasteProgressStep;
    QStringList repeats, noAddress, twoAddresses, beyond;
    try {
        // The guard fires on every exit from the try, a thrown error included, so listeners always
        // see done equal to total before any box.
        const auto through = qScopeGuard([&] {
            if (showsProgress)
                emit pasteProgress(lines, lines);
        });
        Database &db = m_model.database();
        // Counts start from the list as stored and are updated as lines are accepted, so a line
        // repeating an earlier line of the same block is left out too.
        QHash<QString, int> mailboxes = mailboxCounts(db);
        QList<QHash<int, QString>> added; // the new rows, added at once after the rows pasted over
        // Every write below runs in this transaction; when a VbError escapes before commit, the
        // catch refreshes the model from the database.
        Transaction transaction(db);
        // Line i goes to the row i below the first; rows left out of the
        // new ones leave no gap.
        for (int line = 0, target = row; line < lines; ++line, ++target) {
            if (showsProgress && line % PasteProgressStep == 0)
                emit pasteProgress(line, lines);
            const QStringList &pasted = cells.at(line);
            if (pasted.join(QString()).trimmed().isEmpty())
                continue; // an empty line pastes nothing
            // recordCount stays fixed during the loop, because new rows are appended only after
            // it.
            const bool newRow = target >= m_model.recordCount();
            QHash<int, QString> values;
            for (int i = 0; i < pasted.size(); ++i) {
                // With 4 columns, pasting 2 cells at column 3 keeps the first and lists the second
                // as beyond.
                if (column + i < columns)
                    values.insert(column + i, pasted.at(i));
                else
                    beyond << pastedLine(line, {pasted.at(i)});
            }
            // A new row always needs an address, even when the block does not reach the address
            // column; an empty value then fails the check.
            if (values.contains(address) || newRow) {
                const QString cleaned = mailboxAddress(values.value(address));
                if (!IsValidEmailAddress(cleaned)) {
                    (holdsTwoAddresses(values.value(address)) ? twoAddresses : noAddress) << pastedLine(line, pasted);
                    continue;
                }
                const QString key = mailboxKey(cleaned);
                const QString oldKey = newRow ? QString() : mailboxKey(m_model.value(target, address).toString());
                // A row pasted with its own address again is kept, even though that key already
                // counts 1.
                if (key != oldKey && mailboxes.value(key) > 0) {
                    repeats << pastedLine(line, pasted);
                    continue;
                }
                // The row's count moves from its old key to the new one.
                if (!newRow)
                    --mailboxes[oldKey];
                ++mailboxes[key];
                values.insert(address, cleaned);
            }
            if (newRow) {
                added << values;
            } else {
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    m_model.updateValue(target, it.key(), it.value());
            }
        }
        // New rows go in with one call, after all overwrites.
        m_model.appendRows(added);
        transaction.commit();
        mbDataChanged = true;
    } catch (const VbError &e) {
        // Brings the grid back to what the database holds once the uncommitted writes are gone.
        m_model.Refresh();
        MsgBox(e.description(), vbOKOnly | vbExclamation);
        return;
    }
    // Each group gets its heading only when it has entries, after any lines dropped for unclosed
    // quotes.
    if (!repeats.isEmpty())
        told << QStringLiteral("These rows repeat an address your list holds, and were not pasted:") << repeats;
    if (!noAddress.isEmpty())
        told << QStringLiteral("These rows hold no valid email address, and were not pasted:") << noAddress;
    if (!twoAddresses.isEmpty())
        told << QStringLiteral("These rows hold two addresses in one cell, and were not pasted:") << twoAddresses;
    if (!beyond.isEmpty())
        told << QStringLiteral("These cells lie beyond the last column, and were not pasted:") << beyond;
    tellNotPasted(told);
}

int ListWindowController::findRow(int column, const QString &text, FindFrom from, int currentRow, bool emptyMatches)
{
    // A column outside fieldNames gives an empty identifier.
    const QString field = quoteIdentifier(m_model.fieldNames().value(column));
    QString condition;
    QVariantList params;
    // With emptyMatches, both a blank text and "**" look for empty strings and NULLs.
    if (emptyMatches && (text == QLatin1String("**") || text.trimmed().isEmpty())) {
        condition = QStringLiteral("(") + field + QStringLiteral(" = '' OR ") + field + QStringLiteral(" IS NULL)");
    } else if (text.contains(QLatin1Char('*'))) {
        // An asterisk makes the text a pattern, passed as the first parameter to jetlike with the
        // field as the value.
        condition = QStringLiteral("jetlike(?1, ") + field + QLatin1Char(')');
        params << text;
    } else {
        condition = field + QStringLiteral(" = ?1");
        params << text;
    }
    // Matching runs in SQL on keys; the loop then walks the grid's own order and maps each row to
    // its key.
    const QSet<qint64> matches = m_model.keysWhere(condition, params);
    const int rows = m_model.recordCount();
    const int step = from == FindFrom::Previous ? -1 : 1;
    // First starts at row 0, Next at the row after currentRow and Previous at the row before;
    // Previous from row 0 starts at -1 and returns -1.
    int row = from == FindFrom::First ? 0 : currentRow + step;
    for (; row >= 0 && row < rows; row += step)
        if (matches.contains(m_model.rowKey(row)))
            return row;
    return -1;
}
