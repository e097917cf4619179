#include "listdb/importengine.h"
#include "listdb/importtypes.h"
#include "listdb/sourcedriver.h"
#include "platform/vberror.h"
#include "sourcefiles.h"
#include "support/errornumber.h"
#include "support/testhome.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

#include <malloc.h>

#include <sqlite3.h>

extern "C" {
#include <paradox.h>
}

namespace {

QStringList tableNames(const SourceDatabase &db)
{
    QStringList names;
    for (const SourceTable &t : db.tables())
        names << t.name;
    return names;
}

// Every row of a table as text, columns joined by "|".
QStringList rowsAsText(const SourceDatabase &db, const QString &table)
{
    QStringList rows;
    const int columns = int(db.columns(table).size());
    for (auto cursor = db.open(table); cursor->next();) {
        QStringList values;
        for (int c = 0; c < columns; ++c)
            values << sourceValueText(cursor->value(c));
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

class SourceTest : public HomeTest
{
  protected:
    QString dir(const QString &name) const
    {
        QDir(home.path()).mkpath(name);
        return home.file(name);
    }
};

// ---- dBASE and FoxPro ----

TEST_F(SourceTest, DbaseThreeFixtureGivesColumnsRowsMemosAndCodePage)
{
    auto db = openDbfSource(fixturePath("dbase/contacts3.dbf"));
    EXPECT_EQ(tableNames(*db), QStringList{"contacts3"});
    EXPECT_EQ(db->columns("CONTACTS3"),
              (QStringList{"EMAIL", "FIRSTNAME", "LASTNAME", "CITY", "JOINED", "ACTIVE", "SCORE", "NOTES"}));
    const QStringList rows = rowsAsText(*db, "contacts3");
    ASSERT_EQ(rows.size(), 6);
    EXPECT_TRUE(rows[0].startsWith("ada.lovelace@example.com|Ada|Lovelace|London|2001-01-01|True|0|"))
        << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("Grace.Hopper@Example.org|Grace|Hopper|Arlington|2001-01-02|False|1.5|"));
    EXPECT_TRUE(rows[2].startsWith(QString::fromUtf8("jose.muller@example.net|José|Müller|Zürich|")));
    EXPECT_FALSE(rows[0].endsWith("|")) << "the memo of the first row is read";
    EXPECT_EQ(db->rowCount("contacts3"), 6);
    EXPECT_EQ(db->firstValue("contacts3", "firstname").toString(), "Ada");
}

// A table whose memo file is gone or damaged would read its memo columns
// as empty: they are left out, and the table says which file it lacks.
TEST_F(SourceTest, TableWithoutItsMemoFileLeavesItsMemoColumnsOutAndNamesTheFile)
{
    struct Case
    {
        QString table, memo; // the memo file is the first `keep` bytes of `memo`
        qsizetype keep;
        QString expectedFile;
        bool present;
    };
    const QList<Case> cases = {
        {"dbase/contacts3.dbf", "", 0, "contacts3.dbt", false},
        {"dbase/contactsfp.dbf", "", 0, "contactsfp.fpt", false},
        {"dbase/contacts3.dbf", "dbase/contacts3.dbt", 9, "contacts3.dbt", true},       // shorter than its header
        {"dbase/contacts3.dbf", "dbase/contacts3.dbt", 2048, "contacts3.dbt", true},    // later memos past the end
        {"dbase/contacts3.dbf", "dbase/contacts3.dbt", 3090, "contacts3.dbt", true},    // the last memo without its end
        {"dbase/contactsfp.dbf", "dbase/contactsfp.fpt", 1036, "contactsfp.fpt", true}, // a memo longer than the rest
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table.toStdString() + " " + std::to_string(c.keep));
        const QString folder = dir("memo" + QString::number(++n));
        const QString table = folder + "/" + QFileInfo(c.table).fileName();
        ASSERT_TRUE(QFile::copy(fixturePath(c.table), table));
        if (!c.memo.isEmpty()) {
            QFile memo(fixturePath(c.memo));
            ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
            home.write("memo" + QString::number(n) + "/" + QFileInfo(c.memo).fileName(), memo.read(c.keep));
        }
        auto db = openDbfSource(table);
        const QString name = tableNames(*db).value(0);
        const std::optional<MissingPart> missing = db->missingPart(name);
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->file, c.expectedFile);
        EXPECT_EQ(missing->present, c.present);
        EXPECT_EQ(missing->columns, QStringList{"NOTES"});
        EXPECT_FALSE(db->columns(name).contains("NOTES"));
        EXPECT_EQ(db->columns(name).first(), "EMAIL");
        EXPECT_TRUE(rowsAsText(*db, name).value(0).startsWith("ada.lovelace@example.com|Ada|Lovelace|"));
    }
    EXPECT_FALSE(openDbfSource(fixturePath("dbase/contacts3.dbf"))->missingPart("contacts3"));
    EXPECT_FALSE(openDbfSource(fixturePath("dbase/contactsfp.dbf"))->missingPart("contactsfp"));

