#include "listwinfixture.h"

#include "listwin/frmlist.h"
#include "listwin/listactions.h"
#include "listwin/listgridview.h"
#include "listwin/listsavechooser.h"
#include "listwin/listwindowopener.h"

#include "common/programend.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "shell/mainprogramhost.h"
#include "shell/mdimain.h"
#include "shell/opendeletechooser.h"
#include "shell/programstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QTest>
#include <QPointer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

// The main window with its list windows lent to the list engine, as the
// program composes them.
class ListSave : public ListWinTest
{
  protected:
    ListSave()
    {
        setListEngineHost(&host);
        frame.show();
    }
    ~ListSave() override
    {
        setListEngineHost(nullptr);
        for (QWidget *w : Forms::named(QStringLiteral("frmList")))
            delete w;
    }
    frmList *window(const QString &caption) const
    {
        for (QWidget *w : Forms::named(QStringLiteral("frmList")))
            if (w->windowTitle() == caption)
                return qobject_cast<frmList *>(w);
        return nullptr;
    }
    // The chooser as a user fills it: the name typed, then Save.
    void nameInChooser(const QString &name) { nameToType = name; }
    ListSaveChoice chooseName(QWidget *asking, bool saveCommand) const
    {
        OpenDeleteChooser chooser(storedObjectServices());
        chooser.setup(ObjectKind::List, OpenDeleteChooser::SaveNew, saveCommand, asking);
        chooser.setNewName(nameToType);
        chooser.cmdOperation_Click(0);
        return ListSaveChoice{chooser.result(), chooser.result() == SaveAnswer::Save};
    }
    static void type(frmList *w, int row, int column, const QString &text)
    {
        w->grid().model()->setData(w->grid().model()->index(row, column), text);
    }
    // A stored list opened in the active main window, the first name of its
    // first row current, then its file deleted, or moved to `movedTo` (the
    // file alone, as a file manager does it); null when it did not open.
    frmList *openAndDeleteItsFile(const QString &name, const QString &movedTo = {})
    {
        OpenListIntoWindow(name);
        frmList *w = window(name);
        frame.activateWindow();
        if (!w || !QTest::qWaitForWindowActive(&frame))
            return nullptr;
        if (!(movedTo.isEmpty() ? QFile::remove(Forms::tag(w)) : QFile::rename(Forms::tag(w), movedTo)))
            return nullptr;
        w->grid().setFocus();
        w->grid().setCurrentIndex(w->grid().model()->index(0, 1));
        return w;
    }
    // Types into the current cell and presses Enter; then the editor's
    // write and what waits for the key to be through.
    static void typeAndWrite(ListGridView &grid, const QString &text)
    {
        typeIntoCell(grid, text);
        for (int pass = 0; pass < 2; ++pass)
            QCoreApplication::processEvents();
    }

    mdiMain frame{HostParts::noConsoleToShow};
    QString nameToType;
    ListWindowOpener opener{frame,
                            [this](QWidget *asking, bool saveCommand) { return chooseName(asking, saveCommand); }};
    FakeProfileWizard profileWizard;
    MainProgramHost host{frame,
                         {.newListWindow = [this]() -> ListWindow * { return opener.newListWindow(); },
                          .showList = [this](QString &path) { opener.showList(path); },
                          .askBox = []() -> AskBox * { return nullptr; }},
                         profileWizard,
                         HostParts::cancelledCriteria,
                         HostParts::noImportWizard,
                         HostParts::noMailingWizard,
                         HostParts::noConsole};
};

TEST_F(ListSave, ANewListSavedUnderANameReopensStoredAndKeepsEveryEdit)
{
    opener.createEmptyList();
    QPointer<frmList> untitled = window(QStringLiteral("Untitled Mailing List 1"));
    ASSERT_TRUE(untitled);
    type(untitled, 0, 0, QStringLiteral("ann@x.org"));
    type(untitled, 0, 1, QStringLiteral("Ann"));

    nameInChooser(QStringLiteral("Club"));
    untitled->saveMeAs();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(untitled.isNull());
    frmList *stored = window(QStringLiteral("Club"));
    ASSERT_NE(stored, nullptr);
    const QString path = ListFolder() + QStringLiteral("Club.mdb");
    EXPECT_EQ(Forms::tag(stored), path);
    EXPECT_TRUE(ListRegistryStore().contains(QStringLiteral("Club")));
    EXPECT_FALSE(stored->controller().mbDataChanged);
    EXPECT_TRUE(stored->isVisible());
    EXPECT_EQ(frame.activeForm(), stored);

    // A stored list is written as it is edited and closes without a question.
    type(stored, 0, 2, QStringLiteral("Archer"));
    EXPECT_TRUE(stored->close());
    EXPECT_EQ(values(path, QStringLiteral("LastName")), QStringList{"Archer"});
    EXPECT_EQ(values(path, QStringLiteral("FirstName")), QStringList{"Ann"});
}

