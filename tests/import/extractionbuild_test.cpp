/*
 * Tests the build step of the extraction wizard over text source files, checking the list it
 * leaves, the prompts it raises and its progress labels. Each fixture holds an AddrManager driver
 * and an EmailWizardController bound to it. Files are added through addFile, and build() walks to
 * the last step with the Guess name option, clicks Build and returns the list path the wizard
 * reports. Several tests hook the controller's changed signal to act in the middle of a build,
 * such as interrupting, closing, clicking again or changing the source. They use building() and
 * the counter labels to pick the moment. Prompt answers are queued on the fixture's prompts before
 * the click that asks them.
 */
#include "extractionfixture.h"

#include "common/mainwindowservices.h"
#include "import/emailparser.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using Button = EmailWizardController::Button;

// Source content with no address on its line, so a file made of it yields no rows.
const QByteArray NoAddress = "nothing to see here\n";

// The status bar's third panel as the build leaves it, text by text.
class StatusPanels : public MainWindowServices
{
  public:
    // Installs itself as the services object for its whole life and the destructor sets it back to
    // null, so a StatusPanels must outlive the build it watches.
    StatusPanels() { setMainWindowServices(this); }
    ~StatusPanels() override { setMainWindowServices(nullptr); }
    void setStatusText(int panel, const QString &text) override
    {
        // Only panel 3 is recorded; texts sent to other panels are dropped.
        if (panel == 3)
            third << text;
    }
    QStringList third;
};

class ExtractionBuild : public ExtractionTest
{
  protected:
    // Needs at least one file already chosen; the result is empty when the build made no list.
    QString build()
    {
        goToBuild(wizard, EmailWizardController::Guess);
        wizard.cmdBuild_Click();
        return wizard.result();
    }

    // The wizard is declared after the driver so that members are built in that order and the
    // reference it takes is to a constructed driver.
    AddrManager driver;
    EmailWizardController wizard{driver};
};

TEST_F(ExtractionBuild, ChoosingAFileTwiceIsRefused)
{
    const QString path = source("Box.txt", "a@example.com\n");
    const QString otherCase = source("box.txt", "b@example.com\n");
    addFile(wizard, path, "Text");
    // The second select is scripted with the same path, plus an OK for the refusal message it
    // raises.
    prompts.file(path).button(vbOK);
    wizard.cmdSelect_Click();
    EXPECT_EQ(prompts.messages(), QStringList{"You have already selected this file. Please select another."});
    EXPECT_EQ(wizard.lstSelected(), QStringList{path});
    EXPECT_EQ(driver.SourceFilesColl.Count(), 1);
    // The refused selection leaves no current source file behind.
    EXPECT_EQ(driver.gCurSrcFileO, nullptr);
    addFile(wizard, otherCase, "Text");
    // The comparison of chosen paths is case sensitive: "box.txt" is accepted beside "Box.txt".
    EXPECT_EQ(wizard.lstSelected(), (QStringList{path, otherCase})) << "another file, whose name differs in case";
}

TEST_F(ExtractionBuild, TheFileTypeDecidesTheOptions)
{
    // The file dialog is answered with Cancel.
    prompts.cancel();
    wizard.cmdSelect_Click();
    EXPECT_TRUE(wizard.lstSelected().isEmpty()) << "a cancelled file dialog changes nothing";
    // The dialog opens on the Mailboxes folder below the program folder, where source() writes.
    EXPECT_EQ(prompts.asked().last().directory, home.file("Mailboxes/"));

    const QString untyped = source("untyped.txt", "x");
    // With neither type button set, the entry gets an empty type and an empty search option, while
    // "Text" gets the search option "All".
    addFile(wizard, untyped, "");
    EXPECT_EQ(driver.gCurSrcFileO->SrcFileType, "");
    EXPECT_EQ(driver.gCurSrcFileO->SearchOption, "");
    const QString text = source("notes.txt", "x");
    addFile(wizard, text, "Text");
    EXPECT_EQ(driver.gCurSrcFileO->SrcFileType, "Text");
    EXPECT_EQ(driver.gCurSrcFileO->SearchOption, "All");
    EXPECT_EQ(driver.gCurSrcFileO->FileNameOnly, "notes.txt");
    // No scripted answer is left over, which shows that neither file type asked for an options
    // dialog.
    EXPECT_EQ(prompts.pending(), 0) << "no options dialog for either";
    EXPECT_EQ(wizard.lstSelected(), (QStringList{untyped, text}));
}

TEST_F(ExtractionBuild, BuildWithoutFilesMakesNoList)
{
    prompts.button(vbOK);
    // Called on the driver directly, without walking the wizard's steps.
    driver.BuildList(false);
    EXPECT_EQ(prompts.messages(), QStringList{"There are currently no files chosen to extract addresses from."});
    EXPECT_FALSE(wizard.interruptEnabled());
    EXPECT_TRUE(driver.DestFile.isEmpty());
    EXPECT_TRUE(wizard.result().isEmpty());
}

