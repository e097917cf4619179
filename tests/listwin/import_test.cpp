#include "fakehost.h"
#include "listwin/listenginecalls.h"
#include "listdb/importtypes.h"
#include "listdb/listrules.h"
#include "listdb/templistnames.h"
#include "listfiles.h"
#include "sourcefiles.h"
#include "textworkbook.h"
#include "support/filesizelimit.h"
#include "support/mailboxforms.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/db/tabledef.h"
#include "platform/vberror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringEncoder>

#include <cstring>
#include <functional>
#include <optional>

extern "C" {
#include <paradox.h>
}

namespace {

const QStringList kStandard{"EAddress", "FirstName", "LastName", "Title", "Sent", "Date", "Keyword1", "Keyword2"};

struct ParadoxField
{
    const char *name; // in the table's code page
    char type;
    int length;
    int decimals = 0;
};

// Sets the bytes of one record, which start as zeros (empty fields).
using ParadoxRecord = std::function<void(pxdoc_t *doc, char *record)>;

// A Paradox table written through pxlib in a code page.
void writeParadoxTable(const QString &path, const QList<ParadoxField> &layout, const QList<ParadoxRecord> &records,
                       int codePage = 1252)
{
    pxdoc_t *doc = PX_new();
    auto *fields = static_cast<pxfield_t *>(malloc(layout.size() * sizeof(pxfield_t)));
    for (qsizetype i = 0; i < layout.size(); ++i)
        fields[i] = {strdup(layout[i].name), layout[i].type, layout[i].length, layout[i].decimals};
    ASSERT_GE(
        PX_create_file(doc, fields, int(layout.size()), QFile::encodeName(path).constData(), pxfFileTypNonIndexDB), 0);
    PX_set_value(doc, "codepage", float(codePage));
    for (const ParadoxRecord &fill : records) {
        QByteArray record(PX_get_recordsize(doc), '\0');
        fill(doc, record.data());
        PX_put_record(doc, record.data());
    }
    PX_close(doc);
    PX_delete(doc);
}

class ImportTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        home.makeDataFolders();
        host.wizardOpen = true;
    }

    // Opens a source of a type as the wizard does and imports one table.
    std::optional<Database> import(int type, const QString &folder, const QString &file, const QString &table,
                                   const QString &fields)
    {
        QString name = file;
        std::unique_ptr<SourceDatabase> source = SetupAddressData(type, name, folder);
        EXPECT_TRUE(source) << folder.toStdString();
        if (!source)
            return std::nullopt;
        ImportOutcome outcome = CreateAddressList(table, fields, source);
        target = outcome.target;
        return std::move(outcome.list);
    }

    // A folder `name` of the home holding many.csv: `rows` rows with a note
    // long enough to fill pages sooner, one in ten of them without an
    // address; the import takes its Email column as the address.
    QString writeRowsOneInTenWithoutAddress(const QString &name, int rows)
    {
        const QString folder = home.file(name);
        QDir().mkpath(folder);
        QByteArray csv = "Email,Note\r\n";
        for (int i = 1; i <= rows; ++i)
            csv += (i % 10 == 2 ? QByteArray("no address") : "person" + QByteArray::number(i) + "@example.com") +
                   ",A note long enough to fill pages sooner\r\n";
        writeFile(folder + "/many.csv", csv);
        host.wizard.ImportEmailField = "Email";
        return folder;
    }

    QString companion() const
    {
        for (const QString &shown : host.shownLists) {
            if (shown.contains("(No Addresses)"))
                return shown;
        }
        return {};
    }

    ScriptedPrompts prompts;
    FakeHost host;
    QString target; // the last import's path or outcome code
};

TEST_F(ImportTest, CsvImportMapsColumnsAndSetsPlaceholdersApart)
{
    const QString folder = home.file("src");
    QDir().mkpath(folder);
    writeFile(folder + "/people.csv", "\xEF\xBB\xBF"
                                      "Mail,Given,Phone,sent,EAddress\r\n"
                                      "ann@x.com,Ann,\"1,2\",yes,other\r\n"
                                      "not-an-address,Bob,3,,\r\n"
                                      "ANN@X.COM,Again,4,,\r\n"
                                      "unknown@x.com,Una,5,,\r\n"
                                      ",Nobody,6,,\r\n");
    host.wizard.ImportEmailField = "Mail";
    host.wizard.ImportFirstNameField = "Given";
    auto db = import(DBTEXTFILE, folder + "/", "people.csv", "people#csv", "Mail,Given,Phone,sent,EAddress,");
    ASSERT_TRUE(db && db->isOpen());
    const QString path = db->path();
    db->close();
    EXPECT_EQ(target, path);
    EXPECT_FALSE(Database::open(path).tableDef("AddressList").column("EAddress").allowZeroLength);
    EXPECT_EQ(Database::open(path).tableDef("AddressList").primaryKeyName, "MyPrKey");
    EXPECT_EQ(readColumns(path), (kStandard + QStringList{"Phone", "_sent", "_EAddress"}));
    EXPECT_EQ(readRows(path, "EAddress"),
              (QStringList{"ann@x.com|Ann|||||||1,2|yes|other", "unknown@x.com|Una|||||||5||"}))
        << readRows(path, "EAddress").join("\n").toStdString();
    // the placeholders, in a companion list shown in its own window
    EXPECT_EQ(QFileInfo(companion()).path(), QFileInfo(path).path());
    EXPECT_TRUE(
        QFileInfo(companion()).fileName().contains(QRegularExpression("^NewMailingList\\d+\\(No Addresses\\)\\.mdb$")))
        << companion().toStdString();
    EXPECT_EQ(readRows(companion(), "EAddress"),
              (QStringList{"Unknown2|Bob|||||not-an-address||3||", "Unknown5|Nobody|||||||6||"}))
        << readRows(companion(), "EAddress").join("\n").toStdString();
    EXPECT_TRUE(host.askBoxDouble.SecondaryList.endsWith(" (No Addresses)"));
    EXPECT_EQ(host.askBoxDouble.lblList2Caption, "Number of invalid addresses:");
    EXPECT_FALSE(host.wizard.shown) << "the wizard is hidden";
    EXPECT_EQ(host.statusTexts, (QStringList{"3:Converting...", "3:"}));
    EXPECT_TRUE(host.wizard.quickShown);
    EXPECT_EQ(host.wizard.quickImport, "5");
    EXPECT_EQ(host.wizard.counter1, (QStringList{"0", "5"}));
}

// A source column named like the list's Keyword1, which the import writes
// a row's unusable address into when it sets the row apart: the column gets
// a name of its own and keeps every value, on the rows set apart too.
TEST_F(ImportTest, ASourceColumnNamedKeyword1KeepsItsValuesOnTheRowsSetApart)
{
    const QString folder = home.file("keyword");
    QDir().mkpath(folder);
    writeFile(folder + "/people.csv", "Email,Keyword1,Keyword2\r\n"
                                      "ann@x.com,keep-1,two-1\r\n"
                                      ",keep-2,two-2\r\n"
                                      "not an address,keep-3,two-3\r\n");
    host.wizard.ImportEmailField = "Email";
    auto db = import(DBTEXTFILE, folder, "", "people#csv", "Email,Keyword1,Keyword2");
    ASSERT_TRUE(db && db->isOpen());
    const QString path = db->path();
    db->close();
    EXPECT_EQ(readColumns(path), kStandard + QStringList{"_Keyword1"});
    // EAddress, FirstName, LastName, Title, Sent, Date, Keyword1, Keyword2, _Keyword1
    EXPECT_EQ(readRows(path, "EAddress"), QStringList{"ann@x.com|||||||two-1|keep-1"});
    EXPECT_EQ(readRows(companion(), "EAddress"),
              (QStringList{"Unknown2|||||||two-2|keep-2", "Unknown3||||||not an address|two-3|keep-3"}));
}

