// The Send Mailing window opened from Plenvox Central as a user opens it (its
// Send tool clicked, or F9 typed) with a key held or struck as it comes up:
// Send, which the window opens on, takes no key that was not pressed afresh
// while the window was up and had the keyboard. Such a key starts nothing;
// a key pressed afresh once the typing has paused sends the mailing.
#include "consolesendfixture.h"

#include "console/frmpvcentral.h"
#include "mailings/frmsendmail.h"
#include "support/typeahead.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

namespace {

class SendKeysTest : public ConsoleSendTest
{
  protected:
    void SetUp() override
    {
        ConsoleSendTest::SetUp();
        prompts.byHand = true;
        window->show();
        mailings->showConsole();
    }

    QWindow *mainWindow() const { return window->windowHandle(); }
    frmPVCentral &central() { return mailings->console(); }

    // The mailing's row, chosen by a click as a user chooses it.
    void chooseTheMailing()
    {
        QTableView *grid = central().grdFlex();
        const QModelIndex row = grid->model()->index(console().outline().FindRowByMailingID(mailingNumber), 0);
        grid->scrollTo(row);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(row).center());
        ASSERT_EQ(console().outline().selectedRow(), row.row());
    }
};

enum class Opening { SendTool, F9 };

struct Case
{
    const char *what;
    Opening opening;
    // Keys typed to Plenvox Central before the window is opened, from `began`.
    std::function<void(QWindow *central, ulong began)> before;
    // Keys that reach the program once the window is up and has the keyboard.
    std::function<void(QWindow *send, QWindow *central, ulong began)> whileUp;
};

void pressSpace(QWindow *central, ulong began)
{
    pressKeyAt(central, Qt::Key_Space, began);
}

void noKeys(QWindow *, ulong)
{}

TEST_F(SendKeysTest, AKeyHeldOrStruckAsTheSendWindowOpensSendsNothing)
{
    const Case cases[] = {
        {"Space held as the Send tool is clicked, its repeats marked", Opening::SendTool, pressSpace,
         [](QWindow *send, QWindow *, ulong began) { holdOnKeyAt(send, {.key = Qt::Key_Space}, began); }},
        {"Space held as the Send tool is clicked, its repeats unmarked", Opening::SendTool, pressSpace,
         [](QWindow *send, QWindow *, ulong began) {
             holdOnKeyAt(send, {.key = Qt::Key_Space, .marked = false}, began);
         }},
        {"Return held as the Send tool is clicked", Opening::SendTool,
         [](QWindow *central, ulong began) { pressKeyAt(central, Qt::Key_Return, began); },
         [](QWindow *send, QWindow *, ulong began) { holdOnKeyAt(send, {.key = Qt::Key_Return}, began); }},
        {"Space struck 0.2 s before the click and let up 0.3 s after", Opening::SendTool, pressSpace,
         [](QWindow *send, QWindow *, ulong began) { releaseKeyAt(send, Qt::Key_Space, began + 500); }},
        {"Space typed to Plenvox Central before the window has the keyboard", Opening::SendTool, noKeys,
         [](QWindow *send, QWindow *central, ulong) {
             const ulong typed = afterATypingPause();
             pressKeyAt(central, Qt::Key_Space, typed);
             releaseKeyAt(send, Qt::Key_Space, typed + 90);
         }},
        {"F9 and Return typed at once", Opening::F9, noKeys,
         [](QWindow *send, QWindow *, ulong began) { typeAheadAt(send, QStringLiteral("\r"), began + 60, 0); }},
        {"F9 and Alt+S typed at once", Opening::F9, noKeys,
         [](QWindow *send, QWindow *, ulong began) {
             typeAheadAt(send, QList<QKeyCombination>{Qt::AltModifier | Qt::Key_S}, began + 60, 0);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        freshMailingOfThree();
        server.greet();
        server.accept(3);
        server.reply("221 bye");
        const qsizetype received = recipientsReceived(server).size();
        // The keyboard is back in Plenvox Central, as the window manager gives it back.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_NO_FATAL_FAILURE(chooseTheMailing());

        const ulong began = afterATypingPause();
        c.before(mainWindow(), began);
        ASSERT_TRUE(QTest::qWaitFor(typedAheadDelivered));
        bool sentNothing = false;
        bool closed = false;
        prompts.shown([&](QWidget *front) {
            auto *send = qobject_cast<frmSendMail *>(front);
            const SendWindowController &controller = send->controller();
            EXPECT_TRUE(QTest::qWaitForWindowActive(front));
            // The window opens on Send.
            const QWidget *sendButton = send->findChild<QToolButton *>("cmdSend_0");
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == sendButton; }));
            c.whileUp(front->windowHandle(), mainWindow(), began);
            EXPECT_TRUE(QTest::qWaitFor(typedAheadDelivered));
            sentNothing = controller.sendState() == SEND_IDLE && recipientsReceived(server).size() == received;
            // The user reads the window and presses Space.
            typeAfterAPause(front->windowHandle(), QStringLiteral(" "));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return controller.sendState() == SEND_STOPPED && !controller.runEnding(); }, 30000));
            front->close();
            closed = true;
        });
        if (c.opening == Opening::SendTool)
            QTest::mouseClick(central().findChild<QToolButton *>("cmdSSSendPlenvox"), Qt::LeftButton);
        else
            typeAheadAt(mainWindow(), QList<QKeyCombination>{Qt::Key_F9}, began, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }, 60000));

        EXPECT_TRUE(sentNothing);
        EXPECT_EQ(recipientsReceived(server).size() - received, 3) << "the fresh press sends the mailing once";
        EXPECT_EQ(results().values.value(0).toInt(), 3);
    }
}

} // namespace