TEST_F(ExtractionBuild, AFileThatYieldsNothingIsReportedAndTheResultIsTheBlankList)
{
    StatusPanels status;
    addFile(wizard, source("empty.txt", NoAddress), "Text");
    prompts.button(vbOK);
    const QString list = build();
    // The two prompts are the file dialog of addFile and the warning raised by the build.
    ASSERT_EQ(prompts.asked().size(), 2);
    const PromptRequest &warning = prompts.asked().last();
    EXPECT_EQ(warning.title, "No Addresses Extracted -- Check Extraction Options");
    EXPECT_EQ(warning.text,
              "No addresses were extracted from the file empty.txt.\rYou should check to ensure that your "
              "extraction options are correct. For instance, \rthis may be a text file and you may have "
              "indicated it to be a mailbox file, \rand to look for addresses after \"FROM:\" ");
    // The result is the blank list made at the start of the build: a file that exists but holds no
    // rows.
    EXPECT_EQ(list, driver.DestFile);
    EXPECT_TRUE(QFileInfo(list).isFile());
    EXPECT_TRUE(rows(list).isEmpty());
    // The third panel shows "Converting..." during the build and is cleared afterwards.
    EXPECT_EQ(status.third, (QStringList{"Converting...", ""}));
}

TEST_F(ExtractionBuild, AFileGoneSinceItWasChosenIsReportedOnce)
{
    const QString gone = source("gone.txt", "a@example.com\n");
    addFile(wizard, gone, "Text");
    addFile(wizard, source("kept.txt", "b@example.com\n"), "Text");
    QFile::remove(gone);
    prompts.button(vbOK);
    const QString list = build();
    EXPECT_EQ(prompts.messages(), QStringList{"Unable to open Email file, \"" + gone + "\". File may be empty"});
    // Only the kept file's address lands; the two empty fields are the names that Guess found none
    // for.
    EXPECT_EQ(rows(list), QStringList{"b@example.com||"});
}

// An empty file between two others no longer ends the list: the addresses
// of the files after it are kept too.
TEST_F(ExtractionBuild, AllFilesGoIntoOneListWhateverComesBetween)
{
    addFile(wizard, source("one.txt", "ann@example.com\n"), "Text");
    addFile(wizard, source("empty.txt", NoAddress), "Text");
    addFile(wizard, source("two.txt", "bob@example.com\nANN@example.com\n"), "Text");
    prompts.button(vbOK);
    const QString list = build();
    // A single message box over the whole build, although the middle file yields nothing.
    EXPECT_EQ(prompts.messages().size(), 1);
    EXPECT_NE(list, driver.DestFile) << "the first stored address made the list that received the rows";
    EXPECT_EQ(rows(list), (QStringList{"ann@example.com||", "bob@example.com||"}));
    EXPECT_TRUE(wizard.closed());
    EXPECT_TRUE(wizard.progressVisible());
    // The labels describe the last file read; the counter of 2 is the two lines of two.txt.
    EXPECT_EQ(wizard.lblLines(), "Input File: two.txt, Lines Processed");
    EXPECT_EQ(wizard.lblCounter1(), "2");
    EXPECT_EQ(wizard.lblAddrs(), "Unique Email Addresses Extracted");
    // 3 counts ann, bob and ANN, that is, every row offered, even the one not stored.
    EXPECT_EQ(wizard.lblCounter2(), "3") << "rows offered, the repeat included";
}

// Builds count lines with distinct addresses; for example, 3 gives person0 through person2, each
// ended by a newline.
QByteArray manyAddresses(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "person" + QByteArray::number(i) + "@example.com\n";
    return text;
}

// Interrupt is clicked while the rows come in: the scan stops after the line
// being read, Finish waits for the build, and the list keeps the rows.
TEST_F(ExtractionBuild, InterruptKeepsTheRowsAndTheWizardClosesWithTheList)
{
    // Two hundred lines leave plenty unread when the interrupt lands, and later.txt shows that the
    // stop ends the whole build, not just the file being read.
    addFile(wizard, source("many.txt", manyAddresses(200)), "Text");
    addFile(wizard, source("later.txt", "late@example.com\n"), "Text");
    bool finishSeenEnabled = false;
    // Runs on every change while building: it notes whether Finish ever became enabled, and clicks
    // Interrupt once the second counter reads 5, with gbExtractInterrupt preventing a second
    // click.
    QObject::connect(&wizard, &EmailWizardController::changed, [&] {
        if (!wizard.building())
            return;
        finishSeenEnabled |= wizard.buttonEnabled(Button::Finish);
        if (wizard.lblCounter2() == "5" && !gbExtractInterrupt)
            wizard.cmdInterrupt_Click();
    });
    prompts.button(vbOK);
    const QString list = build();
    EXPECT_EQ(prompts.messages(),
              QStringList{"List build was stopped by user. All the addresses extracted so far have been saved."});
    EXPECT_FALSE(finishSeenEnabled);
    // Exactly the five rows offered before the interrupt are kept, none from later.txt.
    EXPECT_EQ(rows(list).size(), 5);
    EXPECT_EQ(rows(list).first(), "person0@example.com||");
    EXPECT_TRUE(wizard.closed());
}

