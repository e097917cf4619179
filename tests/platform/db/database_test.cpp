#include "platform/db/database.h"
#include "platform/db/criteria.h"
#include "platform/db/jeterrors.h"
#include "platform/db/usertextcollation.h"
#include "platform/timescale.h"
#include "platform/vberror.h"
#include "support/errornumber.h"
#include "support/filecalls.h"
#include "support/testhome.h"

#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QLocale>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <functional>

namespace {

class DatabaseTest : public HomeTest
{
  protected:
    QString dbPath = home.file(QStringLiteral("test.mdb"));

    // Bytes 18 and 19 of a database file's header: 2 in WAL mode, 1 in
    // rollback-journal mode.
    QByteArray journalVersions() const
    {
        QFile file(dbPath);
        return file.open(QIODevice::ReadOnly) ? file.read(20).mid(18) : QByteArray();
    }

    Database makePeople()
    {
        Database db = Database::create(dbPath);
        ColumnDef id{QStringLiteral("ID"), dbLong};
        id.autoIncrement = true;
        ColumnDef name{QStringLiteral("Name"), dbText, 50};
        name.required = true;
        name.allowZeroLength = false;
        ColumnDef note{QStringLiteral("Note"), dbMemo};
        ColumnDef active{QStringLiteral("Active"), dbBoolean};
        ColumnDef born{QStringLiteral("Born"), dbDate};
        ColumnDef count{QStringLiteral("Visits"), dbInteger};
        count.defaultValue = QStringLiteral("7");
        db.createTable(QStringLiteral("People"), {id, name, note, active, born, count}, QStringLiteral("PeopleKey"));
        return db;
    }
};

TEST_F(DatabaseTest, OpenRefusesMissingForeignAndExistingFiles)
{
    EXPECT_EQ(errorNumberOf([&] { Database::open(dbPath); }), JetErr::FileNotFound);

    const QByteArray jetHeader("\x00\x01\x00\x00Standard Jet DB\x00 and the rest of a file from another machine", 62);
    home.write(QStringLiteral("jet.mdb"), jetHeader);
    EXPECT_EQ(errorNumberOf([&] { Database::open(home.file(QStringLiteral("jet.mdb"))); }), JetErr::NotADatabase);
    QFile jet(home.file(QStringLiteral("jet.mdb")));
    ASSERT_TRUE(jet.open(QIODevice::ReadOnly));
    EXPECT_EQ(jet.readAll(), jetHeader); // left untouched
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("jet.mdb-wal"))));

    Database::create(dbPath).close();
    EXPECT_EQ(errorNumberOf([&] { Database::create(dbPath); }), JetErr::DatabaseExists);
}

TEST_F(DatabaseTest, TableDefinitionReadsBackTypesKeysDefaultsAndRules)
{
    Database db = makePeople();
    const TableDef def = db.tableDef(QStringLiteral("people"));
    EXPECT_EQ(def.name, QStringLiteral("People"));
    EXPECT_EQ(def.columnNames(), QStringList({"ID", "Name", "Note", "Active", "Born", "Visits"}));
    EXPECT_EQ(def.primaryKey, QStringList{"ID"});
    EXPECT_EQ(def.primaryKeyName, QStringLiteral("PeopleKey"));

    struct Expected
    {
        const char *column;
        int type;
        int size;
        bool required;
        bool zeroLength;
        const char *defaultValue;
    };
    const Expected expected[] = {
        {"ID", dbLong, 0, true, false, ""},    {"Name", dbText, 50, true, false, ""},
        {"Note", dbMemo, 0, false, true, ""},  {"Active", dbBoolean, 0, false, false, "0"},
        {"Born", dbDate, 0, false, false, ""}, {"Visits", dbInteger, 0, false, false, "7"},
    };
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.column);
        const ColumnDef &column = def.column(QString::fromLatin1(e.column));
        EXPECT_EQ(column.type, e.type);
        EXPECT_EQ(column.size, e.size);
        EXPECT_EQ(column.required, e.required);
        EXPECT_EQ(column.allowZeroLength, e.zeroLength);
        EXPECT_EQ(column.defaultValue, QString::fromLatin1(e.defaultValue));
    }
    EXPECT_TRUE(def.column(QStringLiteral("id")).autoIncrement);
    EXPECT_FALSE(def.column(QStringLiteral("Visits")).autoIncrement);
    EXPECT_EQ(errorNumberOf([&] { def.column(QStringLiteral("Nope")); }), JetErr::ItemNotFound);
    EXPECT_EQ(errorNumberOf([&] { db.tableDef(QStringLiteral("Nope")); }), JetErr::ItemNotFound);
}

TEST(JetTypes, DeclaredTypesMapToJetCodes)
{
    const QList<QPair<QString, int>> cases = {
        {"TEXT(50)", dbText},     {"LONGTEXT", dbMemo},   {"BOOLEAN", dbBoolean}, {"SMALLINT", dbInteger},
        {"INTEGER", dbLong},      {"DATETIME", dbDate},   {"REAL", dbSingle},     {"DOUBLE", dbDouble},
        {"VARCHAR(20)", dbText},  {"BIGINT", dbLong},     {"", dbLongBinary},     {"NUMERIC", dbDouble},
        {"CURRENCY", dbCurrency}, {"BLOB", dbLongBinary},
    };
    for (const auto &[declared, code] : cases) {
        EXPECT_EQ(jetTypeOf(declared), code) << declared.toStdString();
        if (code != dbLong || declared == QLatin1String("INTEGER")) {
            EXPECT_EQ(jetTypeOf(declaredTypeFor(code, 40)), code) << declared.toStdString();
        }
    }
    EXPECT_EQ(textSizeOf(QStringLiteral("TEXT(50)")), 50);
    EXPECT_EQ(textSizeOf(QStringLiteral("TEXT")), 255);
}