TEST_F(ListSave, ClosingAChangedNewListSavesItThroughTheChooser)
{
    opener.createEmptyList();
    frmList *untitled = window(QStringLiteral("Untitled Mailing List 1"));
    type(untitled, 0, 0, QStringLiteral("bo@x.org"));
    nameInChooser(QStringLiteral("Friends"));
    EXPECT_TRUE(untitled->close());
    EXPECT_TRUE(ListRegistryStore().contains(QStringLiteral("Friends")));
    EXPECT_EQ(addresses(ListFolder() + QStringLiteral("Friends.mdb")), QStringList{"bo@x.org"});
}

TEST_F(ListSave, AChooserThatCannotStoreTheListKeepsTheWindowOpen)
{
    opener.createEmptyList();
    frmList *untitled = window(QStringLiteral("Untitled Mailing List 1"));
    type(untitled, 0, 0, QStringLiteral("bo@x.org"));
    nameInChooser(QStringLiteral("bad/name"));
    prompts.button(vbOK).button(vbOK);
    state.shutDownCancelled = false;
    EXPECT_FALSE(untitled->close());
    EXPECT_TRUE(state.shutDownCancelled);
    EXPECT_FALSE(prompts.messages().isEmpty());
}

// The list's file is deleted behind its open window. An edit says so and offers to save the rows,
// the edit with them, as a new list; nothing is written to the gone file.
TEST_F(ListSave, AnEditToAListWhoseFileWasDeletedOffersToSaveItsRowsAsANewList)
{
    const QString path = makeStoredList(QStringLiteral("Friends"), {{"a@x.org", "Al"}, {"b@x.org", "Bo"}});
    QPointer<frmList> w = openAndDeleteItsFile(QStringLiteral("Friends"));
    ASSERT_TRUE(w);
    ListGridView &grid = w->grid();
    prompts.button(vbYes);
    nameInChooser(QStringLiteral("Friends kept"));
    typeAndWrite(grid, QStringLiteral("Alan"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().title, QStringLiteral("List File Missing"));
    EXPECT_TRUE(prompts.asked().first().text.contains(path)) << prompts.asked().first().text.toStdString();
    EXPECT_FALSE(QFile::exists(path)) << "nothing was written where the file was";
    const QString kept = ListFolder() + QStringLiteral("Friends kept.mdb");
    EXPECT_EQ(addresses(kept), (QStringList{"a@x.org", "b@x.org"}));
    EXPECT_EQ(values(kept, QStringLiteral("FirstName")), (QStringList{"Alan", "Bo"}));
    EXPECT_TRUE(w.isNull()) << "the saved list reopened in a window of its own";
    EXPECT_NE(window(QStringLiteral("Friends kept")), nullptr);
}

// Declining the offer keeps the typed value in its cell; closing then warns
// that the rows go with the window, and Cancel keeps it open.
TEST_F(ListSave, ClosingAListWhoseFileWasDeletedWarnsThatItsRowsGo)
{
    const QString path = makeStoredList(QStringLiteral("Friends"), {{"a@x.org", "Al"}});
    QPointer<frmList> w = openAndDeleteItsFile(QStringLiteral("Friends"));
    ASSERT_TRUE(w);
    ListGridView &grid = w->grid();
    prompts.button(vbNo).button(vbCancel).button(vbNo);
    typeAndWrite(grid, QStringLiteral("Alan"));
    auto *editor = qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
    ASSERT_NE(editor, nullptr) << "the typed value stays in its cell";
    EXPECT_EQ(editor->text(), QStringLiteral("Alan"));

    QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible()) << "Cancel keeps the window";
    QTest::keyClick(editor, Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull() || !w->isVisible());

    ASSERT_EQ(prompts.asked().size(), 3);
    for (const auto &asked : prompts.asked())
        EXPECT_EQ(asked.title, QStringLiteral("List File Missing"));
    EXPECT_TRUE(prompts.asked().at(1).text.contains(QStringLiteral("Closing the window loses the rows")));
    EXPECT_FALSE(QFile::exists(path));
}

