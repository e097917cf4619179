// Every question of the program whose default button deletes, overwrites
// or goes on, met after the system asked the program to end (SIGTERM,
// SIGHUP): open when the signal comes, the program's end closing it, or
// asked after it. Each is answered with what changes nothing and named in
// Errors.log, and everything stored stays as it was. The signal is raised in
// the test process, through the program's own handler; the commands run as
// the program runs them, on its stores and windows.
#include "app/mainprogram.h"

#include "common/programend.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/pop3accountstore.h"
#include "common/uiservices.h"
#include "console/frmpvcentral.h"
#include "console/profilewizardcontroller.h"
#include "engine/clslistmgr.h"
#include "listwin/frmfindreplace.h"
#include "listwin/frmlist.h"
#include "listwin/listgridview.h"
#include "listwin/resynclists.h"
#include "messages/frmmessageedit.h"
#include "mailbox/popaccountpage.h"
#include "mailbox/subjectphrases.h"
#include "common/stores/sampledata.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "shell/opendeletechooser.h"
#include "shell/commanddispatcher.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "shell/storedobjects.h"
#include "support/scriptedprompts.h"
#include "support/storedmailing.h"
#include "support/testhome.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace {

// The test writes plain text into this file in the fixture, so storedState compares it by a
// SHA-256 of its bytes rather than reading it as a database.
const QString kSampleList = QStringLiteral("Sample - Formal Letter.mdb");

// Every table of a database, row by row, rows in order of their text.
QStringList tablesOf(const QString &path)
{
    QStringList out;
    Database db = Database::openToRead(path);
    for (const QString &table : db.tableNames()) {
        Recordset rows = db.openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(table));
        QStringList lines;
        for (; !rows.eof(); rows.moveNext()) {
            QStringList values;
            for (int i = 0; i < rows.fieldNames().size(); ++i)
                values << rows.value(i).toString();
            lines << values.join(QLatin1Char('|'));
        }
        // Sorting the row lines makes the comparison independent of the order in which the
        // database returns rows; only the set of rows and their values count.
        lines.sort();
        out << table + QStringLiteral(": ") + rows.fieldNames().join(QLatin1Char(',')) << lines;
    }
    return out;
}

// Everything stored: the system database, every list file (the sample list
// by its bytes) and the subject phrases' files.
QStringList storedState()
{
    // The system database comes first, then each list file in name order (QDir::Name), then the
    // phrase files, so two snapshots of the same data give equal lists line for line.
    QStringList state = tablesOf(SystemDatabasePath());
    const QFileInfoList lists = QDir(ListFolder()).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : lists) {
        // An open list's own work files come and go with its window.
        if (file.fileName().endsWith(QLatin1String("-shm")) || file.fileName().endsWith(QLatin1String("-wal")))
            continue;
        state << QStringLiteral("list file ") + file.fileName();
        // The sample list is compared by hash because it is not a database here. If a case removes
        // the file, it simply drops out of the listing rather than reading as "unreadable".
        if (file.fileName() == kSampleList) {
            QFile bytes(file.filePath());
            state << (bytes.open(QIODevice::ReadOnly)
                          ? QString::fromLatin1(
                                QCryptographicHash::hash(bytes.readAll(), QCryptographicHash::Sha256).toHex())
                          : QStringLiteral("unreadable"));
        } else {
            // Every other list file is read table by table, so a deleted, replaced or added record
            // shows up as a changed line.
            state << tablesOf(file.filePath());
        }
    }
    // Subject phrase files are compared by their whole text; deleting the category "Mine" would
    // remove the "phrases Mine.dat" line and its contents.
    const QFileInfoList phrases = QDir(appFile(QStringLiteral("Search Files"))).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : phrases) {
        QFile text(file.filePath());
        state << QStringLiteral("phrases ") + file.fileName()
              << (text.open(QIODevice::ReadOnly) ? QString::fromUtf8(text.readAll()) : QStringLiteral("unreadable"));
    }
    return state;
}

