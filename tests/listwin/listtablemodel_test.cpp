/*
 * Exercises ListTableModel against a list file directly, together with the rowKeyQuery helper. The
 * fixture opens a model by setting the edit check, database, record source and then Refresh, so
 * every setData in a test runs the address rules and writes straight to the file. Row keys
 * (rowids) identify rows across re-sorts and deletions. The last model row is a new-row line that
 * is written only by writeNewRow, and only once it holds an address.
 */
#include "listwinfixture.h"

#include "listwin/listgridrules.h"
#include "listwin/listtablemodel.h"

#include "platform/db/database.h"
#include "platform/vberror.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class ListModel : public ListWinTest
{
  protected:
    void open(const QString &path, const QString &source = QStringLiteral("AddressList"))
    {
        // The edit check is set before Refresh, so the first edit already runs the address rules.
        model.setEditCheck(checkAddressEdit);
        model.setDatabaseName(path);
        model.setRecordSource(source);
        model.Refresh();
    }
    // Returns setData's answer: false when a rule or the database refuses the value.
    bool edit(int row, int column, const QString &text) { return model.setData(model.index(row, column), text); }
    QString shown(int row, int column) const { return model.data(model.index(row, column)).toString(); }

    ListTableModel model;
};

// A bare table name becomes a quoted rowid query ordered by rowid. A SELECT keeps its FROM and
// ORDER BY (doubled quotes intact) or gains ORDER BY rowid. A statement that is not a SELECT
// throws VbError.
TEST(RowKeyQuery, TurnsTheRecordSourceIntoAKeyQueryInItsOrder)
{
    struct Case
    {
        const char *source;
        const char *keys;
    } cases[] = {
        {"AddressList", R"(SELECT rowid FROM "AddressList" ORDER BY rowid)"},
        {"SELECT * FROM AddressList ORDER BY EAddress", "SELECT rowid FROM AddressList ORDER BY EAddress"},
        {"Select * from AddressList ORDER BY \"First \"\"Name\" DESC",
         "SELECT rowid FROM AddressList ORDER BY \"First \"\"Name\" DESC"},
        {"select AddressList.* FROM AddressList", "SELECT rowid FROM AddressList ORDER BY rowid"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(rowKeyQuery(QString::fromUtf8(c.source)), QString::fromUtf8(c.keys)) << c.source;
    EXPECT_THROW(rowKeyQuery(QStringLiteral("DELETE FROM AddressList")), VbError);
}

TEST_F(ListModel, ReadsALongListInPagesAndKeepsANewRowLineAtTheEnd)
{
    QList<QStringList> rows;
    // Addresses are zero-padded to four digits so that text order matches number order. Under
    // DESC, row 0 is a0699, row 300 holds F399 (699−300), and row 699 holds F0.
    for (int i = 0; i < 700; ++i)
        rows << QStringList{QStringLiteral("a%1@x.org").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("F%1").arg(i)};
    open(makeTempList(rows), QStringLiteral("SELECT * FROM AddressList ORDER BY EAddress DESC"));
    ASSERT_EQ(model.recordCount(), 700);
    // 700 records plus the new-row line, which is empty and headed "*".
    EXPECT_EQ(model.rowCount(), 701);
    EXPECT_TRUE(model.isNewRowLine(700));
    EXPECT_EQ(shown(0, 0), QStringLiteral("a0699@x.org"));
    EXPECT_EQ(shown(699, 1), QStringLiteral("F0"));
    EXPECT_EQ(shown(300, 1), QStringLiteral("F399"));
    EXPECT_TRUE(shown(700, 0).isEmpty());
    EXPECT_EQ(model.headerData(700, Qt::Vertical).toString(), QStringLiteral("*"));
}

TEST_F(ListModel, AnEditIsInTheFileAtOnceAndFollowsItsRowThroughASort)
{
    const QString path = makeTempList({{"b@x.org", "Bea"}, {"a@x.org", "Al"}, {"c@x.org", "Cy"}});
    open(path);
    // The key is taken before the re-sort. Sorted by address (a, b, c), Bea's row moves to 1,
    // rowOfKey finds it, and the padded address is stored trimmed.
    const qint64 bea = model.rowKey(0);
    EXPECT_TRUE(edit(0, 1, QStringLiteral("Beatrice")));
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"Beatrice", "Al", "Cy"}));

    model.setRecordSource(QStringLiteral("Select * from AddressList ORDER BY \"EAddress\" ASC"));
    model.Refresh();
    const int row = model.rowOfKey(bea);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(shown(row, 1), QStringLiteral("Beatrice"));
    EXPECT_TRUE(edit(row, 0, QStringLiteral("  bee@x.org ")));
    EXPECT_EQ(addresses(path), (QStringList{"bee@x.org", "a@x.org", "c@x.org"}));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(ListModel, AddressRulesRefuseWithTheirMessageAndLeaveTheRowAsItWas)
{
    struct Case
    {
        const char *typed;
        const char *message;
    } cases[] = {
        {"   ", "The EAddress field cannot be left blank."},
        {"A@X.org", "This email address already exists in your address\r\nlist: \"A@X.org\""},
        {" c@x.org", "This email address already exists in your address\r\nlist: \"c@x.org\""},
    };
    for (const Case &c : cases) {
        // A fresh list per case, so one refusal leaves nothing for the next.
        const QString path = makeTempList({{"c@x.org"}, {"a@x.org"}});
        open(path);
        prompts.button(vbOK);
        EXPECT_FALSE(edit(0, 0, QString::fromUtf8(c.typed))) << c.typed;
        ASSERT_FALSE(prompts.messages().isEmpty());
        EXPECT_TRUE(prompts.messages().last().startsWith(QString::fromUtf8(c.message)))
            << prompts.messages().last().toStdString();
        EXPECT_EQ(addresses(path), (QStringList{"c@x.org", "a@x.org"}));
        EXPECT_EQ(shown(0, 0), QStringLiteral("c@x.org"));
    }
}

