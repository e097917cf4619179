#include "messagefixture.h"

#include "common/stores/messagestore.h"
#include "editor/ctlquillpad.h"
#include "editor/dhtmledit.h"
#include "editor/quilltextbox.h"
#include "engine/mergefields.h"
#include "shell/commanddispatcher.h"
#include "shell/settingsfile.h"
#include "support/mailingfixture.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Message windows in a main window; on the small test screen the list bar
// can go, so a message window fits the main window's area.
class Window : public MessageTest
{
  protected:
    void widenArea()
    {
        window->commands().click("id_WindowHideListbar");
        QCoreApplication::processEvents();
    }
};


TEST_F(Window, ANewMessageIsStoredAtOnceUnderATemporaryName)
{
    frmMessageEdit *message = newMessage();
    ASSERT_TRUE(message);
    MessageWindowController &c = message->controller();
    EXPECT_EQ(message->Caption(), "Untitled Message 1");
    EXPECT_EQ(c.tag(), "True");
    EXPECT_TRUE(c.messageName().startsWith("%%NewMailMessage%%"));
    EXPECT_TRUE(c.messageName().endsWith("1"));
    EXPECT_EQ(rowNames(), QStringList{c.messageName()});
    EXPECT_EQ(window->messageWindows().item(message->key()), message);

    // The next one counts on.
    frmMessageEdit *second = newMessage();
    EXPECT_EQ(second->Caption(), "Untitled Message 2");
    EXPECT_NE(second->key(), message->key());
}

// What a user writes comes back unchanged after the window closed and the
// message was opened again; an empty sender or HTML part is no reason to refuse.
TEST_F(Window, WhatIsWrittenIsReadBackUnchanged)
{
    struct Case
    {
        const char *label;
        short type;
        QString plain, html, from, subject;
    };
    const QList<Case> cases = {
        {"text only", 0, "Hello <<FirstName>>,\nbye", "", "", "Plain"},
        {"HTML only", 1, "", "<p>Hi <b>there</b></p>", "Shop Team", "Rich"},
        {"both", 2, "Text part", "<p>HTML part</p>", "Jane Miller", "Both: \"quoted\" & more"},
        {"UTF-8", 2, "Grüße 😀", "<p>Grüße</p>", "Zoë", "Ünïcode"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.label);
        const QString name = QString::fromLatin1(test.label);
        MailingFixture::addMessage(name, {});
        frmMessageEdit *message = open(name);
        ASSERT_TRUE(message);
        waitForEditor(*message->Quillpad());
        ctlQuillpad &editor = *message->Quillpad();
        MessageWindowController &c = message->controller();
        editor.setMessageType(test.type);
        editor.setPlainText_Text(test.plain);
        editor.setHTML_Content(test.html);
        c.txtFrom.text = test.from;
        c.txSubject.text = test.subject;
        c.SetToAddressField(QStringLiteral("Friends"));
        ASSERT_TRUE(closeWindow(message));
        EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join("|").toStdString();

        const QVariantMap stored = row(name);
        EXPECT_EQ(stored["Subject"].toString(), test.subject);
        EXPECT_EQ(stored["From"].toString(), test.from);
        EXPECT_EQ(stored["MessageText"].toString(), test.plain);
        EXPECT_EQ(stored["SendType"].toInt(), test.type);
        EXPECT_EQ(stored["GreetingDisplay"].toString(), "Friends");

        frmMessageEdit *again = open(name);
        waitForEditor(*again->Quillpad());
        again->controller().ReadMessageTextFromDB();
        EXPECT_EQ(again->controller().txSubject.text, test.subject);
        EXPECT_EQ(again->controller().txtFrom.text, test.from);
        EXPECT_EQ(again->controller().lblToAddressDisplay(), "Friends");
        EXPECT_EQ(again->Quillpad()->PlainText_Text(), test.plain);
        EXPECT_EQ(again->Quillpad()->MessageType(), test.type);
        QTextDocument expected;
        expected.setHtml(test.html);
        EXPECT_EQ(again->Quillpad()->GetPlainText().trimmed(), expected.toPlainText().trimmed());
        ASSERT_TRUE(closeWindow(again));
    }
}

