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
#include "app/programhometest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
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

class WindowWalkTest : public ProgramHomeTest
{
  protected:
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
// A window worked with one choice by its letter: the way there (commands,
// and a letter in a window on the way), keys first pressed in the window
// (a tab's letter), then the first choice in view that a letter makes,
// its letter, and Escape at once.
struct LetterTrialCase
{
    const char *window;
    QStringList commands;
    const char *through = nullptr; // a window on the way, worked by its letter
    Qt::Key throughLetter = Qt::Key_unknown;
    QList<QKeyCombination> first;
};

// What the letter and the Escape did.
struct LetterTrial
{
    bool reached = false;
    QString choice;
    bool madeAtOnce = false;
    bool focusMoved = false; // to the choice, or where choosing it leads
    bool escapeActed = false;
};

// The first choice or check box in view that its letter would change.
QAbstractButton *choiceByLetter(QWidget *window)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
        if (button->isCheckable() && button->isVisible() && button->isEnabled() &&
            !QKeySequence::mnemonic(button->text()).isEmpty() && !(button->autoExclusive() && button->isChecked()))
            return button;
    return nullptr;
}

// Shows the windows asked for through the seam for real: works the way
// there and the window tried, closes any other.
class LetterTrials : public PromptResponder
{
  public:
    explicit LetterTrials(const LetterTrialCase &trial)
        : m_case(trial)
    {
        setPromptResponder(this);
    }
    ~LetterTrials() override { setPromptResponder(nullptr); }

    PromptAnswer answer(const PromptRequest &request) override
    {
        PromptAnswer answer;
        answer.button = request.kind == PromptKind::Message ? request.defaultButton() : vbCancel;
        ++m_asked;
        if (request.kind != PromptKind::Window || !request.showWindow)
            return answer;
        const QString name = request.text;
        QTimer::singleShot(0, [this, name] {
            QWidget *window = QApplication::activeModalWidget();
            if (!window)
                return;
            if (m_case.through && name == QLatin1String(m_case.through))
                QTest::keyClick(window->windowHandle(), m_case.throughLetter, Qt::AltModifier);
            else if (name == QLatin1String(m_case.window))
                tryIn(window);
            else
                window->close();
        });
        return request.showWindow();
    }

    // The window tried, once the commands are over, when it shows by itself.
    void tryInOpenWindow()
    {
        if (result.reached)
            return;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->objectName() == QLatin1String(m_case.window))
                return tryIn(window); // the trial may delete windows further on the list
    }

    LetterTrial result;

  private:
    void tryIn(QWidget *window)
    {
        result.reached = true;
        window->activateWindow();
        // A window may delete itself as the Escape closes it.
        const QPointer<QWidget> open(window);
        if (QTest::qWaitForWindowActive(window))
            pressTheLetterAndEscape(window);
        // A window the keys left open is not the trial's to keep.
        if (open && open->isVisible())
            open->hide();
    }

    void pressTheLetterAndEscape(QWidget *window)
    {
        QWindow *keys = window->windowHandle();
        for (const QKeyCombination key : m_case.first)
            QTest::keyClick(keys, key.key(), key.keyboardModifiers());
        QAbstractButton *choice = choiceByLetter(window);
        if (!choice)
            return;
        result.choice = choice->text();
        const bool was = choice->isChecked();
        const QWidget *focusWas = QApplication::focusWidget();
        const int asked = m_asked;
        QTest::keyClick(keys, QKeySequence::mnemonic(choice->text())[0].key(), Qt::AltModifier);
        result.madeAtOnce = choice->isChecked() != was;
        QWidget *focus = QApplication::focusWidget();
        result.focusMoved = focus && window->isAncestorOf(focus) && (focus == choice || focus != focusWas);
        const QPointer<QWidget> open(window);
        QTest::keyClick(keys, Qt::Key_Escape);
        result.escapeActed = !open || !open->isVisible() || m_asked > asked;
    }

    const LetterTrialCase &m_case;
    int m_asked = 0;
};

// In each window, a choice made by its letter is made on the key itself and
// the focus goes where a click puts it, so the Escape typed at once reaches
// the window rather than undoing a press still under way.
TEST_F(WindowWalkTest, AChoiceByItsLetterIsMadeBeforeTheEscapeThatFollows)
{
    const LetterTrialCase cases[] = {
        {FormNames::Configuration, {"ID_Options"}, nullptr, Qt::Key_unknown, {Qt::ALT | Qt::Key_D}},
        {FormNames::PVWalkWiz, {"id_PVWiz"}, nullptr, Qt::Key_unknown, {Qt::ALT | Qt::Key_N}},
        {FormNames::EmailWizard, {"id_ToolsImportMailbox"}, nullptr, Qt::Key_unknown, {Qt::ALT | Qt::Key_N}},
        {FormNames::POPWizard, {"id_FileNewList"}, FormNames::NewSelect, Qt::Key_P},
        {FormNames::MessageFindReplace, {"id_FileNewMessage", "id_EditFind"}},
        {FormNames::FindReplace, {"id_FileNewList", "id_EditFind"}, FormNames::NewSelect, Qt::Key_B},
    };
    MainProgram program;
    mdiMain &window = program.window();
    window.show();
    for (const LetterTrialCase &c : cases) {
        SCOPED_TRACE(c.window);
        LetterTrials trials(c);
        for (const QString &command : c.commands) {
            window.commands().click(command);
            QCoreApplication::processEvents();
        }
        trials.tryInOpenWindow();
        const LetterTrial &tried = trials.result;
        ASSERT_TRUE(tried.reached);
        ASSERT_FALSE(tried.choice.isEmpty()) << "no choice by letter in view";
        EXPECT_TRUE(tried.madeAtOnce) << tried.choice.toStdString();
        EXPECT_TRUE(tried.focusMoved) << tried.choice.toStdString();
        EXPECT_TRUE(tried.escapeActed) << tried.choice.toStdString();
    }
}

} // namespace
