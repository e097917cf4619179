#include "listdb/listdatabase.h"
#include "listdb/templistnames.h"

#include "common/programfolders.h"
#include "platform/apppath.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>

namespace {

class ListDatabaseTest : public HomeTest
{
  protected:
    void SetUp() override { SetupFolders(); }
    QString temp = dataFolder(AppNames::Temp);
};

TEST_F(ListDatabaseTest, TemporaryNamesCountUpAndTheFolderIsCleared)
{
    const QString first = NextTempListName();
    const QString second = NextTempListName();
    EXPECT_TRUE(first.startsWith(temp + QStringLiteral("NewMailingList")));
    EXPECT_TRUE(first.endsWith(QLatin1String(".mdb")));
    const int n = first.mid(temp.size() + 14).chopped(4).toInt();
    EXPECT_EQ(second, temp + QStringLiteral("NewMailingList%1.mdb").arg(n + 1));
    EXPECT_EQ(CurrentTempListName(), second);
    EXPECT_FALSE(QFile::exists(first)); // names only

    home.write(QStringLiteral("temp/a.mdb"), "x");
    home.write(QStringLiteral("temp/B.MDB"), "x");
    home.write(QStringLiteral("temp/notes.txt"), "x");
    ClearTempListFolder();
    EXPECT_EQ(QDir(temp).entryList(QDir::Files), QStringList{"notes.txt"});
}

TEST_F(ListDatabaseTest, ABlankListHasTheEightColumnsAndItsKey)
{
    const QString path = ListEngine::CreateBlankDatabase();
    EXPECT_EQ(path, CurrentTempListName());
    Database db = Database::open(path);
    const TableDef def = db.tableDef(QStringLiteral("AddressList"));
    EXPECT_EQ(def.columnNames(),
              QStringList({"EAddress", "FirstName", "LastName", "Keyword1", "Keyword2", "Date", "Sent", "Title"}));
    EXPECT_EQ(def.primaryKeyName, QStringLiteral("MyPrKey"));
    EXPECT_EQ(def.primaryKey, QStringList{"EAddress"});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM AddressList")).toInt(), 0);

    db.execute(QStringLiteral("INSERT INTO AddressList (EAddress, FirstName, Sent) VALUES ('a@example.com', '', '')"));
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO AddressList (EAddress) VALUES ('')")), VbError);
    EXPECT_THROW(db.execute(QStringLiteral("INSERT INTO AddressList (EAddress) VALUES ('A@Example.com')")), VbError);
    EXPECT_TRUE(ListEngine::IsPlenvoxDB(db));
}

TEST_F(ListDatabaseTest, TargetDatabasesAreNewAndOpen)
{
    // A stale file at the next name is replaced by an empty database.
    const QString stale =
        temp +
        QStringLiteral("NewMailingList%1.mdb").arg(NextTempListName().mid(temp.size() + 14).chopped(4).toInt() + 1);
    {
        Database old = Database::create(stale);
        old.execute(QStringLiteral("CREATE TABLE Old (x)"));
    }
    Database bare = ListEngine::CreateTargetDatabase();
    EXPECT_EQ(bare.path(), stale);
    EXPECT_TRUE(bare.isOpen());
    EXPECT_TRUE(bare.tableNames().isEmpty());

    Database list = ListEngine::CreateTargetDatabase(true);
    EXPECT_EQ(list.path(), CurrentTempListName());
    EXPECT_EQ(list.tableDef(QStringLiteral("AddressList")).columns.size(), 8);
}

TEST_F(ListDatabaseTest, ListFilesOpenOnlyByTheirNameAndTable)
{
    const QString list = ListEngine::CreateBlankDatabase();
    const QString upper = temp + QStringLiteral("UPPER.MDB");
    QFile::copy(list, upper);
    const QString other = temp + QStringLiteral("other.mdb");
    Database::create(other).execute(QStringLiteral("CREATE TABLE Contacts (EAddress TEXT)"));

    EXPECT_TRUE(ListEngine::OpenListDatabase(list).isOpen());
    EXPECT_FALSE(ListEngine::OpenListDatabase(upper).isOpen());
    EXPECT_FALSE(ListEngine::OpenListDatabase(other).isOpen());
    EXPECT_THROW(ListEngine::OpenListDatabase(temp + QStringLiteral("missing.mdb")), VbError);

    Database db = Database::open(other);
    EXPECT_FALSE(ListEngine::IsPlenvoxDB(db));
    db.execute(QStringLiteral("CREATE TABLE AddressList (Email TEXT)"));
    EXPECT_FALSE(ListEngine::IsPlenvoxDB(db));
}

} // namespace