TEST_F(ListModel, ANewRowIsWrittenWhenItIsLeftWithAnAddress)
{
    const QString path = makeTempList({{"a@x.org", "Al"}});
    open(path);
    // Row 1 is the new-row line: "Nina" waits in the model, and the file is untouched until an
    // address is there and writeNewRow runs.
    EXPECT_TRUE(edit(1, 1, QStringLiteral("Nina")));
    EXPECT_FALSE(model.writeNewRow()); // no address yet: nothing written
    EXPECT_EQ(addresses(path), QStringList{"a@x.org"});
    EXPECT_EQ(shown(1, 1), QStringLiteral("Nina"));
    EXPECT_TRUE(edit(1, 0, QStringLiteral("n@x.org ")));
    EXPECT_EQ(addresses(path), QStringList{"a@x.org"}) << "the row is still being typed";
    EXPECT_TRUE(model.writeNewRow());
    EXPECT_EQ(model.recordCount(), 2);
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), (QStringList{"Al", "Nina"}));
    EXPECT_EQ(addresses(path), (QStringList{"a@x.org", "n@x.org"}));
    EXPECT_TRUE(model.isNewRowLine(2));
    EXPECT_TRUE(shown(2, 1).isEmpty());
}

TEST_F(ListModel, QuotesInValuesAndColumnNamesAreWrittenAsTheyStand)
{
    const QString path = makeTempList({{"a@x.org"}});
    {
        Database db = Database::open(path);
        // A column name holding both a double quote and an apostrophe, written with a value that
        // holds both too.
        db.addColumn(QStringLiteral("AddressList"), ColumnDef(QStringLiteral("Note \"it's\"")));
    }
    open(path);
    const int note = int(model.fieldNames().indexOf(QStringLiteral("Note \"it's\"")));
    ASSERT_GE(note, 0);
    EXPECT_TRUE(edit(0, note, QStringLiteral("O'Brien \"Bob\"")));
    EXPECT_EQ(values(path, QStringLiteral("Note \"it's\"")), QStringList{"O'Brien \"Bob\""});
}

TEST_F(ListModel, AWriteTheDatabaseRefusesShowsItsReason)
{
    const QString path = makeTempList({{"a@x.org"}, {"b@x.org"}});
    {
        Database db = Database::open(path);
        // The trigger aborts any FirstName update, so the edit fails and the single message
        // carries the trigger's own text.
        db.execute(QStringLiteral("CREATE TRIGGER no_names BEFORE UPDATE OF FirstName ON AddressList BEGIN "
                                  "SELECT RAISE(ABORT, 'names are locked'); END"));
    }
    open(path);
    prompts.button(vbOK);
    EXPECT_FALSE(edit(0, 1, QStringLiteral("Al")));
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().contains(QStringLiteral("names are locked")));
    EXPECT_TRUE(shown(0, 1).isEmpty());
}

TEST_F(ListModel, DeletingByKeyRemovesThatRowOnly)
{
    const QString path = makeTempList({{"a@x.org"}, {"b@x.org"}, {"c@x.org"}});
    // Descending, the rows show c, b, a, so key 1 is b's and a moves up to row 1. Key 12345
    // matches no row and throws.
    open(path, QStringLiteral("SELECT * FROM AddressList ORDER BY EAddress DESC"));
    model.deleteRow(model.rowKey(1));
    EXPECT_EQ(addresses(path), (QStringList{"a@x.org", "c@x.org"}));
    EXPECT_EQ(shown(1, 0), QStringLiteral("a@x.org"));
    EXPECT_THROW(model.deleteRow(12345), VbError);
}

} // namespace