TEST_F(DatabaseTest, YesNoAndDatesAreStoredInTheirFixedForms)
{
    Database db = makePeople();
    db.execute(QStringLiteral("INSERT INTO People (Name, Active, Born) VALUES (?1, ?2, ?3)"),
               {QStringLiteral("Ann"), true, QDateTime(QDate(1999, 12, 31), QTime(23, 5, 9))});
    db.execute(QStringLiteral("INSERT INTO People (Name, Active, Born) VALUES ('Bob', 1, ?1)"), {QDate(2000, 1, 2)});
    db.execute(QStringLiteral("INSERT INTO People (Name, Born) VALUES ('Cy', ?1)"), {QTime(8, 30)});

    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Active FROM People WHERE Name = 'Ann'")).toBool(), true);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CAST(Active AS TEXT) FROM People WHERE Name = 'Ann'")).toString(),
              QStringLiteral("-1"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CAST(Born AS TEXT) || '|' || Active FROM People WHERE Name = 'Cy'")),
              QStringLiteral("08:30:00|0"));

    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM People ORDER BY ID"));
    EXPECT_EQ(rs.value(QStringLiteral("Born")), QVariant(QDateTime(QDate(1999, 12, 31), QTime(23, 5, 9))));
    EXPECT_EQ(rs.value(QStringLiteral("Active")), QVariant(true));
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("Born")), QVariant(QDate(2000, 1, 2)));
    EXPECT_EQ(rs.value(QStringLiteral("Active")), QVariant(true)); // any non-zero reads as True
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("Born")), QVariant(QTime(8, 30)));
    EXPECT_EQ(rs.value(QStringLiteral("Active")), QVariant(false));
    // Edited Yes/No fields store True as -1 whatever number they are given.
    rs.edit();
    rs.setValue(QStringLiteral("Active"), 5);
    rs.update();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Active + 0 FROM People WHERE Name = 'Cy'")).toInt(), -1);
}

// Half of a UTF-16 pair without its other half is no text: it is stored as
// U+FFFD, as a malformed sequence reads back, never as a '?' that looks
// typed; a whole pair is stored as it is.
TEST_F(DatabaseTest, AHalfOfAPairAloneIsStoredAsAReplacementCharacter)
{
    Database db = makePeople();
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    const QList<QPair<QString, QString>> cases = {
        {"Ann" + high, QString("Ann") + QChar::ReplacementCharacter},
        {low + "Bo" + high, QChar::ReplacementCharacter + QString("Bo") + QChar::ReplacementCharacter},
        {high + high + smile, QString(2, QChar::ReplacementCharacter) + smile},
        {"Cy" + smile, "Cy" + smile},
    };
    for (const auto &[written, read] : cases) {
        db.execute(QStringLiteral("DELETE FROM People"));
        db.execute(QStringLiteral("INSERT INTO People (Name) VALUES (?1)"), {written});
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT Name FROM People")).toString(), read);
    }
}

TEST_F(DatabaseTest, RecordsetWalksAndEdits)
{
    Database db = makePeople();
    Recordset empty = db.openTable(QStringLiteral("People"));
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(errorNumberOf([&] { empty.value(QStringLiteral("Name")); }), JetErr::NoCurrentRecord);
    EXPECT_EQ(errorNumberOf([&] { empty.moveNext(); }), JetErr::NoCurrentRecord);
    EXPECT_EQ(errorNumberOf([&] { empty.update(); }), JetErr::UpdateWithoutEdit);

    for (const char *name : {"Ann", "Bob"})
        db.execute(QStringLiteral("INSERT INTO People (Name) VALUES (?1)"), {QString::fromLatin1(name)});
    Recordset rs = db.openTable(QStringLiteral("People"));
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.value(QStringLiteral("ID")).toInt(), 1); // the counter and default come back
    EXPECT_EQ(rs.value(QStringLiteral("Visits")).toInt(), 7);
    EXPECT_EQ(rs.value(QStringLiteral("Note")), QVariant());
    EXPECT_EQ(errorNumberOf([&] { rs.value(QStringLiteral("Missing")); }), JetErr::ItemNotFound);
    EXPECT_EQ(errorNumberOf([&] { rs.setValue(QStringLiteral("Note"), QStringLiteral("x")); }),
              JetErr::UpdateWithoutEdit);

    rs.moveNext();
    rs.edit();
    rs.setValue(QStringLiteral("Note"), QStringLiteral("edited"));
    EXPECT_EQ(rs.value(QStringLiteral("Note")), QStringLiteral("edited")); // as set so far
    rs.update();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Note FROM People WHERE Name = 'Bob'")), QStringLiteral("edited"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Note FROM People WHERE Name = 'Ann'")), QVariant());
    EXPECT_EQ(rs.value(QStringLiteral("Note")), QStringLiteral("edited")); // the row as the table holds it
    rs.moveNext();
    EXPECT_TRUE(rs.eof());

    // A set over expressions or several tables reads but does not write.
    Recordset counted = db.openRecordset(QStringLiteral("SELECT count(*) AS C_Name FROM People"));
    EXPECT_EQ(counted.value(QStringLiteral("c_name")).toInt(), 2);
    EXPECT_EQ(errorNumberOf([&] { counted.edit(); }), JetErr::ReadOnly);
}

