/*
 * Drives the contact-database import wizard end to end through two parameterized gtest suites,
 * each started from the main window's import command. Before running the command, each test stages
 * a source folder and assigns a driveWindow callback that steps the wizard window by clicks, ticks
 * and drags. SourceImport covers one source of each kind through type, source, table, mapping,
 * filter and build. It then checks the list windows, their rows and columns, the summary title and
 * the fields offered. RowsAccount walks a shorter path over fixtures holding repeated and
 * address-less rows and compares the summary text line by line. Both read and write the shared
 * DBImportTest state (criterion, wizardPrompts, asked, offeredFields, prompts).
 */
#include "dbimportfixture.h"

#include "import/actdatabase.h"
#include "import/frmdbimportwiz.h"
#include "listdb/importtypes.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "shell/commanddispatcher.h"
#include "shell/settingsfile.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// One source of each kind through the whole wizard's window, clicked, ticked
// and dragged as a user does, from the main window's command: the new list
// window shows the mapped columns, the rows without an address open in the
// companion list.
struct SourceCase
{
    const char *name;
    // One of the DB* source-kind constants; clicked in lstDBTypes, and compared with DBTEXTFILE to
    // decide whether the CSV is written by the test.
    int type;
    // Name handed to folderWith, which stages the fixtures under it and returns the folder opened
    // in dirSource.
    QString folderName;
    QStringList fixtures; // copied into the folder
    QString file;         // chosen in the file list (empty: a folder source)
    // Entry clicked in lstTables; also expected back in asked as the single entry "table|wizard".
    QString table;
    // Column dragged onto lblEMail.
    QString email;
    // Column dragged onto lblFirstName.
    QString first;
    QString extra; // a further field ticked
    // Copied into the fixture's criterion before the command runs; empty in every case but the
    // text one.
    QString criterion;
    QStringList rows;      // EAddress|FirstName|extra
    // Also decides whether one or two windows are expected.
    int companionRows = 0; // rows without an address
};

// Lets gtest print the case's name instead of a byte dump when a parameterized test fails.
void PrintTo(const SourceCase &c, std::ostream *os)
{
    *os << c.name;
}

// The contacts of the dBASE, FoxPro and Excel fixtures with an address; the
// FoxPro table's fourth contact is a deleted record.
const QStringList FixtureContacts{"ada.lovelace@example.com|Ada|London", "Grace.Hopper@Example.org|Grace|Arlington",
                                  QString::fromUtf8("jose.muller@example.net|José|Zürich"),
                                  "linus@example.com|Linus|Helsinki"};

// Empty on purpose: DBImportTest supplies the fixture state and GetParam yields the SourceCase.
class SourceImport : public DBImportTest, public ::testing::WithParamInterface<SourceCase>
{
};