// The editor's pane loads in the background: opening and closing at once
// must give back the stored HTML, not the empty page the pane starts with.
TEST_F(Window, OpeningAndClosingAtOnceKeepsTheStoredHTML)
{
    MailingFixture::addMessage("Quick",
                               {{"HTMLText", "<html><body><p>Keep me</p></body></html>"}, {"MessageText", "plain"}});
    ASSERT_TRUE(desk->OpenMessage("Quick"));
    ASSERT_TRUE(closeWindow(desk->windowShowing("Quick")));
    EXPECT_TRUE(row("Quick")["HTMLText"].toString().contains("Keep me"))
        << row("Quick")["HTMLText"].toString().toStdString();
    EXPECT_EQ(row("Quick")["MessageText"], "plain");
}

TEST_F(Window, TheSourcePaneInUseIsTheStoredHTML)
{
    MailingFixture::addMessage("Source", {});
    frmMessageEdit *message = open("Source");
    waitForEditor(*message->Quillpad());
    ctlQuillpad &editor = *message->Quillpad();
    editor.setMessageType(1);
    editor.setHTML_Content("<p>wysiwyg copy</p>");
    editor.setHTMLEditView(1);
    editor.setSourceText_Text("<html><body><p>source copy</p></body></html>");
    ASSERT_TRUE(message->controller().WriteMessageTextToDB());
    EXPECT_EQ(row("Source")["HTMLText"].toString(), "<html><body><p>source copy</p></body></html>");
}

// A merge tag typed in the source view is stored as a merge tag, whether the
// message is saved after a look at the design view or from the source view,
// and it merges.
TEST_F(Window, AMergeTagTypedInTheSourceViewIsStoredAsAMergeTag)
{
    for (const bool throughTheDesignView : {true, false}) {
        const QString name = throughTheDesignView ? "Looked at" : "Typed";
        SCOPED_TRACE(name.toStdString());
        MailingFixture::addMessage(name, {});
        frmMessageEdit *message = open(name);
        ctlQuillpad &editor = *message->Quillpad();
        waitForEditor(editor);
        editor.setMessageType(1);
        QWidget *toggle = editor.findChild<QToolBar *>("Toolbar1")->widgetForAction(editor.toolbarButton(31));
        QTest::mouseClick(toggle, Qt::LeftButton);
        auto *source = editor.findChild<QPlainTextEdit *>("rtfSource");
        source->selectAll();
        QTest::keyClicks(source, "<p>Dear <<FirstName>>, hello.</p>");
        if (throughTheDesignView) {
            QTest::mouseClick(toggle, Qt::LeftButton);
            QTest::mouseClick(toggle, Qt::LeftButton);
        }
        ASSERT_TRUE(closeWindow(message));

        const QString stored = row(name)["HTMLText"].toString();
        EXPECT_TRUE(stored.contains("<p>Dear &lt;&lt;FirstName&gt;&gt;, hello.</p>")) << stored.toStdString();
        QStringList invalid;
        FieldRecord ann;
        ann.append("FirstName", "Ann");
        EXPECT_TRUE(MergeMessage(BuildMessageArray(stored, {"FirstName"}, {}, invalid), ann)
                        .contains("<p>Dear Ann, hello.</p>"));

        frmMessageEdit *again = open(name);
        waitForEditor(*again->Quillpad());
        again->controller().ReadMessageTextFromDB();
        EXPECT_EQ(again->Quillpad()->GetPlainText(), "Dear <<FirstName>>, hello.");
        ASSERT_TRUE(closeWindow(again));
    }
}

TEST_F(Window, AnEmptyNewMessageIsDeletedOnClosingWithoutAQuestion)
{
    frmMessageEdit *message = newMessage();
    ASSERT_TRUE(closeWindow(message));
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_TRUE(prompts.asked().isEmpty());
    EXPECT_EQ(window->messageWindows().count(), 0);
}