// The lines one state has and the other lacks, to show what changed.
QString changedLines(const QStringList &before, const QStringList &after)
{
    // Only used for the failure message; the equality at the end of each test decides. Lines are
    // matched with contains, so before {a, b} and after {a, c} give "- b" then "+ c", while a line
    // that is only duplicated or moved is not reported.
    QStringList said;
    for (const QString &line : before)
        if (!after.contains(line))
            said << QStringLiteral("- ") + line;
    for (const QString &line : after)
        if (!before.contains(line))
            said << QStringLiteral("+ ") + line;
    return said.join(QLatin1Char('\n'));
}

// Returns the most recently listed window of that form name, or null when none is loaded or when
// the last one is not of the asked type.
template <typename Window> Window *loaded(const char *name)
{
    const QList<QWidget *> windows = Forms::named(QLatin1String(name));
    return windows.isEmpty() ? nullptr : qobject_cast<Window *>(windows.last());
}

// Chooses whether the signal arrives while the question is on the screen or before the command
// that asks it runs.
enum class When {
    Open,  // the question is on the screen when the signal comes
    Later, // the signal came first
};

class SignalQuestions;

struct QuestionCase
{
    // Used only to name the generated test.
    const char *name;
    const char *question; // what Errors.log names
    // Inserted into the expected log sentence, for example "Answered No, which changes nothing: ".
    const char *answer;
    // Runs the program's own command that meets the question; it is called after the baseline
    // snapshot is taken.
    std::function<void(SignalQuestions &)> command;
    bool askedLater = true; // false: after the signal the command asks nothing
    // Opens what the command works in: a click after the signal opens nothing.
    std::function<void(SignalQuestions &)> beforeTheSignal = {};
    // A window of our own: the end closes it as its close box does. What the
    // user does in it before the signal comes.
    bool window = false;
    // Receives the front window from the prompt hook and runs just before the signal is raised, so
    // the answer is checked against what the user changed in it.
    std::function<void(QWidget *front)> whileOpen = {};
};

// Lets gtest print a case by its name instead of dumping the bytes of a struct that holds
// std::function members.
void PrintTo(const QuestionCase &c, std::ostream *out)
{
    *out << c.name;
}

// Each test gets one question case, one timing and one signal number, combined in full at the end
// of the file.
class SignalQuestions : public HomeTest, public ::testing::WithParamInterface<std::tuple<QuestionCase, When, int>>
{
  protected:
    SignalQuestions()
    {
        // The mailing id is kept so the console cases can find its row with FindRowByMailingID.
        mailing = StoredMailing::create(StoredMailing::recipients(3));
        // "Weekly" is used by three mailings of the group "News".
        StoredMailing::addMailing();
        StoredMailing::addMailing();
        StoredMailing::addOptions(QStringLiteral("Daily"), {});
        Pop3AccountStore().add(
            {QStringLiteral("Work"), QStringLiteral("ann"), QString(), QStringLiteral("pop.x.test")});
        // A list whose address is there twice, as the close of its window finds it.
        QVector<MailingFixture::ListRow> rows = StoredMailing::recipients(3);
        // A fourth row repeats the first recipient's address. Three recipients plus this row make
        // the "delete 4 record(s)" question, and the repeat is what the duplicates question on
        // close finds.
        rows << MailingFixture::ListRow{{"EAddress", "<r001@example.com>"}, {"FirstName", "Second"}};
        StoredMailing::writeList(rows);
        // Two attachments; moving the cursor to the start and pressing Delete in the message
        // window asks about '/data/a.txt', the first one.
        StoredMailing::setMessage({{"Attachments", "/data/a.txt; /data/b c.txt;"}});
        // Creates the subject category "Mine" that DeleteASubjectCategory selects.
        home.write(QStringLiteral("Search Files/Mine.dat"), "#TRUE#\r\n\"unsubscribe me\",#TRUE#\r\n");
        // Puts a user's own file under the sample list's name, so CreateSampleLists meets an
        // existing file and asks before deleting it.
        home.write(QStringLiteral("AddressLists/") + kSampleList, "the user's own sample list");
        state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
        state.currentMailing = std::make_unique<clsListMgr>();
        setProgramState(&state);
        // The program is built only after the program state is set, and is shown last so each
        // command works on a visible main window.
        program = std::make_unique<MainProgram>();
        logPromptsAnsweredForTheEnd(); // as main() does
        program->window().show();
    }
    ~SignalQuestions() override
    {
        // The program goes first, while the state it uses is still set; the end-answer log and the
        // state are cleared after it.
        program.reset();
        setEndAnswerLog({});
        setProgramState(nullptr);
    }

