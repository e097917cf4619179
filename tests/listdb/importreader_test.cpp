// Access, Excel and Paradox files are read by the import reader, a process of
// its own: whatever a damaged file does to the library that reads it, the
// program gets the driver's "not in the expected format" error and goes on.

#include "listdb/importengine.h"
#include "listdb/importreader/readerprotocol.h"
#include "listdb/importreaderrun.h"
#include "listdb/importtypes.h"
#include "listdb/sourcedriver.h"
#include "listfiles.h"
#include "platform/timescale.h"
#include "platform/vberror.h"
#include "sourcefiles.h"
#include "support/errornumber.h"
#include "support/filemutation.h"
#include "support/testhome.h"
#include "textworkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace {

// Walks every table as the import does; the number of rows read.
int readAll(const SourceDatabase &db)
{
    int rows = 0;
    for (const SourceTable &table : db.tables()) {
        const int columns = int(db.columns(table.name).size());
        for (auto cursor = db.open(table.name); cursor->next(); ++rows) {
            for (int c = 0; c < columns; ++c)
                cursor->value(c);
        }
    }
    return rows;
}

QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reader's stall limit of 30 s becomes 0.3 s, for damaged files that
// make a library hang: any end gives the same error.
class ShortStallLimit
{
  public:
    explicit ShortStallLimit(double scale = 0.01) { setTimeScale(scale); }
    ~ShortStallLimit() { setTimeScale(1.0); }
};

TEST(ImportReader, SoundFilesAreReadThroughTheReader)
{
    EXPECT_GT(readAll(*openImportSource(DBACCESS, fixturePath("access/nwind-jet3.mdb"))), 91);
    auto excel = openImportSource(DBEXCEL5, fixturePath("excel/contacts.xls"));
    EXPECT_EQ(excel->rowCount("Contacts$"), 6);
    EXPECT_EQ(readAll(*excel), 6 + 1);
    auto paradox = openImportSource(DBPARADOX5, fixturePath("paradox/people.db"));
    EXPECT_EQ(paradox->columns("people"), (QStringList{"Email", "Name", "Count", "Born"}));
    auto cursor = paradox->open("people");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(sourceValueText(cursor->value(3)), "2000-01-01");
    EXPECT_FALSE(cursor->next());
}

// freexl takes at most 1,048,576 different texts in a workbook and reads no
// sheet of a bigger one (a 65,000 x 30 sheet of distinct texts has 1.95
// million): such a workbook is read all the same. Here just over the limit,
// with texts in one and two bytes a character, some going on from one
// record of the table to the next.
TEST(ImportReader, AWorkbookWithMoreTextsThanFreexlTakesIsRead)
{
    QTemporaryDir folder;
    const QString book = folder.filePath("large.xls");
    constexpr int Rows = 34953; // the header and 34,952 people: 1,048,590 texts
    constexpr int Columns = 30;
    const auto text = [](int row, int column) {
        if (row == 0)
            return QStringLiteral("Column %1").arg(column);
        switch (column) {
        case 0:
            return QStringLiteral("person%1@example.com").arg(row);
        case 1:
            return QStringLiteral("Zoë %1").arg(row);
        case 2:
            return QStringLiteral("中文 %1").arg(row);
        default:
            return QStringLiteral("r%1c%2").arg(row).arg(column);
        }
    };
    writeTextWorkbook(book, "People", Rows, Columns, text);

    auto db = openImportSource(DBEXCEL5, book);
    ASSERT_EQ(db->tables().size(), 1);
    EXPECT_EQ(db->tables().first().name, "People$");
    EXPECT_EQ(db->rowCount("People$"), Rows - 1);
    const QStringList columns = db->columns("People$");
    ASSERT_EQ(columns.size(), Columns);
    EXPECT_EQ(columns.last(), "Column 29");
    int row = 0;
    for (auto cursor = db->open("People$"); cursor->next();) {
        ++row;
        for (const int column : {0, 1, 2, Columns - 1})
            ASSERT_EQ(cursor->value(column).toString(), text(row, column)) << row << " " << column;
    }
    EXPECT_EQ(row, Rows - 1);
}

// Damaged copies of the fixtures (support/filemutation.h), each of which broke
// the library that reads its kind while it ran inside the program.
struct DamagedFile
{
    const char *name;
    int sourceType;
    const char *fixture;
    std::uint32_t seed;
};

