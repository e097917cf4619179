// The main program as main() builds it: every tool is served, the console
// is the mailings' own, the chooser reaches the subsystems' stores and a
// list window saves through the chooser window.
#include "app/mainprogram.h"

#include "common/programfolders.h"
#include "common/stores/groupstore.h"
#include "common/stores/listregistrystore.h"
#include "engine/clslistmgr.h"
#include "listdb/listdatabase.h"
#include "listwin/frmlist.h"
#include "listwin/listgridview.h"
#include "listwin/listactions.h"
#include "platform/db/database.h"
#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"
#include "shell/commandtable.h"
#include "shell/listbar.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "shell/toolset.h"
#include "shell/windowmenu.h"
#include "support/keyedwindows.h"
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "app/programhometest.h"
#include "support/typeahead.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

class MainProgramTest : public ProgramHomeTest
{
  protected:
    // A new list, taken from the File menu's New by keys.
    void openANewList(mdiMain &window, KeyedWindows &windows)
    {
        windows.work([](QWidget *menu) { QTest::keyClick(menu->windowHandle(), Qt::Key_B, Qt::AltModifier); });
        window.commands().click(QStringLiteral("id_FileNewList"));
        ASSERT_TRUE(activeAgain(window));
    }

    // A new list with one row typed.
    void typeANewListRow(mdiMain &window, KeyedWindows &windows)
    {
        ASSERT_NO_FATAL_FAILURE(openANewList(window, windows));
        type(window.windowHandle(), "ann@x.test");
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    }

    // The overwrite question was asked, and the stored list kept its row.
    void expectAskedAndLeftWhole(const QString &stored)
    {
        EXPECT_EQ(prompts.messages().last(),
                  QLatin1String("This name already exists, would you like to overwrite it?"));
        EXPECT_EQ(Database::open(stored).scalar(QStringLiteral("SELECT group_concat(EAddress) FROM AddressList")),
                  QStringLiteral("old@x.test"));
    }

    // The loaded console windows that are shown.
    static qsizetype shownConsoles()
    {
        const QList<QWidget *> consoles = Forms::named(QLatin1String(FormNames::Console));
        return std::count_if(consoles.begin(), consoles.end(), [](QWidget *w) { return w->isVisible(); });
    }

    // The main window shown and made active.
    static bool shownActive(mdiMain &window)
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // The main window made active again, as the window manager makes it
    // once a dialog goes.
    static bool activeAgain(mdiMain &window)
    {
        window.activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
    }

    // The subject box of the one message window open, or null.
    static QLineEdit *subjectOfTheMessage()
    {
        const QList<QWidget *> messages = Forms::named(QLatin1String(FormNames::Message));
        return messages.size() == 1 ? messages.first()->findChild<QLineEdit *>(QStringLiteral("txSubject")) : nullptr;
    }

    // Keys as the user types them: they go wherever the focus is.
    static void type(QWindow *window, const std::string &text)
    {
        for (const char c : text)
            QTest::keyClick(window, c);
    }

    ScriptedPrompts prompts;
};

TEST_F(MainProgramTest, EveryToolOfTheCommandTableHasItsCommand)
{
    MainProgram program;
    for (const ToolSpec &spec : commandTools())
        if (!spec.runsNothing) {
            EXPECT_TRUE(program.window().commands().serves(QLatin1String(spec.id))) << spec.id;
        }
}

TEST_F(MainProgramTest, PlenvoxCentralShowsTheMailingsConsole)
{
    MainProgram program;
    mdiMain &window = program.window();
    window.show();
    window.tools().setChecked(QStringLiteral("id_PVCentral"), false);
    window.commands().click(QStringLiteral("id_PVCentral"));
    EXPECT_EQ(shownConsoles(), 1);
    EXPECT_TRUE(window.tools().isChecked(QStringLiteral("id_PVCentral")));

    window.commands().click(QStringLiteral("id_PVCentral"));
    EXPECT_EQ(shownConsoles(), 0);
    emit window.listBar()->ListItemClick(QStringLiteral("Plenvox Central"));
    EXPECT_EQ(shownConsoles(), 1);
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(MainProgramTest, TheChoosersRoutinesAreTheSubsystemsOwn)
{
    MainProgram program;
    ASSERT_TRUE(storedObjectServices().groups.AddMailingGroup(QStringLiteral("Clubs"), QStringLiteral("The clubs")));
    EXPECT_EQ(GroupStore().description(QStringLiteral("Clubs")), QStringLiteral("The clubs"));
}

TEST_F(MainProgramTest, AListWindowSavesThroughTheChooserWindow)
{
    MainProgram program;
    Database::copyFile(ListEngine::CreateBlankDatabase(), ListFolder() + QStringLiteral("Members.mdb"));
    ListRegistryStore().add(QStringLiteral("Members"), QStringLiteral("Members.mdb"), QString());
    OpenListIntoWindow(QStringLiteral("Members"));
    const QList<QWidget *> lists = Forms::named(QLatin1String(FormNames::List));
    ASSERT_EQ(lists.size(), 1);
    prompts.cancel();
    qobject_cast<frmList *>(lists.first())->saveMeAs();
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked().last().text, QLatin1String(FormNames::OpenDelete));
}

