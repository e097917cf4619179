/*
 * Runs the contact-database import wizard's controller step by step, and its window by mouse and
 * key, and checks what each step shows, which prompts the scripted answers meet and what list the
 * build leaves. A test either holds a controller `Wiz` itself and calls its handlers, or sets
 * `wizardPrompts.drive` or `driveWindow` and starts the import through `LoadImportWizard` or the
 * "id_ToolsImportContactDatabase" command, so the wizard runs as the program runs it. Answers must
 * be queued with `prompts.button` before the call that asks. `prompts.messages()` and `asked()`
 * grow over a whole test, so loops note a `before` size and compare only what follows it. A text
 * source names each table after its file, with the dot turned into '#'.
 */
#include "dbimportfixture.h"

#include "common/programfolders.h"
#include "import/frmdbimportwiz.h"
#include "listdb/importtypes.h"
#include "listdb/sourcedriver.h"
#include "listwin/listactions.h"
#include "platform/db/database.h"
#include "platform/ui/forms.h"
#include "platform/apppath.h"
#include "shell/settingsfile.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The question that both Exit and the close box ask. The double space and the "\nUse" are part of
// the compared text, so a change to the wizard's wording must be made here too.
const QString ExitQuestion = "Are you sure you wish to exit?  Any changes you made in the wizard will be lost\nUse "
                             "the finish button to save modifications.";
// After the table's name: a text file that names its columns and holds no row.
const QString OneLineOfNames = " holds only the line that names its columns, and no rows to import.\r\nThe first line "
                               "of a text file names the columns; each line after it is a row.";

// Adds helpers for text sources to the program folder and the composed main window of
// `DBImportTest`.
class ImportSteps : public DBImportTest
{
  protected:
    // A folder with the CSV files; its path.
    QString csvFolder(const QList<QPair<QString, QByteArray>> &files)
    {
        // Every file goes into the one "csv" folder of the program folder. Tests that loop remove
        // that folder first, so the files of an earlier pass do not come back as extra tables.
        const QString folder = home.file("csv");
        // `writeText` makes the folder, so the first file creates it.
        for (const auto &[name, content] : files)
            writeText(folder + "/" + name, content);
        return folder;
    }
    // Steps 1 to 4 of a text source with one file, the table chosen.
    void toFields(Wiz &w, const QString &folder, const QString &table)
    {
        // No file is passed: a text source reads each file of the folder as one table.
        chooseSource(w, DBTEXTFILE, folder);
        w.HandleImportWizardButton(Wiz::Next);
        // Step 3 needs a table chosen before Next. The index is looked up by the listed name, e.g.
        // "a#csv" for a.csv.
        w.lstTables_Click(int(w.lstTables().indexOf(table)));
        w.HandleImportWizardButton(Wiz::Next);
    }
};

// The list's row numbers are the type constants: `DBBTRIEVE` is used directly as a row index, and
// Access, in row 0, is the type chosen on activation.
TEST_F(ImportSteps, StepOneListsTheSixteenTypesWithAccessChosen)
{
    Wiz w;
    w.activate();
    EXPECT_EQ(w.caption(), "Contact Database Import Wizard - Step 1 of 6");
    ASSERT_EQ(w.lstDBTypes().size(), 16);
    EXPECT_EQ(w.lstDBTypes().first(), "Access ");
    EXPECT_EQ(w.lstDBTypes().at(DBBTRIEVE), "Btrieve ");
    EXPECT_EQ(w.sourceType(), DBACCESS);
    EXPECT_EQ(w.helpContext(), 46);
    // On step 1 only Next is enabled: there is no step to go back to, and nothing to finish.
    EXPECT_FALSE(w.buttonEnabled(Wiz::Back));
    EXPECT_TRUE(w.buttonEnabled(Wiz::Next));
    EXPECT_FALSE(w.buttonEnabled(Wiz::Finish));
    EXPECT_EQ(w.browser().path(), QDir::cleanPath(AppPath())) << "the lists start on the program folder";
}

// Build reads the open source: without one it is off, and a call that
// reaches it anyway does nothing.
TEST_F(ImportSteps, BuildWaitsForAnOpenSource)
{
    Wiz w;
    w.activate();
    EXPECT_FALSE(w.buildEnabled());
    // The handler is called directly, past the disabled button, to show that it does nothing
    // without an open source.
    w.cmdBuild_Click();
    EXPECT_FALSE(w.building());
    EXPECT_FALSE(w.closed());
    EXPECT_TRUE(w.strTargetName.isEmpty());
    EXPECT_TRUE(prompts.messages().isEmpty());
}

TEST_F(ImportSteps, BtrieveIsRefusedAsNotAvailable)
{
    Wiz w;
    w.activate();
    // Clicking a row chooses the type whose constant equals the row number.
    w.lstDBTypes_Click(DBBTRIEVE);
    // OK answers the refusal, which Next asks; it is queued before the Next that raises it.
    prompts.button(vbOK);
    w.HandleImportWizardButton(Wiz::Next);
    EXPECT_EQ(w.currentStep(), 1);
    EXPECT_EQ(prompts.messages(),
              QStringList{"Btrieve databases cannot be imported: reading them is not available on this system."});
}

TEST_F(ImportSteps, OneStepSourcesEndOnStepTwoWithFinish)
{
    // An existing but empty folder: the browser can open it, yet finds no .dbf file in it.
    const QString empty = home.file("nothing");
    QDir().mkpath(empty);
    const QString gm = folderWith("gm", {"dbase/contacts3.dbf"});
    Wiz w;
    // GoldMine is a one-step source: step 2 is its last, so the caption counts 2 steps and Finish,
    // not Next, ends it.
    chooseSource(w, DBGOLD, empty);
    EXPECT_EQ(w.caption(), "Contact Database Import Wizard - Step 2 of 2");
    EXPECT_EQ(w.heading(), "Select Your Goldmine Data");
    EXPECT_FALSE(w.buttonEnabled(Wiz::Next));
    EXPECT_FALSE(w.buttonEnabled(Wiz::Finish)) << "the folder holds no .dbf file";
    // Clicking a folder that holds a .dbf file enables Finish.
    w.dirSource_Click(gm);
    EXPECT_TRUE(w.buttonEnabled(Wiz::Finish));

    // Back, then a six-step type, gives the caption its six-step count again and enables Next.
    w.HandleImportWizardButton(Wiz::Back);
    w.lstDBTypes_Click(DBEXCEL5);
    w.HandleImportWizardButton(Wiz::Next);
    EXPECT_EQ(w.caption(), "Contact Database Import Wizard - Step 2 of 6");
    EXPECT_TRUE(w.buttonEnabled(Wiz::Next));
}

TEST_F(ImportSteps, GoldMineFolderWithoutItsFilesImportsNothing)
{
    // The folder holds a dBASE table, but not the tables that a GoldMine import reads (see the
    // GoldMine test that writes CONTACT1.DBF and CONTSUPP.DBF), so Finish imports nothing.
    const QString gm = folderWith("gm", {"dbase/contacts3.dbf"});
    prompts.button(vbOK);
    wizardPrompts.drive = [&](Wiz &w) {
        chooseSource(w, DBGOLD, gm);
        w.HandleImportWizardButton(Wiz::Finish);
    };
    // With nothing imported, `LoadImportWizard` returns the empty string; its one message is
    // answered by the OK queued above.
    EXPECT_EQ(LoadImportWizard(), "");
    EXPECT_EQ(prompts.messages(), QStringList{"Unable to import the data"});
}