void PrintTo(const DamagedFile &c, std::ostream *os)
{
    *os << c.name;
}

class DamagedFileTest : public HomeTest, public ::testing::WithParamInterface<DamagedFile>
{
};

TEST_P(DamagedFileTest, GivesNotInTheExpectedFormat)
{
    const DamagedFile &c = GetParam();
    const QString path = home.file(QStringLiteral("damaged.") + QFileInfo(c.fixture).suffix());
    writeFile(path, mutateFile(fixture(c.fixture), c.seed));
    ShortStallLimit stallLimit;
    EXPECT_EQ(errorNumberOf([&] { readAll(*openImportSource(c.sourceType, path)); }), JetErr::NotExpectedFormat);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, DamagedFileTest,
    ::testing::Values(DamagedFile{"ExcelThatCrashesFreexl", DBEXCEL5, "excel/contacts.xls", 674},
                      DamagedFile{"AccessThatExhaustsMemory", DBACCESS, "access/datetest-jet4.mdb", 362},
                      DamagedFile{"AccessThatNeverEnds", DBACCESS, "access/datetest-jet4.mdb", 181},
                      DamagedFile{"ParadoxThatNeverOpens", DBPARADOX5, "paradox/people.db", 82}),
    [](const auto &info) { return std::string(info.param.name); });

// A script in the reader's place: it answers the catalog of one table of two
// columns and then gives `rows` followed by `then` (a shell command).
struct FakeStream
{
    const char *name;
    QByteArray rows;
    const char *then;
    int rowsBeforeFailure; // -1: the walk ends without a failure
    bool stalls = false;
};

// Only a reader that stalls meets the stall limit, made 3 s here: far above
// what a busy machine takes to start a script, far below its hour of sleep.
// Every other reader keeps the full limit, so a slow start is never a stall.
std::optional<ShortStallLimit> stallLimitFor(const FakeStream &c)
{
    if (!c.stalls)
        return std::nullopt;
    return std::make_optional<ShortStallLimit>(0.1);
}

void PrintTo(const FakeStream &c, std::ostream *os)
{
    *os << c.name;
}

class FakeReaderTest : public HomeTest, public ::testing::WithParamInterface<FakeStream>
{
  protected:
    void TearDown() override { setImportReaderProgram({}); }