// The first message window of a start, its subject typed at once after
// Ctrl+N: the main window keeps its native window as the message's editor
// comes in (a window made anew leaves the keys typed meanwhile with the old
// one), and the keys reach the new message's subject.
TEST_F(MainProgramTest, TheSubjectTypedAtOnceAfterTheFirstCtrlNGoesIntoTheNewMessage)
{
    MainProgram program;
    mdiMain &window = program.window();
    ASSERT_TRUE(shownActive(window));
    const QPointer<QWindow> native = window.windowHandle();
    const WId id = window.winId();

    TypedWhileBusy typing(window.windowHandle(), QKeySequence(QStringLiteral("Ctrl+N")), QStringLiteral("sub7"));
    QTest::keyClick(window.windowHandle(), Qt::Key_N, Qt::ControlModifier);
    QLineEdit *subject = subjectOfTheMessage();
    ASSERT_TRUE(subject);
    EXPECT_TRUE(QTest::qWaitFor([&] { return subject->text() == QLatin1String("sub7"); }, 20000))
        << subject->text().toStdString();
    EXPECT_EQ(window.windowHandle(), native.data());
    EXPECT_EQ(window.winId(), id);
}

// Plenvox Central opens by itself at the start, once the start's load has
// run its timer. A message the user opened first (here, before the timer
// ticks) stays the active window, and the keys typed go on into its subject.
TEST_F(MainProgramTest, PlenvoxCentralOpeningByItselfLeavesTheKeysInTheUsersWindow)
{
    MainProgram program;
    mdiMain &window = program.window();
    ASSERT_TRUE(shownActive(window));
    QTest::keyClick(window.windowHandle(), Qt::Key_N, Qt::ControlModifier);
    QLineEdit *subject = subjectOfTheMessage();
    ASSERT_TRUE(subject);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == subject; }));

    window.Load(); // the console's timer starts
    ASSERT_TRUE(window.tools().isChecked(QStringLiteral("id_PVCentral")));
    ASSERT_TRUE(QTest::qWaitFor([] { return shownConsoles() == 1; }));
    type(window.windowHandle(), "typed on");
    EXPECT_EQ(subject->text(), QLatin1String("typed on"));
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), Forms::named(QLatin1String(FormNames::Message)).value(0));
    EXPECT_EQ(QApplication::focusWidget(), subject);
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// Plenvox Central opening by itself while the user types into a new list's
// cell: the console comes up behind the list without taking the keyboard,
// so the cell's editor stays open and the address typed on is whole.
TEST_F(MainProgramTest, PlenvoxCentralOpeningByItselfLeavesTheCellBeingTypedIntoOpen)
{
    MainProgram program;
    mdiMain &window = program.window();
    window.Load();
    // The console waits (as on a busy machine) until the user has typed.
    auto *consoleTimer = window.findChild<QTimer *>(QStringLiteral("tmrPVCShow"));
    ASSERT_TRUE(consoleTimer && consoleTimer->isActive());
    consoleTimer->stop();
    ASSERT_TRUE(shownActive(window));
    KeyedWindows windows(prompts);
    ASSERT_NO_FATAL_FAILURE(openANewList(window, windows));
    auto *list = qobject_cast<frmList *>(window.mdiArea()->activeSubWindow());
    ASSERT_TRUE(list);
    ListGridView &grid = list->grid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &grid; }));
    type(window.windowHandle(), "ann@");
    ASSERT_TRUE(grid.isEditing());
    const QPointer<QWidget> editor = QApplication::focusWidget();
    QSignalSpy closed(grid.itemDelegate(), &QAbstractItemDelegate::closeEditor);

    consoleTimer->start();
    ASSERT_TRUE(QTest::qWaitFor([] { return shownConsoles() == 1; }));
    EXPECT_EQ(closed.count(), 0) << "the cell's editor closed as the console opened";
    EXPECT_EQ(QApplication::focusWidget(), editor.data());
    type(window.windowHandle(), "x.test");
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);

    EXPECT_EQ(Database::open(Forms::tag(list))
                  .scalar(QStringLiteral("SELECT group_concat(EAddress) FROM AddressList"))
                  .toString(),
              QStringLiteral("ann@x.test"));
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), list);
    EXPECT_EQ(window.mdiArea()->subWindowList(QMdiArea::StackingOrder).last(), list) << "the list stays in front";
    EXPECT_TRUE(list->isAncestorOf(QApplication::focusWidget()));

    // The console is in the Window menu, and the user's own showing brings
    // it to the front with the keyboard.
    auto *console = qobject_cast<QMdiSubWindow *>(Forms::named(QLatin1String(FormNames::Console)).value(0));
    const QList<QAction *> entries = window.windowMenu()->windowEntries();
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                            [&](const QAction *entry) { return WindowMenu::windowOf(entry) == console; }));
    window.commands().click(QStringLiteral("id_PVCentral")); // hides it
    window.commands().click(QStringLiteral("id_PVCentral"));
    EXPECT_EQ(window.mdiArea()->activeSubWindow(), console);
    EXPECT_TRUE(console->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// A new list saved by keys (Ctrl+S, its name, Return in the chooser) opens
// under its name in a window of its own: the keys go on in its grid, at the
// cell the user was at.
TEST_F(MainProgramTest, AfterSavingANewListByKeysItsGridHasTheKeys)
{
    MainProgram program;
    mdiMain &window = program.window();
    ASSERT_TRUE(shownActive(window));
    KeyedWindows windows(prompts);
    windows.work([](QWidget *menu) { QTest::keyClick(menu->windowHandle(), Qt::Key_B, Qt::AltModifier); });
    window.commands().click(QStringLiteral("id_FileNewList"));
    ASSERT_TRUE(activeAgain(window));
    const QList<QWidget *> lists = Forms::named(QLatin1String(FormNames::List));
    ASSERT_EQ(lists.size(), 1);
    ListGridView &untitled = qobject_cast<frmList *>(lists.first())->grid();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &untitled; }));
    type(window.windowHandle(), "ann@example.com");
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    QTest::keyClick(window.windowHandle(), Qt::Key_Up);
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    ASSERT_EQ(untitled.currentIndex().row(), 0);
    const int column = untitled.currentIndex().column();

    windows.work([](QWidget *chooser) {
        type(chooser->windowHandle(), "Members");
        QTest::keyClick(chooser->windowHandle(), Qt::Key_Return);
    });
    QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(activeAgain(window));
    auto *saved = qobject_cast<frmList *>(window.mdiArea()->activeSubWindow());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->windowTitle(), QLatin1String("Members"));
    EXPECT_EQ(QApplication::focusWidget(), &saved->grid());
    EXPECT_EQ(saved->grid().currentIndex().row(), 0);
    EXPECT_EQ(saved->grid().currentIndex().column(), column);
    QTest::keyClick(window.windowHandle(), Qt::Key_Right);
    EXPECT_EQ(saved->grid().currentIndex().column(), column + 1);
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// The stored list "Members" with its one row, which an overwrite would lose.
QString storedMembersList()
{
    const QString stored = ListFolder() + QStringLiteral("Members.mdb");
    Database::copyFile(ListEngine::CreateBlankDatabase(), stored);
    Database::open(stored).execute(QStringLiteral("INSERT INTO AddressList (EAddress) VALUES ('old@x.test')"));
    ListRegistryStore().add(QStringLiteral("Members"), QStringLiteral("Members.mdb"), QString());
    return stored;
}