// Text files in Unicode behind their byte-order mark, as spreadsheets and
// editors save them.
TEST_F(ImportTest, UnicodeTextFilesWithTheirMarkAreImported)
{
    const QString text = QString::fromUtf8("Email,Name\r\nzoe@x.com,Zoë\r\njose@x.com,José 中\r\n");
    struct Case
    {
        const char *name;
        QStringConverter::Encoding encoding;
    };
    const QList<Case> cases = {{"utf16le", QStringConverter::Utf16LE},
                               {"utf16be", QStringConverter::Utf16BE},
                               {"utf8", QStringConverter::Utf8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = home.file(c.name);
        QDir().mkpath(folder);
        QStringEncoder encoder(c.encoding, QStringEncoder::Flag::WriteBom);
        writeFile(folder + "/people.csv", encoder.encode(text));
        host.wizard.ImportEmailField = "Email";
        host.wizard.ImportFirstNameField = "Name";
        auto db = import(DBTEXTFILE, folder, "people.csv", "people#csv", "Email,Name,");
        ASSERT_TRUE(db && db->isOpen()) << prompts.messages().join("\n").toStdString();
        const QString path = db->path();
        db->close();
        EXPECT_EQ(readRows(path, "EAddress"), (QStringList{QString::fromUtf8("jose@x.com|José 中||||||"),
                                                           QString::fromUtf8("zoe@x.com|Zoë||||||")}));
    }
}

// Each line is UTF-8 when it is valid UTF-8, else Windows-1252: a file that
// mixes the two keeps every letter of both, and the rows read as
// Windows-1252 are named so the user can look at them.
QByteArray mixedRows(int windows1252, int utf8, int bad = 0)
{
    QByteArray rows = "Email,Name\r\n";
    for (int i = 1; i <= windows1252; ++i)
        rows += "old" + QByteArray::number(i) + "@x.test,J\xFCrgen M\xFCller K\xF6ln\r\n";
    for (int i = 1; i <= utf8; ++i)
        rows += "new" + QByteArray::number(i) + "@x.test,J\xC3\xBCrgen M\xC3\xBCller K\xC3\xB6ln\r\n";
    for (int i = 1; i <= bad; ++i)
        rows += "bad" + QByteArray::number(i) + "@x.test,\xFF \xFE \xFF \xFE \xFF\r\n";
    return rows;
}

TEST_F(ImportTest, EachLineIsReadAsUtf8WhenItIsUtf8ElseAsWindows1252AndThoseRowsAreNamed)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList rows; // ordered by address; every row when empty
        QString names;    // the rows the message names; no message when empty
        int rowCount = 0;
    };
    const QString folder = home.file("mixed");
    const QString jurgen = QString::fromUtf8("Jürgen Müller Köln");
    const Case cases[] = {
        {"one bad pair of bytes",
         "Email,Name\r\nd@x.test,J\xC3\xBCrgen\r\ne@x.test,Bad\xFF\xFEName\r\nf@x.test,Zo\xC3\xAB\r\n",
         {QString::fromUtf8("d@x.test|Jürgen||||||"), QString::fromUtf8("e@x.test|BadÿþName||||||"),
          QString::fromUtf8("f@x.test|Zoë||||||")},
         "row 3 is not UTF-8 text and was",
         3},
        {"Windows-1252",
         "Email,Name\r\nd@x.test,J\xFCrgen\r\nf@x.test,Zo\xEB\r\n",
         {QString::fromUtf8("d@x.test|Jürgen||||||"), QString::fromUtf8("f@x.test|Zoë||||||")},
         "rows 2, 3 are not UTF-8 text and were",
         2},
        {"150 rows in Windows-1252, then 30 in UTF-8",
         mixedRows(150, 30),
         {},
         "rows 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21 and 130 more are not "
         "UTF-8 text and were",
         180},
        // A UTF-8 file with 30 accented letters and 50 bytes that are not
        // UTF-8: only the rows that hold those bytes are Windows-1252.
        {"UTF-8 with 10 rows of bad bytes",
         mixedRows(0, 10, 10),
         {},
         "rows 12, 13, 14, 15, 16, 17, 18, 19, 20, 21 are not UTF-8 text and were",
         20},
    };
    QDir().mkpath(folder);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(folder + "/people.csv", c.bytes);
        host.wizard.ImportEmailField = "Email";
        host.wizard.ImportFirstNameField = "Name";
        const qsizetype told = prompts.messages().size();
        if (!c.names.isEmpty())
            prompts.button(vbOK);
        auto db = import(DBTEXTFILE, folder, "people.csv", "people#csv", "Email,Name,");
        ASSERT_TRUE(db && db->isOpen()) << prompts.messages().join("\n").toStdString();
        const QString path = db->path();
        db->close();
        const QStringList rows = readRows(path, "EAddress");
        EXPECT_EQ(rows.size(), c.rowCount);
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(rows, c.rows);
        }
        for (const QString &row : rows) {
            if (row.startsWith("old") || row.startsWith("new")) {
                EXPECT_TRUE(row.contains("|" + jurgen + "|")) << row.toStdString();
            }
            if (row.startsWith("bad")) {
                EXPECT_EQ(row.section('|', 1, 1), QString::fromUtf8("ÿ þ ÿ þ ÿ"));
            }
        }
        const QStringList expected =
            c.names.isEmpty()
                ? QStringList()
                : QStringList{"Table people#csv of " + folder + ": " + c.names + " read as Windows-1252."};
        EXPECT_EQ(prompts.messages().mid(told), expected);
    }
}

// A list keeps 255 characters of a value and the columns the first line
// names: what the import cuts or leaves out is named as the rows read as
// Windows-1252 are, with the number of values and their rows. A quote
// within a value is a character and takes no row with it.
TEST_F(ImportTest, ValuesCutOrLeftOutAreNamedWithTheirRows)
{
    struct Case
    {
        const char *file;
        QString fields;
        int rows;
        QStringList told; // after "Table <file> of <folder>: "
    };
    const Case cases[] = {
        {"cut-and-ragged.csv",
         "Email,Name,Note,",
         5,
         {"3 values longer than 255 characters were cut to 255, in rows 3, 6.",
          "2 values beyond the columns its first line names were left out, in row 4."}},
        {"quotes-in-values.csv", "Email,First,Last,Height,City,", 10, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString folder = home.file(c.file).replace('.', '_');
        QDir().mkpath(folder);
        QFile::copy(fixturePath(QStringLiteral("text/") + c.file), folder + "/" + c.file);
        const QString table = QString(c.file).replace('.', '#');
        host.wizard.ImportEmailField = "Email";
        const qsizetype before = prompts.messages().size();
        for (qsizetype i = 0; i < c.told.size(); ++i)
            prompts.button(vbOK);
        auto db = import(DBTEXTFILE, folder, c.file, table, c.fields);
        ASSERT_TRUE(db && db->isOpen()) << prompts.messages().join("\n").toStdString();
        const QString path = db->path();
        db->close();
        const QStringList rows = readRows(path, "EAddress");
        EXPECT_EQ(rows.size(), c.rows);
        for (const QString &row : rows) {
            for (const QString &value : row.split('|')) {
                EXPECT_LE(value.size(), 255) << row.toStdString();
            }
        }
        QStringList expected;
        for (const QString &told : c.told)
            expected << "Table " + table + " of " + folder + ": " + told;
        EXPECT_EQ(prompts.messages().mid(before), expected);
        if (c.rows == 10) {
            EXPECT_TRUE(rows.contains("cy.cole@example.com||||||||Cy|Cole|6\" tall|Lima"))
                << rows.join("\n").toStdString();
        }
    }
}

// A list keeps 255 characters as the user sees them (as ICU splits them):
// an emoji, a family of them or a letter with its accent is one, whatever
// UTF-16 takes for it, an emoji after Thai text too. A longer value is cut
// after its 255th, so no character is split and no letter parted from its
// accent, and only a cut value is told. A value within 255 characters is
// kept whole, however many units each takes, up to the field's room of
// 65535 units; beyond it the whole characters that fit are kept, or, where
// not even the first fits, as much of it as fits, between code points.
// Each cut is told as what it did.
TEST_F(ImportTest, ACutCountsAndKeepsCharactersAsTheUserSeesThem)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString family =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString accented = QString::fromUtf8("e\xCC\x81");            // e, then the combining acute accent
    const QString thai = QString::fromUtf8("\xE0\xB8\x81\xE0\xB8\xB3"); // one character, two code points
    const QString a254(254, 'a');
    // A letter under accents, `units` UTF-16 units in all.
    const auto heavy = [](qsizetype units) -> QString { return "a" + QString(units - 1, QChar(0x301)); };
    const QString astralAccent = QString::fromUtf8("\xF0\x90\x87\xBD"); // U+101FD, which combines
    const QString astralLetter = QString::fromUtf8("\xF0\x9D\x90\x80"); // U+1D400
    const QString toWidth = "1 value longer than 255 characters was cut to 255, in row 2.";
    struct Case
    {
        const char *name;
        QString note;
        QString kept;
        QString told;
    };
    const Case cases[] = {
        {"200 emoji", smile.repeated(200), smile.repeated(200), {}},
        {"255 accented letters", accented.repeated(255), accented.repeated(255), {}},
        {"300 emoji", smile.repeated(300), smile.repeated(255), toWidth},
        {"300 families", family.repeated(300), family.repeated(255), toWidth},
        {"an emoji the 255th", a254 + smile + "tail", a254 + smile, toWidth},
        {"an emoji the 255th after Thai", thai.repeated(254) + smile + "tail", thai.repeated(254) + smile, toWidth},
        {"an accented letter the 255th", a254 + accented + "z", a254 + accented, toWidth},
        {"an accented letter the 256th", a254 + "b" + accented, a254 + "b", toWidth},
        {"300 characters of 80 units", heavy(80).repeated(300), heavy(80).repeated(255), toWidth},
        {"255 characters of 65 units", heavy(65).repeated(255), heavy(65).repeated(255), {}},
        {"255 characters filling the room", heavy(257).repeated(255), heavy(257).repeated(255), {}},
        {"300 characters of 300 units", heavy(300).repeated(300), heavy(300).repeated(218),
         "1 value longer than a field holds (65535 UTF-16 units) was cut to the whole characters that fit, in "
         "row 2."},
        {"a letter under 70,000 accents", heavy(70000) + "bc", heavy(65535),
         "1 value with a first character longer than a field holds (65535 UTF-16 units) was cut inside that "
         "character, in row 2."},
        {"a letter under accents of two units", astralLetter + astralAccent.repeated(40000),
         astralLetter + astralAccent.repeated(32766),
         "1 value with a first character longer than a field holds (65535 UTF-16 units) was cut inside that "
         "character, in row 2."},
        // The room ends between the halves of a pair: the cut is still
        // inside the first character, and told so.
        {"a room ending inside a pair", "a" + astralAccent.repeated(40000), "a" + astralAccent.repeated(32767),
         "1 value with a first character longer than a field holds (65535 UTF-16 units) was cut inside that "
         "character, in row 2."},
    };
    host.wizard.ImportEmailField = "Email";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = home.file("cut/") + QString::number(&c - cases);
        QDir().mkpath(folder);
        writeFile(folder + "/wide.csv", "Email,Note\r\nann@x.com," + c.note.toUtf8() + "\r\n");
        const bool cut = !c.told.isEmpty();
        if (cut)
            prompts.button(vbOK);
        const qsizetype before = prompts.messages().size();
        auto db = import(DBTEXTFILE, folder, "wide.csv", "wide#csv", "Email,Note,");
        ASSERT_TRUE(db && db->isOpen()) << prompts.messages().join("\n").toStdString();
        const QString path = db->path();
        db->close();
        const QStringList rows = readRows(path, "EAddress");
        ASSERT_EQ(rows.size(), 1);
        const QString kept = rows.front().section('|', -1);
        EXPECT_EQ(kept.size(), c.kept.size());
        EXPECT_TRUE(kept == c.kept) << kept.left(40).toStdString();
        EXPECT_EQ(prompts.messages().mid(before),
                  cut ? QStringList{"Table wide#csv of " + folder + ": " + c.told} : QStringList());
    }
}