// How the wizard is left, and what it then returns.
struct LeaveCase
{
    const char *name;
    // Called inside the wizard's modal run, after `activate`, to leave it.
    std::function<void(DBImportWizardController &)> leave;
    // Queued answers, in the order the exit question is asked.
    QList<int> answers; // to the exit question, in turn
    // How many exit questions the case asks in all.
    int questions;
    // What `LoadImportWizard` returns once the wizard has been left this way.
    QString result;
};

TEST_F(ImportSteps, LeavingWithoutFinish)
{
    // The close box with Yes returns "", and Exit with Yes returns the cancel text. In the third
    // case one question is counted: the close box that follows a No closes without asking again,
    // and the result stays the Exit button's.
    const LeaveCase cases[] = {
        {"close box, Yes", [](Wiz &w) { w.Form_QueryUnload(); }, {vbYes}, 1, ""},
        {"Exit, Yes",
         [](Wiz &w) { w.HandleImportWizardButton(Wiz::Exit); },
         {vbYes},
         1,
         "<Cancel: User pressed exit button>"},
        {"Exit, No, then the close box",
         [](Wiz &w) {
             w.HandleImportWizardButton(Wiz::Exit);
             EXPECT_FALSE(w.closed()) << "No keeps the wizard open";
             EXPECT_EQ(w.currentStep(), 1);
             w.Form_QueryUnload();
         },
         {vbNo},
         1,
         "<Cancel: User pressed exit button>"},
    };
    for (const LeaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // `asked()` keeps the questions of the earlier cases, so only those after this size are
        // counted.
        const qsizetype before = prompts.asked().size();
        for (int answer : c.answers)
            prompts.button(answer);
        // Runs inside `LoadImportWizard`, while the wizard's window would be shown; `c` is taken
        // by reference from the loop.
        wizardPrompts.drive = [&](Wiz &w) {
            w.activate();
            c.leave(w);
            EXPECT_TRUE(w.closed());
        };
        EXPECT_EQ(LoadImportWizard(), c.result);
        ASSERT_EQ(prompts.asked().size() - before, c.questions);
        // In each case the last question asked is the exit question, with this title and style.
        EXPECT_EQ(prompts.asked().last().text, ExitQuestion);
        EXPECT_EQ(prompts.asked().last().title, "Contact Database Import Wizard");
        EXPECT_EQ(prompts.asked().last().style, vbYesNo | vbInformation);
    }
}

TEST_F(ImportSteps, StepTwoNeedsASourceFileEvenForAFolderSource)
{
    const QString empty = home.file("nothing");
    QDir().mkpath(empty);
    Wiz w;
    // A dBASE IV source reads the whole folder, yet step 2 still refuses an empty folder with a
    // message, and stays.
    chooseSource(w, DBDBASE4, empty);
    prompts.button(vbOK);
    w.HandleImportWizardButton(Wiz::Next);
    EXPECT_EQ(w.currentStep(), 2);
    EXPECT_EQ(prompts.messages(), QStringList{"You must select a source file before you can continue."});
}

TEST_F(ImportSteps, AFolderSourceChoosesNoFileAndReadsEveryFileOfTheFolder)
{
    // Two tables, each with its memo file (.dbt, .fpt). Only the .dbf files are listed as tables.
    const QString folder = folderWith(
        "dbf", {"dbase/contacts3.dbf", "dbase/contacts3.dbt", "dbase/contactsfp.dbf", "dbase/contactsfp.fpt"});
    Wiz w;
    chooseSource(w, DBDBASE4, folder);
    // For a folder source the file list is switched off and shown yellow; clicking a row of it
    // chooses no file (index -1).
    EXPECT_TRUE(w.filsourceOff);
    EXPECT_TRUE(w.fileListYellow());
    w.filSource_Click(0);
    EXPECT_EQ(w.browser().fileIndex(), -1);
    w.HandleImportWizardButton(Wiz::Next);
    // The dBASE tables are named by the file's base name, with no extension and no '#'.
    EXPECT_EQ(w.lstTables(), (QStringList{"contacts3", "contactsfp"}));
    w.lstTables_Click(1);
    EXPECT_EQ(w.lstTableFields().first(), "EMAIL");
    w.lstTableFields_Click(1);
    // The sample shows the first row's value of the clicked field.
    EXPECT_EQ(w.lblFieldSample(), "Ada");

    // `ImportWizardPrompts` records the table view's caption, the folder with "/ | " and the
    // table, marked read-only. The step stays 3.
    w.btnTableView_Click();
    EXPECT_EQ(wizardPrompts.tableViews, QStringList{folder + "/ | contactsfp (Read Only)"});
    EXPECT_EQ(w.currentStep(), 3);
}

// A text file of one line is a line of column names and no rows: addresses
// pasted on one line, comma-separated, are refused saying so, not as a
// file that may be corrupt, and the wizard goes back to step 2.
TEST_F(ImportSteps, AFileOfOneLineSaysItNamesColumnsAndHoldsNoRows)
{
    QByteArray pasted;
    for (int i = 0; i < 40000; ++i)
        pasted += (i ? "," : "") + QByteArray("reader") + QByteArray::number(i) + "@example.com";
    // The first file is a real line of names ended by CRLF; the second is the pasted line. Each is
    // alone in its folder.
    for (const auto &[name, text] : {std::pair<QString, QByteArray>{"empty.csv", "Email,Name\r\n"},
                                     std::pair<QString, QByteArray>{"pasted.csv", pasted}}) {
        SCOPED_TRACE(name.toStdString());
        QDir(home.file("csv")).removeRecursively();
        const QString folder = csvFolder({{name, text}});
        const qsizetype before = prompts.messages().size();
        Wiz w;
        chooseSource(w, DBTEXTFILE, folder);
        prompts.button(vbOK);
        w.HandleImportWizardButton(Wiz::Next);
        EXPECT_EQ(w.currentStep(), 2);
        // The message starts with the table's name, "empty#csv" or "pasted#csv", and goes on with
        // `OneLineOfNames`.
        EXPECT_EQ(prompts.messages().mid(before), QStringList{QString(name).replace('.', '#') + OneLineOfNames});
    }
}

// A quote the file never closes makes the table unreadable: the count of
// step 3 says where it opened.
TEST_F(ImportSteps, AQuoteLeftOpenIsNamedByItsLineWhenTheRowsAreCounted)
{
    const QString folder = csvFolder({{"people.csv", "Email,Last,City\r\na1@example.com,Doe,Rome\r\n"
                                                     "a2@example.com,\"Unclosed,Smith,Boston\r\n"
                                                     "a3@example.com,Roe,Oslo\r\n"}});
    Wiz w;
    chooseSource(w, DBTEXTFILE, folder);
    prompts.button(vbOK);
    w.HandleImportWizardButton(Wiz::Next);
    EXPECT_EQ(w.currentStep(), 2);
    // The usual invalid-file message, then the line where the quote opened.
    EXPECT_EQ(prompts.messages(), QStringList{"people#csv is invalid for the current operation.  \r\nIt may be "
                                              "corrupt, the wrong type of file, password protected or empty.\r\n"
                                              "Line 3 opens a quoted field that is never closed."});
}