// A new list saved by keys under the name of a stored list, and keys typed
// at once after the chooser's Return: a Return, or the next row. They were
// typed before "This name already exists, would you like to overwrite it?"
// showed, so they never answer it: the question waits for a key typed to
// it, and No leaves the stored list whole.
TEST_F(MainProgramTest, KeysTypedAheadOfTheOverwriteQuestionLeaveTheStoredListWhole)
{
    MainProgram program;
    mdiMain &window = program.window();
    const QString stored = storedMembersList();
    ASSERT_TRUE(shownActive(window));
    KeyedWindows windows(prompts);
    ASSERT_NO_FATAL_FAILURE(typeANewListRow(window, windows));

    for (const QString &typedAhead : {QStringLiteral("\r"), QStringLiteral("dave@x.test\tDave\tMoss\r")}) {
        SCOPED_TRACE(typedAhead.toStdString());
        bool waited = false;
        windows.work([&](QWidget *chooser) {
            type(chooser->windowHandle(), "Members");
            TypedWhileBusy typing(chooser->windowHandle(), QKeySequence(Qt::Key_Return), typedAhead);
            prompts.shown([&](QWidget *question) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return typing.typed() && typedAheadDelivered(); }));
                waited = question->isVisible();
                if (waited) {
                    typeAfterAPause(question->windowHandle(), QStringLiteral("n"));
                    EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
                }
            });
            QTest::keyClick(chooser->windowHandle(), Qt::Key_Return);
            if (chooser->isVisible()) // No keeps the chooser up, to choose another name
                QTest::keyClick(chooser->windowHandle(), Qt::Key_Escape);
        });
        QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(activeAgain(window));
        EXPECT_TRUE(waited) << "answered by keys typed before it showed";
        expectAskedAndLeftWhole(stored);
    }
}

