/*
 * Sets up the list window tests: a program folder with its data folders, settings file and system
 * database, installed as the program-wide state, plus helpers that make small list files, register
 * them as stored lists and read their columns back. The state is installed on construction and
 * cleared on destruction, so helpers that reach the program folder work only while a fixture
 * lives. The composed variant also lends its host to the list engine for its lifetime and deletes
 * the list windows left open.
 */
#include "listwinfixture.h"

#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/systemdatabase.h"
#include "listdb/listdatabase.h"
#include "platform/db/database.h"
#include "platform/db/tabledef.h"
#include "listwin/frmlist.h"
#include "listwin/listactions.h"
#include "listwin/listgridview.h"
#include "platform/ui/forms.h"
#include "shell/settingsfile.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

ListWinTest::ListWinTest()
{
    home.makeDataFolders();
    // The settings file and the list routines are put on the state before it is installed, so code
    // reading the program state finds them from the start.
    state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
    storedObjects.services.lists = ListObjectRoutines(); // as the composition root gives them
    setProgramState(&state);
    CreateSystemDatabase(SystemDatabasePath(), true, false);
}

ListWinTest::~ListWinTest()
{
    setProgramState(nullptr);
}

namespace {

// Values map to the table's columns by position: a row of three strings fills the first three
// columns of AddressList and leaves the rest unset, so a row must not hold more values than the
// table has columns.
void fill(const QString &path, const QList<QStringList> &rows)
{
    Database db = Database::open(path);
    const QStringList columns = db.tableDef(QStringLiteral("AddressList")).columnNames();
    for (const QStringList &row : rows) {
        QStringList names;
        QVariantList values;
        for (int i = 0; i < row.size(); ++i) {
            names << quoteIdentifier(columns.at(i));
            values << row.at(i);
        }
        // Column names go in quoted while values are bound through one placeholder each.
        db.execute(QStringLiteral("INSERT INTO AddressList (") + names.join(QLatin1Char(',')) +
                       QStringLiteral(") VALUES (") + parameterList(int(values.size())) + QLatin1Char(')'),
                   values);
    }
    db.close();
}

} // namespace

QString ListWinTest::makeTempList(const QList<QStringList> &rows)
{
    const QString path = ListEngine::CreateBlankDatabase();
    fill(path, rows);
    return path;
}

QString ListWinTest::makeUnkeyedList(const QList<QStringList> &rows)
{
    const QString path = home.file(QStringLiteral("temp/unkeyed.mdb"));
    Database db = Database::create(path);
    QList<ColumnDef> columns;
    // This order is the one fill relies on when it matches row values to columns by position.
    for (const char *name : {"EAddress", "FirstName", "LastName", "Keyword1", "Keyword2", "Date", "Sent", "Title"})
        columns << ColumnDef(QString::fromLatin1(name));
    db.createTable(QStringLiteral("AddressList"), columns);
    db.close();
    fill(path, rows);
    return path;
}

QString ListWinTest::makeStoredList(const QString &name, const QList<QStringList> &rows)
{
    return storeList(name, makeTempList(rows));
}

QString ListWinTest::storeList(const QString &name, const QString &listFile)
{
    // The file is named after the list, and the registry entry records only that file name.
    const QString path = ListFolder() + name + QStringLiteral(".mdb");
    Database::copyFile(listFile, path);
    ListRegistryStore().save(name, name + QStringLiteral(".mdb"), QString());
    return path;
}

QStringList ListWinTest::values(const QString &path, const QString &column)
{
    Database db = Database::open(path);
    QStringList out;
    Recordset rows = db.openRecordset(QStringLiteral("SELECT ") + quoteIdentifier(column) +
                                      QStringLiteral(" FROM AddressList ORDER BY rowid"));
    // Ordering by rowid returns the rows in the order fill inserted them.
    for (; !rows.eof(); rows.moveNext())
        out << rows.value(0).toString();
    return out;
}

void ListWinTest::typeIntoCell(ListGridView &grid, const QString &text, Qt::Key closing)
{
    grid.setFocus();
    // Only the first character goes to the grid, which opens the cell's editor; the rest must go
    // to the editor found at the current index, and a missing editor ends this helper with a fatal
    // failure.
    QTest::keyClicks(&grid, text.left(1));
    QWidget *editor = grid.indexWidget(grid.currentIndex());
    ASSERT_NE(editor, nullptr) << "typing opens the editor";
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, closing);
    QCoreApplication::processEvents(); // the editor closes once the key is through
}

QStringList ListWinTest::addresses(const QString &path)
{
    return values(path, QStringLiteral("EAddress"));
}

ComposedListTest::ComposedListTest()
{
    setListEngineHost(&host);
}

ComposedListTest::~ComposedListTest()
{
    // The host is detached before the windows are deleted.
    setListEngineHost(nullptr);
    for (QWidget *w : Forms::named(QStringLiteral("frmList"))) {
        // Each window's changed flag is cleared first, so no window is deleted while marked as
        // holding unsaved changes.
        qobject_cast<frmList *>(w)->controller().mbDataChanged = false;
        delete w;
    }
}

QStringList ComposedListTest::captions() const
{
    QStringList out;
    for (QWidget *w : Forms::named(QStringLiteral("frmList")))
        out << w->windowTitle();
    return out;
}