TEST_F(DatabaseTest, FailuresCarryTheirJetNumbers)
{
    Database db = makePeople();
    db.execute(QStringLiteral("CREATE TABLE Keys (K TEXT(10) COLLATE NOCASE PRIMARY KEY)"));
    db.execute(QStringLiteral("INSERT INTO Keys VALUES ('abc')"));
    const QList<QPair<std::function<void()>, int>> cases = {
        {[&] { db.execute(QStringLiteral("INSERT INTO Keys VALUES (?1)"), {QStringLiteral("ABC")}); },
         JetErr::DuplicateKey},
        {[&] { db.execute(QStringLiteral("SELECT * FROM Nowhere")); }, JetErr::TableNotFound},
        {[&] { db.execute(QStringLiteral("SELECT Missing FROM Keys")); }, JetErr::TooFewParameters},
        // A quoted name that names no column is refused, not read as text.
        {[&] { db.execute(QStringLiteral("SELECT \"Missing\" FROM Keys")); }, JetErr::TooFewParameters},
        {[&] { db.execute(QStringLiteral("SELEKT 1")); }, JetErr::SyntaxError},
        {[&] { db.execute(QStringLiteral("SELECT 1; SELECT 2")); }, JetErr::CharactersAfterEnd},
        {[&] { db.execute(QStringLiteral("INSERT INTO People (Name) VALUES ('')")); }, JetErr::ZeroLengthField},
        {[&] { db.execute(QStringLiteral("INSERT INTO People (Note) VALUES ('x')")); }, JetErr::RequiredField},
        {[&] {
             db.addColumn(QStringLiteral("People"), {QStringLiteral("note"), dbText});
         },
         JetErr::FieldExists},
        {[&] { db.dropColumn(QStringLiteral("People"), QStringLiteral("Nope")); }, JetErr::ItemNotFound},
        {[&] { db.dropColumn(QStringLiteral("Keys"), QStringLiteral("K")); }, JetErr::FieldInIndex},
        {[&] { db.commitTrans(); }, JetErr::NoTransaction},
        {[&] { db.execute(QStringLiteral("SELECT ?1"), {}); }, JetErr::TooFewParameters},
    };
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(errorNumberOf(cases[i].first), cases[i].second) << "case " << i;
}