TEST_F(ImportTest, RepeatedCaseTwinBracketedAndEmptyHeadersEachKeepTheirValues)
{
    const QString folder = home.file("src");
    QDir().mkpath(folder);
    writeFile(folder + "/heads.csv", "Email,Phone,Phone,city,CITY,[br],\"x],y\",,\"q\"\"t\",Name\r\n"
                                     "ann@x.com,1,2,c1,c2,b1,xy1,e1,q1,Ann\r\n"
                                     "bob@x.com,3,4,c3,c4,b2,xy2,e2,q2,Bob\r\n");
    QString file = "heads.csv";
    const QStringList names = ownedNames(SetupAddressData(DBTEXTFILE, file, folder)->columns("heads#csv"));
    const QStringList extras{"Phone", "Phone_2", "city", "CITY_2", "(br)", "x),y", "F8", "q\"t", "Name"};
    EXPECT_EQ(names, QStringList{"Email"} + extras);
    host.wizard.ImportEmailField = "Email";
    auto db = import(DBTEXTFILE, folder, file, "heads#csv", JoinFieldList(names));
    ASSERT_TRUE(db && db->isOpen());
    const QString path = db->path();
    db->close();
    EXPECT_EQ(readColumns(path), kStandard + extras);
    EXPECT_EQ(readRows(path, "EAddress"), (QStringList{"ann@x.com|||||||"
                                                       "|1|2|c1|c2|b1|xy1|e1|q1|Ann",
                                                       "bob@x.com|||||||"
                                                       "|3|4|c3|c4|b2|xy2|e2|q2|Bob"}));
}

TEST_F(ImportTest, EverySourceTypeGivesAListWithMappedColumns)
{
    const QString px = home.file("px");
    QDir().mkpath(px);
    writeParadoxTable(px + "/people.db", {{"Email", pxfAlpha, 40}, {"Name", pxfAlpha, 20}}, {[](pxdoc_t *doc, char *p) {
                          PX_put_data_alpha(doc, p, 40, const_cast<char *>("pat@x.com"));
                          PX_put_data_alpha(doc, p + 40, 20, const_cast<char *>("Pat"));
                      }});
    struct Case
    {
        int type;
        QString folder;
        QString file;
        QString table;
        QString email;
        QString first;
        QString fields;
        int rows;
        QString firstAddress;
    };
    const Case cases[] = {
        {DBDBASE3, fixturePath("dbase"), "contacts3.dbf", "contacts3", "EMAIL", "FIRSTNAME",
         "EMAIL,FIRSTNAME,CITY,NOTES", 4, "ada.lovelace@example.com"},
        {DBFOX26, fixturePath("dbase"), "contactsfp.dbf", "contactsfp", "EMAIL", "FIRSTNAME",
         "EMAIL,FIRSTNAME,CITY,NOTES", 3, "ada.lovelace@example.com"},
        {DBEXCEL5, fixturePath("excel"), "contacts.xls", "Contacts$", "Email", "First Name", "Email,First Name,City", 4,
         "ada.lovelace@example.com"},
        {DBPARADOX4, px, "people.db", "people", "Email", "Name", "Email,Name", 1, "pat@x.com"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(ImportTypeName(c.type).toStdString());
        host.shownLists.clear();
        host.wizard.ImportEmailField = c.email;
        host.wizard.ImportFirstNameField = c.first;
        auto db = import(c.type, c.folder, c.file, c.table, c.fields);
        ASSERT_TRUE(db && db->isOpen());
        const QString path = db->path();
        db->close();
        const QStringList columns = readColumns(path);
        EXPECT_EQ(columns.mid(0, 8), kStandard);
        const QStringList rows = readRows(path, "EAddress");
        EXPECT_EQ(rows.size(), c.rows) << rows.join("\n").toStdString();
        EXPECT_TRUE(rows.value(0).startsWith(c.firstAddress + "|")) << rows.value(0).toStdString();
    }
}

TEST_F(ImportTest, AccessCustomersWithoutAddressesAllGoToTheCompanionList)
{
    host.wizard.ImportEmailField = "Phone"; // Northwind's customers have no e-mail address
    host.wizard.ImportFirstNameField = "ContactName";
    auto db = import(DBACCESS, fixturePath("access"), "nwind-jet3.mdb", "Customers", "CustomerID,ContactName,Phone,");
    EXPECT_FALSE(db) << "an import whose rows all lack an address makes no list";
    EXPECT_FALSE(QFile::exists(target));
    const QStringList placeholders = readRows(companion(), "rowid");
    EXPECT_EQ(placeholders.size(), 91);
    EXPECT_TRUE(placeholders.value(0).startsWith("Unknown1|Maria Anders|")) << placeholders.value(0).toStdString();
}

TEST_F(ImportTest, ListFileGivenAsAnAccessSourceIsImported)
{
    makeList(home.file("AddressLists/old.mdb"), {"EAddress", "FirstName", "Company"},
             {{"a@x.com", "Ann", "Acme"}, {"b@x.com", kNull, "Bolt"}});
    host.wizard.ImportEmailField = "EAddress";
    auto db = import(DBACCESS, home.file("AddressLists"), "old.mdb", "AddressList", "EAddress,FirstName,Company");
    ASSERT_TRUE(db && db->isOpen());
    EXPECT_EQ(readRows(db->path(), "EAddress"), (QStringList{"a@x.com|Ann|||||||Acme", "b@x.com||||||||Bolt"}));
}

TEST_F(ImportTest, CriterionIsRewrittenForTheNewListAndApplied)
{
    host.wizard.ImportEmailField = "EMAIL";
    host.wizard.SQLtext = R"(WHERE (([contacts3].[CITY] = "London") OR ([contacts3].[EMAIL] Like "*@example.net")))";
    auto db = import(DBDBASE3, fixturePath("dbase"), "contacts3.dbf", "contacts3", "EMAIL,CITY");
    ASSERT_TRUE(db && db->isOpen());
    EXPECT_EQ(host.wizard.SQLtext,
              R"(WHERE ((AddressList.CITY = "London") OR (AddressList.EAddress Like "*@example.net")))");
    EXPECT_EQ(target, CurrentTempListName()) << "the filtered list is the result";
    EXPECT_EQ(readRows(db->path(), "EAddress").size(), 2);

    host.wizard.SQLtext = R"(WHERE (([contacts3].[CITY] = "Nowhere")))";
    db = import(DBDBASE3, fixturePath("dbase"), "contacts3.dbf", "contacts3", "EMAIL,CITY");
    ASSERT_TRUE(db.has_value()) << "a database comes back";
    EXPECT_FALSE(db->isOpen());
    EXPECT_EQ(target, "<No Records");
}

// Every row read is accounted for: in the list, set apart, left out by the
// criterion, or left out for repeating an address the list holds already,
// named by its row in the file (its names' row is row 1). A row set apart
// keeps "Unknown" and its place among the rows read in its own list, and
// the summary names it by its row in the file too. Repeats within one
// batch of rows written and across batches are found alike.
TEST_F(ImportTest, EveryRowReadIsAccountedForAndRepeatsAreNamed)
{
    QByteArray wide = "Email,Name\r\n";
    for (int i = 1; i <= 300; ++i) {
        QByteArray address = "p" + QByteArray::number(i) + "@x.test";
        if (i == 10)
            address = "P3@X.TEST";
        else if (i == 100)
            address = "p99@x.test";
        else if (i == 250)
            address = "p1@x.test";
        else if (i == 20 || i == 200)
            address.clear();
        wide += address + ",N" + QByteArray::number(i) + "\r\n";
    }
    // Cells that are no one mailbox: each is set apart as written, none
    // listed with its words joined or cut to one of its mailboxes.
    // Those of two addresses are named apart, in the words of the paste.
    QByteArray refused = "Email,Name\r\nok@x.test,N\r\n";
    QStringList refusedApart;
    QStringList noAddressRows;
    QStringList twoAddressRows;
    for (const RefusedForm &form : refusedMailboxForms()) {
        refused += '"' + form.written.toUtf8().replace('"', "\"\"") + "\",N\r\n";
        (form.twoAddresses ? twoAddressRows : noAddressRows) << QString::number(refusedApart.size() + 3);
        refusedApart << QStringLiteral("Unknown%1").arg(refusedApart.size() + 2);
    }
    const struct
    {
        const char *name;
        QByteArray text; // the file, or the contacts fixture when empty
        QString fields;
        QString criterion;
        int listed;
        QStringList setApart; // the companion's addresses
        QString told;
    } cases[] = {
        {"300 rows, 3 repeats",
         wide,
         "Email,Name,",
         {},
         295,
         {"Unknown20", "Unknown200"},
         "300 rows were read: 295 are in the list, 2 without a valid address were set apart (rows 21, 201).\n"
         "3 rows repeated an address already in the list and were left out: rows 11, 101, 251."},
        {"cells that are no one mailbox",
         refused,
         "Email,Name,",
         {},
         1,
         refusedApart,
         QStringLiteral("%1 rows were read: 1 is in the list, %2 without a valid address were set apart (rows %3), "
                        "%4 holding two addresses in one cell were set apart (rows %5).")
             .arg(refusedApart.size() + 1)
             .arg(noAddressRows.size())
             .arg(noAddressRows.join(QLatin1String(", ")))
             .arg(twoAddressRows.size())
             .arg(twoAddressRows.join(QLatin1String(", ")))},
        {"a criterion",
         {},
         "Email,First Name,Last Name,",
         R"(WHERE (([people#csv].[Last Name] = "Dahl")))",
         1,
         {},
         "7 rows were read: 1 is in the list, 4 did not meet the selection criteria.\n"
         "2 rows repeated an address already in the list and were left out: rows 3, 7."},
        // The fixture's blank line is a row of the sheet, not a row read.
        {"a criterion that keeps a row set apart",
         {},
         "Email,First Name,Last Name,",
         R"(WHERE (([people#csv].[Last Name] = "Dahl") OR ([people#csv].[Last Name] = "Gil")))",
         1,
         {"Unknown6"},
         "7 rows were read: 1 is in the list, 1 without a valid address was set apart (row 8), 3 did not meet the "
         "selection criteria.\n"
         "2 rows repeated an address already in the list and were left out: rows 3, 7."},
    };
    const QString folder = home.file("account");
    QDir().mkpath(folder);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder + "/people.csv");
        if (c.text.isEmpty())
            QFile::copy(fixturePath("text/contacts-repeats.csv"), folder + "/people.csv");
        else
            writeFile(folder + "/people.csv", c.text);
        host.shownLists.clear();
        host.wizard.ImportEmailField = "Email";
        host.wizard.ImportLastNameField = "Last Name";
        host.wizard.SQLtext = c.criterion;
        auto db = import(DBTEXTFILE, folder, "people.csv", "people#csv", c.fields);
        ASSERT_TRUE(db && db->isOpen());
        EXPECT_EQ(readRows(db->path(), "EAddress").size(), c.listed);
        // The companion shown, whose name a criterion makes anew.
        QStringList setApart;
        for (const QString &shown : std::as_const(host.shownLists))
            for (const QString &row : readRows(shown, "rowid"))
                setApart << row.section(u'|', 0, 0);
        EXPECT_EQ(setApart, c.setApart);
        EXPECT_EQ(host.askBoxDouble.RowsAccount.toStdString(), c.told.toStdString());
        if (!c.setApart.isEmpty()) {
            EXPECT_EQ(host.askBoxDouble.lblList2Caption, c.told.contains("two addresses")
                                                             ? "Number of invalid addresses or two in one cell:"
                                                             : "Number of invalid addresses:");
        }
    }
}