TEST_P(SourceImport, BuildsTheMappedListAndItsCompanion)
{
    const SourceCase &c = GetParam();
    QString folder = folderWith(c.folderName, c.fixtures);
    // The text case has no fixtures, so its CSV is written here: four data rows, of which "not an
    // address" has no valid address. Two rows have City Oslo, which is what the criterion keeps.
    if (c.type == DBTEXTFILE)
        writeText(folder + "/people.csv",
                  "Email,First,City\r\nann@x.com,Ann,Oslo\r\nnot an address,Bob,Rome\r\ncy@x.com,Cy,Oslo\r\n"
                  "dee@x.com,Dee,Rome\r\n");
    if (c.file == "people.mdb") {
        Database list = Database::create(folder + "/people.mdb");
        list.execute("CREATE TABLE AddressList (EAddress TEXT, \"First Name\" TEXT, Age TEXT)");
        list.execute("INSERT INTO AddressList VALUES ('a@x.com','Ann','30'), ('b@x.com',NULL,'41')");
    }
    criterion = c.criterion;
    // Captures by reference, so c and folder must stay alive for as long as the callback can be
    // called.
    wizardPrompts.driveWindow = [&](frmDBImportWiz &window) {
        ImportWindowHand hand(window);
        // Dereferenced without a check: a wizard is expected to be loaded while the window is
        // driven, and none afterwards.
        const Wiz &w = *Wiz::loaded();
        hand.click("lstDBTypes", c.type);
        hand.press(Wiz::Next);
        hand.open("dirSource", folder);
        // Folder sources list their tables from the folder alone; file sources pick one file
        // first.
        if (!c.file.isEmpty())
            hand.click("filSource", c.file);
        hand.press(Wiz::Next);
        // An ASSERT here returns only from the lambda, so a failed step stops driving the window
        // while the test still runs its later checks; the caption shows where the wizard stopped.
        ASSERT_EQ(w.currentStep(), 3) << w.caption().toStdString();
        hand.click("lstTables", c.table);
        hand.press(Wiz::Next);
        ASSERT_EQ(w.currentStep(), 4);
        // drag reports whether the drop took; both mapped labels must be filled.
        EXPECT_TRUE(hand.drag(c.email, "lblEMail"));
        EXPECT_TRUE(hand.drag(c.first, "lblFirstName"));
        // The extra field is ticked, not dragged, and must then show up both among the list's
        // columns and among the fields offered.
        hand.tick(c.extra);
        hand.press(Wiz::Next);
        ASSERT_EQ(w.currentStep(), 5) << "the e-mail tray is filled";
        // Applies whatever criterion was set; with an empty one, the expected rows show that
        // nothing is filtered out.
        hand.press("cmdFilter");
        hand.press(Wiz::Next);
        ASSERT_EQ(w.currentStep(), 6);
        EXPECT_FALSE(w.buttonEnabled(Wiz::Finish)) << "no build has run";
        hand.press("cmdBuild");
    };
    // Runs the whole flow; everything after this checks what it left behind.
    frame.commands().run("id_ToolsImportContactDatabase", "test");

    const QStringList windows = captions();
    // One window for the mapped list, plus one for the companion when any row lacks an address.
    ASSERT_EQ(windows.size(), c.companionRows > 0 ? 2 : 1) << windows.join(", ").toStdString();
    // The last list path is taken as the mapped list.
    const QString list = listPaths().last();
    // Joined into single strings so a failure prints both tables whole.
    EXPECT_EQ(rows(list, {"EAddress", "FirstName", c.extra}).join("\n").toStdString(), c.rows.join("\n").toStdString());
    EXPECT_TRUE(columns(list).contains(c.extra));
    EXPECT_EQ(wizardPrompts.summaryTitles, QStringList{"Contact Database Import Summary"});
    if (c.companionRows > 0) {
        // With a companion, its window comes first and carries the "(No Addresses)" suffix, and
        // the mapped list is second, numbered 2.
        EXPECT_TRUE(windows.first().endsWith("(No Addresses)")) << windows.first().toStdString();
        EXPECT_EQ(windows.last(), "Untitled Mailing List 2");
    }
    EXPECT_EQ(asked, QStringList{c.table + "|wizard"});
    // value(0) yields an empty list if nothing was offered, so the comparison then fails instead
    // of reading out of range.
    QStringList offered = offeredFields.value(0);
    QStringList chosen{c.email, c.first, c.extra};
    // Both sides are sorted because only the set of fields matters, not the order they were
    // offered in.
    offered.sort();
    chosen.sort();
    EXPECT_EQ(offered, chosen) << "the builder offers the fields the import takes";
    // No wizard is left loaded once the command returns.
    EXPECT_EQ(Wiz::loaded(), nullptr);
    EXPECT_EQ(prompts.pending(), 0);
}

// DbaseThree stages the FoxPro files too, so the table list holds both and the click must pick
// contacts3. FoxPro expects only three contacts because its fourth record is deleted. In the text
// case, Bob (no valid address) is in Rome, so the Oslo criterion drops him along with Dee. That
// leaves Ann and Cy, no companion rows and one window.
INSTANTIATE_TEST_SUITE_P(Sources, SourceImport,
                         ::testing::Values(SourceCase{"DbaseThree",
                                                      DBDBASE3,
                                                      "dbf",
                                                      {"dbase/contacts3.dbf", "dbase/contacts3.dbt",
                                                       "dbase/contactsfp.dbf", "dbase/contactsfp.fpt"},
                                                      {},
                                                      "contacts3",
                                                      "EMAIL",
                                                      "FIRSTNAME",
                                                      "CITY",
                                                      {},
                                                      FixtureContacts,
                                                      2},
                                           SourceCase{"FoxPro",
                                                      DBFOX26,
                                                      "dbf",
                                                      {"dbase/contactsfp.dbf", "dbase/contactsfp.fpt"},
                                                      {},
                                                      "contactsfp",
                                                      "EMAIL",
                                                      "FIRSTNAME",
                                                      "CITY",
                                                      {},
                                                      FixtureContacts.mid(0, 3),
                                                      2},
                                           SourceCase{"Excel",
                                                      DBEXCEL5,
                                                      "xls",
                                                      {"excel/contacts.xls"},
                                                      "contacts.xls",
                                                      "Contacts$",
                                                      "Email",
                                                      "First Name",
                                                      "City",
                                                      {},
                                                      FixtureContacts,
                                                      2},
                                           SourceCase{"Paradox",
                                                      DBPARADOX4,
                                                      "px",
                                                      {"paradox/people.db"},
                                                      "people.db",
                                                      "people",
                                                      "Email",
                                                      "Name",
                                                      "Count",
                                                      {},
                                                      {"p@example.com|Pat|7"},
                                                      0},
                                           SourceCase{"TextWithCriterion",
                                                      DBTEXTFILE,
                                                      "csv",
                                                      {},
                                                      {},
                                                      "people#csv",
                                                      "Email",
                                                      "First",
                                                      "City",
                                                      R"(WHERE (([people#csv].[City] = "Oslo")))",
                                                      {"ann@x.com|Ann|Oslo", "cy@x.com|Cy|Oslo"},
                                                      0},
                                           SourceCase{"ListFileAsAccess",
                                                      DBACCESS,
                                                      "lists",
                                                      {},
                                                      "people.mdb",
                                                      "AddressList",
                                                      "EAddress",
                                                      "First Name",
                                                      "Age",
                                                      {},
                                                      {"a@x.com|Ann|30", "b@x.com||41"},
                                                      0}));

