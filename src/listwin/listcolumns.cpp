/*
 * Implements the list window's column and sort commands against the AddressList table of the
 * list's file. Adding or removing columns follows a fixed order: refuse a list still in the temp
 * folder, ask the user, release the window's connection and grid, open the file to change the
 * table, close it, then rebind the window in the table's own order. Each stage catches VbError on
 * its own, so a failed change still rebinds the window. Sorting only replaces the window's record
 * source with an ordered query.
 */
#include "listwin/listcolumns.h"

#include "common/frmpvinputbox.h"
#include "listdb/listrules.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/db/tabledef.h"
#include "platform/db/usertextcollation.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/listenginehost.h"

#include <QDir>

namespace {

const QString kAddressList = QStringLiteral("AddressList");

// The window's own connection goes before a change of the table's structure.
void releaseWindow(ListWindow &window, ListDataControl &data)
{
    data.closeDatabase();
    // The grid's fields are cleared so it does not keep showing columns while the table changes.
    window.grdAddresstarget().ClearFields();
    window.grdAddresstarget().Refresh();
}

// Points the window at its file again, in the table's own order.
void rebindWindow(ListWindow &window, ListDataControl &data, const QString &path)
{
    data.setDatabaseName(path);
    // The plain query drops any sort applied earlier.
    data.setRecordSource(QStringLiteral("SELECT * FROM AddressList"));
    data.Refresh();
    // The grid rebinds after the refresh, so it picks up the current column set.
    window.grdAddresstarget().ReBind();
    window.grdAddresstarget().Refresh();
}

void sortList(ListDataControl &data, const QString &column, const QString &direction)
{
    try {
        // Text sorts in the user's order; numbers and dates are not text and
        // keep their own. Each value's key is made once per sort.
        data.setRecordSource(QStringLiteral("Select * from AddressList ORDER BY ") +
                             QLatin1String(UserTextKeyFunction) + QLatin1Char('(') + quoteIdentifier(column) +
                             QStringLiteral(") ") + direction);
        data.Refresh();
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("Error in SortAsc: %1 - ").arg(e.number()) + e.description());
    }
}

} // namespace

bool IsUnsavedList(const QString &databasePath)
{
    // The trailing slash stops a sibling folder from matching: with a temp folder of C:/App/Temp,
    // the prefix is "C:/App/Temp/", which matches C:/App/Temp/list.mdb but not
    // C:/App/Temp2/list.mdb. The comparison ignores case.
    const QString temp = QDir::cleanPath(appFile(QString::fromLatin1(AppNames::Temp))) + QLatin1Char('/');
    return QDir::cleanPath(databasePath).startsWith(temp, Qt::CaseInsensitive);
}

void AddListColumn(ListWindow &window, ListDataControl &data)
{
    const QString path = data.DatabaseName();
    if (IsUnsavedList(path)) {
        MsgBox(QStringLiteral("You must save your list before you can add a column."), vbOKOnly | vbInformation);
        return;
    }
    QString name;
    if (!ShowInputBox(QStringLiteral("Please enter the name of the column you wish to add."),
                      QStringLiteral("Add Column"), name, 40))
        return;
    // A name of only spaces cancels without a message.
    name = name.trimmed();
    if (name.isEmpty())
        return;
    releaseWindow(window, data);
    try {
        Database list = Database::open(path);
        ColumnDef column;
        column.name = name;
        try {
            list.addColumn(kAddressList, column);
        } catch (const VbError &e) {
            // An existing column gets a message, and empty text is still allowed on it below. Any
            // other error skips straight to the outer handler, with no setAllowZeroLength and no
            // close.
            if (e.number() != JetErr::FieldExists)
                throw;
            MsgBox(QStringLiteral("Column already exists."), vbOKOnly | vbInformation);
        }
        list.setAllowZeroLength(kAddressList, name, true);
        list.close();
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("%1\r\n").arg(e.number()) + e.description());
    }
    // Rebinding has its own try, so the window is reattached even after a failed change.
    try {
        rebindWindow(window, data, path);
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("%1\r\n").arg(e.number()) + e.description());
    }
}

void RemoveListColumns(ListWindow &window, ListDataControl &data)
{
    const QString path = data.DatabaseName();
    if (IsUnsavedList(path)) {
        MsgBox(QStringLiteral("You must save your list before you can remove a column."), vbOKOnly | vbInformation);
        return;
    }
    QStringList removable;
    QStringList system;
    ListGrid &grid = window.grdAddresstarget();
    for (const int i : grid.SelectedColumns()) {
        const QString caption = grid.columnCaption(i);
        // Selected columns with a blank caption are ignored.
        if (caption.trimmed().isEmpty())
            continue;
        if (IsSystemColumn(caption))
            system << caption;
        else
            removable << caption;
    }
    if (!ConfirmColumnRemoval(removable, system))
        return;
    auto report = [](const VbError &e) {
        MsgBox(QStringLiteral("Error removing column: %1\r\n").arg(e.number()) + e.description());
    };
    releaseWindow(window, data);
    try {
        Database list = Database::open(path);
        for (const QString &column : removable) {
            try {
                // Each drop is tried on its own, so one failure is reported and the rest still go.
                list.dropColumn(kAddressList, column);
            } catch (const VbError &e) {
                report(e);
            }
        }
        list.close();
    } catch (const VbError &e) {
        report(e);
    }
    try {
        rebindWindow(window, data, path);
    } catch (const VbError &e) {
        report(e);
    }
}

bool ConfirmColumnRemoval(const QStringList &removable, const QStringList &system)
{
    const QString title = QStringLiteral("Column Removal Confirmation");
    // Names go in with one pass of arg(), so a name holding "%1" stays as it is.
    const QString separator = QStringLiteral(", ");
    // With nothing removable the answer is always false: a system-only selection is explained, and
    // an empty selection is refused silently.
    if (removable.isEmpty()) {
        if (!system.isEmpty())
            MsgBox(QStringLiteral("You have selected %1 system column(s): %2.\r\nThe column(s) cannot be removed.")
                       .arg(QString::number(system.size()), system.join(separator)));
        return false;
    }
    QString question;
    if (system.isEmpty())
        question = QStringLiteral("You have selected %1 column(s) to remove from your list: %2.\r\nThis action is "
                                  "irreversible.\r\nDo you want to continue?")
                       .arg(QString::number(removable.size()), removable.join(separator));
    else
        question = QStringLiteral("You have selected %1 column(s) for removal.\r\n%2 of these columns are System "
                                  "columns and cannot be removed: %3.\r\nThe other %4 will be: %5.\r\nDo you want "
                                  "to continue?")
                       .arg(QString::number(removable.size() + system.size()), QString::number(system.size()),
                            system.join(separator), QString::number(removable.size()), removable.join(separator));
    // Any answer except No counts as consent.
    return MsgBox(question, vbYesNo | vbQuestion, title) != vbNo;
}

void SortAsc(ListDataControl &data, const QString &column)
{
    sortList(data, column, QStringLiteral("ASC"));
}

void SortDesc(ListDataControl &data, const QString &column)
{
    sortList(data, column, QStringLiteral("DESC"));
}