// The forms one mailbox comes in (blanks, a tab, a no-break space, angle
// brackets, letter case of any script, a decomposed letter, the domain's
// two forms) as the address column of every kind of source: each mailbox
// is listed once, cleaned, none is set apart, and every repeat is named by
// the source's own row number.
TEST_F(ImportTest, EverySourceListsEachMailboxOnceCleanedAndNamesTheRepeats)
{
    const QStringList forms = writtenMailboxForms();
    QList<QByteArray> csvLines{"Email,Name"};
    QList<QList<QByteArray>> records;
    QList<QList<QByteArray>> supplements;
    for (int i = 0; i < forms.size(); ++i) {
        const QByteArray form = forms.at(i).toUtf8();
        const QByteArray name = "N" + QByteArray::number(i + 1);
        csvLines << '"' + QByteArray(form).replace('"', "\"\"") + "\"," + name;
        records << QList<QByteArray>{form, name};
        supplements << QList<QByteArray>{"A1", "E-mail Address", form};
    }
    const QString folder = home.file("forms");
    QDir().mkpath(folder);
    writeFile(folder + "/people.csv", csvLines.join("\r\n") + "\r\n");
    // Code page 0: the values' own UTF-8.
    writeDbf(folder + "/people.dbf", {{"EMAIL", 'C', 40}, {"NAME", 'C', 10}}, records, false, 0);
    writeTextWorkbook(folder + "/people.xls", "People", int(forms.size()) + 1, 2, [&](int row, int column) {
        return row == 0      ? QStringList{"Email", "Name"}.at(column)
               : column == 0 ? forms.at(row - 1)
                             : QStringLiteral("N%1").arg(row);
    });
    const QString goldmine = folder + "/gm";
    QDir().mkpath(goldmine);
    writeDbf(goldmine + "/CONTACT1.DBF", {{"ACCOUNTNO", 'C', 10}, {"CONTACT", 'C', 20}}, {{"A1", "Ann"}});
    writeDbf(goldmine + "/CONTSUPP.DBF", {{"ACCOUNTNO", 'C', 10}, {"CONTACT", 'C', 20}, {"CONTSUPREF", 'C', 40}},
             supplements, false, 0);

    auto repeatsTold = [&](int headerRows) {
        QStringList rows;
        for (const int place : repeatedMailboxForms())
            rows << QString::number(place + headerRows);
        return QStringLiteral("%1 rows were read: %2 are in the list.\n%3 rows repeated an address already in the "
                              "list and were left out: rows %4.")
            .arg(forms.size())
            .arg(storedMailboxes().size())
            .arg(rows.size())
            .arg(rows.join(QLatin1String(", ")));
    };
    const struct
    {
        int type;
        QString file;
        QString table;
        QString email;
        int headerRows; // a sheet's names row counts, a dBase file has none
    } sources[] = {
        {DBTEXTFILE, "people.csv", "people#csv", "Email", 1},
        {DBDBASE3, "people.dbf", "people", "EMAIL", 0},
        {DBEXCEL5, "people.xls", "People$", "Email", 1},
        {DBGOLD, {}, {}, {}, 0},
    };
    for (const auto &source : sources) {
        SCOPED_TRACE(ImportTypeName(source.type).toStdString());
        host.shownLists.clear();
        host.askBoxDouble.RowsAccount.clear();
        QString path;
        if (source.type == DBGOLD) {
            path = gGoldmineImport(goldmine);
        } else {
            host.wizard.ImportEmailField = source.email;
            auto db = import(source.type, folder, source.file, source.table, source.email);
            ASSERT_TRUE(db && db->isOpen());
            path = db->path();
            db->close();
        }
        QStringList listed;
        for (Recordset rows = Database::open(path).openRecordset("SELECT EAddress FROM AddressList ORDER BY rowid");
             !rows.eof(); rows.moveNext())
            listed << rows.value(0).toString();
        EXPECT_EQ(listed, storedMailboxes());
        EXPECT_TRUE(companion().isEmpty()) << "no form is set apart";
        EXPECT_EQ(host.askBoxDouble.RowsAccount.toStdString(), repeatsTold(source.headerRows).toStdString());
    }
}