// A text file holding a 0 byte is no table: the reading that meets it
// first says so with its line, the columns' when it is in the first piece
// of the file, the count of step 3 when it is far into it (read once, its
// progress shown). Alone or beside another table, the wizard refuses it
// saying why.
TEST_F(ImportSteps, AZeroByteInATextFileIsNamedByItsLine)
{
    // Rows are added until the file reaches at least three text pieces, so that the 0 byte lies
    // far beyond the first piece.
    QByteArray far = "Email,Name\r\n";
    while (far.size() < 3 * TextPieceBytes)
        far += "a" + QByteArray::number(far.size()) + "@example.com,Ann\r\n";
    const int farLine = int(far.count("\r\n")) + 1;
    // The explicit length keeps the embedded 0 byte, at which a plain char-pointer constructor
    // would stop.
    far += QByteArray("z@example.com,Z\0e\r\n", 20);
    QFile near(fixturePath("text/zero-byte.csv"));
    ASSERT_TRUE(near.open(QIODevice::ReadOnly));
    const struct
    {
        const char *name;
        QByteArray text;
        int line;
        bool counted; // found by the count
    } files[] = {{"near the start", near.readAll(), 4, false}, {"far into the file", far, farLine, true}};
    // Shown when the near file is chosen beside another table and Next is pressed on step 3.
    // Alone, or found by the count, the file gets `Invalid` instead; either is followed by `why`.
    const QString CannotRead = "Plenvox cannot read the selected file.\r\nThe selected file may have no records, it "
                               "may be opened exclusively \r\nby another application, or it may be an incorrect type "
                               "or corrupt.\r\nPlease correct the problem before trying to open the file with "
                               "Plenvox.";
    const QString Invalid = "nul#csv is invalid for the current operation.  \r\nIt may be corrupt, the wrong type of "
                            "file, password protected or empty.";
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        // `why` begins with "\r\n", which `mid(2)` drops for the sample label below.
        const QString why = QString("\r\nLine %1 holds a 0 byte: the file is not text.").arg(file.line);
        for (const bool alone : {true, false}) {
            SCOPED_TRACE(alone ? "alone" : "beside another");
            QDir(home.file("csv")).removeRecursively();
            // Beside a readable table, step 2 lets the source through, so step 3 lists both
            // tables.
            const QString folder = alone ? csvFolder({{"nul.csv", file.text}})
                                         : csvFolder({{"nul.csv", file.text}, {"full.csv", "Email\r\na@x.com\r\n"}});
            const qsizetype before = prompts.messages().size();
            Wiz w;
            bool counted = false;
            // Notes whether any change was shown while the rows were being counted; once set it
            // stays true.
            QObject::connect(&w, &Wiz::changed, [&] { counted = counted || w.countingRows(); });
            chooseSource(w, DBTEXTFILE, folder);
            prompts.button(vbOK);
            w.HandleImportWizardButton(Wiz::Next);
            // Beside another table: the near file's columns could not be read, so it lists no
            // fields and its sample says why; the far file's columns read well, and the following
            // Next counts the rows and meets the 0 byte.
            if (!alone) {
                ASSERT_EQ(w.currentStep(), 3);
                w.lstTables_Click(int(w.lstTables().indexOf("nul#csv")));
                if (file.counted) {
                    EXPECT_EQ(w.lstTableFields(), (QStringList{"Email", "Name"}));
                } else {
                    EXPECT_EQ(w.lstTableFields(), QStringList());
                    EXPECT_EQ(w.lblFieldSample(), "The fields of nul#csv cannot be read: " + why.mid(2))
                        << "step 3 says why the table lists no fields";
                }
                w.HandleImportWizardButton(Wiz::Next);
            }
            if (file.counted) {
                EXPECT_TRUE(counted) << "the file is refused by the count, not read whole before it";
            }
            // Alone, the file is refused on step 2; beside another, on step 3.
            EXPECT_EQ(w.currentStep(), alone ? 2 : 3);
            EXPECT_EQ(prompts.messages().mid(before),
                      QStringList{(alone || file.counted ? Invalid : CannotRead) + why});
        }
    }
}

// The sample of step 3 shows as much of a value as a list keeps: a value
// of megabytes laid out whole held the window for minutes.
TEST_F(ImportSteps, TheFieldSampleShowsAsMuchOfAValueAsAListKeeps)
{
    // A value of 3 << 20 = 3145728 'n' characters in one row.
    const QString folder = csvFolder({{"long.csv", "Email,Note\r\na@x.com," + QByteArray(3 << 20, 'n') + "\r\n"}});
    Wiz w;
    chooseSource(w, DBTEXTFILE, folder);
    w.HandleImportWizardButton(Wiz::Next);
    ASSERT_EQ(w.currentStep(), 3);
    w.lstTables_Click(0);
    w.lstTableFields_Click(1);
    // The sample is cut to 255 characters; the short value of the other field is shown whole.
    EXPECT_EQ(w.lblFieldSample(), QString(255, u'n'));
    w.lstTableFields_Click(0);
    EXPECT_EQ(w.lblFieldSample(), "a@x.com");
}

TEST_F(ImportSteps, WithSeveralTablesTheChosenOneIsChecked)
{
    // Listed in this order: row 0 is empty#csv and row 1 is full#csv.
    const QString folder = csvFolder({{"empty.csv", "Email,Name\r\n"}, {"full.csv", "Email,Name\r\na@x.com,Ann\r\n"}});
    Wiz w;
    chooseSource(w, DBTEXTFILE, folder);
    w.HandleImportWizardButton(Wiz::Next);
    ASSERT_EQ(w.currentStep(), 3) << "a source with several tables is not refused for one empty table";
    EXPECT_FALSE(w.tableViewVisible()) << "a text source offers no table view";
    w.lstTables_Click(0);
    prompts.button(vbOK);
    // Choosing the empty table refuses Next with the same message that a lone empty file gets on
    // step 2.
    w.HandleImportWizardButton(Wiz::Next);
    EXPECT_EQ(w.currentStep(), 3);
    EXPECT_EQ(prompts.messages().last(), "empty#csv" + OneLineOfNames);
    w.lstTables_Click(1);
    w.HandleImportWizardButton(Wiz::Next);
    EXPECT_EQ(w.currentStep(), 4);
    EXPECT_EQ(w.lstFields(), (QStringList{"Email", "Name"}));
}

