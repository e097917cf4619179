// The main program as main() runs it, on the display it is given, with a
// user's hands. PLENVOX_DRIVER says what the user does, then the driver
// writes a word to standard output and goes on, as the program does, until
// the session ends it:
//  (none)            a new list with one address entered and a second still
//                    in its cell, then a new message with its subject, its
//                    text and its HTML pane typed; "typed".
//  message-question  a new message's subject and text typed, then its window
//                    closed: its Save question is open; "asking".
//  send <number>     the mailing of that number sent from Plenvox Central;
//                    "sending" once Send is pressed. With PLENVOX_DRIVER_STOP
//                    set (yes or no), the question whether to stop the send
//                    is answered so, and "asked" written; set to "open", the
//                    question is shown as the program shows it, "asked"
//                    written then and "gone" once it has gone.
//  stored-list <name>  the stored list opened, "Carol" typed into its first
//                    row's FirstName cell, the cell still open; "typed".
//  wizard            the mailing wizard's new group named "Spring sale" and
//                    described "For the spring", Next not pressed; "typed".
//  import <folder>   the contact database import of people.csv in the
//                    folder, its Email column the address; "building" once
//                    Build List has copied 1000 rows.
//  from-box <name>   the stored message opened by keys (Ctrl+O, End,
//                    Return) and "Club <club@example.org>" typed over its
//                    From box's text, the keys still there; "typed".
#include "app/mainprogram.h"
#include "app/programmain.h"
#include "console/frmpvcentral.h"
#include "editor/ctlquillpad.h"
#include "listwin/frmlist.h"
#include "listwin/listactions.h"
#include "listwin/listgridview.h"
#include "listwin/listtablemodel.h"
#include "mailings/frmsendmail.h"
#include "messages/frmmessageedit.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "shell/commanddispatcher.h"
#include "support/importwizardwalk.h"
#include "support/quillpadkeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kLimitMs = 60000;

[[noreturn]] void giveUp(const char *why)
{
    std::fprintf(stderr, "session driver: %s\n", why);
    std::_Exit(3);
}

void say(const char *word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
}

void waitFor(const std::function<bool()> &done, const char *what)
{
    if (!QTest::qWaitFor(done, kLimitMs))
        giveUp(what);
}

template <typename Window> Window *shown(const char *formName)
{
    const QList<QWidget *> windows = Forms::named(QLatin1String(formName));
    return windows.isEmpty() ? nullptr : qobject_cast<Window *>(windows.first());
}

void typeInto(QWindow *window, const char *text)
{
    for (const char *c = text; *c; ++c)
        QTest::keyClick(window, *c);
}

// The window takes the keys again, as a user's click on it gives them
// (the display may have no window manager to give them).
void activate(QWidget &window)
{
    window.activateWindow();
    waitFor([&] { return QApplication::activeWindow() == &window; }, "the main window never became active");
}

// A user starts on their work once the program's start is over, the
// console up (it opens by itself a moment into the start).
void waitForTheConsole()
{
    waitFor(
        [] {
            const QWidget *console = shown<QWidget>(FormNames::Console);
            return console && console->isVisible();
        },
        "the console never came up");
}

// Answers the new-list menu as a user does, Alt+B for a blank list, once
// the menu is the active window: its Alt-letters work there only, and it
// becomes active when the display says so, some time after it is shown.
class NewListMenuAnswer : public QObject
{
  public:
    NewListMenuAnswer() { qApp->installEventFilter(this); }
    ~NewListMenuAnswer() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && watched->objectName() == QLatin1String(FormNames::NewSelect))
            // After the activation's own handling, and only while the menu
            // is still in front.
            QMetaObject::invokeMethod(
                this, [this, menu = QPointer<QWidget>(static_cast<QWidget *>(watched))] { answer(menu); },
                Qt::QueuedConnection);
        return false;
    }

  private:
    void answer(QWidget *menu)
    {
        if (!menu || QApplication::activeWindow() != menu || m_answered)
            return;
        m_answered = true;
        QTest::keyClick(menu->windowHandle(), Qt::Key_B, Qt::AltModifier);
    }

    bool m_answered = false;
};