// A window destroyed with the keyboard in the From box, its text selected:
// the box drops the selection as Qt destroys it, after the window's own
// part, and nothing of the window hears it. What the window last read from
// the box stands while its controller is still there to hold it.
TEST_F(Window, NothingOfTheWindowRunsWhileQtDestroysItsBoxes)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    frmMessageEdit *message = newMessage();
    auto *from = message->findChild<QLineEdit *>("txtFrom");
    QTest::mouseClick(from, Qt::LeftButton);
    QTest::keyClicks(from, "Club");
    QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), from);
    const MessageWindowController &controller = message->controller();
    ASSERT_EQ(controller.txtFrom.selLength, 4);
    std::optional<TextBoxState> once; // once the boxes are gone, before the controller goes
    QObject::connect(message->findChild<QWidget *>("picMain"), &QObject::destroyed, [&] { once = controller.txtFrom; });
    delete message;
    ASSERT_TRUE(once);
    EXPECT_EQ(once->text, "Club");
    EXPECT_EQ(once->selStart, 0);
    EXPECT_EQ(once->selLength, 4);
}

// Anything the user gave a new message makes closing ask; Cancel keeps the
// window and its row, and stops a shut-down.
TEST_F(Window, ANewMessageHoldingAnythingAsksBeforeClosing)
{
    const QList<std::pair<const char *, std::function<void(frmMessageEdit &)>>> cases = {
        {"subject", [](frmMessageEdit &m) { m.controller().txSubject.text = "Hi"; }},
        {"from", [](frmMessageEdit &m) { m.controller().txtFrom.text = "Jane"; }},
        {"plain text", [](frmMessageEdit &m) { m.Quillpad()->setPlainText_Text("x"); }},
        {"HTML", [](frmMessageEdit &m) { m.Quillpad()->setHTML_Content("<p>words</p>"); }},
        {"source", [](frmMessageEdit &m) { m.Quillpad()->setSourceText_Text("<p>src</p>"); }},
    };
    for (const auto &[label, fill] : cases) {
        SCOPED_TRACE(label);
        frmMessageEdit *message = newMessage();
        fill(*message);
        // Widgets follow the controller: the view pulls the boxes on closing.
        message->findChild<QLineEdit *>("txtFrom")->setText(message->controller().txtFrom.text);
        message->findChild<QLineEdit *>("txSubject")->setText(message->controller().txSubject.text);
        state.shutDownCancelled = false;
        chooserSteps = {{"", 2}};
        EXPECT_FALSE(closeWindow(message));
        EXPECT_TRUE(state.shutDownCancelled);
        EXPECT_TRUE(rowNames().contains(message->controller().messageName()));
        // Don't Save deletes the row and lets the window go.
        chooserSteps = {{"", 1}};
        const QString name = message->controller().messageName();
        EXPECT_TRUE(closeWindow(message));
        EXPECT_FALSE(rowNames().contains(name));
    }
}

TEST_F(Window, ANamedMessageIsWrittenBackWithoutAQuestion)
{
    MailingFixture::addMessage("Named", {{"Subject", "old"}});
    frmMessageEdit *message = open("Named");
    message->findChild<QLineEdit *>("txSubject")->setText("new subject");
    ASSERT_TRUE(closeWindow(message));
    EXPECT_TRUE(prompts.asked().isEmpty());
    EXPECT_EQ(row("Named")["Subject"], "new subject");
}

// A row that went away under an open window: the write is refused and the
// user decides whether the text may go.
TEST_F(Window, ARefusedWriteOnClosingIsToldAndKeepsTheTextUntilTheUserLetsItGo)
{
    MailingFixture::addMessage("Gone", {});
    frmMessageEdit *message = open("Gone");
    message->findChild<QLineEdit *>("txSubject")->setText("typed");
    MessageStore().remove("Gone");

    prompts.button(vbNo);
    EXPECT_FALSE(closeWindow(message));
    EXPECT_TRUE(prompts.messages().last().contains("could not be saved"));
    EXPECT_EQ(message->controller().txSubject.text, "typed");

    prompts.button(vbYes);
    EXPECT_TRUE(closeWindow(message));
    EXPECT_TRUE(rowNames().isEmpty());
}