TEST_F(DatabaseTest, ColumnsAreAddedDroppedAndRenamedWithTheirRules)
{
    Database db = makePeople();
    db.execute(QStringLiteral("INSERT INTO People (Name, Note) VALUES ('Ann', '')"));
    // A rule checks later writes; the row stored before it stays.
    db.setAllowZeroLength(QStringLiteral("People"), QStringLiteral("Note"), false);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM People WHERE Note = ''")).toInt(), 1);
    EXPECT_EQ(errorNumberOf([&] { db.execute(QStringLiteral("UPDATE People SET Note = ''")); }), JetErr::ZeroLengthField);

    db.renameColumn(QStringLiteral("People"), QStringLiteral("Note"), QStringLiteral("Remark"));
    TableDef def = db.tableDef(QStringLiteral("People"));
    EXPECT_FALSE(def.hasColumn(QStringLiteral("Note")));
    EXPECT_FALSE(def.column(QStringLiteral("Remark")).allowZeroLength);
    EXPECT_EQ(errorNumberOf([&] { db.execute(QStringLiteral("UPDATE People SET Remark = ''")); }), JetErr::ZeroLengthField);

    ColumnDef city{QStringLiteral("City"), dbText, 255};
    city.allowZeroLength = false;
    db.addColumn(QStringLiteral("People"), city);
    def = db.tableDef(QStringLiteral("People"));
    EXPECT_EQ(def.columns.last().name, QStringLiteral("City"));
    EXPECT_FALSE(def.columns.last().allowZeroLength);
    db.dropColumn(QStringLiteral("People"), QStringLiteral("city"));
    db.dropColumn(QStringLiteral("People"), QStringLiteral("Remark"));
    EXPECT_EQ(db.tableDef(QStringLiteral("People")).columnNames(),
              QStringList({"ID", "Name", "Active", "Born", "Visits"}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Name FROM People")), QStringLiteral("Ann"));

    db.setAllowZeroLength(QStringLiteral("People"), QStringLiteral("Name"), true);
    db.execute(QStringLiteral("UPDATE People SET Name = ''"));
}

TEST_F(DatabaseTest, ARecordsetSeesTheTableAsItIsNow)
{
    Database db = makePeople();
    db.execute(QStringLiteral("INSERT INTO People (Name) VALUES ('Ann')"));
    EXPECT_FALSE(db.openTable(QStringLiteral("People")).hasField(QStringLiteral("City")));
    db.addColumn(QStringLiteral("People"), ColumnDef(QStringLiteral("City")));
    Recordset rs = db.openTable(QStringLiteral("People"));
    ASSERT_TRUE(rs.hasField(QStringLiteral("City")));
    rs.edit();
    rs.setValue(QStringLiteral("City"), QStringLiteral("Bonn"));
    rs.update();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT City FROM People")), QStringLiteral("Bonn"));
}

// The keyed one-row read reuses its prepared statement: it must give what a
// record set gives, and still see a column added after its first use.
TEST_F(DatabaseTest, FirstRowReadsAsARecordsetDoesAndFollowsTheSchema)
{
    Database db = makePeople();
    db.execute(QStringLiteral("INSERT INTO People (Name, Active, Born) VALUES ('Ann', 1, ?1)"), {QDate(2000, 1, 2)});
    const QString byName = QStringLiteral("SELECT * FROM People WHERE Name = ?");

    const DbRow ann = db.firstRow(byName, {QStringLiteral("Ann")});
    Recordset rs = db.openRecordset(byName, {QStringLiteral("Ann")});
    EXPECT_EQ(ann.names, rs.fieldNames());
    for (int i = 0; i < ann.names.size(); ++i)
        EXPECT_EQ(ann.values.at(i), rs.value(i)) << ann.names.at(i).toStdString();
    EXPECT_TRUE(db.firstRow(byName, {QStringLiteral("Nobody")}).names.isEmpty());

    db.addColumn(QStringLiteral("People"), ColumnDef(QStringLiteral("City")));
    db.execute(QStringLiteral("UPDATE People SET City = 'Bonn'"));
    const DbRow after = db.firstRow(byName, {QStringLiteral("Ann")});
    ASSERT_EQ(after.names.size(), ann.names.size() + 1);
    EXPECT_EQ(after.names.last(), QStringLiteral("City"));
    EXPECT_EQ(after.values.last(), QVariant(QStringLiteral("Bonn")));
}

TEST_F(DatabaseTest, AKeyIsAddedToATableWithRows)
{
    Database db = Database::create(dbPath);
    ColumnDef address(QStringLiteral("EAddress"));
    address.allowZeroLength = false;
    db.createTable(QStringLiteral("AddressList"), {address, ColumnDef(QStringLiteral("Sent"))});
    db.execute(QStringLiteral("INSERT INTO AddressList VALUES ('a@example.com', 'SENT'), ('b@example.com', NULL)"));
    db.addPrimaryKey(QStringLiteral("AddressList"), QStringLiteral("MyPrKey"), {QStringLiteral("eaddress")});
    const TableDef def = db.tableDef(QStringLiteral("AddressList"));
    EXPECT_EQ(def.primaryKeyName, QStringLiteral("MyPrKey"));
    EXPECT_EQ(def.primaryKey, QStringList{"EAddress"});
    EXPECT_FALSE(def.column(QStringLiteral("EAddress")).allowZeroLength);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM AddressList")).toInt(), 2);
    EXPECT_EQ(errorNumberOf([&] { db.execute(QStringLiteral("INSERT INTO AddressList VALUES ('A@EXAMPLE.COM', NULL)")); }),
              JetErr::DuplicateKey);
    EXPECT_EQ(errorNumberOf([&] { db.execute(QStringLiteral("INSERT INTO AddressList VALUES ('', NULL)")); }),
              JetErr::ZeroLengthField);
    EXPECT_EQ(errorNumberOf([&] { db.addPrimaryKey(QStringLiteral("AddressList"), QStringLiteral("k"), {"Sent"}); }),
              JetErr::PrimaryKeyExists);

    db.execute(QStringLiteral("CREATE TABLE Twice (K TEXT(9) COLLATE NOCASE)"));
    db.execute(QStringLiteral("INSERT INTO Twice VALUES ('x'), ('X')"));
    EXPECT_EQ(errorNumberOf([&] { db.addPrimaryKey(QStringLiteral("Twice"), QStringLiteral("k"), {"K"}); }),
              JetErr::DuplicateKey);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Twice")).toInt(), 2); // left as it was
}

TEST_F(DatabaseTest, TextComparesWithoutRegardToCase)
{
    Database db = makePeople();
    db.execute(QStringLiteral("INSERT INTO People (Name) VALUES ('Ann')"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM People WHERE Name = ?1"), {QStringLiteral("aNN")}).toInt(),
              1);
}

TEST_F(DatabaseTest, AttachTakesABoundPathAndCopiesByColumnName)
{
    const QString otherPath = home.file(QStringLiteral("it's \"other\".mdb"));
    {
        Database other = Database::create(otherPath);
        other.execute(QStringLiteral("CREATE TABLE AddressList (Sent TEXT(255), EAddress TEXT(255))"));
        other.execute(QStringLiteral("INSERT INTO AddressList VALUES ('SENT', 'a@example.com')"));
    }
    Database db = Database::create(dbPath);
    db.execute(QStringLiteral("CREATE TABLE AddressList (EAddress TEXT(255), Sent TEXT(255))"));
    db.attach(otherPath, QStringLiteral("src"));
    db.execute(QStringLiteral("INSERT INTO AddressList (EAddress, Sent) SELECT EAddress, Sent FROM src.AddressList"));
    db.detach(QStringLiteral("src"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT EAddress || Sent FROM AddressList")),
              QStringLiteral("a@example.comSENT"));

    EXPECT_EQ(errorNumberOf([&] { db.attach(home.file(QStringLiteral("none.mdb")), QStringLiteral("x")); }),
              JetErr::FileNotFound);
    home.write(QStringLiteral("text.mdb"), QByteArray("plain text, not a database at all, long enough to tell."));
    EXPECT_EQ(errorNumberOf([&] { db.attach(home.file(QStringLiteral("text.mdb")), QStringLiteral("x")); }),
              JetErr::NotADatabase);
}

TEST_F(DatabaseTest, TransactionsNestAndRollBack)
{
    Database db = makePeople();
    {
        Transaction outer(db);
        db.execute(QStringLiteral("INSERT INTO People (Name) VALUES ('kept')"));
        db.beginTrans();
        db.execute(QStringLiteral("INSERT INTO People (Name) VALUES ('undone')"));
        db.rollback();
        outer.commit();
    }
    try {
        Transaction failed(db);
        db.execute(QStringLiteral("INSERT INTO People (Name) VALUES ('lost')"));
        db.execute(QStringLiteral("INSERT INTO People (Name) VALUES ('')"));
        failed.commit();
    } catch (const VbError &) {
    }
    EXPECT_EQ(db.transactionDepth(), 0);
    Recordset rs = db.openRecordset(QStringLiteral("SELECT Name FROM People"));
    EXPECT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value(0), QStringLiteral("kept"));
}

TEST_F(DatabaseTest, SharedFilesSeeEachOthersWorkAndCloseCleanly)
{
    Database writer = makePeople();
    Database reader = Database::open(dbPath);
    writer.beginTrans();
    writer.execute(QStringLiteral("INSERT INTO People (Name) VALUES ('pending')"));
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), 0); // reads while one writes
    writer.commitTrans();
    EXPECT_EQ(reader.scalar(QStringLiteral("SELECT count(*) FROM People")).toInt(), 1);

    Recordset open = reader.openTable(QStringLiteral("People"));
    reader.close();
    writer.close();
    EXPECT_EQ(errorNumberOf([&] { open.edit(); }), JetErr::ObjectInvalid);
    EXPECT_EQ(errorNumberOf([&] { reader.execute(QStringLiteral("SELECT 1")); }), JetErr::ObjectInvalid);
    EXPECT_FALSE(QFile::exists(dbPath + QStringLiteral("-wal")));

    const QString copy = home.file(QStringLiteral("copy.mdb"));
    Database::copyFile(dbPath, copy);
    EXPECT_EQ(Database::open(copy).scalar(QStringLiteral("SELECT Name FROM People")), QStringLiteral("pending"));
}

// The file a copy is to replace is open elsewhere, its last changes still in
// its -wal beside it. A copy that cannot take the file's name leaves the file
// and its companions as they were.
TEST_F(DatabaseTest, ACopyThatCannotTakeItsNameLeavesTheFileAndItsCompanionsWhole)
{
    Database open = makePeople();
    open.execute(QStringLiteral("INSERT INTO People (Name) VALUES ('committed')"));
    const QStringList files = {dbPath, dbPath + QStringLiteral("-wal"), dbPath + QStringLiteral("-shm")};
    QMap<QString, QByteArray> before;
    for (const QString &file : files)
        before.insert(file, readFileBytes(file));
    ASSERT_FALSE(before.value(dbPath + QStringLiteral("-wal")).isEmpty());
    const QString source = home.file(QStringLiteral("source.mdb"));
    Database::create(source).close();

    FileCalls::startRecording();
    FileCalls::refuseRenameOnto(dbPath);
    EXPECT_EQ(errorNumberOf([&] { Database::copyFile(source, dbPath); }), VbErr::PathFileAccessError);
    FileCalls::startRecording();
    for (const QString &file : files)
        EXPECT_EQ(readFileBytes(file), before.value(file)) << file.toStdString();
    EXPECT_EQ(QDir(home.path()).entryList({QStringLiteral(".copy-*")}, QDir::Files | QDir::Hidden), QStringList());
    open.close();
    EXPECT_EQ(Database::open(dbPath).scalar(QStringLiteral("SELECT Name FROM People")), QStringLiteral("committed"));
}

// A power cut must find either the old file or the whole copy under the
// name: the copy's data is on the disk before the rename, and the folder's
// new entry after it.
TEST_F(DatabaseTest, ACopyIsOnTheDiskBeforeItTakesItsName)
{
    makePeople().close();
    const QString copy = home.file(QStringLiteral("copy.mdb"));
    FileCalls::startRecording();
    Database::copyFile(dbPath, copy);
    const QStringList calls = FileCalls::recorded();
    const QString target = QFileInfo(copy).canonicalFilePath();
    const auto renamed = std::find_if(calls.begin(), calls.end(), [&](const QString &call) {
        return call.startsWith(QStringLiteral("rename ")) && call.endsWith(QStringLiteral(" -> ") + copy);
    });
    ASSERT_NE(renamed, calls.end()) << calls.join(u'\n').toStdString();
    const QString partial = renamed->mid(7, renamed->indexOf(QStringLiteral(" -> ")) - 7);
    const QString flushed = QStringLiteral("fsync ") + QFileInfo(partial).absoluteDir().canonicalPath() +
                            QLatin1Char('/') + QFileInfo(partial).fileName();
    EXPECT_TRUE(std::find(calls.begin(), renamed, flushed) != renamed) << calls.join(u'\n').toStdString();
    const QString folder = QStringLiteral("fsync ") + QFileInfo(target).absolutePath();
    EXPECT_TRUE(std::find(renamed, calls.end(), folder) != calls.end()) << calls.join(u'\n').toStdString();
}

// Stored text reads back exactly, every character, whichever way it is
// read: a record set, a scalar, a column's name, a Like in a criterion. A
// leading U+FEFF is a character of the value (UTF-8 readers that take it for
// a file's byte-order mark drop it).
TEST_F(DatabaseTest, StoredTextReadsBackEveryCharacter)
{
    const QStringList texts = {QStringLiteral("\uFEFFK\u00F6ln"),    QStringLiteral("\uFEFF"),
                               QStringLiteral("\uFEFF\uFEFFb"),      QStringLiteral("a\uFEFF"),
                               QStringLiteral("\uFEFF\U0001F600 z"), QStringLiteral("plain")};
    Database db = makePeople();
    db.execute(QStringLiteral("ALTER TABLE People ADD COLUMN \"\uFEFFCity\" TEXT"));
    for (const QString &text : texts)
        db.execute(QStringLiteral("INSERT INTO People (Name, Note, \"\uFEFFCity\") VALUES (?1, ?1, ?1)"), {text});
    QStringList read;
    Recordset rows = db.openRecordset(QStringLiteral("SELECT Name, Note FROM People ORDER BY ID"));
    for (; !rows.eof(); rows.moveNext()) {
        read << rows.value(0).toString();
        EXPECT_EQ(rows.value(1).toString(), read.last());
    }
    EXPECT_EQ(read, texts);
    EXPECT_EQ(db.tableDef(QStringLiteral("People")).columnNames().last(), QStringLiteral("\uFEFFCity"));
    Recordset named = db.openRecordset(QStringLiteral("SELECT \"\uFEFFCity\" FROM People ORDER BY ID"));
    EXPECT_EQ(named.value(QStringLiteral("\uFEFFCity")).toString(), texts.first());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Name FROM People WHERE ID = 2")).toString(), QStringLiteral("\uFEFF"));
    // A criterion reads the whole value too: U+FEFF alone is no empty
    // text. Before a name it is a character the user's order ignores, for
    // Like as for =.
    const auto selected = [&](const QString &criterion) {
        return db.scalar(QStringLiteral("SELECT group_concat(ID) FROM People WHERE ") + criterionCondition(criterion))
            .toString();
    };
    EXPECT_EQ(selected(QStringLiteral("WHERE [Name] Like \"\"")), QString());
    EXPECT_EQ(selected(QStringLiteral("WHERE [Name] = \"\"")), QString());
    EXPECT_EQ(selected(QStringLiteral("WHERE [Name] Like \"K\u00F6ln\"")), QStringLiteral("1"));
    EXPECT_EQ(selected(QStringLiteral("WHERE [Name] = \"K\u00F6ln\"")), QStringLiteral("1"));
    EXPECT_EQ(selected(QStringLiteral("WHERE [Name] Like \"?\u00F6ln\"")), QStringLiteral("1"));
}

// A writer in another process: the sqlite3 shell, reading its statements
// from a pipe. It ends once its input does.
class ShellWriter
{
  public:
    explicit ShellWriter(const QString &path)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        const QByteArray file = QFile::encodeName(path);
        char *argv[] = {const_cast<char *>("sqlite3"), const_cast<char *>(file.constData()), nullptr};
        if (posix_spawnp(&m_pid, "sqlite3", &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(ends[0]);
        m_input = ends[1];
    }
    ~ShellWriter()
    {
        close(m_input);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    ShellWriter(const ShellWriter &) = delete;
    ShellWriter &operator=(const ShellWriter &) = delete;

    bool started() const { return m_pid > 0; }
    // Async-signal-safe: it may be called from inside a system call's wrapper.
    void send(const char *statements) const
    {
        [[maybe_unused]] const ssize_t written = write(m_input, statements, strlen(statements));
    }

  private:
    pid_t m_pid = -1;
    int m_input = -1;
};

// Whether a process other than this one holds the byte SQLite's writers
// lock (its reserved byte). This process holds no lock on the file while it
// asks, so closing the descriptor ends none.
bool anotherProcessWrites(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0x40000001;
    probe.l_len = 1;
    const bool held = fd >= 0 && fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type == F_WRLCK && probe.l_pid != getpid();
    close(fd);
    return held;
}

// Watches SQLite's lock requests in this process and tells the shell writer
// to commit the first time one for the write lock is refused.
const ShellWriter *writerToRelease = nullptr;
std::atomic<bool> writeLockRefused{false};
int (*systemFcntl)(int, int, ...) = nullptr;

int fcntlReleasingTheWriter(int fd, int op, ...)
{
    va_list args;
    va_start(args, op);
    void *argument = va_arg(args, void *);
    va_end(args);
    const int result = systemFcntl(fd, op, argument);
    if (result != 0 && op == F_SETLK && static_cast<struct flock *>(argument)->l_type == F_WRLCK &&
        !writeLockRefused.exchange(true))
        writerToRelease->send("COMMIT;\n");
    return result;
}

// A file made by another tool (the sqlite3 shell) is in rollback-journal
// mode; opening it switches it to WAL, which takes the write lock. SQLite
// refuses that switch at once when another connection writes, without
// waiting; it waits here like every other locked step. The writer, another
// process, commits once the switch has been refused, and its commit waits
// for the opening connection's read to end.
TEST_F(DatabaseTest, SwitchingAFileToWalWaitsForAnotherWriter)
{
    makePeople().close();
    EXPECT_EQ(journalVersions(), QByteArray("\x02\x02", 2)); // made here: WAL from the start

    ShellWriter writer(dbPath);
    ASSERT_TRUE(writer.started());
    writer.send(".timeout 5000\nPRAGMA journal_mode=DELETE;\n");
    const auto rollbackJournal = [&] { return journalVersions() == QByteArray("\x01\x01", 2); };
    ASSERT_TRUE(waitUntil([&] { return rollbackJournal() && !anotherProcessWrites(dbPath); }, 60000));
    writer.send("BEGIN IMMEDIATE;\n");
    ASSERT_TRUE(waitUntil([&] { return anotherProcessWrites(dbPath); }, 60000));

    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    systemFcntl = reinterpret_cast<int (*)(int, int, ...)>(vfs->xGetSystemCall(vfs, "fcntl"));
    writerToRelease = &writer;
    writeLockRefused = false;
    ASSERT_EQ(vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(fcntlReleasingTheWriter)),
              SQLITE_OK);
    Database db;
    EXPECT_EQ(errorNumberOf([&] { db = Database::open(dbPath); }), 0);
    vfs->xSetSystemCall(vfs, "fcntl", nullptr);
    EXPECT_TRUE(writeLockRefused) << "the writer was never met";
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    db.close();
    EXPECT_EQ(journalVersions(), QByteArray("\x02\x02", 2));
}

} // namespace

namespace {

// The order the user-text collation promises: Qt's collator in the user's
// language (English under the C locale) without regard to case.
QCollator languageCollator()
{
    const QLocale user;
    QCollator collator(user.language() == QLocale::C ? QLocale(QLocale::English) : user);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// Names in the order a query sorts them: with the user-text collation, and
// by the user-text sort keys. Both must give the same order.
QStringList sortedNames(const QString &path)
{
    Database db = Database::open(path);
    QStringList byKey;
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT Name FROM People ORDER BY usertextkey(Name), ID"));
         !rs.eof(); rs.moveNext())
        byKey << rs.value(0).toString();
    QStringList names;
    for (Recordset rs = db.openRecordset(QStringLiteral("SELECT Name FROM People ORDER BY Name COLLATE usertext, ID"));
         !rs.eof(); rs.moveNext())
        names << rs.value(0).toString();
    EXPECT_EQ(byKey, names) << "the sort keys order as the collation does";
    return names;
}

TEST_F(DatabaseTest, TheUserTextCollationSortsLettersOutsideAToZAmongTheOthersWithoutRegardToCase)
{
    {
        Database db = makePeople();
        for (const char *name : {"Zed", "Łukasz", "tanaka", "Ærø", "émile", "Alpha", "alpha", "Beta"})
            db.execute(QStringLiteral("INSERT INTO People (Name) VALUES (?)"), {QString::fromUtf8(name)});
    }
    const QLocale before;
    for (const QLocale &user : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(user); // read as each connection opens
        EXPECT_EQ(sortedNames(dbPath),
                  (QStringList{"Ærø", "Alpha", "alpha", "Beta", "émile", "Łukasz", "tanaka", "Zed"}))
            << user.name().toStdString();
    }
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(sortedNames(dbPath).last(), QStringLiteral("Ærø")) << "Swedish puts Æ after Z";
    QLocale::setDefault(before);
}

// Plain ASCII text is sorted without asking the collator for each
// comparison: the order must still be the collator's in every language,
// those that read two letters as one ("ch" in Czech, "aa" in Danish) or
// order letters otherwise among them, with letters beyond ASCII anywhere in
// a name, case, blanks, punctuation and control characters; a pair that
// reads as one ("ll" in Welsh) before a middle dot, which weighs otherwise
// after an "l".
TEST_F(DatabaseTest, TheUserTextCollationGivesTheCollatorsOrderInEachLanguage)
{
    const QStringList names = {
        "ch", "cz", "h", "Hi", "ci", "CH", "aa", "Aa", "ab", "az", "a", "A", "a b", "a-b", "ab-", "a.b", "1",
        "10", "9", "Z", "zz", "y", "i", "I", "j", "v", "w", "x", "ıi", "a\u030A", "b", "a\u030Ab", "ä", "\u00e5",
        "o\u0308", "od", "tab\tx", "tabx", " lead", "lead", "~", "_", "(", "O'Neil", "Oneil", "dzs", "dz", "d",
        "ll", "lz", "Ll", "van Dam", "Vandam", "McAdam", "Mac", "\u00df", "ss", "st", "xyz\u00e9", "xyze", "xyzf",
        "\u0001", "\u0001a", "\u00c5se", "Aase", "\u00e5se", "J\u00fcrgen", "JURGEN", "Jurgen", "\u010c\u00edhal",
        "Cihal", "chalupa", "Z\u00f6e", "ZO\u00cb", "zo\u00eb", "Pell", "Pell Jones", "Pell-Ann", "Pell\u00b7",
        "Pella", "Pel\u00b7la"};
    {
        Database db = makePeople();
        for (const QString &name : names)
            db.execute(QStringLiteral("INSERT INTO People (Name) VALUES (?)"), {name});
    }
    const QLocale before;
    for (const QLocale &user : {QLocale(QLocale::English), QLocale(QLocale::Czech), QLocale(QLocale::Danish),
                                QLocale(QLocale::Swedish), QLocale(QLocale::Turkish), QLocale(QLocale::Lithuanian),
                                QLocale(QLocale::Hungarian), QLocale(QLocale::Spanish), QLocale(QLocale::German),
                                QLocale(QLocale::Welsh), QLocale(QLocale::Albanian), QLocale(QLocale::Catalan),
                                QLocale(QLocale::Japanese), QLocale(QLocale::French)}) {
        QLocale::setDefault(user);
        const QCollator collator = languageCollator();
        QStringList expected = names; // ties stay in the order of their keys
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const QString &l, const QString &r) { return collator.compare(l, r) < 0; });
        EXPECT_EQ(sortedNames(dbPath), expected) << user.name().toStdString();
    }
    QLocale::setDefault(before);
}