  public:
    // The mailings console, opened by its tool unless it is open.
    ConsoleController &console()
    {
        // Clicks the tool only when the console is not already loaded, so a case that opened it
        // before the signal reuses that window.
        if (!loaded<frmPVCentral>(FormNames::Console))
            program->window().commands().click(QStringLiteral("id_PVCentral"));
        return loaded<frmPVCentral>(FormNames::Console)->controller();
    }
    frmList &customersWindow()
    {
        storedObjectServices().lists.OpenListIntoWindow(QStringLiteral("Customers"));
        return *loaded<frmList>(FormNames::List);
    }
    // The chooser's Ok on these names, for a kind and an operation.
    void chooserOk(ObjectKind kind, int operation, const QStringList &names, QWidget *asking = nullptr)
    {
        // Each name is turned into its row in the chooser. indexOf gives -1 for a name that is not
        // listed, and the first row becomes the current one, or -1 when none is given.
        OpenDeleteChooser chooser(storedObjectServices());
        // The third argument is false only for SaveNew, the one operation here that also takes a
        // typed new name.
        chooser.setup(kind, operation, operation != OpenDeleteChooser::SaveNew, asking);
        QList<int> rows;
        for (const QString &name : names)
            rows << int(chooser.names().indexOf(name));
        chooser.setSelection(rows, rows.isEmpty() ? -1 : rows.first());
        if (operation == OpenDeleteChooser::SaveNew)
            chooser.setNewName(names.first());
        // Presses the chooser's operation button, which runs the delete or save and asks its
        // question.
        chooser.cmdOperation_Click(0);
    }
    static int columnOf(frmList &window, const QString &caption)
    {
        // Finds a column by its header caption and returns -1 when no caption matches, for example
        // "City" in the RemoveAColumn case.
        const QAbstractItemModel *model = window.grid().model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    }

    qint32 mailing = 0;

    ProgramState state;
    std::unique_ptr<MainProgram> program;