    void installReader(const QByteArray &catalog, const QByteArray &rows, const QByteArray &then)
    {
        writeFile(home.file("catalog.bin"), catalog);
        writeFile(home.file("rows.bin"), rows);
        const QString script = home.file("fake-reader");
        writeFile(script, "#!/bin/sh\n"
                          "cd \"$(dirname \"$0\")\"\n"
                          "if [ \"$1\" = catalog ]; then cat catalog.bin; exit 0; fi\n"
                          "cat rows.bin\n" +
                              then + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setImportReaderProgram(script);
    }
};

QByteArray twoRows()
{
    return ImportReader::rowsFrame({{QStringLiteral("a@example.com"), 1}, {QStringLiteral("b@example.com"), {}}});
}

QByteArray oneTable()
{
    return ImportReader::tableFrame(
               {QStringLiteral("Sheet$"), false, {QStringLiteral("Email"), QStringLiteral("N")}, 2}) +
           ImportReader::endFrame();
}

TEST_P(FakeReaderTest, EveryWayTheReaderCanFailEndsIn3274)
{
    const FakeStream &c = GetParam();
    installReader(oneTable(), c.rows, c.then);
    writeFile(home.file("book.xls"), "whatever");
    const auto stallLimit = stallLimitFor(c);
    auto db = openExcelSource(home.file("book.xls"));
    EXPECT_EQ(db->columns("sheet$"), (QStringList{"Email", "N"}));
    auto cursor = db->open("Sheet$");
    int rows = 0;
    const int error = errorNumberOf([&] {
        while (cursor->next()) {
            EXPECT_EQ(cursor->value(0).toString(), rows == 0 ? "a@example.com" : "b@example.com");
            ++rows;
        }
    });
    if (c.rowsBeforeFailure < 0) {
        EXPECT_EQ(error, 0);
        EXPECT_EQ(rows, 2);
    } else {
        EXPECT_EQ(error, JetErr::NotExpectedFormat);
        EXPECT_EQ(rows, c.rowsBeforeFailure);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, FakeReaderTest,
    ::testing::Values(FakeStream{"Sound", twoRows() + ImportReader::endFrame(), "", -1},
                      FakeStream{"KilledMidStream", twoRows(), "kill -9 $$", 2},
                      FakeStream{"StallsMidStream", twoRows(), "exec sleep 3600", 2, true},
                      FakeStream{"EndsWithoutEndFrame", twoRows(), "exit 0", 2},
                      FakeStream{"GarbageAfterARow", twoRows() + QByteArray("\xff\xff\xff\x7fgarbage"), "", 2},
                      FakeStream{"CborThatIsNoFrame", twoRows() + QByteArray::fromHex("02000000a100"), "", 2},
                      FakeStream{"TableFrameAmongRows", twoRows() + oneTable(), "", 2},
                      FakeStream{"ErrorNoReaderGives", twoRows() + ImportReader::errorFrame(70), "", 2}),
    [](const auto &info) { return std::string(info.param.name); });

// A reader that fails after some rows fails the import: the list would hold
// part of the table and say nothing of the rest.
TEST_P(FakeReaderTest, ImportStopsAtTheRowTheReaderFailedAndKeepsNoList)
{
    const FakeStream &c = GetParam();
    home.makeDataFolders();
    installReader(oneTable(), c.rows, c.then);
    const QString book = home.file("book.xls");
    writeFile(book, "whatever");
    const auto stallLimit = stallLimitFor(c);
    std::unique_ptr<SourceDatabase> source = openExcelSource(book);
    ImportRun run;
    run.fields.email = "Email";
    if (c.rowsBeforeFailure < 0) {
        const ImportOutcome outcome = ListEngine::importTable("Sheet$", "Email,N,", source, run);
        ASSERT_TRUE(outcome.list && outcome.list->isOpen());
        EXPECT_EQ(readRows(outcome.target, "EAddress", "AddressList").size(), 2);
        return;
    }
    QString description;
    const int error = errorNumberOf([&] {
        try {
            ListEngine::importTable("Sheet$", "Email,N,", source, run);
        } catch (const VbError &e) {
            description = e.description();
            throw;
        }
    });
    EXPECT_EQ(error, JetErr::NotExpectedFormat);
    EXPECT_TRUE(description.contains("Sheet$") && description.contains(book) && description.contains("after row 2"))
        << description.toStdString();
    EXPECT_EQ(QDir(home.file("temp")).entryList(QDir::Files), QStringList()) << "no list, whole or partial, is left";
}

TEST_F(FakeReaderTest, ReaderThatAnswersNonsenseOrNothingIsRefusedAtOpen)
{
    writeFile(home.file("book.xls"), "whatever");
    installReader("hello, this is not a frame", {}, {});
    EXPECT_EQ(errorNumberOf([&] { openExcelSource(home.file("book.xls")); }), JetErr::NotExpectedFormat);
    setImportReaderProgram(home.file("no-such-reader"));
    EXPECT_EQ(errorNumberOf([&] { openExcelSource(home.file("book.xls")); }), JetErr::NotExpectedFormat);
}

TEST_F(FakeReaderTest, ReaderErrorsForAnUnknownFileAndAMissingTableKeepTheirNumbers)
{
    writeFile(home.file("old.mdb"), QByteArray(4096, 'z'));
    installReader(ImportReader::errorFrame(JetErr::NotADatabase), {}, {});
    EXPECT_EQ(errorNumberOf([&] { openAccessSource(home.file("old.mdb")); }), JetErr::NotADatabase);
    installReader(oneTable(), ImportReader::errorFrame(JetErr::TableNotFound), "");
    auto db = openAccessSource(home.file("old.mdb"));
    EXPECT_EQ(errorNumberOf([&] { db->open("Sheet$")->next(); }), JetErr::TableNotFound);
}

// A file that needs more memory than the reader may use is not called
// damaged: the user reads the limit.
TEST_F(FakeReaderTest, AFileBeyondTheMemoryLimitIsToldWithTheLimit)
{
    writeFile(home.file("huge.xls"), "whatever");
    installReader(ImportReader::errorFrame(JetErr::ResourcesExceeded), {}, {});
    QString file = "huge.xls";
    ListMessages messages;
    EXPECT_FALSE(ListEngine::openSource(DBEXCEL5, file, home.path(), messages));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, "Error 3035 in SetupAddressData:\r\nSystem resource exceeded. Reading " +
                                    home.file("huge.xls") +
                                    " needs more than the 1024 MB of memory the import may use.");
}

} // namespace