// The list's file is moved or deleted behind its open window: the count
// under the refusal is still the rows the window shows, and closing the
// window leaves nothing of the file in the list folder; a moved file holds
// every row.
TEST_F(ListSave, ClosingAListWhoseFileWentAwayLeavesNothingBehind)
{
    for (const bool moved : {true, false}) {
        SCOPED_TRACE(moved ? "moved" : "deleted");
        const QString path = makeStoredList(QStringLiteral("Friends"), {{"a@x.org", "Al"}, {"b@x.org", "Bo"}});
        const QString movedTo = home.file(QStringLiteral("moved.mdb"));
        QFile::remove(movedTo);
        QPointer<frmList> w = openAndDeleteItsFile(QStringLiteral("Friends"), moved ? movedTo : QString());
        ASSERT_TRUE(w);
        const qsizetype askedBefore = prompts.asked().size();
        prompts.button(vbNo).button(vbNo);
        typeAndWrite(w->grid(), QStringLiteral("Alan"));
        ASSERT_EQ(prompts.asked().size(), askedBefore + 1);
        EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblCurRecord"))->text(), QStringLiteral("1"));
        EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lblRecCount"))->text(), QStringLiteral("2"));

        EXPECT_TRUE(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QDir(ListFolder()).entryList(QDir::Files | QDir::Hidden), QStringList())
            << "no -wal or -shm of the file that went";
        if (moved) {
            EXPECT_EQ(values(movedTo, QStringLiteral("FirstName")), (QStringList{"Al", "Bo"}));
        }
        ListRegistryStore().remove(QStringLiteral("Friends"));
    }
}

// A registered file that is empty, or a database without a list: the open
// says the file is not a list, opens no window and leaves the file as it is.
TEST_F(ListSave, OpeningAFileThatIsNotAListSaysSoAndLeavesIt)
{
    home.write(QStringLiteral("AddressLists/Empty.mdb"), QByteArray());
    {
        Database other = Database::create(ListFolder() + QStringLiteral("Other.mdb"));
        other.execute(QStringLiteral("CREATE TABLE Other (x TEXT)"));
        other.execute(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    ListRegistryStore lists;
    QMap<QString, QByteArray> before;
    QStringList expected;
    for (const QString &name : {QStringLiteral("Empty"), QStringLiteral("Other")}) {
        lists.add(name, name + QStringLiteral(".mdb"), QStringLiteral("d"));
        const QString path = ListFolder() + name + QStringLiteral(".mdb");
        before.insert(path, readFileBytes(path));
        expected << QStringLiteral("Could not Open list: ") + name + QStringLiteral("\r\nThe file ") + path +
                        QStringLiteral(" is not a list.");
        prompts.button(vbOK);
        EXPECT_EQ(OpenListIntoWindow(name), QString());
    }
    EXPECT_EQ(prompts.messages(), expected);
    EXPECT_TRUE(Forms::named(QStringLiteral("frmList")).isEmpty());
    for (auto file = before.cbegin(); file != before.cend(); ++file)
        EXPECT_EQ(readFileBytes(file.key()), file.value()) << file.key().toStdString();
    EXPECT_EQ(QDir(ListFolder()).entryList(QDir::Files | QDir::Hidden), QStringList({"Empty.mdb", "Other.mdb"}));
}

TEST_F(ListSave, SaveOfAnEmptyNewListAndCloseOfAnUntouchedOneAskNothing)
{
    opener.createEmptyList();
    frmList *untitled = window(QStringLiteral("Untitled Mailing List 1"));
    untitled->saveMe(QStringLiteral("Save Email List"));
    EXPECT_TRUE(untitled->close());
    EXPECT_TRUE(prompts.asked().isEmpty());
}

} // namespace

namespace {

class ListSaveEnd : public ListSave, public ::testing::WithParamInterface<int>
{
};

} // namespace

// The system ends the program (SIGTERM, SIGINT, SIGHUP) with a changed new
// list open, whose file lies in the temporary folder that the next start
// empties: nobody is asked, the list is stored under a name of its own, the
// error log says which, and the program ends.
TEST_P(ListSaveEnd, AChangedNewListIsKeptUnderANameOfItsOwn)
{
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    opener.createEmptyList();
    frmList *untitled = window(QStringLiteral("Untitled Mailing List 1"));
    ASSERT_TRUE(untitled);
    type(untitled, 0, 0, QStringLiteral("bo@x.org"));
    ::raise(GetParam());
    ASSERT_TRUE(waitUntil([&] { return !frame.isVisible(); }, 30000)) << "the program ends";

    const QStringList kept = ListRegistryStore().listNames().filter("Untitled Mailing List 1 (kept ");
    ASSERT_EQ(kept.size(), 1) << ListRegistryStore().listNames().join(" | ").toStdString();
    EXPECT_EQ(addresses(ListFolder() + kept[0] + ".mdb"), QStringList{"bo@x.org"});
    QFile log(appFile("Errors.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("(SIG%1). The list 'Untitled Mailing List 1' had not been saved: it is "
                                             "kept as the list '%2'.")
                                  .arg(sigabbrev_np(GetParam()), kept[0])));
    EXPECT_EQ(prompts.pending(), 0);
}