// Keys of text made only of Latin letters are written from a table of the
// language's weights, those of any other text from the collator's elements
// (Canadian French and Japanese keep the collator's own keys): mixed in one
// sort, they must still order as the collation does. Texts of pieces drawn
// at random: letters that read as one with the next, expand, fold case or
// take a combining accent, other scripts, an emoji, blanks and ignorables;
// and short ones that differ only in their accents.
TEST_F(DatabaseTest, TheUserTextSortKeysOrderTextOfEveryScriptAsTheCollationDoes)
{
    const QStringList pieces = {
        "a", "A", "c", "C", "h", "H", "d", "z", "s", "l", "y", "o", "e", "\u00e9", "\u00c9", "\u00fc", "\u00f6",
        "\u00e5", "\u00c5", "\u00e6", "\u00f8", "\u00df", "\u0131", "\u0130", "\u011f", "\u015f", "\u010d", "\u0159",
        "\u0142", "\u01c6", "\u01f1", "\u0149", "\u0219", " ", "-", ".", "'", "1", "9", "\u0301", "\u030a", "\u0308",
        "\u03c9", "\u0416", "\u4e2d", "\ud55c", "\U0001F600", "\u00ad", "\t", "\u00a0", "\u1ead", "\u0102",
        QStringLiteral("\ufeff")}; // a UTF-8 literal would lose it as a byte-order mark
    {
        Database db = makePeople();
        Transaction t(db);
        std::uint32_t seed = 7;
        const auto next = [&seed](std::uint32_t below) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % below;
        };
        // Short texts of a few pieces often differ only in their accents.
        const QStringList accented = {"e", "é", "é", "E", "ω", "ώ", "ώ", "Ж",
                                      "中", " ", "c", "h", "å", "å"};
        for (const auto &[from, count, longest] : {std::tuple{&pieces, 3000, 6u}, std::tuple{&accented, 1500, 3u}})
            for (int n = 0; n < count; ++n) {
                QString name;
                for (std::uint32_t length = 1 + next(longest); length > 0; --length)
                    name += from->at(next(std::uint32_t(from->size())));
                db.execute(QStringLiteral("INSERT INTO People (Name) VALUES (?)"), {name});
            }
        t.commit();
    }
    const QLocale before;
    for (const QLocale &user :
         {QLocale(QLocale::English), QLocale(QLocale::Czech), QLocale(QLocale::Danish), QLocale(QLocale::Turkish),
          QLocale(QLocale::Hungarian), QLocale(QLocale::German), QLocale(QLocale::Romanian),
          QLocale(QLocale::French, QLocale::Canada), QLocale(QLocale::Japanese)}) {
        QLocale::setDefault(user);
        SCOPED_TRACE(user.name().toStdString());
        sortedNames(dbPath); // compares the two orders
    }
    QLocale::setDefault(before);
}