// Every mark of the dBase and FoxPro language-driver table declares its
// code page: a FoxPro table of each mark, a name in that page in a column
// and in a memo, is imported letter for letter. The bytes are those
// Python's codec (named beside them) gives for the name.
TEST_F(ImportTest, EachLanguageDriverMarkReadsItsCodePageInColumnsAndMemos)
{
    const struct
    {
        quint8 mark;
        const char *codec;
        QByteArray bytes;
        const char *name;
    } marks[] = {
        {0x01, "cp437", "\x4A\x81\x72\x67\x65\x6E\x20\x4D\x81\x6C\x6C\x65\x72", "Jürgen Müller"},
        {0x02, "cp850", "\x46\x72\x61\x6E\x87\x6F\x69\x73\x65\x20\x44\x93", "Françoise Dô"},
        {0x03, "cp1252", "\x5A\x6F\xEB\x20\x8C\x75\x76\x72\x65\x20\x80", "Zoë Œuvre €"},
        {0x04, "mac_roman", "\x43\x68\x6C\x6F\x91\x20\x46\x61\x8D\x61\x64\x65\x20\xAA", "Chloë Façade ™"},
        {0x08, "cp865", "\x53\x9B\x72\x65\x6E\x20\x92\x72\x9B", "Søren Ærø"},
        {0x13, "cp932", "\x8E\x52\x93\x63\x91\xBE\x98\x59", "山田太郎"},
        {0x1C, "cp863", "\x48\x82\x6C\x8A\x6E\x65\x20\x43\x93\x74\x82", "Hélène Côté"},
        {0x1F, "cp852", "\x41\x6E\x74\x6F\x6E\xA1\x6E\x20\x44\x76\x6F\xFD\xA0\x6B", "Antonín Dvořák"},
        {0x23, "cp852", "\x9D\x75\x6B\x61\x73\x7A\x20\x57\xA5\x73\x69\x6B", "Łukasz Wąsik"},
        {0x24, "cp860", "\x4A\x6F\x84\x6F\x20\x53\x69\x6D\x94\x65\x73", "João Simões"},
        {0x26, "cp866", "\x88\xA2\xA0\xAD\x20\x8F\xA5\xE2\xE0\xAE\xA2", "Иван Петров"},
        {0x4D, "cp936", "\xCD\xF5\xD0\xA1\xC3\xF7", "王小明"},
        {0x4E, "cp949", "\xB1\xE8\xB9\xCE\xC1\xD8", "김민준"},
        {0x4F, "cp950", "\xB3\xAF\xA4\x6A\xA4\xE5", "陳大文"},
        {0x50, "cp874", "\xCA\xC1\xAA\xD2\xC2\x20\xE3\xA8\xB4\xD5", "สมชาย ใจดี"},
        {0x57, "cp1252", "\x5A\x6F\xEB", "Zoë"},
        {0x64, "cp852", "\xA6\x6F\x66\x69\x65\x20\x4B\x6F\x76\xA0\xFD\x6F\x76\xA0", "Žofie Kovářová"},
        {0x65, "cp866", "\x8E\xAB\xEC\xA3\xA0", "Ольга"},
        {0x66, "cp865", "\x8F\x73\x65\x20\x9D\x76\x72\x65\x62\x9B", "Åse Øvrebø"},
        {0x67, "cp861", "\x8D\xA2\x72\x8C\x75\x72\x20\x47\x75\x8C\x6D\x75\x6E\x64\x73\x73\x6F\x6E",
         "Þórður Guðmundsson"},
        {0x6A, "cp737", "\x82\xA0\xE9\xA8\x9A\xA6\xAA\x20\x8F\x98\xA7\x98\x9B\xE6\xA7\xA6\xAC\xA2\xA6\xAA",
         "Γιώργος Παπαδόπουλος"},
        {0x6B, "cp857", "\x9E\x81\x6B\x72\x81\x20\x99\x7A\x74\x81\x72\x6B\x20\x8D\xA7", "Şükrü Öztürk ığ"},
        {0x78, "cp950", "\xAA\x4C\xAC\xFC\xAC\xC2", "林美玲"},
        {0x79, "cp949", "\xC0\xCC\xBC\xAD\xBF\xAC", "이서연"},
        {0x7A, "cp936", "\xCD\xF5\xD0\xA1\xC3\xF7", "王小明"},
        {0x7B, "cp932", "\x8D\xB2\x93\xA1\x89\xD4\x8E\x71", "佐藤花子"},
        {0x7C, "cp874", "\xCA\xC1\xCB\xAD\xD4\xA7", "สมหญิง"},
        {0x7D, "cp1255", "\xE3\xE5\xE3\x20\xEB\xE4\xEF", "דוד כהן"},
        {0x7E, "cp1256", "\xE3\xCD\xE3\xCF\x20\xDA\xE1\xED", "محمد علي"},
        {0x86, "cp737", "\x84\xA2\xE2\xA4\x9E", "Ελένη"},
        {0x87, "cp852", "\x54\x6F\x6D\x61\xA7\x20\xE6\x75\xE7\x74\x61\x72", "Tomaž Šuštar"},
        {0x88, "cp857", "\x41\x79\x9F\x65\x20\x59\x8D\x6C\x6D\x61\x7A", "Ayşe Yılmaz"},
        {0x96, "mac_cyrillic", "\x81\xEE\xF0\xE8\xF1", "Борис"},
        {0x97, "mac_latin2", "\x5A\x6F\x6C\x74\x87\x6E\x20\x47\x79\xCE\x72\x69", "Zoltán Győri"},
        {0x98, "mac_greek", "\xC1\xDD\xEB\xEF\xF7", "Νίκος"},
        {0xC8, "cp1250", "\xA3\xF3\x64\x9F\x20\x8A\x6B\x6F\x64\x61", "Łódź Škoda"},
        {0xC9, "cp1251", "\xC8\xE2\xE0\xED", "Иван"},
        {0xCA, "cp1254", "\x41\x79\xFE\x65\x20\xD6\xF0\xFC\x74", "Ayşe Öğüt"},
        {0xCB, "cp1253", "\xC4\xE7\xEC\xDE\xF4\xF1\xE7\xF2", "Δημήτρης"},
        {0xCC, "cp1257", "\xDE\x65\x6D\x61\x69\x74\xEB\x20\xC0\xFE\x75\x6F\x6C\x61\x73", "Žemaitė Ąžuolas"},
    };
    const QString folder = home.file("codepages");
    QDir().mkpath(folder);
    host.wizard.ImportEmailField = "EMAIL";
    host.wizard.ImportFirstNameField = "NAME";
    for (const auto &m : marks) {
        SCOPED_TRACE(QStringLiteral("mark 0x%1, %2").arg(m.mark, 2, 16).arg(m.codec).toStdString());
        writeDbf(folder + "/people.dbf", {{"EMAIL", 'C', 20}, {"NAME", 'C', 40}, {"NOTES", 'M', 10}},
                 {{"a@x.test", m.bytes, m.bytes + " notes"}}, true, m.mark);
        const qsizetype told = prompts.messages().size();
        auto db = import(DBFOX26, folder, "people.dbf", "people", "EMAIL,NAME,NOTES,");
        ASSERT_TRUE(db && db->isOpen());
        const QString name = QString::fromUtf8(m.name);
        EXPECT_EQ(readRows(db->path()), QStringList{"a@x.test|" + name + "|||||||" + name + " notes"});
        EXPECT_EQ(prompts.messages().mid(told), QStringList{}) << "a mark that is read says nothing";
        db->close();
    }
}

// A mark the table does not know, or one whose code page no converter here
// reads, is named after the import; its text is read as a table's that
// declares none: UTF-8 where it is, else Windows-1252.
TEST_F(ImportTest, ALanguageDriverMarkNotReadIsNamedAndItsTextReadAsUtf8ElseWindows1252)
{
    const QString folder = home.file("unknownmark");
    QDir().mkpath(folder);
    host.wizard.ImportEmailField = "EMAIL";
    host.wizard.ImportFirstNameField = "NAME";
    const std::pair<quint8, QString> marks[] = {
        {0xF0, "no code page this import knows"},
        {0x68, "code page 895, which this import cannot read"},
    };
    for (const auto &[mark, names] : marks) {
        SCOPED_TRACE(names.toStdString());
        writeDbf(folder + "/people.dbf", {{"EMAIL", 'C', 20}, {"NAME", 'C', 20}},
                 {{"a@x.test", "Zo\xC3\xAB"}, {"b@x.test", "Zo\xEB"}}, false, mark);
        const qsizetype told = prompts.messages().size();
        prompts.button(vbOK);
        auto db = import(DBDBASE3, folder, "people.dbf", "people", "EMAIL,NAME,");
        ASSERT_TRUE(db && db->isOpen());
        EXPECT_EQ(readRows(db->path()),
                  (QStringList{QString::fromUtf8("a@x.test|Zoë||||||"), QString::fromUtf8("b@x.test|Zoë||||||")}));
        EXPECT_EQ(prompts.messages().mid(told).join('\n').toStdString(),
                  QString("Table people of " + folder + "/people.dbf: its language driver mark 0x" +
                          QString::number(mark, 16).toUpper() + " names " + names +
                          "; its text was read as UTF-8 where it is UTF-8, else as Windows-1252.")
                      .toStdString());
        db->close();
    }
}