// The rows a contacts export gives, whatever program wrote it: a couple
// sharing one address, one contact exported twice in two letter cases, two
// without an address, a blank row, a note over two lines. The summary box
// accounts for every row read and names the repeated rows and those set
// apart as the source's own program numbers them (a sheet's row, its
// names' row and blank rows counted; a dBASE record's number, a deleted
// record counted).
struct RepeatsCase
{
    const char *name;
    int type;
    QString fixture;
    QString file; // chosen in the file list (empty: a folder source)
    QString table;
    QString email;
    QString first;
    // Row numbers, as the source's program counts them, spliced into the summary's set-apart
    // sentence.
    QString setApartRows;
    // Row numbers spliced into the summary's sentence about repeated rows.
    QString repeatedRows;
};

// Prints the case name for gtest's failure output.
void PrintTo(const RepeatsCase &c, std::ostream *os)
{
    *os << c.name;
}

class RowsAccount : public DBImportTest, public ::testing::WithParamInterface<RepeatsCase>
{
};

TEST_P(RowsAccount, TheSummaryAccountsForEveryRowRead)
{
    const RepeatsCase &c = GetParam();
    // The case name doubles as the folder name, so each case stages into its own folder.
    const QString folder = folderWith(c.name, {c.fixture});
    wizardPrompts.driveWindow = [&](frmDBImportWiz &window) {
        ImportWindowHand hand(window);
        const Wiz &w = *Wiz::loaded();
        hand.click("lstDBTypes", c.type);
        hand.press(Wiz::Next);
        hand.open("dirSource", folder);
        if (!c.file.isEmpty())
            hand.click("filSource", c.file);
        hand.press(Wiz::Next);
        hand.click("lstTables", c.table);
        hand.press(Wiz::Next);
        ASSERT_EQ(w.currentStep(), 4) << w.caption().toStdString();
        EXPECT_TRUE(hand.drag(c.email, "lblEMail"));
        EXPECT_TRUE(hand.drag(c.first, "lblFirstName"));
        // Steps 4 and 5 pass with Next alone: no extra field is ticked and no filter is pressed.
        hand.press(Wiz::Next);
        hand.press(Wiz::Next);
        ASSERT_EQ(w.currentStep(), 6);
        hand.press("cmdBuild");
    };
    frame.commands().run("id_ToolsImportContactDatabase", "test");

    // Exactly one summary must have been shown; it is split on newlines to be compared line by
    // line.
    ASSERT_EQ(wizardPrompts.summariesShown.size(), 1);
    const QStringList shown = wizardPrompts.summariesShown.first().split(u'\n');
    const QStringList windows = captions();
    ASSERT_EQ(windows.size(), 2) << windows.join(", ").toStdString();
    // The counts add up to every row read: 3 kept, 2 set apart and 2 repeats make 7. The Output
    // line names the mapped list (the last window), and the invalid count sits under the
    // companion's caption (the first window).
    const QStringList expected{
        "Contact Database Import Summary",
        "Listed below is a summary of your last action with mailing lists.",
        "Output - " + windows.last(),
        "Number of e-mail addresses:",
        "3",
        windows.first(),
        "Number of invalid addresses:",
        "2",
        "7 rows were read: 3 are in the list, 2 without a valid address were set apart (" + c.setApartRows + ").",
        "2 rows repeated an address already in the list and were left out: " + c.repeatedRows + "."};
    EXPECT_EQ(shown.join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    // The same three contacts for every source; the mixed-case address is kept as written, not
    // lowered.
    EXPECT_EQ(rows(listPaths().last(), {"EAddress", "FirstName"}),
              (QStringList{"ann.berg@example.com|Ann", "Cy.Dahl@Example.com|Cy", "hal.ito@example.com|Hal"}));
    // Nothing is left pending in prompts.
    EXPECT_EQ(prompts.pending(), 0);
}

// The CSV and Excel cases expect the same row numbers, while the dBASE case expects its own, since
// each source numbers rows in its own way.
INSTANTIATE_TEST_SUITE_P(Sources, RowsAccount,
                         ::testing::Values(RepeatsCase{"Csv",
                                                       DBTEXTFILE,
                                                       "text/contacts-repeats.csv",
                                                       {},
                                                       "contacts-repeats#csv",
                                                       "Email",
                                                       "First Name",
                                                       "rows 6, 8",
                                                       "rows 3, 7"},
                                           RepeatsCase{"Excel", DBEXCEL5, "excel/contacts-repeats.xls",
                                                       "contacts-repeats.xls", "Contacts$", "Email", "First Name",
                                                       "rows 6, 8", "rows 3, 7"},
                                           RepeatsCase{"Dbase",
                                                       DBDBASE3,
                                                       "dbase/repeats/contacts-repeats.dbf",
                                                       {},
                                                       "contacts-repeats",
                                                       "EMAIL",
                                                       "FIRSTNAME",
                                                       "rows 5, 7",
                                                       "rows 3, 6"}));

} // namespace