// The system ends the program with a list window whose file was deleted:
// nobody is asked whether to keep the rows it shows (No or Cancel would
// lose them or keep the window, and so the program); they are kept as a
// changed new list is, under a name of their own, and the program ends.
TEST_P(ListSaveEnd, TheRowsOfAListWhoseFileWasDeletedAreKept)
{
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    makeStoredList(QStringLiteral("Friends"), {{"a@x.org", "Al"}});
    QPointer<frmList> w = openAndDeleteItsFile(QStringLiteral("Friends"));
    ASSERT_TRUE(w);
    ::raise(GetParam());
    ASSERT_TRUE(waitUntil([&] { return !frame.isVisible(); }, 30000)) << "the program ends";

    const QStringList kept = ListRegistryStore().listNames().filter(QStringLiteral(" (kept "));
    ASSERT_EQ(kept.size(), 1) << ListRegistryStore().listNames().join(" | ").toStdString();
    EXPECT_EQ(addresses(ListFolder() + kept[0] + ".mdb"), QStringList{"a@x.org"});
    EXPECT_EQ(prompts.pending(), 0);
}

// The system ends the program while an address the list refused (one it
// holds) waits in its cell to be typed again: the refused address cannot
// be kept and goes; the rest of the list is kept and the program ends.
TEST_P(ListSaveEnd, ARefusedAddressWaitingInItsCellGoesAndTheProgramEnds)
{
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    opener.createEmptyList();
    frmList *untitled = window(QStringLiteral("Untitled Mailing List 1"));
    ASSERT_TRUE(untitled);
    ListGridView &grid = untitled->grid();
    type(untitled, 0, 0, QStringLiteral("bo@x.org"));
    ASSERT_TRUE(untitled->controller().model().writeNewRow());
    grid.setCurrentIndex(grid.model()->index(1, 0));
    prompts.button(vbOK);
    typeIntoCell(grid, QStringLiteral("bo@x.org"), Qt::Key_Tab);
    ASSERT_TRUE(grid.isEditing()) << "the refused address waits in its cell";
    ::raise(GetParam());
    ASSERT_TRUE(waitUntil([&] { return !frame.isVisible(); }, 30000)) << "the program ends";

    const QStringList kept = ListRegistryStore().listNames().filter("Untitled Mailing List 1 (kept ");
    ASSERT_EQ(kept.size(), 1) << ListRegistryStore().listNames().join(" | ").toStdString();
    EXPECT_EQ(addresses(ListFolder() + kept[0] + ".mdb"), QStringList{"bo@x.org"});
    EXPECT_EQ(prompts.pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, ListSaveEnd, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto &info) { return std::string("SIG") + sigabbrev_np(info.param); });
