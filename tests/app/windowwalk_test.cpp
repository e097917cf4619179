// The walk over the main program's windows: every command of the command
// table runs as the menus run it, and every window and dialog it opens (each
// step of a wizard, each tab) is looked at for two controls on one
// Alt-letter. A window added later is reached through its command.
#include "app/mainprogram.h"

#include "engine/clslistmgr.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "shell/commanddispatcher.h"
#include "shell/commandtable.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "support/accesskeys.h"
#include "support/mailingfixture.h"
#include "support/testhome.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Shows every window the program asks for through the prompt seam, looks at
// it and closes it again; message boxes get their default button, file and
// input dialogs Cancel.
class WindowWalk : public PromptResponder
{
  public:
    WindowWalk() { setPromptResponder(this); }
    ~WindowWalk() override { setPromptResponder(nullptr); }

    PromptAnswer answer(const PromptRequest &request) override
    {
        PromptAnswer answer;
        answer.button = request.kind == PromptKind::Message ? request.defaultButton() : vbCancel;
        if (request.kind != PromptKind::Window || !request.showWindow)
            return answer;
        seen << request.text;
        QTimer::singleShot(0, [this] { lookAtAndClose(QApplication::activeModalWidget()); });
        return request.showWindow();
    }

    // The windows the command left open beside the main window: its
    // document windows and the wizards it shows.
    void lookAtOpenWindows(mdiMain &main)
    {
        for (QMdiSubWindow *document : main.mdiArea()->subWindowList()) {
            if (!document->isVisible())
                continue;
            seen << document->objectName();
            lookAt(document);
        }
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window != &main && window->isVisible() && !qobject_cast<QMenu *>(window) &&
                !window->inherits("QTipLabel"))
                lookAtAndClose(window);
    }

    QStringList seen;
    QStringList clashes;
    QStringList withoutKey;

  private:
    void lookAt(QWidget *window)
    {
        const AccessKeyFindings found = accessKeysInEveryStep(window);
        clashes << found.clashes;
        withoutKey << found.withoutKey;
    }

    void lookAtAndClose(QWidget *window)
    {
        if (!window)
            return;
        seen << window->objectName();
        lookAt(window);
        QPointer<QWidget> open(window);
        window->close();
        if (open && open->isVisible())
            open->hide(); // a window that asks before it closes is not the walk's business
    }
};

class WindowWalkTest : public HomeTest
{
  protected:
    WindowWalkTest()
    {
        home.makeDataFolders();
        MailingFixture::makeSystemDatabase();
        state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
        state.currentMailing = std::make_unique<clsListMgr>();
        setProgramState(&state);
    }
    ~WindowWalkTest() override { setProgramState(nullptr); }

    ProgramState state;
};

// Commands that end the program, close its windows or send mail are left
// out; every other one runs, in the order of the command table.
TEST_F(WindowWalkTest, EveryWindowTheCommandsOpenAnswersEachAltLetterOnce)
{
    const QStringList left = {"id_FileExit", "id_MailingSend", "id_MailingSchedule", "id_FileCloseAll",
                              "id_FileClose"};
    MainProgram program;
    mdiMain &window = program.window();
    window.show();
    WindowWalk walk;
    const auto run = [&](const QString &id) {
        window.commands().click(id);
        QCoreApplication::processEvents();
        walk.lookAtOpenWindows(window);
    };
    for (const ToolSpec &spec : commandTools())
        if (!spec.runsNothing && !left.contains(QLatin1String(spec.id)))
            run(QLatin1String(spec.id));
    walk.clashes.removeDuplicates();
    walk.withoutKey.removeDuplicates();
    EXPECT_EQ(walk.clashes, QStringList());
    EXPECT_EQ(walk.withoutKey, QStringList()) << "every choice and check box has a letter";
    for (const char *name : {FormNames::Console, FormNames::OpenDelete, FormNames::Configuration,
                             FormNames::PVWalkWiz, FormNames::PVProfileWiz})
        EXPECT_TRUE(walk.seen.contains(QLatin1String(name)))
            << name << " was not reached: " << walk.seen.join(", ").toStdString();
}

} // namespace