    // Only the deleted sixth record's memo is lost: nothing is left out.
    const QString folder = dir("deletedmemo");
    ASSERT_TRUE(QFile::copy(fixturePath("dbase/contactsfp.dbf"), folder + "/contactsfp.dbf"));
    QFile memo(fixturePath("dbase/contactsfp.fpt"));
    ASSERT_TRUE(memo.open(QIODevice::ReadOnly));
    home.write("deletedmemo/contactsfp.fpt", memo.read(0x480));
    auto db = openDbfSource(folder + "/contactsfp.dbf");
    EXPECT_FALSE(db->missingPart("contactsfp"));
    EXPECT_TRUE(rowsAsText(*db, "contactsfp").value(4).endsWith("|fox memo L."));
}

TEST_F(SourceTest, FoxProFixtureSkipsDeletedRecordAndReadsFptMemo)
{
    auto db = openDbfSource(fixturePath("dbase/contactsfp.dbf"));
    const QStringList rows = rowsAsText(*db, "contactsfp");
    EXPECT_EQ(rows.size(), 5);
    EXPECT_EQ(db->rowCount("contactsfp"), 5);
    EXPECT_TRUE(rows[0].endsWith("|fox memo Lovelace")) << rows[0].toStdString();
}

TEST_F(SourceTest, WrittenDbaseTableWithMemoDeletedRowAndBlanks)
{
    const QString path = dir("db") + "/people.dbf";
    writeDbf(path, {{"EMAIL", 'C', 40}, {"AGE", 'N', 5}, {"BORN", 'D', 8}, {"OK", 'L', 1}, {"NOTE", 'M', 10}},
             {{"a@example.com", "42", "19991231", "T", "first memo\r\nsecond line"},
              {"gone@example.com", "1", "20000101", "F", ""},
              {"", "", "", "?", ""},
              {"caf\xe9@example.com", "-3", "20200229", "y", "memo \xe9"}},
             false, 0x03, {1});
    auto db = openDbfSource(path);
    EXPECT_EQ(rowsAsText(*db, "people"),
              (QStringList{"a@example.com|42|1999-12-31|True|first memo\r\nsecond line", "||||",
                           QString::fromUtf8("café@example.com|-3|2020-02-29|True|memo é")}));
    auto cursor = db->open("people");
    ASSERT_TRUE(cursor->next());
    ASSERT_TRUE(cursor->next());
    EXPECT_FALSE(cursor->value(0).isValid()) << "a blank field is Null";
}

TEST_F(SourceTest, WrittenFoxProTableWithMemo)
{
    const QString path = dir("fox") + "/fox.dbf";
    writeDbf(path, {{"NAME", 'C', 10}, {"NOTE", 'M', 10}}, {{"one", "a fox memo"}, {"two", ""}, {"three", "x"}}, true);
    auto db = openDbfSource(path);
    EXPECT_EQ(rowsAsText(*db, "fox"), (QStringList{"one|a fox memo", "two|", "three|x"}));
}

TEST_F(SourceTest, DbfFolderIsADatabaseOfItsTables)
{
    const QString folder = dir("folder");
    writeDbf(folder + "/b.dbf", {{"X", 'C', 5}}, {{"b1"}});
    writeDbf(folder + "/A.DBF", {{"Y", 'C', 5}}, {{"a1"}, {"a2"}});
    writeFile(folder + "/notes.txt", "not a table");
    auto db = openDbfSource(folder);
    EXPECT_EQ(tableNames(*db), (QStringList{"A", "b"}));
    EXPECT_EQ(db->rowCount("a"), 2);
    EXPECT_EQ(errorNumberOf([&] { db->columns("missing"); }), JetErr::TableNotFound);
}

TEST_F(SourceTest, FileOfTheWrongKindIsRefused)
{
    const QString folder = dir("bad");
    writeFile(folder + "/junk.dbf", "this is not a table at all, just text");
    EXPECT_EQ(errorNumberOf([&] { openDbfSource(folder + "/junk.dbf"); }), JetErr::NotExpectedFormat);
    auto db = openDbfSource(folder);
    EXPECT_EQ(errorNumberOf([&] { db->columns("junk"); }), JetErr::NotExpectedFormat);
    EXPECT_EQ(errorNumberOf([&] { openDbfSource(folder + "/nothing-here"); }), JetErr::NotValidPath);
}

// ---- text and CSV ----

TEST_F(SourceTest, CsvWithQuotesCommasLineBreaksAndByteOrderMark)
{
    const QString folder = dir("text");
    writeFile(folder + "/contacts.csv", "\xEF\xBB\xBF"
                                        "Email,\"Last, First\",Note\r\n"
                                        "a@example.com,\"Smith, John\",\"He said \"\"hi\"\"\"\r\n"
                                        "b@example.com,,\"two\r\nlines\"\r\n"
                                        "\r\n"
                                        "c@example.com,\"M\xC3\xBCller\"\n"
                                        "d@example.com,x,y,extra\r\n"
                                        "e@example.com,\"ab\"cd,x\"\"y\r\n");
    auto db = openTextSource(folder);
    EXPECT_EQ(tableNames(*db), QStringList{"contacts#csv"});
    EXPECT_EQ(db->columns("contacts.csv"), (QStringList{"Email", "Last, First", "Note"}));
    EXPECT_EQ(
        rowsAsText(*db, "contacts#csv"),
        (QStringList{"a@example.com|Smith, John|He said \"hi\"", "b@example.com||two\r\nlines",
                     QString::fromUtf8("c@example.com|Müller|"), "d@example.com|x|y", "e@example.com|abcd|x\"\"y"}));
    EXPECT_EQ(db->rowCount("contacts#csv"), 5);
}