// Combining accents in any order, canonical or not, beside letters that
// hold them composed ("Ć" + U+0327 beside "ç"): the window's sort keys and
// the collation of criteria give one order in every language the collator
// knows.
TEST_F(DatabaseTest, TheUserTextSortKeysAndTheCollationAgreeOnAccentsInAnyOrder)
{
    const QStringList letters = {"C",      "c",      "\u0106", "\u00e7", "\u00c7", "s",      "\u015f", "a",
                                 "\u00e5", "\u00e4", "o",      "\u00f6", "\u00f8", "\u01a1", "u",      "\u01b0",
                                 "e",      "\u00ea", "\u0119", "\u0142", "z",      "\u017c", "\u0131", "i",
                                 "\u011f", "\u0103", "\u021b", "n",      "y",      "\u0101", "\u0137"};
    const QStringList marks = {"",       "\u0327", "\u0301", "\u0308", "\u0328", "\u030c", "\u0306", "\u030a",
                               "\u0323", "\u0326", "\u0300", "\u031b", "\u0302", "\u0303", "\u0304"};
    {
        Database db = makePeople();
        Transaction t(db);
        for (const QString &letter : letters)
            for (const QString &first : marks)
                for (const QString &second : marks)
                    db.execute(QStringLiteral("INSERT INTO People (Name) VALUES (?)"),
                               {QString(letter + first + second + u'a')});
        t.commit();
    }
    QSet<QLocale::Language> languages;
    for (int32_t i = 0; i < ucol_countAvailable(); ++i)
        languages.insert(QLocale(QString::fromLatin1(ucol_getAvailable(i)).section(u'_', 0, 0)).language());
    const QLocale before;
    for (const QLocale::Language language : std::as_const(languages)) {
        QLocale::setDefault(QLocale(language));
        SCOPED_TRACE(QLocale().name().toStdString());
        sortedNames(dbPath); // compares the two orders
    }
    QLocale::setDefault(before);
}