// The cell of the grid being typed into holds the text.
void waitForTheCell(const ListGridView &grid, const char *text, const char *what)
{
    waitFor(
        [&] {
            const auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            return cell && grid.isAncestorOf(cell) && cell->text() == QLatin1String(text);
        },
        what);
}

void typeANewList(mdiMain &window)
{
    activate(window);
    {
        NewListMenuAnswer menu;
        window.commands().click(QStringLiteral("id_FileNewList"));
    }
    activate(window);
    frmList *list = nullptr;
    waitFor([&] { return (list = shown<frmList>(FormNames::List)) != nullptr; }, "no list window");
    ListGridView &grid = list->grid();
    waitFor([&] { return QApplication::focusWidget() == &grid; }, "the list's grid never took the keys");
    typeInto(window.windowHandle(), "ann@x.test");
    QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    typeInto(window.windowHandle(), "bob@x.test");
    waitForTheCell(grid, "bob@x.test", "the second address never reached its cell");
}

// A new message with its subject and plain text typed.
frmMessageEdit &typeANewMessagesText(mdiMain &window)
{
    activate(window);
    window.commands().click(QStringLiteral("id_FileNewMessage"));
    frmMessageEdit *message = nullptr;
    waitFor(
        [&] {
            message = shown<frmMessageEdit>(FormNames::Message);
            return message && message->Quillpad()->HTML_HeldContent().value_or(QString()).contains("<body");
        },
        "the message window's editor never loaded");
    ctlQuillpad &pad = *message->Quillpad();
    auto *subject = message->findChild<QLineEdit *>("txSubject");
    subject->setFocus();
    QTest::keyClicks(subject, "Typed before the logout");
    QWidget *text = pad.plainTextBox();
    text->setFocus();
    waitFor([&] { return text->hasFocus(); }, "the text box never took the keys");
    QTest::keyClicks(QApplication::focusWidget(), "The plain body");
    waitFor([&] { return pad.PlainText_Text() == QLatin1String("The plain body"); },
            "the plain body never reached its box");
    return *message;
}

void typeANewMessage(mdiMain &window)
{
    ctlQuillpad &pad = *typeANewMessagesText(window).Quillpad();
    // Sent as both, the HTML in view; then the page takes the keys.
    sendBothWithTheHtmlInView(pad);
    DHTMLEdit *page = pad.htmlEditor();
    waitFor([&] { return page->isVisible() && page->focusProxy(); }, "the HTML pane never showed");
    page->focusProxy()->setFocus();
    waitFor([&] { return page->focusProxy()->hasFocus(); }, "the HTML pane never took the keys");
    QTest::keyClicks(page->focusProxy(), "Typed into the page");
    waitFor([&] { return pad.HTML_HeldContent().value_or(QString()).contains("Typed into the page"); },
            "the page's text never reached the editor");
}

// Runs act once, as soon as done() holds: from a timer of its own, as the
// windows it waits for run loops of their own that never return to the
// driver's step meanwhile.
void once(std::function<bool()> done, std::function<void()> act)
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, done = std::move(done), act = std::move(act)] {
        if (!done())
            return;
        poll->deleteLater();
        poll->stop();
        act();
    });
    poll->start(10);
}

// The message's window closed as its close box closes it: its Save
// question comes up and stays.
void closeANewMessage(mdiMain &window)
{
    frmMessageEdit &message = typeANewMessagesText(window);
    once([] { return QApplication::activeModalWidget() != nullptr; }, [] { say("asking"); });
    QTimer::singleShot(0, &message, [&message] { message.close(); });
}