// A dBASE table whose memo file is missing or cut short: the wizard names the
// file before the import; the user stops there, or goes on without the memo
// column.
TEST_F(ImportSteps, AMissingOrDamagedMemoFileIsNamedAndTheUserGoesOnWithoutItsColumnsOrStops)
{
    struct Case
    {
        QStringList files;
        QString folder, problem;
    };
    // The first table's memo file is absent; the second comes from the "cut" fixtures, whose memo
    // file is cut short.
    const QList<Case> cases = {
        {{"dbase/contacts3.dbf"}, "nomemo", "is missing."},
        {{"dbase/cut/contacts3.dbf", "dbase/cut/contacts3.dbt"}, "cutmemo", "cannot be read."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QString folder = folderWith(c.folder, c.files);
        Wiz w;
        chooseSource(w, DBDBASE3, folder);
        w.HandleImportWizardButton(Wiz::Next);
        ASSERT_EQ(w.currentStep(), 3);
        w.lstTables_Click(0);
        const qsizetype before = prompts.messages().size();
        // No answers the memo question of this Next; Yes waits for the Next after it.
        prompts.button(vbNo).button(vbYes);
        w.HandleImportWizardButton(Wiz::Next);
        EXPECT_EQ(w.currentStep(), 3);
        // Exactly one message for the first Next; the No keeps the wizard on step 3.
        ASSERT_EQ(prompts.messages().size(), before + 1);
        EXPECT_EQ(prompts.messages().last(),
                  "The memo file \"contacts3.dbt\" of the table contacts3 " + c.problem +
                      "\r\nThese columns are kept in it and cannot be imported: NOTES\r\n\r\nDo you want to import "
                      "the table without these columns?");
        w.HandleImportWizardButton(Wiz::Next);
        EXPECT_EQ(w.currentStep(), 4);
        // After Yes, every column but NOTES, the one kept in the memo file.
        EXPECT_EQ(w.lstFields(), (QStringList{"EMAIL", "FIRSTNAME", "LASTNAME", "CITY", "JOINED", "ACTIVE", "SCORE"}));
    }
}

TEST_F(ImportSteps, ChoosingAnotherTableEmptiesTheTrays)
{
    // The second table has the one column "Mail", not shared with the first.
    const QString folder = csvFolder({{"a.csv", "Email,Name\r\na@x.com,Ann\r\n"}, {"b.csv", "Mail\r\nb@x.com\r\n"}});
    Wiz w;
    toFields(w, folder, "a#csv");
    // A drop on the e-mail tray sets `ImportEmailField`.
    drop(w, "Email", Wiz::EmailTray);
    EXPECT_EQ(w.ImportEmailField, "Email");
    // Back to step 3 and another table: the tray and its field are emptied, not kept under a name
    // the new table lacks.
    w.HandleImportWizardButton(Wiz::Back);
    w.lstTables_Click(1);
    w.HandleImportWizardButton(Wiz::Next);
    EXPECT_EQ(w.lstFields(), QStringList{"Mail"});
    EXPECT_EQ(w.ImportEmailField, "");
    EXPECT_EQ(w.trayCaption(Wiz::EmailTray), "");
}

TEST_F(ImportSteps, TheTraysMakeTheFieldList)
{
    // The quoted header "Last, First" holds a comma and is still one column.
    const QString folder =
        csvFolder({{"p.csv", "Email,First,\"Last, First\",City\r\na@x.com,Ann,\"Lee, Ann\",Oslo\r\n"}});
    Wiz w;
    toFields(w, folder, "p#csv");
    ASSERT_EQ(w.lstFields(), (QStringList{"Email", "First", "Last, First", "City"}));

    // Next with the e-mail tray empty is refused with a message.
    prompts.button(vbOK);
    w.HandleImportWizardButton(Wiz::Next);
    EXPECT_EQ(prompts.messages().last(),
              "You must select a field to represent E-Mail addresses before you can continue.\nDrag a field name from "
              "the Field List onto a tray to the right to identify a specific field.");

    drop(w, "Email", Wiz::EmailTray);
    // The same field is dropped in two trays.
    drop(w, "Email", Wiz::FirstNameTray);
    EXPECT_EQ(w.GetFieldNames(), "Email,") << "a field in two trays is listed once";
    // The second argument is the tick's new state; unticking a field that a tray holds leaves it
    // ticked.
    w.lstFields_Click(fieldRow(w, "Email"), false);
    EXPECT_TRUE(w.fieldChecked(fieldRow(w, "Email"))) << "a field in a tray stays ticked";

    // The mouse-down chooses the tray that the menu's Remove empties.
    w.trayMouseDown(Wiz::FirstNameTray);
    w.mnuRemove_Click();
    // After removal from the first-name tray the field shows unticked, though the e-mail tray
    // still names it.
    EXPECT_FALSE(w.fieldChecked(fieldRow(w, "Email")));
    EXPECT_EQ(w.GetFieldNames(), "Email,") << "the e-mail tray still names it";
    EXPECT_EQ(w.ImportFirstNameField, "");

    // Ticking a field with a comma: `GetFieldNames` brackets it, and ends every name with a comma.
    w.lstFields_Click(fieldRow(w, "Last, First"), true);
    EXPECT_EQ(w.GetFieldNames(), "Email,[Last, First],");
    // Steps 5 and 6, then the build, which closes the wizard and leaves the built list's path in
    // `strTargetName`.
    w.HandleImportWizardButton(Wiz::Next);
    w.HandleImportWizardButton(Wiz::Next);
    w.cmdBuild_Click();
    EXPECT_TRUE(w.closed());
    // The e-mail field's values are kept in the column "EAddress".
    EXPECT_EQ(rows(w.strTargetName, {"EAddress", "Last, First"}), QStringList{"a@x.com|Lee, Ann"})
        << "a field name with a comma is one column";
}

TEST_F(ImportSteps, TheBuildStopsAtInterruptOrWhenTheWindowIsClosedAndKeepsTheRows)
{
    // 300 rows, so the build is still running when its counter shows 100.
    QByteArray csv = "Email\r\n";
    for (int i = 1; i <= 300; ++i)
        csv += "a" + QByteArray::number(i) + "@x.com\r\n";
    const QString folder = csvFolder({{"many.csv", csv}});
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close box" : "Interrupt");
        Wiz w;
        toFields(w, folder, "many#csv");
        drop(w, "Email", Wiz::EmailTray);
        w.HandleImportWizardButton(Wiz::Next);
        w.HandleImportWizardButton(Wiz::Next);
        // Acts on the first change showing 100 rows while building. The close box declines the
        // close while the build runs, yet the build stops there too.
        QObject::connect(&w, &Wiz::changed, [&] {
            if (w.lblCounter1() == "100" && w.building() && !w.ImportInterrupt) {
                if (byClose)
                    EXPECT_FALSE(w.Form_QueryUnload()) << "the window closes after the build";
                else
                    w.cmdInterrupt_Click();
            }
        });
        w.cmdBuild_Click();
        EXPECT_TRUE(w.closed());
        // Either way the rows built so far are kept: 100 of the 300.
        EXPECT_EQ(rows(w.strTargetName, {"EAddress"}).size(), 100);
    }
}

TEST_F(ImportSteps, ABuildThatKeepsNoRowSaysSo)
{
    const QString folder = csvFolder({{"p.csv", "Email,City\r\na@x.com,Oslo\r\n"}});
    // The criteria builder answers this text; the only row's city is Oslo, so no row meets it.
    criterion = R"(WHERE (([p#csv].[City] = "Rome")))";
    wizardPrompts.drive = [&](Wiz &w) {
        toFields(w, folder, "p#csv");
        drop(w, "Email", Wiz::EmailTray);
        w.lstFields_Click(fieldRow(w, "City"), true);
        w.HandleImportWizardButton(Wiz::Next);
        // The filter button calls `criteriaBuilder`, which returns `criterion`.
        w.cmdFilter_Click();
        w.HandleImportWizardButton(Wiz::Next);
        w.cmdBuild_Click();
    };
    // OK answers the summary box that says no row was kept.
    prompts.button(vbOK);
    // The command runs the import, and its modal wizard calls `drive`.
    frame.commands().run("id_ToolsImportContactDatabase", "test");
    EXPECT_EQ(prompts.messages().last(), "There were no records satisfying your selection parameters\n\n"
                                         "1 row was read: 0 are in the list, 1 did not meet the selection criteria.");
    // No list window is opened for an empty result.
    EXPECT_TRUE(captions().isEmpty());
    // Nothing in the temp folder is still held open, its -wal and -shm files among them.
    EXPECT_EQ(openFilesIn(home.file("temp")), QStringList()) << "the import has let its lists go";
}

