/*
 * Builds the environment every message test shares and gives the helpers that drive it. The
 * constructor makes a fresh system database, points the program state at a settings file in the
 * test home, then builds and shows the main window, the message desk over it and the message
 * commands, each needing the one before. The desk's save question is answered by a chooser that
 * plays the queued chooserSteps. The destructor drops the desk before the window, then clears the
 * program state.
 */
#include "messagefixture.h"

#include "messages/messagecommands.h"

#include "common/stores/systemstore.h"
#include "editor/ctlquillpad.h"
#include "shell/opendeletechooser.h"
#include "shell/settingsfile.h"
#include "support/hostparts.h"
#include "support/mailingfixture.h"

#include <QMdiArea>
#include <QPointer>
#include <QTest>

MessageTest::MessageTest()
{
    MailingFixture::makeSystemDatabase();
    state.settingsFile = std::make_unique<SettingsFile>(home.file(QStringLiteral("Plenvox.ini")));
    setProgramState(&state);
    window = std::make_unique<mdiMain>(HostParts::noConsoleToShow);
    window->Load();
    window->show();
    desk = std::make_unique<MessageDesk>(*window);
    storedObjects.services.messages = messageObjects(*desk);
    registerMessageCommands(*window);
    desk->setChooser([this](MessageDesk &, int operation, bool reopen, frmMessageEdit *asking) {
        OpenDeleteChooser chooser(storedObjects.services);
        chooser.setup(ObjectKind::Message, operation, reopen, asking);
        // Each step sets the name and presses its button; a press that returns false keeps the
        // chooser open for the next step.
        while (!chooserSteps.empty()) {
            const ChooserStep step = chooserSteps.front();
            chooserSteps.pop_front();
            chooser.setNewName(step.name);
            if (chooser.cmdOperation_Click(step.button))
                return chooser.result();
        }
        // Out of steps, the chooser is closed as by its close box, and the result that leaves is
        // returned.
        chooser.closeBox();
        return chooser.result();
    });
}

MessageTest::~MessageTest()
{
    desk.reset();
    window.reset();
    setProgramState(nullptr);
}

bool showInFront(QWidget &dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

void waitForEditor(ctlQuillpad &editor)
{
    const bool ready = QTest::qWaitFor(
        [&] {
            // The document is set and read back until the pane takes it, for up to ten seconds; it
            // is then emptied so the test starts on a blank body.
            editor.setHTML_Content(QStringLiteral("<p>ready</p>"));
            QCoreApplication::processEvents();
            return editor.GetPlainText().contains(QLatin1String("ready"));
        },
        10000);
    ASSERT_TRUE(ready) << "the editor never took a document";
    editor.setHTML_Content(QString());
    QCoreApplication::processEvents();
}

frmMessageEdit *MessageTest::newMessage()
{
    frmMessageEdit *created = desk->newMessage();
    EXPECT_TRUE(created);
    if (created)
        waitForEditor(*created->Quillpad());
    return created;
}

frmMessageEdit *MessageTest::open(const QString &name)
{
    EXPECT_TRUE(desk->OpenMessage(name));
    return desk->windowShowing(name);
}

bool MessageTest::closeWindow(frmMessageEdit *message)
{
    // The guard turns null once the window is deleted; sending the deferred deletes runs that
    // deletion now, so true means the window closed and is gone.
    QPointer<frmMessageEdit> guard(message);
    const bool closed = message->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return closed && !guard;
}

QVariantMap MessageTest::row(const QString &name) const
{
    Database db = OpenSystemDatabase();
    const DbRow found = db.firstRow(QStringLiteral("SELECT * FROM [Message] WHERE [MessageName] = ?"), {name});
    QVariantMap values;
    // Column names and values pair up by index.
    for (int i = 0; i < found.names.size(); ++i)
        values.insert(found.names[i], found.values[i]);
    return values;
}

QStringList MessageTest::rowNames() const
{
    Database db = OpenSystemDatabase();
    QStringList names;
    for (Recordset rs = db.openTable(QStringLiteral("Message")); !rs.eof(); rs.moveNext())
        names << rs.value(QStringLiteral("MessageName")).toString();
    return names;
}