// Paradox stores an empty field as zero bytes: a table of every fixed-size
// type, written through pxlib with fields left empty (an empty date before
// a number and one at the end of the record among them), imports whole,
// each empty field as an empty value and every other as pxlib wrote it.
TEST_F(ImportTest, AParadoxTableWithEmptyDatesAndNumbersImportsWhole)
{
    const QString folder = home.file("pxblank");
    QDir().mkpath(folder);
    // Offsets: Email 0, Born 20, Count 24, Small 28, Score 30, Paid 38,
    // Ok 46, At 47, Stamp 51, Joined 59, Amount 63.
    auto row = [](const char *email, const ParadoxRecord &fill) -> ParadoxRecord {
        return [=](pxdoc_t *doc, char *p) {
            PX_put_data_alpha(doc, p, 20, const_cast<char *>(email));
            fill(doc, p);
        };
    };
    writeParadoxTable(folder + "/people.db",
                      {
                          {"Email", pxfAlpha, 20},
                          {"Born", pxfDate, 4},
                          {"Count", pxfLong, 4},
                          {"Small", pxfShort, 2},
                          {"Score", pxfNumber, 8},
                          {"Paid", pxfCurrency, 8},
                          {"Ok", pxfLogical, 1},
                          {"At", pxfTime, 4},
                          {"Stamp", pxfTimestamp, 8},
                          {"Joined", pxfDate, 4},
                          {"Amount", pxfBCD, 17, 2},
                      },
                      {
                          row("full@x.test",
                              [](pxdoc_t *doc, char *p) {
                                  PX_put_data_long(doc, p + 20, 4, 730120); // 2000-01-01
                                  PX_put_data_long(doc, p + 24, 4, 7);
                                  PX_put_data_short(doc, p + 28, 2, -3);
                                  PX_put_data_double(doc, p + 30, 8, 2.5);
                                  PX_put_data_double(doc, p + 38, 8, -12.25);
                                  PX_put_data_byte(doc, p + 46, 1, 1);
                                  PX_put_data_long(doc, p + 47, 4, 49530250);              // 13:45:30.250
                                  PX_put_data_double(doc, p + 51, 8, 730120.5 * 86400000); // 2000-01-01 12:00
                                  PX_put_data_long(doc, p + 59, 4, 730119);                // 1999-12-31
                                  PX_put_data_bcd(doc, p + 63, 2, const_cast<char *>("-1234.5"));
                              }),
                          row("blank@x.test", [](pxdoc_t *, char *) {}),
                          row("some@x.test",
                              [](pxdoc_t *doc, char *p) {
                                  PX_put_data_long(doc, p + 24, 4, -40000);
                                  PX_put_data_short(doc, p + 28, 2, 0);
                                  PX_put_data_double(doc, p + 30, 8, 0);
                                  PX_put_data_byte(doc, p + 46, 1, 0);
                                  PX_put_data_bcd(doc, p + 63, 2, const_cast<char *>("12345678901234567890.12"));
                              }),
                      });
    host.wizard.ImportEmailField = "Email";
    auto db = import(DBPARADOX5, folder, "people.db", "people",
                     "Email,Born,Count,Small,Score,Paid,Ok,At,Stamp,Joined,Amount,");
    ASSERT_TRUE(db && db->isOpen()) << prompts.messages().join("\n").toStdString();
    EXPECT_EQ(readRows(db->path()).join('\n').toStdString(),
              "full@x.test|||||||"
              "|2000-01-01|7|-3|2.5|-12.25|True|13:45:30|2000-01-01 12:00:00|1999-12-31|-1234.50\n"
              "blank@x.test|||||||"
              "||||||||||\n"
              "some@x.test|||||||"
              "||-40000|0|0||False||||12345678901234567890.12");
    db->close();
}

// A Paradox table's names, text and memos are read in the code page its
// header names, as Python's codecs read it, every byte of a full field kept:
// a field full of Thai, or of Windows-1252's quotes and euro signs, grows to
// more than twice its bytes in UTF-8. The memos fit their leaders, which is
// where a table keeps a short memo's text.
TEST_F(ImportTest, AParadoxTableIsReadInItsCodePage)
{
    struct Case
    {
        int codePage;
        const char *nameColumn;
        const char *name;
        const char *memo;
        QString column;
        QString expected;
    };
    const Case cases[] = {
        {1252, "Pr\xE9nom", "\x93Zo\xEB\x94 \x80\x80", "Zo\xEB \x80", QString::fromUtf8("Prénom"),
         QString::fromUtf8("“Zoë” €€|Zoë €")},
        {874, "\xAA\xD7\xE8\xCD", "\xCA\xC1\xAA\xD2\xC2", "\xCA\xC7\xD1\xCA\xB4\xD5", QString::fromUtf8("ชื่อ"),
         QString::fromUtf8("สมชาย|สวัสดี")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codePage);
        const QString folder = home.file("px" + QString::number(c.codePage));
        QDir().mkpath(folder);
        const int nameLength = int(std::strlen(c.name));
        const int memoLength = int(std::strlen(c.memo));
        // A memo field of 30 bytes: a leader of 20, then the memo's place in
        // the memo file and its size, little-endian, and its version.
        writeParadoxTable(folder + "/people.db",
                          {{"Email", pxfAlpha, 20}, {c.nameColumn, pxfAlpha, nameLength}, {"Note", pxfMemoBLOb, 30}},
                          {[&](pxdoc_t *doc, char *p) {
                              PX_put_data_alpha(doc, p, 20, const_cast<char *>("zoe@x.test"));
                              std::memcpy(p + 20, c.name, nameLength);
                              char *memo = p + 20 + nameLength;
                              std::memcpy(memo, c.memo, memoLength);
                              memo[24] = char(memoLength);
                              memo[28] = 1;
                          }},
                          c.codePage);
        host.wizard.ImportEmailField = "Email";
        auto db = import(DBPARADOX5, folder, "people.db", "people", "Email," + c.column + ",Note,");
        ASSERT_TRUE(db && db->isOpen()) << prompts.messages().join("\n").toStdString();
        EXPECT_EQ(readRows(db->path()).join('\n').toStdString(),
                  QString("zoe@x.test||||||||" + c.expected).toStdString());
        db->close();
    }
}

TEST_F(ImportTest, InterruptKeepsTheRowsStoredSoFar)
{
    const QString folder = home.file("big");
    QDir().mkpath(folder);
    QByteArray csv = "Email\r\n";
    for (int i = 1; i <= 300; ++i)
        csv += "p" + QByteArray::number(i) + "@x.com\r\n";
    writeFile(folder + "/big.csv", csv);
    host.wizard.ImportEmailField = "Email";
    host.wizard.interruptAfter = 120;
    auto db = import(DBTEXTFILE, folder, "", "big#csv", "Email");
    ASSERT_TRUE(db && db->isOpen());
    EXPECT_EQ(readRows(db->path()).size(), 120);
    EXPECT_EQ(host.wizard.counter1, (QStringList{"0", "50", "100", "120"}));
}

// The lists an import has left in the temp folder, companions and journals
// included.
QStringList tempFiles()
{
    return QDir(QFileInfo(CurrentTempListName()).path()).entryList(QDir::Files | QDir::Hidden);
}

// A text file that is no table past some line (a quote it never closes, a
// 0 byte): nothing is imported, no list is left, and the failure names that
// line alone. The file is read ahead of its rows, a piece at a time, and its
// values may span lines: no row reached tells where the fault is.
TEST_F(ImportTest, AFaultInATextFileImportsNothingAndNamesItsLineAlone)
{
    QByteArray farZero = "Email,Note\r\n";
    while (farZero.size() < 3 * TextPieceBytes)
        farZero += "a" + QByteArray::number(farZero.size()) + "@example.com,\"two\r\nlines\"\r\n";
    const int zeroLine = int(farZero.count("\r\n")) + 1;
    farZero += QByteArray("z@example.com,Z\0e\r\n", 20);
    const struct
    {
        const char *name;
        QByteArray text;
        QString fault;
    } cases[] = {
        {"a quote left open",
         "Email,Note\r\na1@example.com,Rome\r\na2@example.com,\"Unclosed,Smith\r\na3@example.com,Oslo\r\n",
         "Line 3 opens a quoted field that is never closed."},
        {"a 0 byte far into the file", farZero, QString("Line %1 holds a 0 byte: the file is not text.").arg(zeroLine)},
    };
    host.wizard.ImportEmailField = "Email";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = home.file("open/") + QString::number(&c - cases);
        QDir().mkpath(folder);
        writeFile(folder + "/people.csv", c.text);
        QString failure;
        try {
            import(DBTEXTFILE, folder, "", "people#csv", "Email,Note");
        } catch (const VbError &e) {
            failure = e.description();
        }
        // A text table's database is its folder.
        EXPECT_EQ(failure.toStdString(),
                  QString("Reading table people#csv of " + folder + " failed: " + c.fault + "\r\nNo list was made.")
                      .toStdString());
        EXPECT_EQ(tempFiles(), QStringList());
    }
}