TEST_F(SourceTest, TextInWindows1252AndMissingHeaderNames)
{
    const QString folder = dir("text");
    writeFile(folder + "/old.txt", "Email,,Name\r\nx@example.com,1,Jos\xe9\r\n");
    writeFile(folder + "/other.csv", "A\r\n");
    auto db = openTextSource(folder);
    EXPECT_EQ(tableNames(*db), (QStringList{"old#txt", "other#csv"}));
    EXPECT_EQ(db->columns("old#txt"), (QStringList{"Email", "F2", "Name"}));
    EXPECT_EQ(rowsAsText(*db, "old#txt"), QStringList{QString::fromUtf8("x@example.com|1|José")});
    EXPECT_EQ(db->rowCount("other#csv"), 0);
    EXPECT_FALSE(db->firstValue("other#csv", "A").isValid());
}

// A text file is read a piece at a time: whatever falls on the edge between
// two pieces (a character of several bytes, a line that is not UTF-8, a
// doubled quote, a CR LF, a line break inside quotes) reads as it would in
// the middle of a piece. Small pieces and a first line one byte longer in
// each file move the edges across every byte of the rows. A row is read as
// Windows-1252 where one of its lines is. Rows are named as a spreadsheet
// numbers them: the names' row is row 1, a quoted line break stays in its
// row, a CR LF, a lone CR and a lone LF each end one.
TEST_F(SourceTest, TextReadInPiecesReadsTheSameWhereverAPieceEnds)
{
    const QString folder = dir("pieces");
    const QByteArray rows = "a@x.test,\"Zo\xC3\xAB \"\"q\"\", ok\",\"two\r\nl\xEFnes\"\r\n"
                            "b@x.test,Bad\xFF\xFEName,x\r\n"
                            "c@x.test,J\xC3\xBCrgen,\"\"\r"
                            "d@x.test,\xE4\xB8\xAD\xF0\x9F\x98\x80,end\n";
    const QStringList expected = {QString::fromUtf8("a@x.test|Zoë \"q\", ok|two\r\nlïnes"),
                                  QString::fromUtf8("b@x.test|BadÿþName|x"), QString::fromUtf8("c@x.test|Jürgen|"),
                                  QString::fromUtf8("d@x.test|中😀|end")};
    constexpr qint64 Piece = 16;
    for (int shift = 0; shift < int(rows.size()); ++shift) {
        SCOPED_TRACE(shift);
        writeFile(folder + "/rows.csv", "Email,Name,Note" + QByteArray(shift, 'x') + "\r\n" + rows);
        auto db = openTextSource(folder + "/rows.csv", Piece);
        EXPECT_EQ(db->columns("rows#csv").value(2), "Note" + QString(shift, u'x'));
        EXPECT_EQ(rowsAsText(*db, "rows#csv"), expected);
        EXPECT_EQ(db->rowCount("rows#csv"), 4);
        auto cursor = db->open("rows#csv");
        QList<qint64> sourceRows;
        while (cursor->next())
            sourceRows << cursor->sourceRow();
        EXPECT_EQ(sourceRows, (QList<qint64>{2, 3, 4, 5}));
        EXPECT_EQ(cursor->windows1252Rows(), (QList<qint64>{2, 3}));
    }
}

// A file of no bytes is a table of no columns and no rows; a file holding
// a character 0 is no text, whether 8-bit or behind a UTF-16 mark.
TEST_F(SourceTest, AnEmptyTextFileIsAnEmptyTableAndACharacterZeroIsNoText)
{
    const QString folder = dir("edges");
    writeFile(folder + "/empty.csv", "");
    auto db = openTextSource(folder + "/empty.csv");
    EXPECT_TRUE(db->columns("empty#csv").isEmpty());
    EXPECT_EQ(db->rowCount("empty#csv"), 0);
    const QByteArray withZero[] = {QByteArray("Email\r\na\0b@x.test\r\n", 19), QByteArray("\xFF\xFE\x45\0\0\0", 6)};
    for (const QByteArray &bytes : withZero) {
        writeFile(folder + "/nul.csv", bytes);
        EXPECT_EQ(errorNumberOf([&] { openTextSource(folder + "/nul.csv")->columns("nul#csv"); }),
                  JetErr::NotExpectedFormat)
            << bytes.toHex().toStdString();
    }
}