// Values that are not text keep the places the collation gives them: Null
// first, then numbers (a text column holds them as text), then text (the
// empty text before all other, even a lone U+FEFF, which is text), then
// bytes; in a file of UTF-16 text (made
// by another tool) as in one of UTF-8, though SQLite translates text there
// (keys given as such would put "\u1ead" before "\u0102").
TEST_F(DatabaseTest, TheUserTextSortKeysKeepNullNumbersAndBytesWhereTheCollationPutsThem)
{
    for (const char *encoding : {"UTF-8", "UTF-16le", "UTF-16be"}) {
        SCOPED_TRACE(encoding);
        QFile::remove(dbPath);
        sqlite3 *made = nullptr;
        ASSERT_EQ(sqlite3_open(dbPath.toUtf8().constData(), &made), SQLITE_OK);
        const QByteArray schema = QByteArray("PRAGMA encoding='") + encoding +
                                  "'; CREATE TABLE People (ID INTEGER PRIMARY KEY, Name TEXT, Note TEXT)";
        ASSERT_EQ(sqlite3_exec(made, schema.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(made);
        Database db = Database::open(dbPath);
        ASSERT_EQ(db.scalar(QStringLiteral("PRAGMA encoding")), QString::fromLatin1(encoding));
        db.execute(QStringLiteral("INSERT INTO People (Name, Note) VALUES ('a', NULL), ('b', 12), ('c', 3.5), "
                                  "('d', X'00ff'), ('e', X'01'), ('f', ''), ('g', char(1)), ('h', 'b'), ('i', 'A'), "
                                  "('j', 'Zo\u00eb'), ('k', '10'), ('l', char(2)), ('m', 'zz'), ('n', '\u00e9a'), "
                                  "('p', 'Zo\u00e9'), ('q', '\u1ead'), ('r', '\u0102'), ('s', char(65279))"));
        const auto order = [&](const QString &orderBy) {
            QString names;
            for (Recordset rs = db.openRecordset(QStringLiteral("SELECT Name FROM People ORDER BY ") + orderBy);
                 !rs.eof(); rs.moveNext())
                names += rs.value(0).toString();
            return names;
        };
        EXPECT_EQ(order(QStringLiteral("usertextkey(Note), ID")), order(QStringLiteral("Note COLLATE usertext, ID")));
        EXPECT_EQ(order(QStringLiteral("usertextkey(Note), ID")), QStringLiteral("afglskbcirqhnpjmde"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT usertextkey(12) || '/' || usertextkey(3.5) || '/' || "
                                           "(usertextkey(NULL) IS NULL)")),
                  QStringLiteral("12/3.5/1"));
    }
}

} // namespace

namespace {

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// Long distinct texts (notes) sorted in the user's order: the keys the sort
// made are not kept once its statement has ended, and the few it may keep
// meanwhile are bounded in bytes, not only in number.
TEST_F(DatabaseTest, TheUserTextSortLeavesNoKeysOfLongTextsBehind)
{
    constexpr int Rows = 4000;
    Database db = makePeople();
    {
        Transaction t(db);
        QString note(4000, QLatin1Char('n'));
        for (int n = 0; n < Rows; ++n) {
            const QString number = QString::number(n);
            note.replace(0, number.size(), number);
            db.execute(QStringLiteral("INSERT INTO People (Name, Note) VALUES ('x', ?1)"), {note});
        }
        t.commit();
    }
    const qint64 before = heapInUse();
    int sorted = 0;
    {
        Recordset rows = db.openRecordset(QStringLiteral("SELECT ID FROM People ORDER BY usertextkey(Note)"));
        sorted = rows.recordCount();
    }
    EXPECT_EQ(sorted, Rows);
    // Each note's key alone is some kilobytes: kept, they would hold tens of megabytes.
    EXPECT_LT(heapInUse() - before, qint64(8) << 20);
}

} // namespace