TEST_F(ImportSteps, TheFilterStepOffersTheChosenFieldsAndASavedFilteredImportHoldsItsListAlone)
{
    const QString folder = csvFolder({{"p.csv", "Email,City,Zip,Name\r\na@x.com,Oslo,1,A\r\nb@x.com,Rome,2,B\r\n"}});
    wizardPrompts.drive = [&](Wiz &w) {
        toFields(w, folder, "p#csv");
        drop(w, "Email", Wiz::EmailTray);
        w.lstFields_Click(fieldRow(w, "Name"), true);
        w.lstFields_Click(fieldRow(w, "City"), true);
        w.HandleImportWizardButton(Wiz::Next);
        // With `criteriaWindow` the builder's window opens instead; `wizardPrompts` records the
        // fields its first row offers and cancels it with the start text.
        criteriaWindow = true;
        w.cmdFilter_Click();
        // The e-mail field, then the ticked fields in field-list order: City before Name, though
        // Name was ticked first.
        EXPECT_EQ(wizardPrompts.builderFields, (QList<QStringList>{{"Email", "City", "Name"}}))
            << "the builder's Data Field list";
        criteriaWindow = false;
        // Then a plain answer gives the filter that is built.
        criterion = R"(WHERE (([p#csv].[City] = "Oslo")))";
        w.cmdFilter_Click();
        w.HandleImportWizardButton(Wiz::Next);
        w.cmdBuild_Click();
    };
    frame.commands().run("id_ToolsImportContactDatabase", "test");
    ASSERT_EQ(listPaths().size(), 1);
    auto *window = qobject_cast<frmList *>(Forms::named(QStringLiteral("frmList")).first());
    // The list must be the active window before `SaveList` reaches it.
    window->activate(); // as the main window does when the list comes up
    // Saves the imported list as "Oslo" in the list folder, as Oslo.mdb.
    ASSERT_TRUE(SaveList(listPaths().first(), "Oslo", "", false));
    const QString saved = ListFolder() + "Oslo.mdb";
    EXPECT_EQ(rows(saved, {"EAddress", "City"}), QStringList{"a@x.com|Oslo"});
    // The saved file holds the one table AddressList, with only the row that met the filter.
    EXPECT_EQ(Database::open(saved).tableNames(), QStringList{"AddressList"});
    Database db = Database::open(saved);
    // The saved list is an SQLite file: `sqlite_master` names no TEMPADDR table, nor any index on
    // it.
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE '%TEMPADDR%' OR tbl_name = 'TEMPADDR'").toInt(),
        0)
        << "neither the scratch table nor its index";
}

TEST_F(ImportSteps, RememberedFolderIsUsedAndAGoneOneFallsBackToTheProgramFolder)
{
    const QString kept = folderWith("xls", {"excel/contacts.xls"});
    // The remembered folder of each type is kept under "DefaultDirectories"; Paradox's points to a
    // folder that does not exist.
    settingsFile().SaveSetting("DefaultDirectories", "DBEXCEL5", kept);
    settingsFile().SaveSetting("DefaultDirectories", "DBPARADOX3", home.file("gone"));
    {
        // Its own scope ends the first wizard before the second is made.
        Wiz w;
        w.activate();
        w.lstDBTypes_Click(DBEXCEL5);
        w.HandleImportWizardButton(Wiz::Next);
        EXPECT_EQ(w.browser().path(), kept);
        EXPECT_EQ(w.browser().files(), QStringList{"contacts.xls"});
    }
    Wiz w;
    w.activate();
    w.lstDBTypes_Click(DBPARADOX3);
    w.HandleImportWizardButton(Wiz::Next);
    // The folder that is gone falls back to the cleaned program folder.
    EXPECT_EQ(w.browser().path(), QDir::cleanPath(AppPath()));
    w.dirSource_Click(kept);
    EXPECT_EQ(settingsFile().GetSetting("DefaultDirectories", "DBPARADOX3", ""), kept)
        << "a folder click is remembered for the type";
    // Neither the fallback nor the remembering asks anything.
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(ImportSteps, AnAccessFileListsItsUserTablesOnly)
{
    const QString folder = folderWith("mdb", {"access/nwind-jet3.mdb"});
    Wiz w;
    chooseSource(w, DBACCESS, folder, "nwind-jet3.mdb");
    w.HandleImportWizardButton(Wiz::Next);
    ASSERT_EQ(w.currentStep(), 3);
    EXPECT_TRUE(w.lstTables().contains("Customers"));
    // Access keeps its system tables under names starting "MSys"; none of them is listed.
    for (const QString &table : w.lstTables())
        EXPECT_FALSE(table.startsWith("MSys")) << table.toStdString();
}

TEST_F(ImportSteps, AnExcelWorkbookListsItsSheets)
{
    const QString folder = folderWith("xls", {"excel/contacts.xls"});
    Wiz w;
    chooseSource(w, DBEXCEL5, folder, "contacts.xls");
    w.HandleImportWizardButton(Wiz::Next);
    // The sheets are listed with the '$' that ends an Excel sheet's table name.
    EXPECT_EQ(w.lstTables(), (QStringList{"Contacts$", "Notes$"}));
}

} // namespace

namespace {

// The window passes clicks and row changes to the controller it was built on. "cmdWizard_3" is
// Next, the buttons being numbered Help 0 to Finish 4.
TEST_F(DBImportTest, TheWindowsButtonsAndListsReachTheWizard)
{
    const QString folder = folderWith("xls", {"excel/contacts.xls"});
    Wiz w;
    frmDBImportWiz window(w);
    window.show();
    auto *types = window.findChild<QListWidget *>("lstDBTypes");
    ASSERT_TRUE(types);
    EXPECT_EQ(types->count(), 16);
    types->setCurrentRow(DBEXCEL5);
    EXPECT_EQ(w.sourceType(), DBEXCEL5);
    QTest::mouseClick(window.findChild<QPushButton *>("cmdWizard_3"), Qt::LeftButton);
    EXPECT_EQ(w.currentStep(), 2);
    w.dirSource_Click(folder);
    QTest::mouseClick(window.findChild<QPushButton *>("cmdWizard_3"), Qt::LeftButton);
    EXPECT_EQ(w.currentStep(), 3);
    EXPECT_EQ(window.windowTitle(), "Contact Database Import Wizard - Step 3 of 6");
    auto *tables = window.findChild<QListWidget *>("lstTables");
    EXPECT_EQ(tables->count(), 2);
    // Yes answers the exit question that closing the window asks.
    prompts.button(vbYes);
    window.close();
    EXPECT_TRUE(w.closed());
    EXPECT_EQ(prompts.messages().last(), ExitQuestion);
}

// Step 3 counts the table's rows with the window answering: it shows the
// count and a Cancel button, and Cancel (or the close box) stops the count
// and leaves the step untaken.
TEST_F(DBImportTest, TheRowCountOfStepThreeShowsItselfAndCancelStopsIt)
{
    QByteArray csv = "Email\r\n";
    for (int i = 0; i < 100; ++i)
        csv += "a" + QByteArray::number(i) + "@x.test\r\n";
    writeText(home.file("csv/many.csv"), csv);
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close box" : "Cancel");
        Wiz w;
        frmDBImportWiz window(w);
        window.show();
        chooseSource(w, DBTEXTFILE, home.file("csv"));
        auto *cancel = window.findChild<QPushButton *>("cmdCancelCount");
        auto *counting = window.findChild<QLabel *>("lblCounting");
        ASSERT_TRUE(cancel && counting);
        EXPECT_FALSE(cancel->isVisible());
        QStringList shown;
        // The window is the context, so the connection ends with the window at the end of each
        // pass.
        QObject::connect(&w, &Wiz::changed, &window, [&] {
            // The columns are read first, as the count shows too.
            if (!w.countingRows() || !w.lblCounting().startsWith("Counting") || !shown.isEmpty())
                return;
            shown << window.windowTitle() << counting->text() << QString::number(cancel->isVisible());
            // The hand reaches the window while the count lets it answer.
            QMetaObject::invokeMethod(
                &window,
                [&] {
                    if (byClose)
                        window.close();
                    else
                        QTest::mouseClick(cancel, Qt::LeftButton);
                },
                Qt::QueuedConnection);
        });
        // No to the exit question keeps the wizard open.
        if (byClose)
            prompts.button(vbNo); // stay in the wizard
        QTest::mouseClick(window.findChild<QPushButton *>("cmdWizard_3"), Qt::LeftButton);
        // On its first change the count already shows step 3's title, a count of 0, and the Cancel
        // button visible ("1").
        EXPECT_EQ(shown, (QStringList{"Contact Database Import Wizard - Step 3 of 6",
                                      "Counting the rows of many#csv: 0", "1"}));
        EXPECT_EQ(w.currentStep(), 2) << "a cancelled count takes no step";
        EXPECT_FALSE(w.countingRows());
        EXPECT_FALSE(w.closed());
        // The close box asks, as it always does, whether to leave the wizard.
        EXPECT_EQ(prompts.messages().size(), byClose ? 1 : 0) << prompts.messages().join("|").toStdString();
        EXPECT_FALSE(cancel->isVisible());
        // The same Next, not cancelled, counts to the end and takes step 3.
        QTest::mouseClick(window.findChild<QPushButton *>("cmdWizard_3"), Qt::LeftButton);
        EXPECT_EQ(w.currentStep(), 3) << "uncancelled, the count lets the step be taken";
        // Yes answers the exit question of the close that ends the pass.
        prompts.button(vbYes);
        window.close();
    }
}

