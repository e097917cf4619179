// The message window worked with the keyboard alone: every key goes where
// the user sees the focus, through opening, saving, inserting fields, the
// greeting manager and formatting.
#include "messagefixture.h"

#include "editor/ctlquillpad.h"
#include "editor/dhtmledit.h"
#include "shell/commanddispatcher.h"
#include "shell/opendeletechooser.h"
#include "shell/statusbar.h"
#include "shell/toolset.h"
#include "support/keyedwindows.h"
#include "support/mailingfixture.h"
#include "support/typeahead.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace MailingFixture;

class Keyboard : public MessageTest
{
  protected:
    void SetUp() override
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Keys as the user presses them: they go wherever the focus is.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window->windowHandle(), c.toLatin1());
    }

    // The window's own control with the focus, or its name's absence.
    static QString focusedIn(QWidget *area)
    {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !area->isAncestorOf(focused))
            return QStringLiteral("(outside: %1)").arg(focused ? focused->objectName() : QStringLiteral("none"));
        // The HTML body's page takes the keys through a widget of its own.
        for (QWidget *w = focused; w != area; w = w->parentWidget())
            if (qobject_cast<DHTMLEdit *>(w))
                return w->objectName();
        return focused->objectName();
    }

    static bool bodyHolds(ctlQuillpad &editor, const QString &text)
    {
        return QTest::qWaitFor(
            [&] {
                return (editor.CurrentVisibleView() == v_Text ? editor.PlainText_Text() : editor.GetPlainText())
                    .contains(text);
            },
            60000);
    }

    // Puts the HTML body's caret at the end of its text and gives it the keys.
    static void caretAtEndOfBody(ctlQuillpad &editor)
    {
        editor.htmlEditor()->runScript("const s = document.getSelection();"
                                       "s.selectAllChildren(document.body); s.collapseToEnd(); return true;");
        editor.htmlEditor()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return editor.htmlEditor()->runScript("return document.hasFocus();").toBool(); }, 5000));
    }

    // Ctrl+O, End, Return: the chooser opens its last message, and the main
    // window is active again, as the window manager makes it once the
    // chooser goes. The message window, or null.
    frmMessageEdit *openLastByKeys(const QString &title)
    {
        KeyedWindows windows(prompts);
        windows.work([](QWidget *chooser) {
            QTest::keyClick(chooser->windowHandle(), Qt::Key_End);
            QTest::keyClick(chooser->windowHandle(), Qt::Key_Return);
        });
        press(Qt::Key_O, Qt::ControlModifier);
        if (!activeAgain())
            return nullptr;
        return desk->windowShowing(title);
    }

    // The main window made active, as the window manager makes it once the
    // chooser goes. (The hidden chooser, its transient, keeps the focus
    // here till then, so the window counts as active before it is.)
    bool activeAgain()
    {
        window->activateWindow();
        return QTest::qWaitFor([this] { return QApplication::activeWindow() == window.get(); });
    }

    // A message to save under a name by keys: a stored one ("Old " and the
    // name, with these values) opened with its editor up, to be saved as; or
    // a new one. Null when it did not open.
    frmMessageEdit *messageToName(bool named, const QString &name, const QVariantMap &values = {})
    {
        if (!named)
            return newMessage();
        addMessage("Old " + name, values);
        frmMessageEdit *message = open("Old " + name);
        if (message)
            waitForEditor(*message->Quillpad());
        return message;
    }

    // A stored HTML message, "Round", open with "x" in its body and the
    // caret after it, the body having the keys; null when it did not open.
    frmMessageEdit *roundWithTheCaretAtTheEnd()
    {
        addMessage("Round", {{"SendType", 1}, {"HTMLText", "<html><body><p>x</p></body></html>"}});
        frmMessageEdit *message = open("Round");
        if (!message)
            return nullptr;
        ctlQuillpad &editor = *message->Quillpad();
        waitForEditor(editor);
        editor.setHTML_Content("<p>x</p>");
        QCoreApplication::processEvents();
        caretAtEndOfBody(editor);
        return message;
    }

    // Save questions go to the chooser window itself.
    void chooseInTheRealChooser()
    {
        desk->setChooser([](MessageDesk &, int operation, bool reopen, frmMessageEdit *asking) {
            return OpenSaveDelete(int(ObjectKind::Message), operation, reopen, asking);
        });
    }

    // Ctrl+S on a new message, or Ctrl+Shift+S on any, through the real
    // chooser: the name typed, then Return; the main window is active again
    // at once, as the window manager makes it once the chooser goes. Keys
    // typed straight after the Return reach the chooser's window while the
    // message is stored, as the window system sends them.
    void saveByKeys(Qt::KeyboardModifiers modifiers, const QString &name, const QString &typedAfterReturn = {})
    {
        chooseInTheRealChooser();
        KeyedWindows windows(prompts);
        windows.work([name, typedAfterReturn](QWidget *chooser) {
            for (const QChar c : name)
                QTest::keyClick(chooser->windowHandle(), c.toLatin1());
            TypedWhileBusy typing(chooser->windowHandle(), QKeySequence(Qt::Key_Return), typedAfterReturn);
            QTest::keyClick(chooser->windowHandle(), Qt::Key_Return);
            // Gone from the screen, it keeps its native window, which the
            // window system still sends the keys typed meanwhile.
            EXPECT_TRUE(chooser->isHidden());
            EXPECT_TRUE(chooser->windowHandle() && chooser->windowHandle()->handle());
        });
        press(Qt::Key_S, modifiers);
        ASSERT_TRUE(activeAgain());
    }
};

