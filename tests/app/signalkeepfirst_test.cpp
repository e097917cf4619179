// A session's end signals every process of the session at once, the X
// server too: the first window the program touches may find the display
// gone, which ends the program there. So at the signal the typed work (a new
// message, a new list with a cell being edited) is kept before any window
// is touched: it is stored by the time the first window closes. The signal
// is real, raised in the test process through the program's own handler.
#include "app/mainprogram.h"

#include "common/programend.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/messagestore.h"
#include "common/uiservices.h"
#include "editor/ctlquillpad.h"
#include "engine/clslistmgr.h"
#include "listwin/frmlist.h"
#include "listwin/listgridview.h"
#include "messages/frmmessageedit.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "support/keyedwindows.h"
#include "support/mailingfixture.h"
#include "support/quillpadkeys.h"
#include "support/scriptedprompts.h"
#include "app/programhometest.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// What is stored: the kept messages with their subjects, the kept lists
// with their addresses.
QStringList keptWork()
{
    QStringList kept;
    MessageStore messages;
    for (const QString &name : messages.namedMessages().filter(" (kept "))
        kept << name + ": " + messages.readContent(name).value_or(MessageWindowText{}).subject;
    for (const QString &name : ListRegistryStore().listNames().filter(" (kept ")) {
        QStringList addresses;
        Database list = Database::openToRead(ListFolder() + name + ".mdb");
        for (Recordset rows = list.openRecordset("SELECT EAddress FROM AddressList ORDER BY EAddress"); !rows.eof();
             rows.moveNext())
            addresses << rows.value(0).toString();
        kept << name + ": " + addresses.join(',');
    }
    return kept;
}

// Takes what is stored when the first window is asked to close.
class FirstClose : public QObject
{
  public:
    FirstClose() { qApp->installEventFilter(this); }
    ~FirstClose() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close && watched->isWidgetType() && !seen) {
            seen = true;
            storedThen = keptWork();
        }
        return false;
    }

    bool seen = false;
    QStringList storedThen;
};

class SignalKeepsTypedWorkFirst : public ProgramHomeTest, public ::testing::WithParamInterface<int>
{
  protected:
    SignalKeepsTypedWorkFirst() { logPromptsAnsweredForTheEnd(); }

    static bool activeAgain(QWidget &window)
    {
        window.activateWindow();
        return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
    }

    static void type(QWindow *window, const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window, *c);
    }

    // A new message with its subject typed, once its editor has loaded.
    static void typeANewMessage(mdiMain &window)
    {
        window.commands().click(QStringLiteral("id_FileNewMessage"));
        frmMessageEdit *message = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<QWidget *> shown = Forms::named(QLatin1String(FormNames::Message));
                message = shown.isEmpty() ? nullptr : qobject_cast<frmMessageEdit *>(shown.first());
                return message && message->Quillpad()->HTML_Content().contains(QLatin1String("<body"));
            },
            30000))
            << "the message window and its editor are up";
        auto *subject = message->findChild<QLineEdit *>("txSubject");
        subject->setFocus();
        QTest::keyClicks(subject, "Typed before the logout");
    }

    // A new list with one row entered and a second one still in its cell.
    void typeANewList(mdiMain &window)
    {
        windows.work([](QWidget *menu) { QTest::keyClick(menu->windowHandle(), Qt::Key_B, Qt::AltModifier); });
        window.commands().click(QStringLiteral("id_FileNewList"));
        ASSERT_TRUE(activeAgain(window));
        const QList<QWidget *> lists = Forms::named(QLatin1String(FormNames::List));
        ASSERT_EQ(lists.size(), 1);
        ListGridView &grid = qobject_cast<frmList *>(lists.first())->grid();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == &grid; }));
        type(window.windowHandle(), "ann@x.test");
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
        type(window.windowHandle(), "bob@x.test");
        const QWidget *editor = QApplication::focusWidget();
        ASSERT_TRUE(editor && editor != &grid && grid.isAncestorOf(editor)) << "the second address is in its cell";
    }

    ScriptedPrompts prompts;
    KeyedWindows windows{prompts};
};

TEST_P(SignalKeepsTypedWorkFirst, TypedWorkIsStoredBeforeTheFirstWindowCloses)
{
    const int signal = GetParam();
    MainProgram program;
    mdiMain &window = program.window();
    window.show();
    ASSERT_TRUE(activeAgain(window));
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    ASSERT_NO_FATAL_FAILURE(typeANewMessage(window));
    ASSERT_NO_FATAL_FAILURE(typeANewList(window));

    FirstClose firstClose;
    ::raise(signal);
    ASSERT_TRUE(waitUntil([&] { return !window.isVisible(); }, 60000)) << "the program ends";

    ASSERT_TRUE(firstClose.seen);
    const QStringList stored = firstClose.storedThen;
    ASSERT_EQ(stored.size(), 2) << stored.join(" | ").toStdString();
    EXPECT_TRUE(stored[0].startsWith("Untitled Message 1 (kept ")) << stored[0].toStdString();
    EXPECT_TRUE(stored[0].endsWith(": Typed before the logout")) << stored[0].toStdString();
    EXPECT_TRUE(stored[1].startsWith("Untitled Mailing List 1 (kept ")) << stored[1].toStdString();
    EXPECT_TRUE(stored[1].endsWith(": ann@x.test,bob@x.test")) << stored[1].toStdString();
    EXPECT_EQ(keptWork(), stored) << "the windows' close keeps nothing twice";
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalKeepsTypedWorkFirst, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto &info) { return std::string("SIG") + sigabbrev_np(info.param); });

using KeepingTypedWork = SignalKeepsTypedWorkFirst;

// The keeping lets no event through, since a display gone in the same
// instant ends the program at the loop's next turn: what the HTML pane shows
// is kept from the copy the pane tells the program as the user types.
TEST_F(KeepingTypedWork, LetsNoEventThroughAndKeepsWhatTheHtmlPaneShows)
{
    MainProgram program;
    mdiMain &window = program.window();
    window.show();
    ASSERT_TRUE(activeAgain(window));
    ASSERT_NO_FATAL_FAILURE(typeANewMessage(window));
    auto *message = qobject_cast<frmMessageEdit *>(Forms::named(QLatin1String(FormNames::Message)).first());
    ctlQuillpad &pad = *message->Quillpad();
    // Sent as both, the HTML in view.
    sendBothWithTheHtmlInView(pad);
    QWidget *page = pad.htmlEditor()->focusProxy();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page && page->isVisible(); }));
    page->setFocus();
    QTest::keyClicks(page, "Typed into the page");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return pad.HTML_HeldContent().value_or(QString()).contains(QLatin1String("Typed into the page")); }));

    bool loopRan = false;
    QTimer::singleShot(0, [&] { loopRan = true; });
    keepTypedWork(QStringLiteral("The display was lost."));
    EXPECT_FALSE(loopRan);
    const QStringList kept = MessageStore().namedMessages().filter(" (kept ");
    ASSERT_EQ(kept.size(), 1);
    const MessageWindowText text = MessageStore().readContent(kept[0]).value_or(MessageWindowText{});
    EXPECT_EQ(text.subject, "Typed before the logout");
    EXPECT_TRUE(text.htmlText.contains("Typed into the page")) << text.htmlText.toStdString();
}

} // namespace