// A character 0 past the first piece is found by the reading that reaches
// it, the count first of all, so no walk over the whole file comes before the
// count: the columns are read from the first piece alone.
TEST_F(SourceTest, ACharacterZeroPastTheFirstPieceIsFoundByTheReadingThatReachesIt)
{
    const QString folder = dir("late");
    constexpr qint64 Piece = 16;
    writeFile(folder + "/late.csv", QByteArray("Email,Name\r\na@x.test,Ann\r\nb@x.test,B\0b\r\n", 41));
    auto db = openTextSource(folder + "/late.csv", Piece);
    EXPECT_EQ(db->columns("late#csv"), (QStringList{"Email", "Name"}));
    EXPECT_EQ(errorNumberOf([&] { db->rowCount("late#csv"); }), JetErr::NotExpectedFormat);
    auto cursor = db->open("late#csv");
    EXPECT_EQ(errorNumberOf([&] {
                  while (cursor->next()) {
                  }
              }),
              JetErr::NotExpectedFormat);
}

// A line longer than several pieces, without a line break, is read whole.
TEST_F(SourceTest, ALineLongerThanAPieceIsReadWhole)
{
    const QString folder = dir("long");
    const QByteArray note(3 * (1 << 20) + 7, 'n');
    writeFile(folder + "/long.csv", "Email,Note\r\na@x.test," + note + "\r\nb@x.test,short");
    auto db = openTextSource(folder + "/long.csv");
    EXPECT_EQ(rowsAsText(*db, "long#csv"), (QStringList{"a@x.test|" + QString::fromLatin1(note), "b@x.test|short"}));
}

// The description of the VbError a call raises, empty when it raises none.
QString errorTextOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const VbError &error) {
        return error.description();
    }
    return {};
}

// A quote that the file never closes would take the rest of the file into
// one field: the count and the walk refuse the table instead, naming the
// line (from 1, the names' line included) where the quote opened, wherever
// a piece of the file ends.
TEST_F(SourceTest, AQuoteLeftOpenToTheEndIsNamedByItsLine)
{
    const struct
    {
        const char *name;
        QByteArray text;
        int line;
        int rowsBefore; // the rows read whole before it
    } cases[] = {
        {"a stray quote on line 3",
         "Email,Last,City\r\na1@example.com,Doe,Rome\r\na2@example.com,\"Unclosed,Smith,Boston\r\n"
         "a3@example.com,Roe,Oslo\r\n",
         3, 1},
        {"after quoted line breaks and every kind of line end",
         "Email,Note\na@x.test,\"two\r\nlines\"\rb@x.test,\"\"\"q\"\"\"\r\n\r\nc@x.test,a\"b,\"open\nd@x.test,y\n", 6,
         2},
        {"in the names' line", "Email,\"Name\r\na@x.test,Ann\r\n", 1, 0},
        {"at the very end", "Email\r\na@x.test\r\n\"", 3, 1},
    };
    const QString folder = dir("open");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const qint64 piece : {qint64(4), TextPieceBytes}) {
            SCOPED_TRACE(piece);
            writeFile(folder + "/open.csv", c.text);
            const QString expected = QString("Line %1 opens a quoted field that is never closed.").arg(c.line);
            std::unique_ptr<SourceDatabase> db;
            const QString opening = errorTextOf([&] { db = openTextSource(folder + "/open.csv", piece); });
            if (c.line == 1) {
                EXPECT_EQ(opening, expected);
                continue;
            }
            ASSERT_TRUE(db);
            EXPECT_EQ(errorNumberOf([&] { db->rowCount("open#csv"); }), JetErr::NotExpectedFormat);
            EXPECT_EQ(errorTextOf([&] { db->rowCount("open#csv"); }), expected);
            auto cursor = db->open("open#csv");
            int rows = 0;
            const QString walking = errorTextOf([&] {
                while (cursor->next())
                    ++rows;
            });
            EXPECT_EQ(walking, expected);
            EXPECT_EQ(rows, c.rowsBefore);
        }
    }
}

// A count tells how far it is as it reads the file, and stops when told to.
TEST_F(SourceTest, ACountOfATextTableTellsItsProgressAndStops)
{
    const QString folder = dir("count");
    QByteArray csv = "Email\r\n";
    for (int i = 0; i < 100; ++i)
        csv += "a" + QByteArray::number(i) + "@x.test\r\n";
    writeFile(folder + "/count.csv", csv);
    auto db = openTextSource(folder + "/count.csv", 64);
    QList<qint64> told;
    EXPECT_EQ(errorNumberOf([&] {
                  db->rowCount("count#csv", [&](qint64 rows) {
                      told << rows;
                      return rows < 20;
                  });
              }),
              JetErr::OperationCanceled);
    ASSERT_GE(told.size(), 2);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_GE(told.last(), 20);
    EXPECT_LT(told.last(), 100);
    told.clear();
    EXPECT_EQ(db->rowCount("count#csv",
                           [&](qint64 rows) {
                               told << rows;
                               return true;
                           }),
              100);
    EXPECT_GT(told.size(), 10);
}