// The window manager hands a question the keyboard as soon as it shows, in
// the middle of the user's typing: the rest of the row typed straight after
// the Return is addressed to the box itself. None of it answers the box;
// the key typed after a pause, once the question could be read, does.
TEST_F(MainProgramTest, TheRowTypedOnIntoTheOverwriteQuestionLeavesTheStoredListWhole)
{
    MainProgram program;
    mdiMain &window = program.window();
    const QString stored = storedMembersList();
    ASSERT_TRUE(shownActive(window));
    KeyedWindows windows(prompts);
    ASSERT_NO_FATAL_FAILURE(typeANewListRow(window, windows));

    for (const ulong apart : {5UL, 30UL}) {
        SCOPED_TRACE(apart);
        bool answeredByTheBurst = true;
        bool asked = false;
        windows.work([&](QWidget *chooser) {
            type(chooser->windowHandle(), "Members");
            const ulong returned = keyClock();
            prompts.shown([&](QWidget *question) {
                typeAheadAt(question->windowHandle(), QStringLiteral("dave@x.test\tDave\tMoss\r"), returned + apart,
                            apart);
                EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
                answeredByTheBurst = !question->isVisible();
                if (!answeredByTheBurst) {
                    typeAfterAPause(question->windowHandle(), QStringLiteral("n"));
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !question->isVisible(); })) << "a key after a pause";
                }
                asked = true;
            });
            typeAheadAt(chooser->windowHandle(), QStringLiteral("\r"), returned, 0);
            ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }));
            if (chooser->isVisible()) // No keeps the chooser up, to choose another name
                QTest::keyClick(chooser->windowHandle(), Qt::Key_Escape);
        });
        QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(activeAgain(window));
        EXPECT_FALSE(answeredByTheBurst) << "answered by the typing that began before it showed";
        expectAskedAndLeftWhole(stored);
    }
}