// Presses Send once the send window is up and active, and says so.
void pressSendWhenShown()
{
    const auto sendButton = []() -> QAbstractButton * {
        auto *window = qobject_cast<frmSendMail *>(QApplication::activeModalWidget());
        auto *send = window ? window->findChild<QAbstractButton *>(QStringLiteral("cmdSend_0")) : nullptr;
        return send && send->isEnabled() && QApplication::activeWindow() == window ? send : nullptr;
    };
    once([sendButton] { return sendButton() != nullptr; },
         [sendButton] {
             QTest::mouseClick(sendButton(), Qt::LeftButton);
             say("sending");
         });
}

void sendTheMailing(qint32 number)
{
    auto *console = shown<frmPVCentral>(FormNames::Console);
    const int row = console->controller().outline().FindRowByMailingID(number);
    if (row < 0)
        giveUp("the mailing is not in Plenvox Central");
    pressSendWhenShown();
    // The send window waits in its own loop until it closes.
    QTimer::singleShot(0, console, [console, row] { console->controller().SendPlenvoxIfPossible(row); });
}

// A cell of a stored list typed into, the editor still open.
void typeIntoAStoredList(mdiMain &window, const QString &name)
{
    activate(window);
    if (OpenListIntoWindow(name).isEmpty())
        giveUp("the stored list did not open");
    frmList *list = nullptr;
    waitFor([&] { return (list = shown<frmList>(FormNames::List)) != nullptr && list->isVisible(); }, "no list window");
    activate(window);
    ListGridView &grid = list->grid();
    const auto &model = list->controller().model();
    grid.setFocus();
    grid.setCurrentIndex(model.index(0, int(model.fieldNames().indexOf(QStringLiteral("FirstName")))));
    waitFor([&] { return grid.hasFocus(); }, "the list's grid never took the keys");
    typeInto(window.windowHandle(), "Carol");
    waitForTheCell(grid, "Carol", "the name never reached its cell");
}