TEST_F(Window, SaveOnANamedMessageReportsARefusedWrite)
{
    MailingFixture::addMessage("Kept", {});
    frmMessageEdit *message = open("Kept");
    MessageStore().remove("Kept");
    prompts.button(vbOK);
    message->saveInPlace();
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(
        prompts.messages().first().startsWith("An error occured saving the current message in the Message Editor."));
}

// A window that failed writes nothing anywhere when it closes.
TEST_F(Window, AWindowThatFailedClosesWithoutWriting)
{
    prompts.button(vbOK);
    EXPECT_FALSE(desk->OpenMessage("No such message"));
    QTest::qWait(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prompts.messages().first().startsWith("An error occured opening a message in the Message Editor."));
    EXPECT_TRUE(desk->windows().isEmpty());
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_EQ(window->messageWindows().count(), 0);
}

TEST_F(Window, TheNewMessageCounterOverflowsIntoTheFailurePath)
{
    state.untitledMessageCounter = 32767;
    prompts.button(vbOK);
    EXPECT_FALSE(desk->newMessage());
    QTest::qWait(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(prompts.messages().first().startsWith(
        "An error occured creating a new message in the Message Editor.\n6  Overflow"));
    EXPECT_TRUE(desk->windows().isEmpty());
    EXPECT_TRUE(rowNames().isEmpty());
}

TEST_F(Window, OpeningAMessageShownAlreadyBringsItsWindowForward)
{
    MailingFixture::addMessage("Shown", {});
    frmMessageEdit *first = open("Shown");
    frmMessageEdit *other = open("shown"); // the caption comparison counts letter case, the row's name not
    EXPECT_NE(first, other);
    ASSERT_TRUE(desk->OpenMessage("Shown"));
    EXPECT_EQ(desk->windows().size(), 2);
    EXPECT_EQ(window->mdiArea()->activeSubWindow(), first);
}

// Each window leaves the collection by its own key, whatever order they go in.
TEST_F(Window, EachWindowLeavesTheCollectionByItsOwnKey)
{
    MailingFixture::addMessage("A", {});
    MailingFixture::addMessage("B", {});
    frmMessageEdit *a = open("A");
    frmMessageEdit *b = open("B");
    const QString keyB = b->key();
    ASSERT_TRUE(closeWindow(a));
    EXPECT_EQ(window->messageWindows().count(), 1);
    EXPECT_EQ(window->messageWindows().item(keyB), b);
}

TEST_F(Window, TheNewMessageCommandOpensAWindow)
{
    window->commands().click("id_FileNewMessage");
    ASSERT_EQ(desk->windows().size(), 1);
    EXPECT_EQ(desk->windows().first()->Caption(), "Untitled Message 1");
    EXPECT_EQ(window->activeForm(), desk->windows().first());
}

} // namespace

namespace {

// The main window's commands reach the active message window.
TEST_F(Window, TheMainWindowsToolsWorkOnTheActiveMessage)
{
    MailingFixture::addMessage("Tools", {});
    frmMessageEdit *message = open("Tools");
    window->mdiArea()->setActiveSubWindow(message);

    prompts.file("/data/terms.txt");
    window->commands().click("id_MessageToolsInsertAttachment");
    EXPECT_EQ(row("Tools")["Attachments"], "/data/terms.txt;");

    message->Quillpad()->setMessageType(0);
    prompts.answer(PromptAnswer{});
    window->commands().click("id_EditFind");
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked().last().text, "frmMessageFindReplace");

    prompts.answer(PromptAnswer{});
    window->commands().click("id_MessageToolsGreetingManager");
    EXPECT_EQ(prompts.asked().last().text, "frmMessageGreeting");
}

} // namespace