// A source file that another program changes while the build reads it (cut
// inside a line, grown, written anew in place, replaced by another file)
// fails the build whole: the failure names the file, no list is left, and
// no address of a line cut short is stored anywhere.
TEST_F(ExtractionBuild, AFileThatChangesWhileItIsReadFailsTheBuildWhole)
{
    const QByteArray first = manyAddresses(5000);
    QByteArray second = first;
    // "person" and "people" have the same length, so the rewritten content keeps the file's size
    // and only its bytes differ.
    second.replace("person", "people");
    struct Change
    {
        const char *name;
        std::function<void(const QString &path)> make;
    };
    const Change changes[] = {
        {"cut inside a line", [&](const QString &path) { QFile::resize(path, first.size() * 3 / 5 + 5); }},
        {"grown",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("late@example.com\n");
         }},
        {"written anew",
         [&](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(second);
         }},
        {"replaced",
         [&](const QString &path) {
             const QString other = path + ".new";
             QFile file(other);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(second);
             file.close();
             // The POSIX rename moves the new file onto the name, so the path now names a
             // different file than the one already open for reading.
             ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
         }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        // A fresh driver and wizard for each case, so one change's failed build leaves nothing for
        // the next.
        AddrManager builder;
        EmailWizardController steps{builder};
        // Pointer subtraction gives the case's index, 0 to 3, making each case's file name
        // distinct.
        const QString path = source(QString("changing%1.txt").arg(&change - changes), first);
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        // Backdating the modification time by an hour means a write made during the build changes
        // that time, even if it lands within the same second as the file's creation.
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        old.close();
        addFile(steps, path, "Text");
        bool changed = false;
        QObject::connect(&steps, &EmailWizardController::changed, [&] {
            // The file is changed once, when 100 lines have been processed.
            if (!changed && steps.building() && steps.lblCounter1() == "100") {
                changed = true;
                change.make(path);
            }
        });
        // prompts is shared by all cases, so only the messages added by this case are compared.
        const qsizetype before = prompts.messages().size();
        prompts.button(vbOK);
        goToBuild(steps, EmailWizardController::Guess);
        steps.cmdBuild_Click();
        EXPECT_TRUE(changed);
        const QStringList told = prompts.messages().mid(before);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().startsWith("In BuildList, Error 3043 '" + path + "' changed while it was read: "))
            << told.first().toStdString();
        EXPECT_TRUE(steps.result().isEmpty());
        // No .mdb file is left in temp, not even the blank list.
        EXPECT_EQ(QDir(home.file("temp")).entryList({"*.mdb"}, QDir::Files), QStringList());
    }
}

TEST_F(ExtractionBuild, ClosingDuringABuildStopsItAndClosesOnlyAfterIt)
{
    addFile(wizard, source("many.txt", manyAddresses(100)), "Text");
    bool refused = false;
    bool closedDuringBuild = false;
    QObject::connect(&wizard, &EmailWizardController::changed, [&] {
        // Acts once, when three rows have been offered and no interrupt has been requested yet.
        if (!wizard.building() || wizard.lblCounter2() != "3" || gbExtractInterrupt)
            return;
        // Form_QueryUnload returns false to refuse the close while building, yet it also stops the
        // build, as the three rows show.
        refused = !wizard.Form_QueryUnload();
        closedDuringBuild |= wizard.closed();
    });
    prompts.button(vbOK);
    const QString list = build();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(closedDuringBuild);
    EXPECT_TRUE(wizard.closed());
    EXPECT_EQ(rows(list).size(), 3);
    // Only the stop message appears; closing mid-build asks no exit question.
    EXPECT_EQ(prompts.messages().size(), 1) << "the stop message, and no exit question";
}

TEST_F(ExtractionBuild, ASecondBuildClickDuringTheBuildStartsNothing)
{
    addFile(wizard, source("many.txt", manyAddresses(20)), "Text");
    int clicks = 0;
    QObject::connect(&wizard, &EmailWizardController::changed, [&] {
        // On the fourth change during the build, when clicks was 3 before the increment, Build is
        // clicked again.
        if (wizard.building() && clicks++ == 3)
            wizard.cmdBuild_Click();
    });
    const QString list = build();
    EXPECT_EQ(rows(list).size(), 20);
    // Two lists show that the build ran once: the blank list and the list of rows.
    EXPECT_EQ(QDir(home.file("temp")).entryList({"*.mdb"}, QDir::Files).size(), 2)
        << "one build: the blank list and the list of rows";
}

} // namespace