// The bytes of a literal, 0 bytes included.
template <qsizetype N> QByteArray bytesOf(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// A quote opens a quoted part only where a field begins, as spreadsheets
// and the sqlite3 shell read CSV: within a value (6" tall, O"Brien) it is
// a character, and no later line is swallowed into the field, wherever a
// piece of the file ends.
TEST_F(SourceTest, AQuoteOpensAQuotedPartOnlyWhereAFieldBegins)
{
    const struct
    {
        const char *name;
        QByteArray line;
        QString row;
    } cases[] = {
        {"inches", "a@x.test,6\" tall,Lima", "a@x.test|6\" tall|Lima"},
        {"a name", "a@x.test,O\"Brien,Cork", "a@x.test|O\"Brien|Cork"},
        {"two within a value", "a@x.test,say \"hi\" now,x", "a@x.test|say \"hi\" now|x"},
        {"doubled within a value", "a@x.test,a\"\"b,x", "a@x.test|a\"\"b|x"},
        {"at a value's end", "a@x.test,ab\",x", "a@x.test|ab\"|x"},
        {"after a blank", "a@x.test, \"a,b\"", "a@x.test| \"a|b\""},
        {"a quoted field", "a@x.test,\"a, \"\"b\"\"\",x", "a@x.test|a, \"b\"|x"},
        {"text after a quoted part", "a@x.test,\"ab\"c\"d,x", "a@x.test|abc\"d|x"},
        {"an empty quoted field", "a@x.test,\"\",x", "a@x.test||x"},
    };
    const QString folder = dir("quotes");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const qint64 piece : {qint64(4), TextPieceBytes}) {
            SCOPED_TRACE(piece);
            writeFile(folder + "/q.csv", "Email,A,B\r\n" + c.line + "\r\nz@x.test,last,row\r\n");
            auto db = openTextSource(folder + "/q.csv", piece);
            EXPECT_EQ(rowsAsText(*db, "q#csv"), (QStringList{c.row, "z@x.test|last|row"}));
            EXPECT_EQ(db->rowCount("q#csv"), 2);
        }
    }
    // The file a user brought: ten rows, inches in row 3, a name in row 8.
    auto db = openTextSource(fixturePath("text/quotes-in-values.csv"));
    const QStringList rows = rowsAsText(*db, "quotes-in-values#csv");
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(db->rowCount("quotes-in-values#csv"), 10);
    EXPECT_EQ(rows.at(1), "bob.baker@example.com|Bob|Baker|5 ft 9|Oslo");
    EXPECT_EQ(rows.at(2), "cy.cole@example.com|Cy|Cole|6\" tall|Lima");
    EXPECT_EQ(rows.at(7), "hal.obrien@example.com|Hal|O\"Brien|5 ft 10|Cork");
    EXPECT_EQ(rows.at(9), "jo.jones@example.com|Jo|Jones|5 ft 7|Bonn");
}

// A 0 byte makes the file no text: whichever reading meets it first (the
// names, the count, the walk) refuses the table naming the line it is on,
// counted as the quote's line is.
TEST_F(SourceTest, AZeroByteIsNamedByItsLine)
{
    const struct
    {
        const char *name;
        QByteArray text;
        int line;
    } cases[] = {
        {"in the names", bytesOf("Em\0ail,Name\r\na@x.test,Ann\r\n"), 1},
        {"in a row", bytesOf("Email,Name\r\na@x.test,Ann\r\nb@x.test,B\0b\r\nc@x.test,C\r\n"), 3},
        {"after a quoted line break and a lone CR",
         bytesOf("Email,Name\na@x.test,\"A\r\nnn\"\rb@x.test,B\r\n\r\nc@x.test,\0\r\n"), 6},
        {"behind a UTF-16 mark",
         bytesOf("\xFF\xFE"
                 "E\0\r\0\n\0a\0\0\0"),
         2},
    };
    const QString folder = dir("zero");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const qint64 piece : {qint64(4), TextPieceBytes}) {
            SCOPED_TRACE(piece);
            writeFile(folder + "/z.csv", c.text);
            const QString expected = QString("Line %1 holds a 0 byte: the file is not text.").arg(c.line);
            std::unique_ptr<SourceDatabase> db;
            QString told = errorTextOf([&] {
                db = openTextSource(folder + "/z.csv", piece);
                db->columns("z#csv");
            });
            if (told.isEmpty()) {
                EXPECT_EQ(errorNumberOf([&] { db->rowCount("z#csv"); }), JetErr::NotExpectedFormat);
                told = errorTextOf([&] { db->rowCount("z#csv"); });
            }
            EXPECT_EQ(told, expected);
        }
    }
    EXPECT_EQ(errorTextOf([&] { openTextSource(fixturePath("text/zero-byte.csv"))->rowCount("zero-byte#csv"); }),
              "Line 4 holds a 0 byte: the file is not text.");
}

// A field keeps at most TextFieldChars characters, the rest of it read past,
// and however long its line, it is read a piece at a time: a line longer
// than the decoder holds is read again for its text, its encoding kept.
TEST_F(SourceTest, AFieldPastItsBoundIsCutAndALongLineIsReadInPieces)
{
    const QString folder = dir("bound");
    const QByteArray longValue = QByteArray(TextFieldChars - 2, 'v') + "\xFC" + "ww";
    writeFile(folder + "/long.csv", "Email,Note,City\r\na@x.test," + longValue + ",Rome\r\nb@x.test,short,Oslo\r\n");
    auto db = openTextSource(folder + "/long.csv");
    auto cursor = db->open("long#csv");
    ASSERT_TRUE(cursor->next());
    const QString note = cursor->value(1).toString();
    EXPECT_EQ(note.size(), TextFieldChars);
    EXPECT_TRUE(note.endsWith(QString::fromUtf8("vüw"))) << "the line is read as Windows-1252";
    EXPECT_EQ(cursor->value(2).toString(), "Rome");
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->value(1).toString(), "short");
    EXPECT_FALSE(cursor->next());
    EXPECT_EQ(cursor->windows1252Rows(), QList<qint64>{2});
    EXPECT_EQ(db->rowCount("long#csv"), 2);
}