// A file last written an hour ago, as a source usually is: a program that
// writes it again gives it a time of its own, however soon.
void writeOldFile(const QString &path, const QByteArray &bytes)
{
    writeFile(path, bytes);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

// One source in two versions of the same size: every row's note is the
// version's tag.
struct ChangingSource
{
    const char *kind;
    int type;
    QString file;
    QString table;
    int rows;
    std::function<void(const QString &path, const QByteArray &tag)> write;
    // The rows at which another program changes the file, each with whether
    // the import then fails (else it takes the first version whole).
    QList<std::pair<qint64, bool>> points;
};

constexpr int ChangingRows = 100000;
constexpr int WorkbookRows = 20000; // a workbook of this kind holds 65,536 rows at most

QByteArray changingRowText(int row, const QByteArray &tag)
{
    return "p" + QByteArray::number(row) + "@example.com," + tag;
}

// A source that another program changes while the import reads it: cut to
// nothing, cut inside a row, grown, written anew in place, or replaced by
// another file, at several rows of the copy. Each import either takes every
// row of one version of the file or fails whole, naming the file and saying
// it changed; no row of a cut line is ever stored. A text file is read a
// piece at a time (the change is seen at its end, unless the reading was
// already there); a dBASE table is read whole when it is opened; a workbook
// is read by the import reader, whose reading ends when its rows do.
TEST_F(ImportTest, ASourceThatChangesWhileItIsReadGivesOneVersionWholeOrFailsWhole)
{
    const ChangingSource sources[] = {
        {"text",
         DBTEXTFILE,
         "people.csv",
         "people#csv",
         ChangingRows,
         [](const QString &path, const QByteArray &tag) {
             QByteArray text = "Email,Note\r\n";
             for (int row = 1; row <= ChangingRows; ++row)
                 text += changingRowText(row, tag) + "\r\n";
             writeOldFile(path, text);
         },
         {{1, true}, {ChangingRows / 2, true}, {ChangingRows, false}}},
        {"dBASE",
         DBDBASE3,
         "people.dbf",
         "people",
         ChangingRows,
         [](const QString &path, const QByteArray &tag) {
             QList<QList<QByteArray>> records;
             for (int row = 1; row <= ChangingRows; ++row)
                 records << QList<QByteArray>{"p" + QByteArray::number(row) + "@example.com", tag};
             writeDbf(path, {{"EMAIL", 'C', 30}, {"NOTE", 'C', 4}}, records);
             writeOldFile(path, readFileBytes(path));
         },
         {{ChangingRows / 2, false}}},
        {"workbook",
         DBEXCEL5,
         "people.xls",
         "People$",
         WorkbookRows,
         [](const QString &path, const QByteArray &tag) {
             writeTextWorkbook(path, "People", WorkbookRows + 1, 2, [&](int row, int column) {
                 if (row == 0)
                     return QString(column == 0 ? "Email" : "Note");
                 return QString::fromLatin1(changingRowText(row, tag).split(',').at(column));
             });
             writeOldFile(path, readFileBytes(path));
         },
         {{1, true}, {WorkbookRows, true}}},
    };
    struct Change
    {
        const char *name;
        std::function<void(const QString &path, const ChangingSource &source)> make;
    };
    const Change changes[] = {
        {"cut to nothing", [](const QString &path, const ChangingSource &) { QFile::resize(path, 0); }},
        {"cut inside a row",
         [](const QString &path, const ChangingSource &) { QFile::resize(path, QFileInfo(path).size() * 3 / 5 + 7); }},
        {"grown",
         [](const QString &path, const ChangingSource &) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write(changingRowText(ChangingRows + 1, "vB") + "\r\n");
         }},
        {"written anew",
         [](const QString &path, const ChangingSource &source) {
             const QString other = path + ".new";
             source.write(other, "vB");
             const QByteArray bytes = readFileBytes(other);
             QFile::remove(other);
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite)); // in place, as an editor saving over it
             file.write(bytes);
         }},
        {"replaced",
         [](const QString &path, const ChangingSource &source) {
             const QString other = QFileInfo(path).path() + "/saved.tmp";
             source.write(other, "vB");
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
         }},
    };
    host.wizard.ImportEmailField = "Email";
    for (const ChangingSource &source : sources) {
        for (const Change &change : changes) {
            for (const auto &[point, fails] : source.points) {
                SCOPED_TRACE(QString("%1, %2 at row %3").arg(source.kind, change.name).arg(point).toStdString());
                const QString folder =
                    home.file(QString("changing/%1-%2-%3").arg(source.kind).arg(&change - changes).arg(point));
                QDir().mkpath(folder);
                const QString path = folder + "/" + source.file;
                source.write(path, "vA");
                host.shownLists.clear();
                host.wizard.ImportEmailField = source.type == DBDBASE3 ? "EMAIL" : "Email";
                host.wizard.rowCopied = [&](qint64 row) {
                    if (row == point)
                        change.make(path, source);
                };
                QString failure;
                std::optional<Database> db;
                try {
                    db = import(source.type, folder, source.file, source.table,
                                source.type == DBDBASE3 ? "EMAIL,NOTE" : "Email,Note");
                } catch (const VbError &e) {
                    failure = e.description();
                }
                host.wizard.rowCopied = nullptr;
                if (fails) {
                    EXPECT_FALSE(db);
                    EXPECT_TRUE(failure.contains("'" + path + "' changed while it was read: "))
                        << failure.toStdString();
                    EXPECT_TRUE(failure.endsWith("No list was made.")) << failure.toStdString();
                    EXPECT_EQ(tempFiles(), QStringList());
                    EXPECT_TRUE(host.shownLists.isEmpty());
                    continue;
                }
                ASSERT_TRUE(db && db->isOpen()) << failure.toStdString();
                const QString list = db->path();
                EXPECT_EQ(db->scalar("SELECT count(*) FROM AddressList").toInt(), source.rows);
                const QString note = source.type == DBDBASE3 ? "NOTE" : "Note";
                EXPECT_EQ(db->scalar("SELECT count(*) FROM AddressList WHERE " + note + " = 'vA'").toInt(), source.rows)
                    << "every row of the first version";
                db->close();
                Database::removeFile(list);
            }
        }
    }
}

// The disk fills while the rows are copied, or is full from the first byte
// (the new list's very first write is refused): the failure names the list
// file as a full disk, and neither the list nor its journal stays behind.
TEST_F(ImportTest, AnImportOntoAFullDiskSaysSoAndLeavesNoList)
{
    const QString folder = home.file("full");
    QDir().mkpath(folder);
    // More rows than SQLite's page cache holds, so that they reach the disk
    // before the copy ends.
    QByteArray csv = "Email,Note\r\n";
    for (int i = 0; i < 30000; ++i)
        csv += "person" + QByteArray::number(i) + "@example.com,A note long enough to fill pages sooner\r\n";
    writeFile(folder + "/many.csv", csv);
    host.wizard.ImportEmailField = "Email";
    for (const rlim_t room : {rlim_t(96 * 1024), rlim_t(0)}) {
        SCOPED_TRACE(room);
        QString failure;
        int number = 0;
        {
            SqliteDiskFull fullDisk(room);
            try {
                import(DBTEXTFILE, folder, "", "many#csv", "Email,Note");
            } catch (const VbError &e) {
                failure = e.description();
                number = e.number();
            }
        }
        EXPECT_EQ(number, JetErr::DiskFull);
        const QRegularExpression told("^The disk is full: could not write '" +
                                      QRegularExpression::escape(QFileInfo(CurrentTempListName()).path()) +
                                      "/NewMailingList\\d+\\.mdb' \\(No space left on device\\)\\.$");
        EXPECT_TRUE(told.match(failure).hasMatch()) << failure.toStdString();
        EXPECT_EQ(tempFiles(), QStringList());
    }
}

// The disk fills once the rows are in, while those without an address are
// set apart: as their companion list is written, or as they leave the new
// list. The import fails as one onto a full disk does, and leaves neither
// the list, holding them still, nor the companion behind.
TEST_F(ImportTest, ADiskThatFillsWhileRowsAreSetApartFailsTheImportWhole)
{
    // Rows enough for a list of some MB; one in 10 has no address, which
    // make a companion of some hundred KB. The number of rows is no
    // multiple of 50, so that the counter tells it only once the copy is
    // done.
    constexpr int Rows = 29990;
    const QString folder = writeRowsOneInTenWithoutAddress("setapart", Rows);
    struct Case
    {
        const char *name;
        rlim_t room; // what a file may take once the copy is done
    };
    const Case cases[] = {{"as the companion is written", 64 * 1024}, {"as the rows leave the list", 1024 * 1024}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SqliteDiskFull> fullDisk;
        host.wizard.counterSet = [&](const QString &caption) {
            if (caption == QString::number(Rows))
                fullDisk.emplace(c.room);
        };
        QString failure;
        int number = 0;
        try {
            import(DBTEXTFILE, folder, "", "many#csv", "Email,Note");
        } catch (const VbError &e) {
            failure = e.description();
            number = e.number();
        }
        fullDisk.reset();
        host.wizard.counterSet = nullptr;
        EXPECT_EQ(number, JetErr::DiskFull) << failure.toStdString();
        const QRegularExpression told("^The disk is full: could not write '" +
                                      QRegularExpression::escape(QFileInfo(CurrentTempListName()).path()) +
                                      "/NewMailingList\\d+(\\(No Addresses\\))?\\.mdb' \\(No space left on "
                                      "device\\)\\.$");
        EXPECT_TRUE(told.match(failure).hasMatch()) << failure.toStdString();
        EXPECT_EQ(tempFiles(), QStringList());
        EXPECT_TRUE(host.shownLists.isEmpty());
    }
}