// The stored message opened from the chooser, as the keyboard opens it: its
// window takes the keys in its From box, where a name with its address is
// typed over the name.
void typeAnAddressIntoTheFromBox(mdiMain &window, const QString &name)
{
    activate(window);
    once(
        [] {
            const QWidget *chooser = QApplication::activeModalWidget();
            return chooser && QApplication::activeWindow() == chooser;
        },
        [] {
            QWindow *chooser = QApplication::activeModalWidget()->windowHandle();
            QTest::keyClick(chooser, Qt::Key_End);
            QTest::keyClick(chooser, Qt::Key_Return);
        });
    // The chooser waits in its own loop until it closes.
    QTest::keyClick(window.windowHandle(), Qt::Key_O, Qt::ControlModifier);
    frmMessageEdit *message = nullptr;
    waitFor(
        [&] {
            const QList<QWidget *> windows = Forms::named(QLatin1String(FormNames::Message));
            message = windows.isEmpty() ? nullptr : qobject_cast<frmMessageEdit *>(windows.first());
            return message && message->Caption() == name &&
                   message->Quillpad()->HTML_HeldContent().value_or(QString()).contains("<body");
        },
        "the message never opened");
    activate(window);
    auto *from = message->findChild<QLineEdit *>("txtFrom");
    waitFor([from] { return from->hasFocus(); }, "the From box never took the keys");
    QTest::keyClick(window.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    typeInto(window.windowHandle(), "Club <club@example.org>");
    waitFor([from] { return from->text() == QLatin1String("Club <club@example.org>"); },
            "the text never reached the From box");
}

// The mailing wizard's page of the group, a new one named and described.
void nameANewGroup(mdiMain &window)
{
    activate(window);
    window.commands().click(QStringLiteral("id_PVWiz"));
    QWidget *wizard = nullptr;
    waitFor([&] { return (wizard = shown<QWidget>(FormNames::PVWalkWiz)) != nullptr && wizard->isVisible(); },
            "the mailing wizard never came up");
    auto *name = wizard->findChild<QLineEdit *>(QStringLiteral("txtPVNewName"));
    QTest::mouseClick(wizard->findChild<QAbstractButton *>(QStringLiteral("cmdWizard_3")), Qt::LeftButton);
    waitFor([&] { return name->isVisible(); }, "the group's page never showed");
    for (const auto &[box, text] :
         {std::pair{name, "Spring sale"},
          std::pair{wizard->findChild<QLineEdit *>(QStringLiteral("txtPVDescription")), "For the spring"}}) {
        box->setFocus();
        waitFor([box] { return box->hasFocus(); }, "a box of the group's page never took the keys");
        QTest::keyClicks(box, text);
    }
}

// The import wizard, once loaded, walked to Build List over people.csv in
// the folder, its Email column on the address tray, and Build List pressed.
void buildAList(mdiMain &window, const QString &folder)
{
    using Wiz = DBImportWizardController;
    once([] { return Wiz::loaded() != nullptr; },
         [folder] {
             Wiz &wizard = *Wiz::loaded();
             walkToBuildList(wizard, folder);
             QObject::connect(&wizard, &Wiz::changed, &wizard, [&wizard, said = false]() mutable {
                 if (!said && wizard.building() && wizard.lblCounter1().toLongLong() >= 1000) {
                     said = true;
                     say("building");
                 }
             });
             wizard.cmdBuild_Click();
         });
    // The wizard waits in its own loop until it closes.
    QTimer::singleShot(0, &window,
                       [&window] { window.commands().click(QStringLiteral("id_ToolsImportContactDatabase")); });
}

// Answers the question whether to stop the send as PLENVOX_DRIVER_STOP
// says (yes, no, or open: left to the program's box), and says it was
// asked; every other prompt as the program does.
class StopQuestionAnswer : public PromptResponder
{
  public:
    explicit StopQuestionAnswer(QString stop)
        : m_stop(std::move(stop))
        , m_program(promptResponder())
    {
        setPromptResponder(this);
    }
    ~StopQuestionAnswer() override { setPromptResponder(nullptr); }

    PromptAnswer answer(const PromptRequest &request) override
    {
        if (!request.text.contains(QLatin1String("This mailing is still being sent.")))
            return m_program->answer(request);
        say("asked");
        if (m_stop == QLatin1String("open")) {
            const PromptAnswer shown = m_program->answer(request);
            say("gone");
            return shown;
        }
        PromptAnswer answer;
        answer.button = m_stop == QLatin1String("yes") ? vbYes : vbNo;
        return answer;
    }

  private:
    QString m_stop;
    PromptResponder *m_program;
};

void act(MainProgram &program, const QStringList &scenario)
{
    waitForTheConsole();
    const QString what = scenario.value(0);
    if (what == QLatin1String("message-question")) {
        closeANewMessage(program.window());
    } else if (what == QLatin1String("send")) {
        sendTheMailing(scenario.value(1).toInt());
    } else if (what == QLatin1String("stored-list")) {
        typeIntoAStoredList(program.window(), scenario.value(1));
        say("typed");
    } else if (what == QLatin1String("import")) {
        buildAList(program.window(), scenario.mid(1).join(QLatin1Char(' ')));
    } else if (what == QLatin1String("from-box")) {
        typeAnAddressIntoTheFromBox(program.window(), scenario.value(1));
        say("typed");
    } else if (what == QLatin1String("wizard")) {
        nameANewGroup(program.window());
        say("typed");
    } else {
        typeANewList(program.window());
        typeANewMessage(program.window());
        say("typed");
    }
}

} // namespace

int main(int argc, char **argv)
{
    const QStringList scenario = qEnvironmentVariable("PLENVOX_DRIVER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    std::unique_ptr<StopQuestionAnswer> stopAnswer;
    return runMainProgram(argc, argv, [&](MainProgram &program) {
        if (qEnvironmentVariableIsSet("PLENVOX_DRIVER_STOP"))
            stopAnswer = std::make_unique<StopQuestionAnswer>(qEnvironmentVariable("PLENVOX_DRIVER_STOP"));
        QTimer::singleShot(0, [&program, scenario] { act(program, scenario); });
    });
}
