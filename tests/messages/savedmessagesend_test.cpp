#include "messagefixture.h"

#include "common/generalprocedures.h"
#include "editor/ctlquillpad.h"
#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "engine/messagecomposer.h"
#include "mailings/mailevent.h"
#include "support/mailingfixture.h"
#include "support/personalizedmessages.h"
#include "support/mimeparse.h"

#include <QJsonArray>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace MailingFixture;

// A message written in the window, saved under a name, is what a mailing
// of it sends: merged per recipient, with its HTML part and attachment.
TEST_F(MessageTest, AMailingSendsWhatTheWindowSaved)
{
    setEngineHost(mainProgramEngineHost());
    addList("Customers", "customers.mdb",
            {{{"EAddress", "ann@x.org"}, {"FirstName", "Ann"}, {"LastName", "Lee"}},
             {{"EAddress", "bo@y.org"}, {"FirstName", "Bo"}, {"LastName", "Ray"}}});
    home.write("Attach/terms.txt", "terms\r\n");
    home.write("Attach/logo.png", QByteArrayLiteral("\x89PNG\r\n\x1a\n") + QByteArray(504, 'p'));
    ProfileFormValues options;
    options.txtPVProfile = "Everyone";
    options.txtFromField = "news@shop.example";
    options.txtTimedBlockSize = options.txtTimeIncr = options.txtMsgDelay = options.txtBlockSendNumber = "0";
    ASSERT_NO_THROW(MailEvent::storeMEP(options));

    frmMessageEdit *message = newMessage();
    MessageWindowController &c = message->controller();
    ctlQuillpad &editor = *message->Quillpad();
    c.chooseMergeList("Customers");
    message->findChild<QLineEdit *>("txtFrom")->setText("Shop Team");
    auto *subject = message->findChild<QLineEdit *>("txSubject");
    subject->setText("Hello ");
    subject->setCursorPosition(6);
    c.setMergeField("FirstName");
    c.focusEntered(MessageWindowController::SubjectField);
    c.InsertMergeFieldIntoMessage();
    editor.setMessageType(2);
    editor.setPlainText_Text("Dear , our spring offers.");
    editor.setPlainText_SelStart(5);
    c.focusEntered(MessageWindowController::MessageBody);
    c.InsertMergeFieldIntoMessage();
    editor.setHTML_Content("<html><body><p>Spring <b>offers</b></p><img src=\"" + home.file("Attach/logo.png") +
                           "\"></body></html>");
    prompts.file(home.file("Attach/terms.txt"));
    c.AttachFileToMessage();
    chooserSteps = {{"Spring", 0}};
    ASSERT_TRUE(closeWindow(message));

    MailEvent stored;
    stored.GetMEPFromDB("Everyone");
    clsListMgr mailing;
    ASSERT_TRUE(openMailing(mailing, "Customers", "Spring", "Everyone", stored));
    MessageComposer composer;
    ASSERT_EQ(prepareComposer(composer, mailing, stored, messageContentFromRow(mailing.CurMessageRS())),
              MessageComposer::Start::Ready);
    EXPECT_TRUE(composer.invalidFields().isEmpty());

    QStringList subjects;
    for (QString address = mailing.GetFirstAddr(); address != kEndOfList; address = mailing.GetNextAddr()) {
        const QByteArray sent = wholeText(composer.personalizedMessage(mailing.currentRecipient(), address)).toUtf8();
        const QJsonObject parsed = parseWithPythonEmail(sent);
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
        const QJsonObject headers = parsed["headers"].toObject();
        subjects << headers["Subject"].toArray().at(0).toString();
        EXPECT_TRUE(headers["From"].toArray().at(0).toString().startsWith("Shop Team")) << sent.toStdString();
        const QJsonArray parts = parsed["body"].toObject()["parts"].toArray();
        const QJsonArray alternative = parts.at(0).toObject()["parts"].toArray();
        const QString first = subjects.last().mid(6); // "Hello " and the first name
        EXPECT_EQ(alternative.at(0).toObject()["text"].toString().trimmed(), "Dear " + first + ", our spring offers.");
        // The HTML travels with its picture embedded and referred to by its Content-ID.
        const QJsonObject related = alternative.at(1).toObject();
        const QJsonObject html = related["parts"].toArray().at(0).toObject();
        const QString cid = related["parts"].toArray().at(1).toObject()["cid"].toString();
        EXPECT_EQ(html["type"], "text/html");
        EXPECT_TRUE(html["text"].toString().contains("offers")) << html["text"].toString().toStdString();
        EXPECT_FALSE(cid.isEmpty());
        EXPECT_TRUE(html["text"].toString().contains("cid:" + cid.mid(1, cid.size() - 2)))
            << html["text"].toString().toStdString();
        EXPECT_EQ(parts.at(1).toObject()["filename"], "terms.txt");
    }
    mailing.EndMailingDBSupport();
    EXPECT_EQ(subjects, QStringList({"Hello Ann", "Hello Bo"}));
}

} // namespace