// Ctrl+N, and the subject typed before the window is up: the keys wait
// for it and go into its subject.
TEST_F(Keyboard, TypingAheadOfANewMessageWindowGoesIntoItsSubject)
{
    frmMessageEdit *first = desk->newMessage(); // the editor's engine is up already
    ASSERT_TRUE(first);
    waitForEditor(*first->Quillpad());
    // Typed while Ctrl+N works: the first time it lets the loop run.
    TypedWhileBusy typing(window->windowHandle(), QKeySequence("Ctrl+N"), "sub7");
    press(Qt::Key_N, Qt::ControlModifier);
    frmMessageEdit *created = desk->windows().last();
    ASSERT_NE(created, first);
    auto *subject = created->findChild<QLineEdit *>("txSubject");
    EXPECT_TRUE(QTest::qWaitFor([&] { return subject->text() == "sub7"; }, 20000)) << subject->text().toStdString();
}

// Ctrl+S and the name typed at once, while the program is still busy (at a
// start, the message's editor loading): the window system hands the name
// to the main window, the Save box not having the keyboard yet. The name
// goes into the box that Ctrl+S brought up, and Return saves under it.
TEST_F(Keyboard, ANameTypedAheadOfTheSaveBoxGoesIntoIt)
{
    frmMessageEdit *opened = newMessage();
    ASSERT_TRUE(opened);
    press(Qt::Key_S, Qt::AltModifier);
    type("Offer");
    chooseInTheRealChooser();
    KeyedWindows windows(prompts);
    windows.work([](QWidget *chooser) {
        auto *name = chooser->findChild<QLineEdit *>("txtNewName");
        EXPECT_TRUE(QTest::qWaitFor([name] { return name->text() == "Members"; }, 5000)) << name->text().toStdString();
        QTest::keyClick(chooser->windowHandle(), Qt::Key_Return);
    });
    TypedWhileBusy typing(window->windowHandle(), QKeySequence("Ctrl+S"), "Members");
    press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(activeAgain());
    EXPECT_TRUE(desk->windowShowing("Members"));
    EXPECT_EQ(row("Members")["Subject"].toString(), "Offer");
}

// Letters the keyboard map lacks (a tool that types them maps a spare key to
// each) come from the window system with their text: the window's key
// handling passes every one to the subject, in order.
TEST_F(Keyboard, AccentedLettersFromTheWindowSystemReachTheSubjectWhole)
{
    frmMessageEdit *opened = desk->newMessage();
    ASSERT_TRUE(opened);
    waitForEditor(*opened->Quillpad());
    press(Qt::Key_S, Qt::AltModifier);
    ASSERT_EQ(focusedIn(opened), "txSubject");
    const QString typed = QStringLiteral("Zoë Müller, Łódź ő");
    typeAhead(window->windowHandle(), typed);
    auto *subject = opened->findChild<QLineEdit *>("txSubject");
    EXPECT_TRUE(QTest::qWaitFor([&] { return subject->text() == typed; })) << subject->text().toStdString();
}

// Ctrl+O, End, Return: the message opens with its first field taking what
// is typed next.
TEST_F(Keyboard, AMessageOpenedFromTheChooserTakesTheKeyboard)
{
    addMessage("Autumn", {});
    addMessage("Spring", {});
    frmMessageEdit *opened = openLastByKeys("Spring");
    ASSERT_TRUE(opened);
    EXPECT_EQ(focusedIn(opened), "txtFrom");
    type("Ann");
    EXPECT_TRUE(opened->findChild<QLineEdit *>("txtFrom")->text().contains("Ann"));
}