// The disk fills as the companion list's closing checkpoint writes its rows
// from its log into its file: the failure is told, naming the file, and
// both lists stay whole (the companion's rows wait in its log, which
// opening it reads).
TEST_F(ImportTest, AClosingCheckpointOntoAFullDiskIsToldAndTheListsStayWhole)
{
    constexpr int Rows = 3000;
    const QString folder = writeRowsOneInTenWithoutAddress("checkpoint", Rows);
    prompts.button(vbOK);
    std::optional<Database> db;
    {
        SqliteMainFileFull fullDisk("(No Addresses).mdb");
        db = import(DBTEXTFILE, folder, "", "many#csv", "Email,Note");
    }
    ASSERT_TRUE(db && db->isOpen());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM AddressList").toInt(), Rows - Rows / 10);
    db->close();
    ASSERT_FALSE(companion().isEmpty());
    EXPECT_EQ(readRows(companion(), "EAddress").size(), Rows / 10) << "the companion's rows read back";
    const QRegularExpression told("^The disk is full: could not write '" + QRegularExpression::escape(companion()) +
                                  "' \\(No space left on device\\)\\.\r\nIt is whole: the changes not yet written "
                                  "into it are kept in '" +
                                  QRegularExpression::escape(companion()) +
                                  "-wal' beside it, which opening it reads\\.$");
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(told.match(prompts.messages().first()).hasMatch()) << prompts.messages().first().toStdString();
}

// A list holds so many columns, its standard ones among them: a table with
// more than the rest is refused in words, and no list is made.
TEST_F(ImportTest, ATableWithMoreColumnsThanAListHoldsIsRefusedInWords)
{
    struct Case
    {
        int others; // the table's columns besides the address
        bool made;
    };
    const Case cases[] = {{1992, true}, {1993, false}};
    host.wizard.ImportEmailField = "Email";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.others);
        const QStringList before = tempFiles();
        const QString folder = home.file("wide/") + QString::number(c.others);
        QDir().mkpath(folder);
        QStringList names{"Email"};
        QStringList values{"ann@x.com"};
        for (int i = 1; i <= c.others; ++i) {
            names << "C" + QString::number(i);
            values << QString::number(i);
        }
        writeFile(folder + "/wide.csv", (names.join(',') + "\r\n" + values.join(',') + "\r\n").toUtf8());
        QString failure;
        try {
            auto db = import(DBTEXTFILE, folder, "", "wide#csv", names.join(',') + ",");
            EXPECT_EQ(db && db->isOpen(), c.made);
            if (db && db->isOpen()) {
                EXPECT_EQ(readColumns(db->path()).size(), 8 + c.others);
            }
        } catch (const VbError &e) {
            EXPECT_EQ(e.number(), JetErr::TooManyFields);
            failure = e.description();
        }
        EXPECT_EQ(failure.toStdString(),
                  c.made ? std::string()
                         : QString("Table wide#csv of " + folder +
                                   " has 1993 columns beyond a list's standard ones, but a list holds at most 2000 "
                                   "columns: its 8 standard ones and 1992 more.\r\nNo list was made.")
                               .toStdString());
        if (!c.made) {
            EXPECT_EQ(tempFiles(), before);
        }
    }
}

// Rows without an address are set apart in the file's order, which their
// window shows (its stored order), not as their placeholders sort as text.
TEST_F(ImportTest, TheCompanionKeepsTheRowsInTheFilesOrder)
{
    const QString folder = home.file("order");
    QDir().mkpath(folder);
    QByteArray csv = "Email,Name\r\n";
    for (int row = 1; row <= 12; ++row)
        csv +=
            (QList<int>{2, 5, 9, 10, 11, 12}.contains(row) ? QByteArray() : "p" + QByteArray::number(row) + "@x.com") +
            ",Name" + QByteArray::number(row) + "\r\n";
    writeFile(folder + "/order.csv", csv);
    host.wizard.ImportEmailField = "Email";
    host.wizard.ImportFirstNameField = "Name";
    auto db = import(DBTEXTFILE, folder, "", "order#csv", "Email,Name,");
    ASSERT_TRUE(db && db->isOpen());
    QStringList stored;
    for (const QString &row : readRows(companion(), ""))
        stored << row.section('|', 0, 1);
    EXPECT_EQ(stored, (QStringList{"Unknown2|Name2", "Unknown5|Name5", "Unknown9|Name9", "Unknown10|Name10",
                                   "Unknown11|Name11", "Unknown12|Name12"}));
}

TEST_F(ImportTest, SetupAddressDataOpensByTypeAndReportsBadSources)
{
    QString file = "contacts3.dbf";
    auto folder = SetupAddressData(DBDBASE5, file, fixturePath("dbase") + "/");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->tables().size(), 2) << "dBASE 5 opens the folder whatever file was picked";
    EXPECT_EQ(ListEngine::SourceFieldCount("contacts3", folder.get()), 8);
    EXPECT_EQ(ListEngine::SourceFieldCount("", folder.get()), 0);
    EXPECT_EQ(ListEngine::SourceFieldName("contacts3", 1, *folder), "FIRSTNAME");
    EXPECT_EQ(SourceText("contacts3", "CITY", folder.get()), "London");
    EXPECT_FALSE(folder->tables().at(0).system);

    file = "contacts.xls";
    auto gold = SetupAddressData(DBGOLD, file, fixturePath("excel"));
    ASSERT_TRUE(gold);
    EXPECT_TRUE(file.isEmpty()) << "the contact-manager types ignore the file";

    const QString bad = home.file("bad");
    QDir().mkpath(bad);
    writeFile(bad + "/x.dbf", "not a table");
    file = "x.dbf";
    prompts.button(vbOK).button(vbOK).button(vbOK);
    EXPECT_FALSE(SetupAddressData(DBDBASE3, file, bad));
    file = "FILE.DDF";
    EXPECT_FALSE(SetupAddressData(DBBTRIEVE, file, bad));
    EXPECT_FALSE(SetupAddressData(16, file, bad));
    EXPECT_EQ(prompts.messages(), (QStringList{"x.dbf does not appear to be a valid Dbase III; file.\r\nPlease select "
                                               "another file.",
                                               "FILE.DDF does not appear to be a valid Btrieve; file.\r\nPlease select "
                                               "another file.",
                                               "Not Supported"}));
    EXPECT_EQ(prompts.asked().last().title, "Plenvox Error");
}

TEST_F(ImportTest, SourceRecordCount)
{
    EXPECT_EQ(GetSourceRecordCount(fixturePath("dbase"), "contacts3", "", "3"), 6);
    EXPECT_EQ(GetSourceRecordCount(fixturePath("excel/contacts.xls"), "Notes$", "", "6"), 1);
    EXPECT_EQ(GetSourceRecordCount(fixturePath("access/nwind-jet3.mdb"), "Customers", "", "0"), 91);
    EXPECT_EQ(GetSourceRecordCount(fixturePath("dbase"), "missing", "", "3"), -1);
    writeFile(home.file("empty.csv"), "A,B\r\n");
    EXPECT_EQ(GetSourceRecordCount(home.path(), "empty#csv", "", "15"), -1);
}

TEST_F(ImportTest, GoldMineFolderGivesOneRowPerEmailOfAContact)
{
    const QString folder = home.file("gm");
    QDir().mkpath(folder);
    writeDbf(folder + "/CONTACT1.DBF", {{"ACCOUNTNO", 'C', 10}, {"COMPANY", 'C', 20}, {"CONTACT", 'C', 20}},
             {{"A1", "Acme", "Ann"}, {"B2", "Bolt", "Bob"}, {"C3", "Crate", "Cy"}, {"D4", "Dune", "Di"}});
    writeDbf(folder + "/CONTSUPP.DBF", {{"ACCOUNTNO", 'C', 10}, {"CONTACT", 'C', 20}, {"CONTSUPREF", 'C', 40}},
             {{"A1", "E-mail Address", "ann@acme.com"},
              {"A1", "E-mail Address", "ann.home@x.com"},
              {"A1", "Phone", "555"},
              {"B2", "E-mail Address", "shared@x.com"},
              {"D4", "E-mail Address", "SHARED@x.com"},
              {"C3", "Fax", "556"}});
    auto contents = [&] {
        QByteArray all;
        for (const QString name : {"/CONTACT1.DBF", "/CONTSUPP.DBF"}) {
            QFile f(folder + name);
            f.open(QIODevice::ReadOnly);
            all += f.readAll();
        }
        return all;
    };
    const QByteArray before = contents();
    const QString path = gGoldmineImport(folder);
    EXPECT_EQ(readColumns(path), (QStringList{"EAddress", "ACCOUNTNO", "COMPANY", "CONTACT"}));
    EXPECT_EQ(readRows(path, "EAddress"),
              (QStringList{"ann.home@x.com|A1|Acme|Ann", "ann@acme.com|A1|Acme|Ann", "shared@x.com|B2|Bolt|Bob"}))
        << "a repeated address keeps its first row";
    EXPECT_EQ(Database::open(path).tableNames(), QStringList{"AddressList"});
    EXPECT_TRUE(host.shownLists.isEmpty()) << "no placeholders, no companion window";
    EXPECT_EQ(contents(), before) << "the GoldMine files are only read";

    QFile::remove(folder + "/CONTSUPP.DBF");
    EXPECT_THROW(gGoldmineImport(folder), VbError);
}

} // namespace