// The bytes the process holds allocated now.
qint64 allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// A first line of many short names (addresses pasted on one line) is held,
// its names made unique, in less than ten times its own size: the names
// share the text they were read into, rather than each holding its own.
TEST_F(SourceTest, AWideFirstLineIsHeldInLessThanTenTimesItsSize)
{
    const QString folder = dir("wide");
    constexpr int Names = 200000;
    QByteArray line;
    QStringList expected;
    for (int i = 0; i < Names; ++i) {
        const QByteArray name = "c" + QByteArray::number(i).rightJustified(6, '0');
        line += name + (i + 1 < Names ? "," : "\r\n");
        expected << QString::fromLatin1(name);
    }
    writeFile(folder + "/wide.csv", line + "a@x.test\r\n");
    const qint64 before = allocatedBytes();
    auto db = openTextSource(folder + "/wide.csv");
    const QStringList names = db->columns("wide#csv");
    const qint64 held = allocatedBytes() - before;
    EXPECT_EQ(names, expected);
    EXPECT_LT(held, 10 * line.size()) << "bytes held for a line of " << line.size();
}

// A name of a wide first line that is changed is copied by itself, not
// with the names before it; one handed to the wizard outlives the source.
TEST_F(SourceTest, ANameOfAWideLineIsCopiedAloneWhenChangedOrKept)
{
    const QString folder = dir("wide-change");
    constexpr int Names = 100000;
    QByteArray line;
    for (int i = 0; i < Names; ++i)
        line += "c" + QByteArray::number(i).rightJustified(6, '0') + (i + 1 < Names ? "," : "\r\n");
    writeFile(folder + "/wide.csv", line + "a@x.test\r\n");
    auto db = openTextSource(folder + "/wide.csv");
    QString name = db->columns("wide#csv").at(90000);
    const qint64 before = allocatedBytes();
    name.append(u'x');
    EXPECT_LT(allocatedBytes() - before, 4096) << "bytes taken to change one name";
    EXPECT_EQ(name, "c090000x");
    const QString kept = ListEngine::SourceFieldName("wide#csv", 90000, *db);
    const QStringList all = ownedNames(db->columns("wide#csv"));
    db.reset();
    EXPECT_EQ(kept, "c090000");
    EXPECT_EQ(all.size(), Names);
    EXPECT_EQ(all.last(), "c099999");
}

// The names of a line held piece by piece read the same wherever the
// pieces end: plain, quoted with a quote doubled, empty, repeated in
// another letter case; the rows after it are read in full.
TEST_F(SourceTest, AFirstLineHeldPieceByPieceKeepsEveryName)
{
    const QString folder = dir("held");
    constexpr int Names = 3000;
    QByteArray line;
    QStringList expected;
    for (int i = 0; i < Names; ++i) {
        line += "n" + QByteArray::number(i) + ",";
        expected << QString("n%1").arg(i);
    }
    line += "\"q\"\"d\",,N1,Last\r\n";
    expected << "q\"d" << QString("F%1").arg(Names + 2) << "N1_2"
             << "Last";
    writeFile(folder + "/held.csv", line + "a@x.test\r\n");
    for (const qint64 piece : {qint64(7), qint64(61), TextPieceBytes}) {
        SCOPED_TRACE(piece);
        auto db = openTextSource(folder + "/held.csv", piece);
        EXPECT_EQ(db->columns("held#csv"), expected);
        EXPECT_EQ(rowsAsText(*db, "held#csv"), QStringList{"a@x.test" + QString(Names + 3, u'|')});
    }
}

// Fields beyond those the first line names are left out; the rows that
// held anything there are told with how many such values they held.
TEST_F(SourceTest, ValuesBeyondTheNamedColumnsAreCountedByRow)
{
    auto db = openTextSource(fixturePath("text/cut-and-ragged.csv"));
    EXPECT_EQ(db->columns("cut-and-ragged#csv"), (QStringList{"Email", "Name", "Note"}));
    auto cursor = db->open("cut-and-ragged#csv");
    int rows = 0;
    while (cursor->next())
        ++rows;
    EXPECT_EQ(rows, 5);
    const RowTally leftOut = cursor->valuesLeftOut();
    EXPECT_EQ(leftOut.rows(), 1);
    EXPECT_EQ(leftOut.values(), 2);
    EXPECT_EQ(leftOut.rowsText(), "row 4");
}

// ---- Excel ----