// A name typed with its address into the From box: Tab gives the box that
// says where the sender's address is set, and the keys stay in the From
// box with the text as typed; a name alone moves on to the subject.
TEST_F(Keyboard, TheFromBoxRefusesANameTypedWithItsAddress)
{
    addMessage("Spring", {});
    frmMessageEdit *opened = openLastByKeys("Spring");
    ASSERT_TRUE(opened);
    waitForEditor(*opened->Quillpad());
    ASSERT_EQ(focusedIn(opened), "txtFrom");
    auto *from = opened->findChild<QLineEdit *>("txtFrom");
    const auto retype = [&](const QString &text) {
        press(Qt::Key_End);
        press(Qt::Key_Home, Qt::ShiftModifier);
        type(text);
        ASSERT_EQ(from->text(), text);
    };
    for (const QString typed : {"Club <secretaria@club-example.es>", "Club secretaria@club-example.es"}) {
        SCOPED_TRACE(typed.toStdString());
        retype(typed);
        prompts.button(vbOK);
        press(Qt::Key_Tab);
        EXPECT_EQ(prompts.pending(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return focusedIn(opened) == "txtFrom"; })) << focusedIn(opened).toStdString();
        EXPECT_EQ(from->text(), typed);
    }
    ASSERT_EQ(prompts.messages().size(), 2);
    EXPECT_TRUE(prompts.messages().last().endsWith(
        "The sender's address is set in step 3 of the delivery-options wizard (File > Open > Open Delivery Options)."));

    retype("Club Secretaria");
    press(Qt::Key_Tab);
    EXPECT_EQ(focusedIn(opened), "txSubject");
    EXPECT_EQ(prompts.messages().size(), 2);
}

// Ctrl+S with the focus still in the From box checks it as Tab does: a name
// typed with its address gives the box and is not stored; the name alone is.
TEST_F(Keyboard, CtrlSInTheFromBoxRefusesANameTypedWithItsAddress)
{
    addMessage("Spring", {});
    frmMessageEdit *opened = openLastByKeys("Spring");
    ASSERT_TRUE(opened);
    waitForEditor(*opened->Quillpad());
    ASSERT_EQ(focusedIn(opened), "txtFrom");
    type("Club <secretaria@club-example.es>");
    prompts.button(vbOK);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompts.pending(), 0);
    EXPECT_FALSE(row("Spring")["From"].toString().contains("secretaria")) << "the address is not stored";
    EXPECT_EQ(focusedIn(opened), "txtFrom");

    press(Qt::Key_End);
    press(Qt::Key_Home, Qt::ShiftModifier);
    type("Club Secretaria");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row("Spring")["From"].toString() == "Club Secretaria"; }))
        << row("Spring")["From"].toString().toStdString();
    EXPECT_EQ(prompts.messages().size(), 1);
}