// The first line of a text file may be megabytes (addresses pasted on one
// line): the window shows how many columns it has read, as it shows the
// count of rows, and Cancel stops the reading without a step taken.
TEST_F(DBImportTest, ReadingALongFirstLineShowsItsProgressAndCancelStopsIt)
{
    QByteArray pasted; // a line longer than the text reader holds, over several of its pieces
    // 250000 addresses on one line, with no line end at all.
    for (int i = 0; i < 250000; ++i)
        pasted += (i ? "," : "") + QByteArray("reader") + QByteArray::number(i) + "@example.com";
    writeText(home.file("csv/pasted.csv"), pasted);
    Wiz w;
    frmDBImportWiz window(w);
    window.show();
    chooseSource(w, DBTEXTFILE, home.file("csv"));
    auto *cancel = window.findChild<QPushButton *>("cmdCancelCount");
    auto *counting = window.findChild<QLabel *>("lblCounting");
    ASSERT_TRUE(cancel && counting);
    QStringList shown;
    QStringList told; // what the wizard tells while the columns are read
    // While true, the first "Reading" change cancels; cleared below to let the reading run.
    bool cancelling = true;
    QObject::connect(&w, &Wiz::changed, &window, [&] {
        if (!w.countingRows() || !w.lblCounting().startsWith("Reading"))
            return;
        // Every reading change is recorded, also after the first has been handled.
        told << w.lblCounting();
        if (!shown.isEmpty() || !cancelling)
            return;
        shown << window.windowTitle() << counting->text() << QString::number(cancel->isVisible());
        // The hand reaches the window while the reading lets it answer.
        QMetaObject::invokeMethod(
            &window, [&] { QTest::mouseClick(cancel, Qt::LeftButton); }, Qt::QueuedConnection);
    });
    QTest::mouseClick(window.findChild<QPushButton *>("cmdWizard_3"), Qt::LeftButton);
    // The first change shows step 3's title, 0 columns read, and the Cancel button visible.
    EXPECT_EQ(shown, (QStringList{"Contact Database Import Wizard - Step 3 of 6",
                                  "Reading the columns of pasted#csv: 0", "1"}));
    EXPECT_EQ(w.currentStep(), 2) << "a stopped reading takes no step";
    // A stopped reading asks nothing.
    EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("|").toStdString();
    EXPECT_FALSE(cancel->isVisible());

    // Let run, the reading tells the columns read as it goes, then the
    // line is found to be all the file holds.
    cancelling = false;
    told.clear();
    // OK answers the one-line message that ends the reading let run.
    prompts.button(vbOK);
    QTest::mouseClick(window.findChild<QPushButton *>("cmdWizard_3"), Qt::LeftButton);
    ASSERT_GE(told.size(), 3) << told.join("|").toStdString();
    EXPECT_EQ(told.first(), "Reading the columns of pasted#csv: 0");
    // The column counts told never go down from one change to the next.
    for (qsizetype i = 1; i < told.size(); ++i) {
        const qint64 before = told.at(i - 1).section(": ", 1).toLongLong();
        const qint64 now = told.at(i).section(": ", 1).toLongLong();
        EXPECT_GE(now, before) << told.join("|").toStdString();
    }
    EXPECT_GT(told.last().section(": ", 1).toLongLong(), 0) << told.join("|").toStdString();
    EXPECT_EQ(w.currentStep(), 2);
    // The single message is the refusal of a file holding only its line of names; the step stays
    // 2.
    EXPECT_EQ(prompts.messages().size(), 1);
    prompts.button(vbYes);
    window.close();
}

// Step 4 tells where the trays are: on the right of the field list.
TEST_F(DBImportTest, StepFourSaysWhereTheTraysAre)
{
    // The window is built but not shown; its labels are searched for step 4's text.
    Wiz w;
    frmDBImportWiz window(w);
    QStringList texts;
    for (const QLabel *label : window.findChildren<QLabel *>())
        if (label->text().startsWith("Drag a field name"))
            texts << label->text();
    EXPECT_EQ(texts, QStringList{"Drag a field name from the list on the left and drop it onto one of the trays on the "
                                 "right to identify key fields to Plenvox.  Check the box next to any other field you "
                                 "want to include in your list.  The Email Field is a requirement."});
}

// Presses the arrow keys on a list until the row of that text is highlighted.
void arrowTo(QListWidget *list, const QString &text)
{
    // An ASSERT in a void function returns from it on failure, leaving the caller to go on.
    ASSERT_NE(list, nullptr);
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    const int target = list->row(found.first());
    // At most 200 presses, so a list that does not move ends the loop, and the check below fails.
    for (int presses = 0; list->currentRow() != target && presses < 200; ++presses)
        QTest::keyClick(list, list->currentRow() < target ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), target) << text.toStdString();
}