TEST_F(SourceTest, ExcelSheetsAreTablesWithTheFirstRowAsNames)
{
    auto db = openExcelSource(fixturePath("excel/contacts.xls"));
    EXPECT_EQ(tableNames(*db), (QStringList{"Contacts$", "Notes$"}));
    EXPECT_EQ(db->columns("contacts$"), (QStringList{"Email", "First Name", "Last Name", "Title", "Company", "City"}));
    EXPECT_EQ(db->rowCount("Contacts$"), 6);
    EXPECT_EQ(db->firstValue("Contacts$", "Email").toString(), "ada.lovelace@example.com");
    EXPECT_EQ(errorNumberOf([&] { openExcelSource(fixturePath("dbase/contacts3.dbf")); }), JetErr::NotExpectedFormat);
}

// ---- Paradox ----

void writeParadox(const QString &path)
{
    pxdoc_t *px = PX_new();
    // pxlib owns the field list from here on and frees it with the document.
    auto *fields = static_cast<pxfield_t *>(malloc(4 * sizeof(pxfield_t)));
    fields[0] = {strdup("Email"), pxfAlpha, 40, 0};
    fields[1] = {strdup("Name"), pxfAlpha, 20, 0};
    fields[2] = {strdup("Count"), pxfLong, 4, 0};
    fields[3] = {strdup("Born"), pxfDate, 4, 0};
    ASSERT_GE(PX_create_file(px, fields, 4, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB), 0);
    PX_set_parameter(px, "targetencoding", "UTF-8");
    PX_set_parameter(px, "inputencoding", "UTF-8");
    const int size = PX_get_recordsize(px);
    auto put = [&](const char *e, const char *n, int c) {
        QByteArray record(size, '\0');
        char *p = record.data();
        PX_put_data_alpha(px, p, 40, const_cast<char *>(e));
        PX_put_data_alpha(px, p + 40, 20, const_cast<char *>(n));
        PX_put_data_long(px, p + 60, 4, c);
        PX_put_data_long(px, p + 64, 4, 730120); // 2000-01-01
        PX_put_record(px, p);
    };
    put("p@example.com", "Pat", 7);
    put("q@example.com", "", 8);
    PX_close(px);
    PX_delete(px);
}

TEST_F(SourceTest, ParadoxTableWrittenThroughPxlib)
{
    const QString folder = dir("px");
    writeParadox(folder + "/people.db");
    auto db = openParadoxSource(folder + "/people.db");
    EXPECT_EQ(tableNames(*db), QStringList{"people"});
    EXPECT_EQ(db->columns("people"), (QStringList{"Email", "Name", "Count", "Born"}));
    EXPECT_EQ(rowsAsText(*db, "people"),
              (QStringList{"p@example.com|Pat|7|2000-01-01", "q@example.com||8|2000-01-01"}));
    writeFile(folder + "/junk.db", QByteArray(4096, 'x'));
    EXPECT_EQ(errorNumberOf([&] { openParadoxSource(folder + "/junk.db"); }), JetErr::NotExpectedFormat);
}

TEST_F(SourceTest, ParadoxFieldLongerThanItsRecordIsRefused)
{
    const QString path = dir("px") + "/people.db";
    writeParadox(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The header's field list: Email A40, Name A20, Count long 4, Born date 4.
    const qsizetype count = bytes.indexOf(QByteArray::fromHex("0128011404040204")) + 4;
    ASSERT_GE(count, 4);
    // Count becomes a number field of 200 bytes, past the record's 68.
    bytes[count] = char(pxfNumber);
    bytes[count + 1] = char(200);
    file.seek(0);
    file.write(bytes);
    file.close();
    EXPECT_EQ(errorNumberOf([&] { openParadoxSource(path); }), JetErr::NotExpectedFormat);
}

// ---- Access ----

TEST_F(SourceTest, AccessJetThreeNorthwind)
{
    auto db = openAccessSource(fixturePath("access/nwind-jet3.mdb"));
    const QStringList names = tableNames(*db);
    EXPECT_TRUE(names.contains("Customers"));
    EXPECT_TRUE(names.contains(QString::fromUtf8("Umsätze")));
    for (const SourceTable &t : db->tables())
        EXPECT_EQ(t.system, t.name.startsWith("MSys")) << t.name.toStdString();
    EXPECT_EQ(db->columns("customers").mid(0, 3), (QStringList{"CustomerID", "CompanyName", "ContactName"}));
    EXPECT_EQ(db->rowCount("Customers"), 91);
    EXPECT_EQ(rowsAsText(*db, "Customers").size(), 91);
    EXPECT_EQ(db->firstValue("Customers", "CompanyName").toString(), "Alfreds Futterkiste");
}

TEST_F(SourceTest, AccessJetFourDatesAndMemo)
{
    auto db = openAccessSource(fixturePath("access/datetest-jet4.mdb"));
    QStringList user;
    for (const SourceTable &t : db->tables()) {
        if (!t.system)
            user << t.name;
    }
    EXPECT_EQ(user, QStringList{"DateTest"});
    const QStringList rows = rowsAsText(*db, "DateTest");
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows[0].startsWith("1|")) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].endsWith("|Hello|Hello")) << rows[0].toStdString();
}