// The whole round by keys alone: open a message from the chooser, type,
// save, type again and close; what was typed before and after the save is
// stored.
TEST_F(Keyboard, OpenTypeSaveTypeAgainAndCloseByKeysAlone)
{
    addMessage("Spring", {});
    frmMessageEdit *opened = openLastByKeys("Spring");
    ASSERT_TRUE(opened);
    waitForEditor(*opened->Quillpad());
    press(Qt::Key_S, Qt::AltModifier);
    type("A1");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(row("Spring")["Subject"].toString(), "A1");
    type("B2");
    const QPointer<frmMessageEdit> closing = opened;
    press(Qt::Key_W, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closing);
    EXPECT_EQ(row("Spring")["Subject"].toString(), "A1B2");
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// Ctrl+S on a named message: the control that had the focus keeps it, and
// the window's keys still work.
TEST_F(Keyboard, AfterCtrlSTheControlWithTheFocusKeepsIt)
{
    struct Case
    {
        const char *control;
        short type;
        std::function<void(ctlQuillpad &)> reach;
    };
    const Case cases[] = {
        {"txSubject", 0, [this](ctlQuillpad &) { press(Qt::Key_S, Qt::AltModifier); }},
        // Alt+A, Tab: the message type list, then the text body.
        {"rtfPlainText", 0,
         [this](ctlQuillpad &) {
             press(Qt::Key_A, Qt::AltModifier);
             press(Qt::Key_Tab);
         }},
        {"HTMLEditor", 1, [](ctlQuillpad &editor) { caretAtEndOfBody(editor); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        const QString name = QLatin1String(c.control);
        addMessage(name, {{"SendType", c.type}, {"HTMLText", "<html><body><p>x</p></body></html>"}});
        frmMessageEdit *message = open(name);
        ASSERT_TRUE(message);
        ctlQuillpad &editor = *message->Quillpad();
        waitForEditor(editor);
        editor.setMessageType(c.type);
        editor.setHTML_Content("<p>x</p>");
        QCoreApplication::processEvents();
        c.reach(editor);
        ASSERT_EQ(focusedIn(message), name);

        type("A1");
        ASSERT_TRUE(name == "txSubject" || bodyHolds(editor, "A1"));
        press(Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(focusedIn(message), name);
        type("B2");
        const auto holds = [&](const QString &text) {
            return name == "txSubject" ? message->findChild<QLineEdit *>("txSubject")->text() == text
                                       : bodyHolds(editor, text);
        };
        EXPECT_TRUE(holds("A1B2"));
        const QVariantMap stored = row(name);
        const QString texts =
            stored["Subject"].toString() + stored["MessageText"].toString() + stored["HTMLText"].toString();
        EXPECT_TRUE(texts.contains("A1"));

        // The window's Alt-letters and Tab still answer.
        press(Qt::Key_O, Qt::AltModifier);
        EXPECT_EQ(focusedIn(message), "txtFrom");
        press(Qt::Key_Tab);
        EXPECT_EQ(focusedIn(message), "txSubject");
        ASSERT_TRUE(closeWindow(message));
    }
}

// A message saved under a name by keys, and where the keys are typed.
struct NamingCase
{
    const char *what;
    bool named; // a stored message, saved as; else a new one, saved
    bool body;  // typed into the HTML body; else into the subject
};

// Saving under a name (a new message's first save, Save As) leaves the
// keyboard where it was: what is typed next, at once, goes on at the caret
// of the control that had the focus, in the subject or in the HTML body.
TEST_F(Keyboard, AfterSavingUnderANameTypingGoesOnAtTheCaret)
{
    const NamingCase cases[] = {
        {"new, subject", false, false},
        {"named, subject", true, false},
        {"named, body", true, true},
    };
    int n = 0;
    for (const NamingCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("M%1").arg(++n);
        frmMessageEdit *message = messageToName(c.named, name, {{"SendType", 1}});
        ASSERT_TRUE(message);
        ctlQuillpad &editor = *message->Quillpad();
        editor.setMessageType(1);
        QCoreApplication::processEvents();
        if (c.body)
            caretAtEndOfBody(editor);
        else
            press(Qt::Key_S, Qt::AltModifier);
        type("S1S1");
        // The caret in the middle of what was typed.
        press(Qt::Key_Left);
        press(Qt::Key_Left);
        if (c.body) {
            ASSERT_TRUE(bodyHolds(editor, "S1S1"));
        }

        saveByKeys(c.named ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier, name);
        type("X9X9");
        frmMessageEdit *saved = desk->windowShowing(name);
        ASSERT_TRUE(saved);
        if (c.body) {
            EXPECT_TRUE(bodyHolds(*saved->Quillpad(), "S1X9X9S1")) << saved->Quillpad()->GetPlainText().toStdString();
        }
        press(Qt::Key_S, Qt::ControlModifier);
        const QVariantMap stored = row(name);
        EXPECT_FALSE(stored["From"].toString().contains("X9")) << "the sender's name is kept";
        EXPECT_FALSE(stored[c.body ? "Subject" : "HTMLText"].toString().contains("X9"));
        if (c.body) {
            EXPECT_TRUE(stored["HTMLText"].toString().contains("S1X9X9S1")) << stored["HTMLText"].toString().toStdString();
        } else {
            EXPECT_EQ(stored["Subject"].toString(), "S1X9X9S1");
        }
        ASSERT_TRUE(closeWindow(saved));
    }
}

// A new message made HTML by keys, its body reached by Tab and typed in at
// once, then saved under a name: what is typed after the save follows what
// was typed before it, in the body and in the stored message. (The caret
// went to the body's start when the page took the Tab after the keys.)
TEST_F(Keyboard, AfterTheFirstSaveOfANewHtmlMessageTypingGoesOnInTheBody)
{
    frmMessageEdit *message = desk->newMessage();
    ASSERT_TRUE(message);
    ctlQuillpad &editor = *message->Quillpad();
    press(Qt::Key_A, Qt::AltModifier);
    press(Qt::Key_Down); // from Plain Text to HTML
    for (int tabs = 0; tabs < 5 && focusedIn(message) != "HTMLEditor"; ++tabs)
        press(Qt::Key_Tab);
    ASSERT_EQ(focusedIn(message), "HTMLEditor");
    type("Whb3A");
    ASSERT_TRUE(bodyHolds(editor, "Whb3A"));
    saveByKeys(Qt::ControlModifier, "Whb3");
    frmMessageEdit *saved = desk->windowShowing("Whb3");
    ASSERT_EQ(saved, message);
    type("Whb3B");
    EXPECT_TRUE(bodyHolds(editor, "Whb3AWhb3B")) << editor.GetPlainText().toStdString();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(row("Whb3")["HTMLText"].toString().contains("<body>Whb3AWhb3B</body>"))
        << row("Whb3")["HTMLText"].toString().toStdString();
    ASSERT_TRUE(closeWindow(message));
}

// Keys typed straight after the chooser's Return, while the message is
// stored under its new name, go on at the caret of the message window, in
// the subject or the HTML body, of a new message or one saved as.
TEST_F(Keyboard, KeysTypedStraightAfterTheNameBoxsReturnReachTheMessage)
{
    const NamingCase cases[] = {
        {"new, subject", false, false},
        {"new, body", false, true},
        {"named, subject", true, false},
    };
    int n = 0;
    for (const NamingCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Qpb%1").arg(++n);
        frmMessageEdit *message = messageToName(c.named, name);
        ASSERT_TRUE(message);
        ctlQuillpad &editor = *message->Quillpad();
        if (c.body) {
            editor.setMessageType(1);
            QCoreApplication::processEvents();
            caretAtEndOfBody(editor);
        } else {
            press(Qt::Key_S, Qt::AltModifier);
        }
        type("Qpb1A");
        if (c.body) {
            ASSERT_TRUE(bodyHolds(editor, "Qpb1A"));
        }
        saveByKeys(c.named ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier, name, "Qpb1B");
        frmMessageEdit *saved = desk->windowShowing(name);
        ASSERT_EQ(saved, message);
        if (c.body) {
            EXPECT_TRUE(bodyHolds(editor, "Qpb1AQpb1B")) << editor.GetPlainText().toStdString();
        } else {
            auto *subject = message->findChild<QLineEdit *>("txSubject");
            EXPECT_TRUE(QTest::qWaitFor([&] { return subject->text() == "Qpb1AQpb1B"; }, 20000))
                << subject->text().toStdString();
        }
        press(Qt::Key_S, Qt::ControlModifier);
        const QVariantMap stored = row(name);
        EXPECT_TRUE(stored[c.body ? "HTMLText" : "Subject"].toString().contains("Qpb1AQpb1B"))
            << stored[c.body ? "HTMLText" : "Subject"].toString().toStdString();
        ASSERT_TRUE(closeWindow(message));
    }
}

// Alt+D, a field, Alt+R: the tag goes in at the caret and the typing after
// it follows the tag, in the text body and in the HTML body.
TEST_F(Keyboard, InsertFieldLeavesTheKeysInTheBodyAfterTheTag)
{
    addList("Customers", "customers.mdb", {{{"EAddress", "ann@x.org"}, {"FirstName", "Ann"}}});
    for (const short sendType : {0, 1}) {
        SCOPED_TRACE(sendType ? "HTML" : "text");
        const QString name = sendType ? "Html letter" : "Text letter";
        addMessage(name, {{"MailingList", "Customers"}, {"SendType", sendType}});
        frmMessageEdit *message = open(name);
        ctlQuillpad &editor = *message->Quillpad();
        waitForEditor(editor);
        editor.setMessageType(sendType);
        if (sendType) {
            editor.setHTML_Content("<p>Dear</p>");
            caretAtEndOfBody(editor);
        } else {
            editor.setPlainText_Text("Dear");
            editor.plainTextBox()->setFocus();
            press(Qt::Key_End);
        }
        type(" ");
        // The page takes typed keys in its own time: the space shows before
        // the keys move on, as the user sees it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (sendType ? editor.GetPlainText() : editor.PlainText_Text()).size() > 4; }, 60000));
        press(Qt::Key_D, Qt::AltModifier);
        ASSERT_EQ(focusedIn(message), "cboMergeFields");
        press(Qt::Key_F); // the first field starting with F
        ASSERT_EQ(message->controller().mergeField(), "FirstName");
        // The button's letter presses it as a click does.
        press(Qt::Key_R, Qt::AltModifier);
        ASSERT_TRUE(bodyHolds(editor, "Dear <<FirstName>>"));
        type(", welcome");
        EXPECT_TRUE(bodyHolds(editor, "Dear <<FirstName>>, welcome"))
            << (sendType ? editor.GetPlainText() : editor.PlainText_Text()).toStdString();
        ASSERT_TRUE(closeWindow(message));
    }
}

// The HTML body's page reports its state when it pleases (its first
// document, a document set later): the keys stay where the user types.
TEST_F(Keyboard, TheHtmlBodyLeavesTheKeysWhereTheUserTypes)
{
    addMessage("Stored", {{"SendType", 1}, {"HTMLText", "<html><body><h1>Title</h1></body></html>"}});
    frmMessageEdit *message = open("Stored");
    ASSERT_TRUE(message);
    ASSERT_EQ(focusedIn(message), "txtFrom");
    type("Ann");
    ctlQuillpad &editor = *message->Quillpad();
    ASSERT_TRUE(bodyHolds(editor, "Title"));
    type("Lee");
    editor.setHTML_Content("<p>plain</p>");
    ASSERT_TRUE(bodyHolds(editor, "plain"));
    type("Ross");
    EXPECT_EQ(focusedIn(message), "txtFrom");
    EXPECT_EQ(message->findChild<QLineEdit *>("txtFrom")->text(), "AnnLeeRoss");
    EXPECT_FALSE(editor.GetPlainText().contains("Lee"));
    ASSERT_TRUE(closeWindow(message));
}

// A key typed into the HTML body in its browse look beeps, and the main
// window's status bar says that the pane is in browse mode and how to edit,
// until the window closes.
TEST_F(Keyboard, TypingIntoTheBrowseLookSaysSoInTheStatusBar)
{
    frmMessageEdit *message = roundWithTheCaretAtTheEnd();
    ASSERT_TRUE(message);
    ctlQuillpad &editor = *message->Quillpad();
    QWidget *browse = editor.findChild<QToolBar *>("Toolbar1")->widgetForAction(editor.toolbarButton(30));
    QTest::mouseClick(browse, Qt::LeftButton);
    ASSERT_TRUE(editor.htmlEditor()->isReadOnly());
    caretAtEndOfBody(editor);
    type("q");
    const StatusBar *bar = window->staMain();
    EXPECT_TRUE(QTest::qWaitFor([bar] { return bar->panelText(1) == ctlQuillpad::BrowseModeStatus; }, 60000))
        << bar->panelText(1).toStdString();
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked().last().kind, PromptKind::Beep);
    EXPECT_EQ(editor.GetPlainText().trimmed(), "x");
    ASSERT_TRUE(closeWindow(message));
    EXPECT_EQ(bar->panelText(1), "");
}

// From the HTML body Tab goes on as the window reads, Help at the left
// before Close, and Shift+Tab comes back the same way, into the body.
TEST_F(Keyboard, TabFromTheHtmlBodyGoesOnInTheOrderTheWindowShows)
{
    frmMessageEdit *message = roundWithTheCaretAtTheEnd();
    ASSERT_TRUE(message);
    ctlQuillpad &editor = *message->Quillpad();
    const auto focusComesTo = [message](const char *name) {
        return QTest::qWaitFor([&] { return focusedIn(message) == QLatin1String(name); });
    };
    press(Qt::Key_Tab);
    EXPECT_TRUE(focusComesTo("cmdPVHelp")) << focusedIn(message).toStdString();
    press(Qt::Key_Tab);
    EXPECT_TRUE(focusComesTo("cmdExit")) << focusedIn(message).toStdString();
    press(Qt::Key_Tab, Qt::ShiftModifier);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(focusComesTo("HTMLEditor")) << focusedIn(message).toStdString();
    type("Z9");
    EXPECT_TRUE(bodyHolds(editor, "xZ9")) << editor.GetPlainText().toStdString();
    ASSERT_TRUE(closeWindow(message));
}

// Ctrl+Shift+H twice: the source view and back; the design view takes the
// keys again, at the start of the body.
TEST_F(Keyboard, AfterTheSourceViewAndBackTypingGoesIntoTheBody)
{
    frmMessageEdit *message = roundWithTheCaretAtTheEnd();
    ASSERT_TRUE(message);
    ctlQuillpad &editor = *message->Quillpad();
    type("A1");
    ASSERT_TRUE(bodyHolds(editor, "xA1"));

    press(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(focusedIn(message), "rtfSource");
    press(Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(focusedIn(message), "HTMLEditor");
    type("W5W5");
    EXPECT_TRUE(bodyHolds(editor, "W5W5xA1")) << editor.GetPlainText().toStdString();
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(row("Round")["HTMLText"].toString().contains("W5W5xA1"))
        << row("Round")["HTMLText"].toString().toStdString();
    ASSERT_TRUE(closeWindow(message));
}

// A new message made HTML by keys, its subject typed, a list and a field
// chosen, then Alt+R: what is typed at once follows the tag in the body,
// and the subject stays.
TEST_F(Keyboard, TheFirstInsertFieldIntoANewHtmlBodyTakesTheTypingAfterIt)
{
    addList("Customers", "customers.mdb", {{{"EAddress", "ann@x.org"}, {"FirstName", "Ann"}}});
    frmMessageEdit *message = desk->newMessage();
    ASSERT_TRUE(message);
    ctlQuillpad &editor = *message->Quillpad();
    press(Qt::Key_S, Qt::AltModifier);
    type("Sub7");
    press(Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(focusedIn(message), "ddMessageType");
    press(Qt::Key_Down); // from Plain Text to HTML
    ASSERT_EQ(editor.CurrentVisibleView(), v_HTML);
    press(Qt::Key_U, Qt::AltModifier);
    press(Qt::Key_C);
    press(Qt::Key_D, Qt::AltModifier);
    press(Qt::Key_F);
    ASSERT_EQ(message->controller().mergeField(), "FirstName");
    press(Qt::Key_R, Qt::AltModifier);
    type("QQ9");
    EXPECT_TRUE(bodyHolds(editor, "<<FirstName>>QQ9")) << editor.GetPlainText().toStdString();
    EXPECT_EQ(message->findChild<QLineEdit *>("txSubject")->text(), "Sub7");
    saveByKeys(Qt::ControlModifier, "Fielded");
    const QVariantMap stored = row("Fielded");
    EXPECT_EQ(stored["Subject"].toString(), "Sub7");
    EXPECT_TRUE(stored["HTMLText"].toString().contains("FirstName&gt;&gt;QQ9"))
        << stored["HTMLText"].toString().toStdString();
    ASSERT_TRUE(closeWindow(desk->windowShowing("Fielded")));
}

// Escape closes the greeting manager with its changes stored, and the
// window shows what was stored.
TEST_F(Keyboard, EscapeInTheGreetingManagerShowsTheStoredGreeting)
{
    addMessage("Greeted", {{"UseGreetingManager", true},
                           {"GreetingType", 1},
                           {"Salutation", "Dear"},
                           {"Punctuation", ","},
                           {"UseFName", true},
                           {"UseLName", true},
                           {"AddressType", 1}});
    frmMessageEdit *message = open("Greeted");
    waitForEditor(*message->Quillpad());
    auto *greeting = message->findChild<QLabel *>("lblGreetingDisplay");
    ASSERT_EQ(greeting->text(), "Dear  <<FirstName>> <<LastName>>,");
    message->findChild<QLineEdit *>("txSubject")->setFocus();

    KeyedWindows windows(prompts);
    windows.work([](QWidget *manager) {
        QTest::keyClick(manager->windowHandle(), Qt::Key_S, Qt::AltModifier);
        QTest::keyClick(manager->windowHandle(), Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(manager->isAncestorOf(QApplication::focusWidget()));
        ASSERT_EQ(QApplication::focusWidget()->objectName(), "optNoGreeting");
        QTest::keyClick(manager, Qt::Key_Escape);
    });
    window->commands().click("id_MessageToolsGreetingManager");

    EXPECT_EQ(row("Greeted")["GreetingType"].toInt(), -1);
    EXPECT_FALSE(row("Greeted")["UseGreetingManager"].toBool());
    EXPECT_EQ(greeting->text(), "");
    EXPECT_FALSE(greeting->isEnabled());
}

// A choice in the greeting manager made by its letter stands when the next
// key follows at once: Return stores it, and Tab reaches the box it enables.
TEST_F(Keyboard, AChoiceByItsLetterInTheGreetingManagerStandsForTheNextKey)
{
    struct Case
    {
        const char *message;
        QList<QKeyCombination> keys; // pressed one after the other, then Return
        QString typed;               // typed after the keys
        QVariantMap stored;
    };
    const Case cases[] = {
        {"Salutation", {Qt::ALT | Qt::Key_S, Qt::ALT | Qt::Key_P}, {}, {{"GreetingType", 1}}},
        {"Address",
         {Qt::ALT | Qt::Key_T, Qt::ALT | Qt::Key_G, Qt::Key_Tab},
         "Members",
         {{"AddressType", 0}, {"GroupAddress", "Members"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        addMessage(c.message, {{"UseGreetingManager", false}, {"GreetingType", -1}, {"AddressType", 1}});
        frmMessageEdit *message = open(c.message);
        ASSERT_TRUE(message);
        waitForEditor(*message->Quillpad());
        KeyedWindows windows(prompts);
        windows.work([&c](QWidget *manager) {
            for (const QKeyCombination key : c.keys)
                QTest::keyClick(manager->windowHandle(), key.key(), key.keyboardModifiers());
            for (const QChar letter : c.typed)
                QTest::keyClick(manager->windowHandle(), letter.toLatin1());
            QTest::keyClick(manager->windowHandle(), Qt::Key_Return);
            EXPECT_FALSE(manager->isVisible());
        });
        window->commands().click("id_MessageToolsGreetingManager");
        const QVariantMap stored = row(c.message);
        for (auto it = c.stored.cbegin(); it != c.stored.cend(); ++it)
            EXPECT_EQ(stored[it.key()], it.value()) << it.key().toStdString();
        ASSERT_TRUE(closeWindow(message));
    }
}

// Every formatting command of the toolbar has a key, or an entry of the
// Message Tools menu's Format menu with a letter of its own, and acts where
// the body's caret stands with the keys staying in the body.
TEST_F(Keyboard, FormattingIsReachedByKeys)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys; // none: the Format menu's entry
        const char *entry;
        QString done; // true in the page once the command acted; empty: it asked through the seam
        PromptKind asks = PromptKind::Message;
    };
    const auto ctrl = Qt::ControlModifier;
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const QString align = "getComputedStyle(document.querySelector('p')).textAlign === ";
    const Case cases[] = {
        {"bullets", {{Qt::Key_8, ctrlShift}}, "id_FormatBullets", "!!document.querySelector('ul > li')"},
        {"numbering", {{Qt::Key_7, ctrlShift}}, "id_FormatNumbering", "!!document.querySelector('ol > li')"},
        {"indent", {{Qt::Key_M, ctrl}}, "id_FormatIndent", "!!document.querySelector('blockquote')"},
        {"outdent", {{Qt::Key_M, ctrl}, {Qt::Key_M, ctrlShift}}, "id_FormatOutdent",
         "!document.querySelector('blockquote')"},
        {"center", {{Qt::Key_E, ctrlShift}}, "id_FormatCenter", align + "'center'"},
        {"right", {{Qt::Key_R, ctrlShift}}, "id_FormatAlignRight", align + "'right'"},
        {"left", {{Qt::Key_E, ctrlShift}, {Qt::Key_L, ctrlShift}}, "id_FormatAlignLeft", align + "'left'"},
        {"font", {{Qt::Key_D, ctrl}}, "id_FormatFont", "", PromptKind::Font},
        {"rule", {}, "id_FormatRule", "!!document.querySelector('hr')"},
        {"text colour", {}, "id_FormatTextColor", "", PromptKind::Colour},
        {"background colour", {}, "id_FormatBackColor", "", PromptKind::Colour},
        {"template", {}, "id_FormatTemplate", "", PromptKind::Window},
    };
    auto *format = window->findChild<QMenu *>("id_MessageToolsFormat");
    ASSERT_TRUE(format);
    EXPECT_EQ(QKeySequence::mnemonic(format->title()), QKeySequence("Alt+O"));
    QStringList letters;
    for (const QAction *entry : format->actions())
        if (!entry->isSeparator())
            letters << QKeySequence::mnemonic(entry->text()).toString();
    EXPECT_EQ(letters.size(), QSet<QString>(letters.begin(), letters.end()).size()) << letters.join(' ').toStdString();
    EXPECT_FALSE(letters.contains(QString())) << "every entry has a letter";

    frmMessageEdit *message = newMessage();
    ctlQuillpad &editor = *message->Quillpad();
    editor.setMessageType(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QAction *entry = window->tools().tool(QLatin1String(c.entry));
        ASSERT_TRUE(format->actions().contains(entry));
        editor.setHTML_Content("<p>one two</p>");
        QCoreApplication::processEvents();
        caretAtEndOfBody(editor);
        if (c.done.isEmpty())
            prompts.cancel();
        const qsizetype asked = prompts.asked().size();
        for (const auto &[key, modifiers] : c.keys)
            press(key, modifiers);
        if (c.keys.empty())
            entry->trigger();
        if (c.done.isEmpty()) {
            ASSERT_EQ(prompts.asked().size(), asked + 1);
            EXPECT_EQ(prompts.asked().last().kind, c.asks);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return editor.htmlEditor()->runScript("return " + c.done).toBool(); },
                                        5000))
                << editor.HTML_Content().toStdString();
            EXPECT_EQ(prompts.asked().size(), asked) << "no beep, no message";
        }
        EXPECT_EQ(focusedIn(message), "HTMLEditor") << "the keys stay in the body";
    }
}

} // namespace
