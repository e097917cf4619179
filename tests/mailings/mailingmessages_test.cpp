#include "mailings/mailevent.h"

#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "engine/messagecomposer.h"

#include "common/programfolders.h"
#include "support/mailingfixture.h"
#include "support/mimeparse.h"
#include "support/personalizedmessages.h"
#include "support/testhome.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

using namespace MailingFixture;

// A mailing stored as the program stores it, selected by its delivery
// options and built message by message as the send session does.
class MailingMessagesTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        setEngineHost(mainProgramEngineHost());
        makeSystemDatabase();
        home.write("Attach/logo.png", QByteArrayLiteral("\x89PNG\r\n\x1a\n") + QByteArray(2040, 'p'));
        home.write("Attach/terms.txt", "terms\r\n");
        addList("Customers", "customers.mdb",
                {{{"EAddress", "cy@z.org"}, {"FirstName", "Cy"}, {"LastName", "Cole"}, {"Sent", "Done"}},
                 {{"EAddress", "ann@x.org"}, {"FirstName", "Ann"}, {"LastName", "Lee"}},
                 {{"EAddress", "bo@y.org"}, {"FirstName", "Bo"}, {"LastName", QVariant()}},
                 {{"EAddress", "not an address"}, {"FirstName", "Nil"}}});
        addMessage("Spring", QVariantMap{{"Subject", "Spring news for <<FirstName>>"},
                                         {"MessageText", "See <<LastName>> offers.\nBye"},
                                         {"HTMLText", QString("<html><body text=\"#000000\"><p>Offer</p><img src=\"" +
                                                              home.file("Attach/logo.png") + "\"></body></html>")},
                                         {"Attachments", home.file("Attach/terms.txt")},
                                         {"SendType", 2},
                                         {"GreetingType", 1},
                                         {"HTMLGreeting",
                                          "<html><body bgcolor=white><b>{Prefix}</b>{Salutation}</body></html>"}});
        ProfileFormValues options;
        options.txtPVProfile = "Not yet sent";
        options.txtFromField = "news@shop.example";
        options.optBlockSendToN = true;
        options.txtBlockSendNumber = "10";
        options.chkWhoAreNotFlagged = true;
        options.txtSentFlagToCheck = "Done";
        options.chkSentFlag = true;
        options.txtSentFlag = "Done";
        options.txtTimedBlockSize = options.txtTimeIncr = options.txtMsgDelay = "0";
        ASSERT_NO_THROW(MailEvent::storeMEP(options));
    }
};

TEST_F(MailingMessagesTest, EachSelectedRecipientGetsItsOwnParsableMessage)
{
    MailEvent options;
    options.GetMEPFromDB("Not yet sent");
    clsListMgr mailing;
    ASSERT_TRUE(openMailing(mailing, "Customers", "Spring", "Not yet sent", options));

    MessageComposer composer;
    const MessageContent content = messageContentFromRow(mailing.CurMessageRS());
    ASSERT_EQ(prepareComposer(composer, mailing, options, content), MessageComposer::Start::Ready);
    ASSERT_TRUE(composer.invalidFields().isEmpty());
    ASSERT_TRUE(composer.personalizedMode());

    QStringList toHeaders;
    QStringList subjects;
    forEachPersonalizedMessage(mailing, composer, content.greeting, [&](const PersonalizedMessage &message) {
        const QJsonObject parsed = parseWithPythonEmail(wholeText(message.composed).toLatin1());
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
        toHeaders.append(parsed["headers"].toObject()["To"].toArray().at(0).toString());
        subjects.append(parsed["headers"].toObject()["Subject"].toArray().at(0).toString());
        const QJsonObject body = parsed["body"].toObject();
        const QJsonObject alternative = body["parts"].toArray().at(0).toObject();
        const QJsonObject related = alternative["parts"].toArray().at(1).toObject();
        const QString html = related["parts"].toArray().at(0).toObject()["text"].toString();
        const QString cid = related["parts"].toArray().at(1).toObject()["cid"].toString();
        EXPECT_TRUE(html.contains("<body text=\"#000000\"><b>Dear</b> " + message.name + ",\n<br><p>Offer</p>"))
            << html.toStdString();
        EXPECT_TRUE(html.contains("src=cid:" + cid.mid(1, cid.size() - 2)));
        EXPECT_EQ(body["parts"].toArray().at(1).toObject()["filename"], "terms.txt");
        QString marked = "<" + message.address + ">";
        mailing.UpdateSuccessfulSentFlag(marked);
    });
    mailing.EndMailingDBSupport();
    EXPECT_EQ(toHeaders, QStringList({"Ann Lee <ann@x.org>", "Bo <bo@y.org>"}));
    EXPECT_EQ(subjects, QStringList({"Spring news for Ann", "Spring news for Bo"}));

    // The marks hold: the next run of the same options finds only the invalid row.
    clsListMgr again;
    ASSERT_TRUE(openMailing(again, "Customers", "Spring", "Not yet sent", options));
    EXPECT_EQ(again.selection(), QStringList({"not an address"}));
}

} // namespace