  protected:
    QString errorLog() const
    {
        QFile log(appFile(QStringLiteral("Errors.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    ScriptedPrompts prompts;
};

// 19 cases, each run Open and Later with SIGTERM and SIGHUP, give 76 tests.
const QuestionCase kCases[] = {
    {"DeleteMessage", "Delete the 1 message(s) ?", "No",
     [](SignalQuestions &t) { t.chooserOk(ObjectKind::Message, OpenDeleteChooser::Delete, {"Autumn"}); }},
    {"DeleteList", "You are about to delete 1 list(s):", "No",
     [](SignalQuestions &t) { t.chooserOk(ObjectKind::List, OpenDeleteChooser::Delete, {"Customers"}); }},
    {"DeleteDeliveryOptionsInTurn", "Delete Plenvox Delivery Options '", "No",
     [](SignalQuestions &t) {
         // Two delivery options are deleted, so a question comes for each in turn; the log check
         // needs only the first one.
         t.chooserOk(ObjectKind::DeliveryOptions, OpenDeleteChooser::Delete, {"Weekly", "Daily"});
     }},
    {"DeleteGroupAndItsMailings", "Delete 'News' Plenvox Group and all its mailings?", "No",
     [](SignalQuestions &t) { t.chooserOk(ObjectKind::Group, OpenDeleteChooser::Delete, {"News"}); }},
    {"SaveAListOverAnother", "This name already exists, would you like to overwrite it?", "No",
     [](SignalQuestions &t) {
         // A new untitled list window is saved under the existing name "Customers", with that
         // window as the asking one, which brings up the overwrite question.
         t.program->window().commands().click(QStringLiteral("id_FileNewList"));
         frmList *untitled = loaded<frmList>(FormNames::List);
         t.chooserOk(ObjectKind::List, OpenDeleteChooser::SaveNew, {"Customers"}, untitled);
     }},
    {"DeleteMailing", "Delete the mailing for 'Autumn' message?", "Cancel",
     [](SignalQuestions &t) {
         ConsoleController &console = t.console();
         console.DeleteSelectedMailing(console.outline().FindRowByMailingID(t.mailing));
     },
     true, [](SignalQuestions &t) { t.console(); }},
    {"DeleteGroupInTheConsole", "Are you sure you wish to delete the group 'News'?", "No",
     [](SignalQuestions &t) {
         ConsoleController &console = t.console();
         console.setCurrentRow(console.outline().FindGroupRow("News"));
         console.mnuDeletePlenvox();
     },
     true, [](SignalQuestions &t) { t.console(); }},
    {"DeleteRecords", "You are about to delete 4 record(s) from your", "No",
     [](SignalQuestions &t) {
         frmList &list = t.customersWindow();
         list.grid().setFocus();
         // Selects all four rows, which gives the count in the question.
         list.grid().selectAll();
         QTest::keyClick(&list.grid(), Qt::Key_Delete);
     }},
    {"ReplaceValues", "You are about to replace ", "No",
     [](SignalQuestions &t) {
         frmList &list = t.customersWindow();
         FindReplaceController replace(list);
         // Replaces only in the EAddress column; the address occurs twice there, so a replace-all
         // would change two rows if it went ahead.
         replace.setColumn(SignalQuestions::columnOf(list, "EAddress"));
         replace.setFindText("r001@example.com");
         replace.setReplaceText("someone@else.test");
         replace.replaceAll();
     }},
    {"RemoveAColumn", "You have selected 1 column(s) to remove from your list: City.", "No",
     [](SignalQuestions &t) {
         frmList &list = t.customersWindow();
         list.grid().selectColumn(SignalQuestions::columnOf(list, "City"));
         list.prepareColumnMenu();
         list.findChild<QAction *>("mnuRemoveColumn")->trigger();
     }},
    {"DuplicatesOnClosingAList", "These fields are duplicates, To delete the extra copies", "No",
     [](SignalQuestions &t) { t.customersWindow().close(); }, false},
    {"OverwriteDeliveryOptionsByName", "That Delivery Options name is being used. Overwrite?", "No",
     [](SignalQuestions &) {
         ProfileWizardController wizard;
         wizard.NewSet = true;
         wizard.load();
         wizard.NewProfile();
         // "Weekly" already names delivery options, so finishing a new set under that name asks
         // whether to overwrite it.
         wizard.edit().txtPVProfile = "Weekly";
         wizard.edit().txtMEDescription = "replaced";
         wizard.HandleWizardButton(ProfileWizardController::Finish);
     }},
    {"DeleteAPop3Account", "Are you sure you want to delete the account:", "No",
     [](SignalQuestions &) {
         POPAccountPage page;
         page.FillAccountList();
         page.selectItem(POPAccountPage::FindComboItem(page.items, "Work"));
         page.clickRemove();
     }},
    {"DeleteASubjectCategory", "Are you sure you want to delete the category:", "No",
     [](SignalQuestions &) {
         SubjectPhraseTree tree(appFile("Search Files"));
         tree.LoadSubjectCategories();
         // Selects the node whose text is "Mine"; when no node matches, selected keeps its earlier
         // value.
         for (int i = 0; i < tree.nodes().size(); ++i)
             if (tree.nodes()[i].text == "Mine")
                 tree.selected = i;
         tree.RemoveCategory();
     }},
    {"ReplaceTheSampleList", "Is it ok for Plenvox to delete the sample mailing list", "No",
     [](SignalQuestions &) { CreateSampleLists(); }},
    {"ResendAMailing", "PROMPT Resend mailing?: [window] frmSendAgainWarning", "Cancel",
     [](SignalQuestions &t) {
         ConsoleController &console = t.console();
         console.SendPlenvoxIfPossible(console.outline().FindRowByMailingID(t.mailing));
     },
     true,
     [](SignalQuestions &t) {
         // Marks the mailing as sent three times, so sending it again opens the resend warning
         // window.
         Database db = Database::open(SystemDatabasePath());
         db.execute("UPDATE [MailEvent] SET [DateSent] = '12/01/2026 10:00:00 AM', [SentCount] = 3 "
                    "WHERE [MailEventName] = ?",
                    {t.mailing});
         db.close();
         t.console();
     },
     true},
    {"RemoveMissingListFilesTicked", "PROMPT Missing Mailing List Files: [window] ResyncLists", "Cancel",
     [](SignalQuestions &) { gSyncronizeAddressLists(); }, true,
     [](SignalQuestions &) {
         // A list whose file has gone; the sample list here is no list file.
         ListRegistryStore().add("Gone", "Gone.mdb", {});
         // "Gone" is registered but has no file, so the sync finds it missing.
         QFile::remove(ListFolder() + kSampleList);
     },
     true,
     [](QWidget *front) {
         // Ticks the first missing entry with the keyboard, so a Cancel answer is checked with a
         // removal already ticked.
         auto *entries = front->findChild<QListWidget *>("lstSync");
         entries->setFocus();
         entries->setCurrentRow(0);
         QTest::keyClick(entries, Qt::Key_Space);
         EXPECT_EQ(entries->item(0)->checkState(), Qt::Checked);
     }},
    {"Options",
     "PROMPT Plenvox Options: [window] frmConfiguration",
     "Cancel",
     [](SignalQuestions &t) { t.program->window().commands().click(QStringLiteral("ID_Options")); },
     false,
     {},
     true},
    {"ScheduleAMailing", "PROMPT Schedule Mailing # ", "Cancel",
     [](SignalQuestions &t) {
         ConsoleController &console = t.console();
         console.grdFlex_Click(console.outline().FindRowByMailingID(t.mailing));
         console.cmdScheduler_Click();
     },
     true, [](SignalQuestions &t) { t.console(); }, true},
};

TEST_P(SignalQuestions, TheAnswerChangesNothing)
{
    // The case, the timing and the signal number from the combined parameters.
    const auto [c, when, signal] = GetParam();
    // Runs first, so anything it stores becomes part of the baseline and is not counted as a
    // change.
    if (c.beforeTheSignal)
        c.beforeTheSignal(*this);
    const QStringList before = storedState();
    ASSERT_FALSE(before.isEmpty());
    // Open: the handler ends the program. The prompt hook runs whileOpen and raises the signal
    // only once the question is on the screen.
    if (when == When::Open) {
        onTerminationRequest(endProgramAsItsCloseBoxesDo);
        prompts.shown([signal, &c](QWidget *front) {
            if (c.whileOpen)
                c.whileOpen(front);
            ::raise(signal);
        });
    } else {
        // Later: the handler does nothing, so the program keeps running; the signal is raised and
        // seen first, and the command then asks with the end already requested.
        onTerminationRequest([] {});
        ::raise(signal);
        ASSERT_TRUE(waitUntil(terminationRequested, 30000));
    }

    c.command(*this);
    if (when == When::Open) {
        // Only in Open mode does the handler end the program, so only then is the main window
        // waited on until it is hidden.
        ASSERT_TRUE(waitUntil([&] { return !program->window().isVisible(); }, 30000)) << "the program ends";
    }

    EXPECT_TRUE(terminationRequested());
    // Every scripted prompt was used, so the question really came up.
    EXPECT_EQ(prompts.pending(), 0) << "the question was asked";
    const QStringList after = storedState();
    EXPECT_TRUE(after == before) << "changed: " << changedLines(before, after).toStdString();
    // A window on the screen was closed; one asked later was never shown.
    const QString answered = c.window && when == When::Open
                                 ? QStringLiteral("Closed as its close box closes it, answering %1: ")
                                 : QStringLiteral("Answered %1, which changes nothing: ");
    // sigabbrev_np gives the name without "SIG", for example "TERM", which makes "(SIGTERM)".
    const QString said =
        QStringLiteral("The program was asked to end (SIG%1). ").arg(sigabbrev_np(signal)) + answered.arg(c.answer);
    const qsizetype at = errorLog().indexOf(said);
    // A Later case with askedLater false asks nothing after the signal, so its sentence must be
    // absent.
    if (when == When::Open || c.askedLater) {
        ASSERT_GE(at, 0) << errorLog().toStdString();
        // The question text must appear within 400 characters after the sentence, tying the answer
        // to this question.
        EXPECT_TRUE(errorLog().mid(at, said.size() + 400).contains(c.question)) << errorLog().toStdString();
    } else {
        EXPECT_LT(at, 0) << errorLog().toStdString();
    }
}

// A stored message's window writes what it holds into its row as it closes,
// with a signal as without one: the attachment the question was about stays,
// and nothing else changes from what the window's own close writes.
class RemoveAttachmentEnd : public SignalQuestions
{
  protected:
    QLineEdit *openAttachments()
    {
        // Returns the message window's attachments field, or null when no message window is
        // loaded.
        storedObjectServices().messages.OpenMessage(QStringLiteral("Autumn"));
        frmMessageEdit *window = loaded<frmMessageEdit>(FormNames::Message);
        return window ? window->findChild<QLineEdit *>("txAttachFile") : nullptr;
    }
};

TEST_P(RemoveAttachmentEnd, TheAttachmentStays)
{
    const auto [c, when, signal] = GetParam();
    ASSERT_NE(openAttachments(), nullptr);
    // Opening and closing the message once before the snapshot puts whatever the window's own
    // close writes into the baseline.
    loaded<frmMessageEdit>(FormNames::Message)->close();
    ASSERT_TRUE(waitUntil([] { return Forms::named(QLatin1String(FormNames::Message)).isEmpty(); }, 30000));
    const QStringList before = storedState();

    QLineEdit *attachments = nullptr;
    if (when == When::Open) {
        onTerminationRequest(endProgramAsItsCloseBoxesDo);
        // In Open mode the signal comes only once the removal question is shown, which happens
        // after the Delete key press.
        prompts.shown([signal](QWidget *) { ::raise(signal); });
        attachments = openAttachments();
    } else {
        // In Later mode the window is opened before the signal, because the test then types into
        // it after the end was requested.
        attachments = openAttachments();
        onTerminationRequest([] {});
        ::raise(signal);
        ASSERT_TRUE(waitUntil(terminationRequested, 30000));
    }
    ASSERT_NE(attachments, nullptr);
    attachments->setFocus();
    // With the cursor at the start of the field, Delete asks about the first attachment.
    attachments->setCursorPosition(0);
    QTest::keyClick(attachments, Qt::Key_Delete);
    if (when == When::Open) {
        ASSERT_TRUE(waitUntil([&] { return !program->window().isVisible(); }, 30000)) << "the program ends";
    }
    else
        program.reset(); // the end closes the window

    EXPECT_EQ(prompts.pending(), 0) << "the question was asked";
    const QStringList after = storedState();
    EXPECT_TRUE(after == before) << "changed: " << changedLines(before, after).toStdString();
    const QString said = QStringLiteral("The program was asked to end (SIG%1). Answered No, which changes nothing: ")
                             .arg(sigabbrev_np(signal));
    const qsizetype at = errorLog().indexOf(said);
    ASSERT_GE(at, 0) << errorLog().toStdString();
    EXPECT_TRUE(errorLog().mid(at, said.size() + 400).contains(c.question)) << errorLog().toStdString();
}

// Only the question and the answer are used; the test types into the window itself, so the command
// is empty.
const QuestionCase kRemoveAttachment[] = {
    {"RemoveAnAttachment", "Remove the attachment '/data/a.txt' from this message?", "No", {}}};

INSTANTIATE_TEST_SUITE_P(Questions, RemoveAttachmentEnd,
                         ::testing::Combine(::testing::ValuesIn(kRemoveAttachment),
                                            ::testing::Values(When::Open, When::Later),
                                            ::testing::Values(SIGTERM, SIGHUP)),
                         [](const auto &info) {
                             // Names such as "Open_SIGTERM"; there is a single case, so its name
                             // is left out.
                             return std::string(std::get<1>(info.param) == When::Open ? "Open" : "Later") + "_SIG" +
                                    sigabbrev_np(std::get<2>(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Questions, SignalQuestions,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(When::Open, When::Later),
                                            ::testing::Values(SIGTERM, SIGHUP)),
                         [](const auto &info) {
                             // Names such as "DeleteMessage_Open_SIGHUP", one for each case,
                             // timing and signal.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == When::Open ? "_Open" : "_Later") + "_SIG" +
                                    sigabbrev_np(std::get<2>(info.param));
                         });

} // namespace
