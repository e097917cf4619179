// The main program as main() runs it, on the display it is given, with a
// user typing: a new list with one address entered and a second still in
// its cell, then a new message with its subject, its text and its HTML pane
// typed. Once the text is in the widgets it writes "typed" to standard
// output and goes on, as the program does, until the session ends it.
#include "app/mainprogram.h"
#include "app/programmain.h"
#include "editor/ctlquillpad.h"
#include "listwin/frmlist.h"
#include "listwin/listgridview.h"
#include "messages/frmmessageedit.h"
#include "platform/ui/forms.h"
#include "shell/commanddispatcher.h"
#include "support/quillpadkeys.h"

#include <QApplication>
#include <QLineEdit>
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
    waitFor(
        [&] {
            const auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            return cell && grid.isAncestorOf(cell) && cell->text() == QLatin1String("bob@x.test");
        },
        "the second address never reached its cell");
}

void typeANewMessage(mdiMain &window)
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
    // Sent as both, the HTML in view; then the page takes the keys.
    sendBothWithTheHtmlInView(pad);
    DHTMLEdit *page = pad.htmlEditor();
    waitFor([&] { return page->isVisible() && page->focusProxy(); }, "the HTML pane never showed");
    page->focusProxy()->setFocus();
    waitFor([&] { return page->focusProxy()->hasFocus(); }, "the HTML pane never took the keys");
    QTest::keyClicks(page->focusProxy(), "Typed into the page");
    waitFor([&] { return pad.HTML_HeldContent().value_or(QString()).contains("Typed into the page"); },
            "the page's text never reached the editor");
    waitFor([&] { return pad.PlainText_Text() == QLatin1String("The plain body"); },
            "the plain body never reached its box");
}

} // namespace

int main(int argc, char **argv)
{
    return runMainProgram(argc, argv, [](MainProgram &program) {
        QTimer::singleShot(0, [&program] {
            waitForTheConsole();
            typeANewList(program.window());
            typeANewMessage(program.window());
            std::printf("typed\n");
            std::fflush(stdout);
        });
    });
}