namespace {

TEST_F(Window, ANormalWindowOpensAtTheTopLeftUsingTheMainWindowAndKeepsItsMinimum)
{
    widenArea();
    const QSize area = window->mdiArea()->viewport()->size();
    frmMessageEdit *message = newMessage();
    ASSERT_FALSE(message->isMaximized() || message->isMinimized());
    EXPECT_EQ(message->pos(), QPoint(0, 0));
    EXPECT_EQ(message->size(), (area * 0.9).expandedTo(message->minimumSize()));
    EXPECT_GT(message->Quillpad()->height(), area.height() / 2) << "a large editing area";
    // At its smallest the window keeps its minimum and room for the editor's
    // own height above the Help and Close buttons.
    message->resize(300, 200);
    QCoreApplication::processEvents();
    EXPECT_EQ(message->width(), 9975 / 15);
    EXPECT_GE(message->height(), 5595 / 15);
    for (const char *button : {"cmdPVHelp", "cmdExit"})
        EXPECT_LT(message->Quillpad()->geometry().bottom(), message->findChild<QWidget *>(button)->y()) << button;
    // The editor fills the panel below the boxes.
    message->resize(900, 700);
    QCoreApplication::processEvents();
    const QWidget *panel = message->widget();
    EXPECT_EQ(message->Quillpad()->geometry().right(), panel->width() - 930 / 15 + 870 / 15 - 1);
}

// Maximised, the window gives its width to the boxes and displays, so a
// long To or greeting shows whole; the list choosers stay at its right edge.
TEST_F(Window, AMaximisedWindowWidensItsBoxesAndDisplays)
{
    frmMessageEdit *message = newMessage();
    window->resize(1280, 800);
    auto *to = message->findChild<QLabel *>("lblToAddressDisplay");
    auto *lists = message->findChild<QWidget *>("cboMergeFieldDB");
    const int narrow = to->width();
    message->showMaximized();
    QCoreApplication::processEvents();
    const QWidget *panel = message->widget();
    for (const char *name : {"txtFrom", "lblToAddressDisplay", "txSubject", "txAttachFile", "lblGreetingDisplay"}) {
        const QWidget *box = message->findChild<QWidget *>(name);
        EXPECT_GT(box->width(), narrow + 200) << name;
        EXPECT_LT(box->geometry().right(), lists->x()) << name;
    }
    EXPECT_LE(lists->geometry().right(), panel->width());
    EXPECT_GT(lists->x(), panel->width() / 2);
    const QString shown = " <<Title>> <<FirstName>> <<LastName>> <<Eaddress>>";
    message->controller().SetToAddressField(shown);
    EXPECT_GE(to->width(), to->fontMetrics().horizontalAdvance(shown));
    message->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(to->width(), narrow);
}

} // namespace

namespace {

// The size the user gives a message window is where the next one opens,
// kept in the settings file.
TEST_F(Window, TheNextWindowOpensAtTheSizeTheUserGaveTheLast)
{
    widenArea();
    frmMessageEdit *first = newMessage();
    first->resize(700, 500);
    ASSERT_TRUE(closeWindow(first));
    EXPECT_EQ(settingsFile().value("ApplicationDefaults", "MessageWindowWidth"), "10500");
    EXPECT_EQ(settingsFile().value("ApplicationDefaults", "MessageWindowHeight"), "7500");
    frmMessageEdit *next = newMessage();
    EXPECT_EQ(next->size(), QSize(700, 500));
    frmMessageEdit *another = newMessage();
    EXPECT_EQ(another->pos(), QPoint(24, 24)) << "a further window opens below the one before";
}

// Saving a new message keeps its window, now under the message's name;
// once the chooser goes, typing goes on in the control that had the focus.
TEST_F(Window, AfterSavingANewMessageTypingGoesIntoItsWindow)
{
    frmMessageEdit *message = newMessage();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto *subject = message->findChild<QLineEdit *>("txSubject");
    subject->setFocus();
    QTest::keyClicks(subject, "Spring news");
    desk->setChooser([this](MessageDesk &chooserDesk, int, bool reopen, frmMessageEdit *asking) {
        QDialog chooser(window.get());
        QTimer::singleShot(0, &chooser, [&] {
            chooserDesk.Messagesave(*asking, "Spring", "", reopen);
            chooser.accept();
        });
        chooser.exec();
        return 0; // Save
    });
    window->commands().click("id_FileSave");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->activateWindow(); // as the window manager does once the chooser goes
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(desk->windowShowing("Spring"), message);
    EXPECT_EQ(QApplication::focusWidget(), subject);
}

// Every control of the window is reached by Tab in order, and by its
// label's Alt-letter; the editor's HTML commands have keys of their own.
TEST_F(Window, TheWindowsControlsAnswerTabAndAltLetters)
{
    frmMessageEdit *message = newMessage();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const auto named = [message](const char *name) { return message->findChild<QWidget *>(name); };
    named("txAttachFile")->setFocus();
    QStringList reached;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(reached, QStringList({"cboMergeFieldDB", "cboMergeFields", "cmbPickInsert", "cmdInsertMergeField",
                                    "ddMessageType"}));

    const std::pair<Qt::Key, const char *> letters[] = {{Qt::Key_O, "txtFrom"},
                                                        {Qt::Key_S, "txSubject"},
                                                        {Qt::Key_C, "txAttachFile"},
                                                        {Qt::Key_U, "cboMergeFieldDB"},
                                                        {Qt::Key_D, "cboMergeFields"},
                                                        {Qt::Key_I, "cmbPickInsert"},
                                                        {Qt::Key_A, "ddMessageType"}};
    for (const auto &[key, name] : letters) {
        QTest::keyClick(window->windowHandle(), key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), named(name)) << name;
    }