QStringList rowsOf(const QListWidget *list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

TEST_F(DBImportTest, TheKeyboardAloneChoosesTheTypeFolderTableAndTrays)
{
    // Two subfolders: alpha with one text file, beta with two of differing columns.
    const QString folder = home.file("kb");
    writeText(folder + "/alpha/a.csv", "Email,City\r\na@x.com,Oslo\r\n");
    writeText(folder + "/beta/one.csv", "Email,City\r\none@x.com,Rome\r\n");
    writeText(folder + "/beta/two.csv", "Mail,Zip,Name\r\ntwo@x.com,0150,Tove\r\n");
    wizardPrompts.driveWindow = [&](frmDBImportWiz &window) {
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // `loaded()` is the controller that the shown window belongs to.
        const Wiz &w = *Wiz::loaded();
        auto list = [&](const char *name) { return window.findChild<QListWidget *>(name); };
        arrowTo(list("lstDBTypes"), ImportType(DBTEXTFILE).displayText());
        // Return on the list presses the default button, Next.
        QTest::keyClick(list("lstDBTypes"), Qt::Key_Return); // the default button, Next
        ASSERT_EQ(w.currentStep(), 2);

        QListWidget *folders = list("dirSource");
        const QLabel *opened = window.findChild<QLabel *>("lblOpenedFolder");
        // The arrow keys highlight the folder row only; Return opens it.
        arrowTo(folders, folder);
        EXPECT_NE(w.browser().path(), folder) << "an arrow key highlights and opens nothing";
        QTest::keyClick(folders, Qt::Key_Return);
        EXPECT_EQ(w.currentStep(), 2) << "Enter opens the folder, the step stays";
        arrowTo(folders, folder + "/alpha");
        QTest::keyClick(folders, Qt::Key_Return);
        EXPECT_EQ(rowsOf(list("filSource")), QStringList{"a.csv"});
        // Highlighting the parent folder again keeps alpha opened, and its files listed.
        arrowTo(folders, folder);
        EXPECT_EQ(opened->text(), "Files in " + folder + "/alpha") << "the page names the opened folder";
        EXPECT_EQ(rowsOf(list("filSource")), QStringList{"a.csv"}) << "the files follow the opened folder";
        QTest::keyClick(folders, Qt::Key_Return);
        arrowTo(folders, folder + "/beta");
        QTest::keyClick(folders, Qt::Key_Return);
        EXPECT_EQ(opened->text(), "Files in " + folder + "/beta");
        EXPECT_EQ(rowsOf(list("filSource")), (QStringList{"one.csv", "two.csv"}));
        // Return on the file list is Next; a text source reads every file of the opened folder.
        QTest::keyClick(list("filSource"), Qt::Key_Return); // the default button, Next
        ASSERT_EQ(w.currentStep(), 3);

        QListWidget *tables = list("lstTables");
        // A click chooses one#csv; the arrow then moves to two#csv, whose fields the field list
        // follows.
        ImportWindowHand(window).click("lstTables", "one#csv");
        arrowTo(tables, "two#csv");
        EXPECT_EQ(rowsOf(list("lstTableFields")), (QStringList{"Mail", "Zip", "Name"}))
            << "the highlighted table's fields";
        // Return takes the highlighted two#csv to step 4.
        QTest::keyClick(tables, Qt::Key_Return);
        ASSERT_EQ(w.currentStep(), 4);

        QListWidget *fields = list("lstFields");
        EXPECT_EQ(rowsOf(fields), (QStringList{"Mail", "Zip", "Name"}));
        EXPECT_TRUE(window.findChild<QLabel *>("lblKeyboardHint")->isVisible());
        arrowTo(fields, "Mail");
        // Enter puts the current field into the first empty tray: the e-mail tray.
        QTest::keyClick(fields, Qt::Key_Return);
        EXPECT_EQ(w.trayCaption(Wiz::EmailTray), "Mail") << "Enter fills the first empty tray";
        arrowTo(fields, "Zip");
        // Space ticks Zip, so it is built into the list.
        QTest::keyClick(fields, Qt::Key_Space);
        arrowTo(fields, "Name");
        fields->setFocus();
        // From the field list, Tab moves through the e-mail, title, first-name and last-name trays
        // in that order.
        for (const char *tray : {"lblEMail", "lblTitle", "lblFirstName", "lblLastName"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget()->objectName(), tray) << "the trays take the focus in order";
        }
        // Return on a focused tray fills it with the field list's current row, Name.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(w.trayCaption(Wiz::LastNameTray), "Name");
        EXPECT_EQ(w.currentStep(), 4);
        // Delete empties the focused tray; Return fills it again and sets the controller's field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        EXPECT_EQ(w.trayCaption(Wiz::LastNameTray), "");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(w.ImportLastNameField, "Name");

        auto *next = window.findChild<QPushButton *>("cmdWizard_3");
        // Space on the focused Next takes steps 5 and 6.
        for (int step : {5, 6}) {
            next->setFocus(); // as Tab reaches it
            QTest::keyClick(next, Qt::Key_Space);
            ASSERT_EQ(w.currentStep(), step);
        }
        // The letter clicks the button a moment later, as a click shows;
        // the built list closes the wizard.
        QTest::keyClick(window.windowHandle(), Qt::Key_U, Qt::AltModifier); // "B&uild List"
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    };
    frame.commands().run("id_ToolsImportContactDatabase", "test");
    ASSERT_EQ(listPaths().size(), 1);
    // Mail became EAddress, Name the LastName column, and the ticked Zip keeps "0150" as written,
    // leading zero included.
    EXPECT_EQ(rows(listPaths().first(), {"EAddress", "LastName", "Zip"}), QStringList{"two@x.com|Tove|0150"});
}

// Steps 1 and 2 by hand to the text files of a folder, then a click on one
// of its tables.
void clickTextTable(ImportWindowHand &hand, const QString &folder, const QString &table)
{
    // Type by row number, Next, a double-click that opens the folder, Next, then the table clicked
    // on step 3.
    hand.click("lstDBTypes", DBTEXTFILE);
    hand.press(DBImportWizardController::Next);
    hand.open("dirSource", folder);
    hand.press(DBImportWizardController::Next);
    hand.click("lstTables", table);
}

// A sample without a place to break (a long address, a run of letters)
// does not widen the window: the window keeps its width.
TEST_F(DBImportTest, ASampleWithoutABreakLeavesTheWindowItsWidth)
{
    // No fixtures: an empty folder for the file written below.
    const QString folder = folderWith("wide", {});
    writeText(folder + "/p.csv", "Email,Note\r\na@x.com," + QByteArray(1000, 'n') + "\r\n");
    Wiz w;
    frmDBImportWiz window(w);
    window.show();
    ImportWindowHand hand(window);
    clickTextTable(hand, folder, "p#csv");
    // Lets the layout settle before the width is taken.
    QCoreApplication::processEvents();
    const int width = window.width();
    hand.click("lstTableFields", "Note");
    QCoreApplication::processEvents();
    EXPECT_EQ(window.findChild<QLabel *>("lblFieldSample")->text(), QString(255, u'n'));
    EXPECT_EQ(window.width(), width);
    // The window's smallest size fits within the width it kept.
    EXPECT_LE(window.minimumSizeHint().width(), width);
}

TEST_F(DBImportTest, FieldsReachTheTraysByADragADoubleClickOrEnter)
{
    // No fixtures: an empty folder for the file written below.
    const QString folder = folderWith("csv", {});
    writeText(folder + "/p.csv", "Email,Title,First,Last,City\r\na@x.com,Dr,Ann,Lee,Oslo\r\n");
    Wiz w;
    frmDBImportWiz window(w);
    window.show();
    ImportWindowHand hand(window);
    clickTextTable(hand, folder, "p#csv");
    hand.press(Wiz::Next);
    ASSERT_EQ(w.currentStep(), 4);

    // Return on a field puts it in the first empty tray, the e-mail tray, and takes no step.
    hand.key("Email", Qt::Key_Return);
    EXPECT_EQ(hand.trayText("lblEMail"), "Email");
    EXPECT_EQ(w.currentStep(), 4) << "Enter on a field is the field's, not the Next button's";
    // Enter on the keypad acts as Return; a field already in a tray goes to no other tray.
    hand.key("Email", Qt::Key_Enter);
    EXPECT_EQ(hand.trayText("lblTitle"), "") << "a field already in a tray goes to no other";
    auto *fields = window.findChild<QListWidget *>("lstFields");
    const QListWidgetItem *first = fields->findItems("First", Qt::MatchExactly).value(0);
    // A double click as the window system delivers it: a click, then the
    // second press as a double click and its release.
    const QPoint at = fields->visualItemRect(first).center();
    QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(fields->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(fields->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(hand.trayText("lblTitle"), "First") << "the first empty tray";

    struct Drop
    {
        const char *field;
        const char *tray;
        // A reference to the controller's field for the tray, read after each drop.
        const QString &engineField;
    } drops[] = {{"Last", "lblLastName", w.ImportLastNameField},
                 {"First", "lblFirstName", w.ImportFirstNameField},
                 {"Title", "lblTitle", w.ImportTitleField}, // replaces the field the double click put there
                 {"City", "lblEMail", w.ImportEmailField}};
    for (const Drop &d : drops) {
        EXPECT_TRUE(hand.drag(d.field, d.tray)) << d.tray;
        EXPECT_EQ(hand.trayText(d.tray), d.field);
        EXPECT_EQ(d.engineField, d.field);
        // A dropped field is ticked in the field list.
        EXPECT_TRUE(w.fieldChecked(fieldRow(w, d.field))) << d.field;
    }
    // Email is now in no tray, yet Return moves it nowhere, since every tray is full.
    hand.key("Email", Qt::Key_Return);
    EXPECT_EQ(hand.trayText("lblEMail"), "City") << "no tray is empty";
    // Every field, in field-list order, each followed by a comma.
    EXPECT_EQ(w.GetFieldNames(), "Email,Title,First,Last,City,");
    hand.press(Wiz::Next);
    EXPECT_EQ(w.currentStep(), 5);
    // No prompt is met on the way to step 5.
    EXPECT_TRUE(prompts.asked().isEmpty());
    // Yes answers the exit question of the close.
    prompts.button(vbYes);
    window.close();
}

} // namespace

namespace {

TEST_F(DBImportTest, AccessRowsWithoutAnAddressAllGoToTheCompanionList)
{
    const QString folder = folderWith("mdb", {"access/nwind-jet3.mdb"});
    wizardPrompts.drive = [&](Wiz &w) {
        chooseSource(w, DBACCESS, folder, "nwind-jet3.mdb");
        w.HandleImportWizardButton(Wiz::Next);
        w.lstTables_Click(int(w.lstTables().indexOf("Customers")));
        w.HandleImportWizardButton(Wiz::Next);
        // Phone values are no valid e-mail addresses, so each row of the table is set apart.
        drop(w, "Phone", Wiz::EmailTray); // Northwind's customers have no e-mail address
        drop(w, "ContactName", Wiz::FirstNameTray);
        w.HandleImportWizardButton(Wiz::Next);
        w.HandleImportWizardButton(Wiz::Next);
        w.cmdBuild_Click();
        // The build finds no address and leaves this text in place of a list's path.
        EXPECT_EQ(w.strTargetName, "<No Records");
    };
    prompts.button(vbOK);
    frame.commands().run("id_ToolsImportContactDatabase", "test");
    // 91 rows read: the summary names the first 20 row numbers, then counts the rest, 91 - 20 =
    // 71.
    EXPECT_EQ(prompts.messages(), QStringList{"There were no records satisfying your selection parameters\n\n"
                                              "91 rows were read: 0 are in the list, 91 without a valid address "
                                              "were set apart (rows 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, "
                                              "14, 15, 16, 17, 18, 19, 20 and 71 more)."});
    const QStringList windows = captions();
    ASSERT_EQ(windows.size(), 1);
    // The one window opened is the companion list of the rows without an address.
    EXPECT_TRUE(windows.first().endsWith("(No Addresses)"));
}

} // namespace

namespace {

// A dBASE III table of character fields (name, width) and rows.
void writeDbf(const QString &path, const QList<QPair<QByteArray, int>> &fields, const QList<QList<QByteArray>> &rows)
{
    // One byte per record for the deletion flag, then the fields' widths: fields of 10 and 20 make
    // 31.
    int recordSize = 1;
    for (const auto &f : fields)
        recordSize += f.second;
    // The 32-byte file header, one 32-byte descriptor per field, and the 0x0d byte that ends them:
    // two fields make 32 + 64 + 1 = 97.
    const int headerSize = 32 + 32 * int(fields.size()) + 1;
    QByteArray data(32, '\0');
    // 0x03 marks a dBASE III file with no memo file.
    data[0] = 0x03;
    data[1] = 126;
    data[2] = 1;
    data[3] = 1;
    // The record count, little-endian, over four bytes.
    for (int i = 0; i < 4; ++i)
        data[4 + i] = char((rows.size() >> (8 * i)) & 0xff);
    // The header size and the record size, each as two little-endian bytes.
    data[8] = char(headerSize & 0xff);
    data[9] = char(headerSize >> 8);
    data[10] = char(recordSize & 0xff);
    data[11] = char(recordSize >> 8);
    for (const auto &[name, width] : fields) {
        QByteArray descriptor(32, '\0');
        // The field's name is written from byte 0 of its descriptor; the rest stays zero.
        descriptor.replace(0, name.size(), name);
        // 'C' is the character type, and byte 16 holds the width.
        descriptor[11] = 'C';
        descriptor[16] = char(width);
        data += descriptor;
    }
    // Ends the field descriptors.
    data += '\r';
    for (const QList<QByteArray> &row : rows) {
        // A space flags the record as not deleted.
        data += ' ';
        for (int i = 0; i < fields.size(); ++i)
            data += row.value(i).leftJustified(fields[i].second, ' ', true);
    }
    // The end-of-file mark after the last record.
    data += '\x1a';
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST_F(DBImportTest, GoldMineFolderImportsInOneStepAndOpensTheList)
{
    const QString folder = home.file("gm");
    QDir().mkpath(folder);
    writeDbf(folder + "/CONTACT1.DBF", {{"ACCOUNTNO", 10}, {"CONTACT", 20}}, {{"A1", "Ann"}, {"B2", "Bob"}});
    // A contact's e-mail address is a CONTSUPP row whose CONTACT is "E-mail Address", with the
    // address in CONTSUPREF. B2's address differs from A1's only in case, and its Phone row is no
    // address.
    writeDbf(folder + "/CONTSUPP.DBF", {{"ACCOUNTNO", 10}, {"CONTACT", 20}, {"CONTSUPREF", 40}},
             {{"A1", "E-mail Address", "ann@x.com"}, {"B2", "E-mail Address", "ANN@x.com"}, {"B2", "Phone", "555"}});
    wizardPrompts.drive = [&](Wiz &w) {
        chooseSource(w, DBGOLD, folder);
        EXPECT_EQ(w.caption(), "Contact Database Import Wizard - Step 2 of 2");
        w.HandleImportWizardButton(Wiz::Finish);
        EXPECT_TRUE(w.closed());
    };
    frame.commands().run("id_ToolsImportContactDatabase", "test");
    EXPECT_EQ(captions(), QStringList{"Untitled Mailing List 1"});
    // B2's address counts as a repeat of A1's, so only A1's row is kept.
    EXPECT_EQ(rows(listPaths().first(), {"EAddress", "CONTACT"}), QStringList{"ann@x.com|Ann"})
        << "a repeated address keeps its first row";
    // One summary box is shown for the one-step import.
    EXPECT_EQ(wizardPrompts.summaryTitles, QStringList{"Contact Database Import Summary"});
}

} // namespace