// A tool that sends keys to a window without a time (`xdotool key
// --window`) answers the overwrite question: its Return sent at once after
// keys typed on into the box answers nothing (the gap from a typed key to
// time 0 once wrapped round and answered the box at once); sent once the
// typing has paused, it answers Yes. Its release comes to the main window
// once the box has gone, and goes nowhere; the rows of a new list typed at
// full speed next are whole, each in its columns.
TEST_F(MainProgramTest, AReturnSentWithoutATimeAnswersTheOverwriteQuestionAndTheNextRowsAreWhole)
{
    MainProgram program;
    mdiMain &window = program.window();
    const QString stored = storedMembersList();
    ASSERT_TRUE(shownActive(window));
    KeyedWindows windows(prompts);
    ASSERT_NO_FATAL_FAILURE(typeANewListRow(window, windows));

    bool waited = false;
    bool asked = false;
    windows.work([&](QWidget *chooser) {
        type(chooser->windowHandle(), "Members");
        const ulong returned = keyClock();
        prompts.shown([&](QWidget *question) {
            typeAheadAt(question->windowHandle(), QStringLiteral("dave"), returned + 5, 5);
            sendKeys(question->windowHandle(), QStringLiteral("\r"));
            EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
            waited = question->isVisible();
            EXPECT_TRUE(letTheTypingPause());
            pressKeyAt(question->windowHandle(), Qt::Key_Return, 0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !question->isVisible(); })) << "a Return sent after a pause";
            releaseKeyAt(window.windowHandle(), Qt::Key_Return, 0);
            asked = true;
        });
        typeAheadAt(chooser->windowHandle(), QStringLiteral("\r"), returned, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }));
    });
    QTest::keyClick(window.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(activeAgain(window));
    EXPECT_TRUE(waited) << "answered by a Return sent at once after typed keys";
    EXPECT_EQ(Database::open(stored).scalar(QStringLiteral("SELECT group_concat(EAddress) FROM AddressList")),
              QStringLiteral("ann@x.test"));

    ASSERT_NO_FATAL_FAILURE(openANewList(window, windows));
    auto *untitled = qobject_cast<frmList *>(window.mdiArea()->activeSubWindow());
    ASSERT_TRUE(untitled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &untitled->grid(); }));
    for (const ulong apart : {5UL, 30UL}) {
        SCOPED_TRACE(apart);
        const QString row = QStringLiteral("carol%1@x.test\tCarol\tZed\ralice%1@x.test\tAlice\tYoung\r").arg(apart);
        typeAheadAt(window.windowHandle(), row, keyClock(), apart);
        ASSERT_TRUE(QTest::qWaitFor(typedAheadDelivered));
    }
    Database list = Database::open(Forms::tag(untitled));
    EXPECT_EQ(list.scalar(QStringLiteral("SELECT group_concat(EAddress || '|' || FirstName || '|' || LastName, "
                                         "' ') FROM AddressList")),
              QStringLiteral("carol5@x.test|Carol|Zed alice5@x.test|Alice|Young carol30@x.test|Carol|Zed "
                             "alice30@x.test|Alice|Young"));
    EXPECT_TRUE(prompts.pending() == 0);
}

// A list open in two windows, then deleted: each window is asked as its
// closing asks (here about repeated addresses), No to one keeps the list
// whole, and once both have gone nothing of the list is left.
TEST_F(MainProgramTest, DeletingAListOpenInTwoWindowsClosesBothAndLeavesNothing)
{
    MainProgram program;
    const QString path = ListFolder() + QStringLiteral("Members.mdb");
    {
        Database list = Database::create(path);
        list.createTable(QStringLiteral("AddressList"), {ColumnDef(QStringLiteral("EAddress"))});
        for (const char *address : {"a@example.com", "a@example.com", "b@example.com"})
            list.execute(QStringLiteral("INSERT INTO AddressList (EAddress) VALUES (?1)"),
                         {QString::fromLatin1(address)});
    }
    ListRegistryStore().add(QStringLiteral("Members"), QStringLiteral("Members.mdb"), QString());
    OpenListIntoWindow(QStringLiteral("Members"));
    OpenListIntoWindow(QStringLiteral("Members"));
    ASSERT_EQ(Forms::named(QLatin1String(FormNames::List)).size(), 2);
    const auto listFiles = [] {
        return QDir(ListFolder()).entryList({QStringLiteral("Members*")}, QDir::Files | QDir::Hidden);
    };

    prompts.button(vbNo);
    storedObjectServices().lists.DeleteList(QStringLiteral("Members"));
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].title, QStringLiteral("Duplicate entries found."));
    EXPECT_EQ(Forms::named(QLatin1String(FormNames::List)).size(), 2) << "No keeps the window, and the list";
    EXPECT_TRUE(ListRegistryStore().listPath(QStringLiteral("Members")));
    EXPECT_TRUE(QFile::exists(path));

    prompts.button(vbYes);
    storedObjectServices().lists.DeleteList(QStringLiteral("Members"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Forms::named(QLatin1String(FormNames::List)).isEmpty());
    EXPECT_FALSE(ListRegistryStore().listPath(QStringLiteral("Members")));
    EXPECT_TRUE(listFiles().isEmpty()) << listFiles().join(QStringLiteral(", ")).toStdString();
}

} // namespace