TEST_F(SourceTest, AccessTableWithoutItsColumnListIsRefused)
{
    QFile fixture(fixturePath("access/datetest-jet4.mdb"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray bytes = fixture.readAll();
    // Page 18 (of 4096 bytes) holds DateTest's definition, its column count
    // at offset 45: more columns than the definition holds leaves mdbtools
    // without a column list.
    const qsizetype columnCount = 18 * 4096 + 45;
    ASSERT_EQ(bytes.at(columnCount), 6);
    bytes[columnCount] = char(0xD0);
    bytes[columnCount + 1] = char(0x07);
    const QString path = home.file("damaged.mdb");
    writeFile(path, bytes);
    EXPECT_EQ(errorNumberOf([&] { openAccessSource(path)->open("DateTest"); }), JetErr::NotExpectedFormat);
}

TEST_F(SourceTest, ListFileOfThisSystemIsReadAsAnAccessSource)
{
    const QString path = home.file("list.mdb");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_exec(db,
                 "CREATE TABLE AddressList (EAddress TEXT, \"First Name\" TEXT, Age INTEGER);"
                 "INSERT INTO AddressList VALUES ('a@example.com', 'Ann', 30), ('b@example.com', NULL, NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    auto source = openAccessSource(path);
    EXPECT_EQ(tableNames(*source), QStringList{"AddressList"});
    EXPECT_EQ(source->columns("addresslist"), (QStringList{"EAddress", "First Name", "Age"}));
    EXPECT_EQ(rowsAsText(*source, "AddressList"), (QStringList{"a@example.com|Ann|30", "b@example.com||"}));
    EXPECT_EQ(source->rowCount("AddressList"), 2);
}

TEST_F(SourceTest, AccessSourceRefusesOtherFiles)
{
    writeFile(home.file("not.mdb"), QByteArray(8192, 'z'));
    EXPECT_EQ(errorNumberOf([&] { openAccessSource(home.file("not.mdb")); }), JetErr::NotADatabase);
    EXPECT_EQ(errorNumberOf([&] { openAccessSource(home.file("missing.mdb")); }), JetErr::FileNotFound);
}

// ---- source types ----

TEST_F(SourceTest, BtrieveIsRefusedAsAnUnrecognisedFormat)
{
    writeFile(home.file("FILE.DDF"), "anything");
    EXPECT_EQ(errorNumberOf([&] { openImportSource(DBBTRIEVE, home.file("FILE.DDF")); }), JetErr::NotADatabase);
}

TEST_F(SourceTest, ImportSourceTypeChoosesTheDriver)
{
    EXPECT_EQ(openImportSource(DBDBASE3, fixturePath("dbase/contacts3.dbf"))->rowCount("contacts3"), 6);
    EXPECT_EQ(openImportSource(DBFOX26, fixturePath("dbase"))->tables().size(), 2);
    EXPECT_EQ(openImportSource(DBEXCEL5, fixturePath("excel/contacts.xls"))->tables().size(), 2);
    EXPECT_EQ(openImportSource(DBACCESS, fixturePath("access/nwind-jet3.mdb"))->rowCount("Customers"), 91);
    EXPECT_EQ(errorNumberOf([&] { openImportSource(16, home.path()); }), VbErr::InvalidProcedureCall);
}

TEST_F(SourceTest, InitImportTypesClearsTheTemporaryLists)
{
    home.write("temp/NewMailingList0.mdb", "x");
    home.write("temp/Other.MDB", "x");
    home.write("temp/notes.txt", "x");
    InitImportTypes();
    EXPECT_EQ(QDir(home.file("temp")).entryList(QDir::Files), QStringList{"notes.txt"});
}

TEST(ImportTypes, TableOfCodesNamesAndPatterns)
{
    EXPECT_EQ(ImportTypeName(0), "DBACCESS");
    EXPECT_EQ(ImportTypeName(15), "DBTEXTFILE");
    EXPECT_EQ(ImportTypeName(16), "UNKNOWN");
    EXPECT_EQ(ImportTypeName(-1), "UNKNOWN");
    EXPECT_EQ(ImportType(DBACCESS).displayText(), "Access ");
    EXPECT_EQ(ImportType(DBACCESS).connectString, "Access");
    EXPECT_EQ(ImportType(DBBTRIEVE).displayText(), "Btrieve ");
    EXPECT_EQ(ImportType(DBBTRIEVE).filePattern(), "FILE.DDF");
    EXPECT_EQ(ImportType(DBTEXTFILE).filePattern(), "*.txt;*.csv");
    EXPECT_EQ(ImportType(DBFOX25).connectString, "FoxPro 2.5;");
    EXPECT_EQ(ImportType(DBGOLD).connectString, "Dbase 5.0;");
    EXPECT_TRUE(ImportType(99).filterText.isEmpty());
    for (int code : {3, 4, 5, 7, 8, 9, 10, 11, 15})
        EXPECT_TRUE(IsFolderImportType(code)) << code;
    for (int code : {0, 1, 2, 6, 12, 13, 14})
        EXPECT_FALSE(IsFolderImportType(code)) << code;
    EXPECT_TRUE(IsOneStepImportType(DBACT4));
    EXPECT_TRUE(IsOneStepImportType(DBGOLD));
    EXPECT_FALSE(IsOneStepImportType(DBDBASE5));
}

} // namespace