    // The source view by Ctrl+Shift+H, and back; in plain text the key beeps.
    ctlQuillpad *editor = message->Quillpad();
    editor->setMessageType(1);
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->CurrentVisibleView(), v_HTML);
    QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->CurrentVisibleView(), v_Source);
    QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->CurrentVisibleView(), v_HTML);
    editor->setMessageType(0);
    QCoreApplication::processEvents();
    QTest::keyClick(window->windowHandle(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked().last().kind, PromptKind::Beep);
}

// Where the user types, in the HTML body, the window's command keys act:
// Ctrl+K asks for a link (on X11 the page would take it for deleting to the
// end of the line), the source view comes and goes by its key, and Ctrl+U
// stays the page's underline.
TEST_F(Window, TheMessageToolsKeysActFromTheHtmlBody)
{
    frmMessageEdit *message = newMessage();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ctlQuillpad *editor = message->Quillpad();
    editor->setMessageType(1);
    QCoreApplication::processEvents();
    auto *body = editor->findChild<DHTMLEdit *>("HTMLEditor");
    ASSERT_TRUE(body);
    const auto focusBody = [body] {
        body->setFocus();
        return QTest::qWaitFor([body] { return body->isAncestorOf(QApplication::focusWidget()); });
    };
    ASSERT_TRUE(focusBody());

    prompts.cancel();
    QTest::keyClick(window->windowHandle(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked().last().kind, PromptKind::Input);
    EXPECT_EQ(prompts.asked().last().title, "Hyperlink");

    ASSERT_TRUE(focusBody());
    QTest::keyClick(window->windowHandle(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(editor->CurrentVisibleView(), v_HTML);
    QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->CurrentVisibleView(), v_Source);
    QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(editor->CurrentVisibleView(), v_HTML);
}

} // namespace

namespace {

// Outside a table, Tab and Shift+Tab leave the message's HTML body for the
// window's next and previous controls, as they leave its plain text
// (Shift+Tab there once no tab stands before the cursor).
TEST_F(Window, ShiftTabLeavesTheMessageBody)
{
    frmMessageEdit *message = newMessage();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ctlQuillpad *editor = message->Quillpad();
    for (int type : {1, 0}) {
        SCOPED_TRACE(type ? "HTML" : "plain text");
        editor->setMessageType(type);
        QCoreApplication::processEvents();
        QWidget *body = type ? static_cast<QWidget *>(editor->findChild<DHTMLEdit *>("HTMLEditor"))
                             : static_cast<QWidget *>(editor->plainTextBox());
        body->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return body->isAncestorOf(QApplication::focusWidget()) || body->hasFocus(); }));
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] {
            QWidget *focused = QApplication::focusWidget();
            return focused && focused != body && !body->isAncestorOf(focused);
        }));
        EXPECT_TRUE(message->isAncestorOf(QApplication::focusWidget()));
    }
}

} // namespace
