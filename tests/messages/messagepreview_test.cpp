/*
 * Tests the message preview, through both the PreviewMessage entry point and a
 * MessagePreviewController opened directly. They cover the prompts shown when there is nothing to
 * preview, walking the addresses, merging list fields into the subject, plain text and HTML,
 * greetings and tabs by send type, agreement with what MessageComposer sends, and closing when the
 * HTML view stops answering. Each test registers lists and messages with addList and addMessage,
 * then reads the controller's public fields. Prompts are scripted: a button answer is queued
 * before any call that shows one, and messages() keeps the texts shown.
 */
#include "messagefixture.h"

#include "common/programfolders.h"
#include "engine/messagecomposer.h"
#include "engine/sendsettings.h"
#include "messages/messagepreview.h"
#include "support/mailingfixture.h"
#include "support/personalizedmessages.h"

#include "editor/dhtmledit.h"
#include "platform/timescale.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <gtest/gtest.h>

namespace {

using namespace MailingFixture;

// The Customers rows are added in the order cy, ann, bo, but the preview visits them by address:
// Ann (with title), Bo (no first name), then Cy (no title).
class PreviewTest : public MessageTest
{
  protected:
    PreviewTest()
    {
        addList("Customers", "customers.mdb",
                {{{"EAddress", "cy@z.org"}, {"FirstName", "Cy"}, {"LastName", "Moe"}},
                 {{"EAddress", "ann@x.org"}, {"Title", "Dr."}, {"FirstName", "Ann"}, {"LastName", "Lee"}},
                 {{"EAddress", "bo@y.org"}, {"Title", "Mr."}, {"LastName", "Ray"}}});
    }
};

TEST_F(PreviewTest, NothingToPreviewIsToldAndNoWindowOpens)
{
    // Empty has no rows; Gone has a row, but its file is removed right after, so its registry
    // entry points at nothing.
    addList("Empty", "empty.mdb", {});
    addList("Gone", "gone.mdb", {{{"EAddress", "a@b.org"}}});
    ASSERT_TRUE(QFile::remove(ListFolder() + "gone.mdb"));
    addMessage("Offers", {{"MessageText", "Hi"}});
    struct Case
    {
        QString list;
        QString told;
    };
    const Case cases[] = {
        {"<no list>", "Please choose a valid list."},
        {"", "Please choose a valid list."},
        {"Gone", "The addresslist 'Gone' could not be found.\r\nYou need a valid list in order to use the preview "
                 "function."},
        {"Empty", "There are no Address to preview this message with."},
    };
    // Each case queues a single OK, and pending() of zero shows it was used, so exactly one prompt
    // appeared and the preview never opened.
    for (const Case &k : cases) {
        prompts.button(vbOK);
        PreviewMessage("Offers", "Offers", k.list);
        EXPECT_EQ(prompts.messages().last(), k.told) << k.list.toStdString();
        EXPECT_EQ(prompts.pending(), 0);
    }
    // A list the registry does not hold fails the opening.
    prompts.button(vbOK);
    // Only the start of the message and the 3021 code are checked; the rest of the text is left
    // unfixed.
    PreviewMessage("Offers", "Offers", "Nowhere");
    EXPECT_TRUE(prompts.messages().last().startsWith(
        "An error has occured while initializing the preview messages screen.\r\n3021 - "))
        << prompts.messages().last().toStdString();
}

// Each entry of seen is the count, then "<" or "-" for Previous enabled, ">" or "-" for Next, then
// the To line. For example, "1 of 3 ->" is the first address with only Next enabled. Previous on
// the first address and Next on the last leave the position unchanged.
TEST_F(PreviewTest, WalksTheAddressesInAddressOrderAndStopsAtTheEnds)
{
    // UseTitle puts the title before the names, giving "Dr. Ann Lee"; a missing first name or
    // title is skipped, giving "Mr. Ray" and "Cy Moe".
    addMessage("Offers", {{"MessageText", "Hi"}, {"UseTitle", true}});
    MessagePreviewController p;
    ASSERT_TRUE(p.open("Offers", "Offers", "Customers"));
    EXPECT_EQ(p.caption, "Preview Message: Offers");
    QStringList seen;
    const auto look = [&] {
        seen << p.lblCount + (p.cmdPreviousEnabled ? " <" : " -") + (p.cmdNextEnabled ? ">" : "-") + " " + p.txtTo;
    };
    look();
    p.cmdPrevious_Click();
    look();
    p.cmdNext_Click();
    look();
    p.cmdNext_Click();
    look();
    p.cmdNext_Click();
    look();
    p.cmdPrevious_Click();
    look();
    EXPECT_EQ(seen, QStringList({"1 of 3 -> Dr. Ann Lee", "1 of 3 -> Dr. Ann Lee", "2 of 3 <> Mr. Ray",
                                 "3 of 3 <- Cy Moe", "3 of 3 <- Cy Moe", "2 of 3 <> Mr. Ray"}));

    // A single-row list leaves both walking buttons disabled.
    addList("One", "one.mdb", {{{"EAddress", "a@b.org"}}});
    MessagePreviewController one;
    ASSERT_TRUE(one.open("Offers", "Offers", "One"));
    EXPECT_EQ(one.lblCount, "1 of 1");
    EXPECT_FALSE(one.cmdPreviousEnabled);
    EXPECT_FALSE(one.cmdNextEnabled);
}

// The preview shows the page as it is sent: list data in it is text.
TEST_F(PreviewTest, MergedValuesShowInTheHtmlPageAsText)
{
    // The HTML tag is written escaped, as an HTML editor stores it, and it still merges.
    addMessage("Offers", {{"MessageText", "Hello <<FirstName>>"},
                          {"HTMLText", "<html><body><p>&lt;&lt;FirstName&gt;&gt;</p></body></html>"},
                          {"SendType", 2},
                          {"GreetingType", -1},
                          {"AddressType", 0},
                          {"GroupAddress", "Members"}});
    // The plain text takes the value as it is, while the HTML escapes it, so "<b>Ann</b> & Co"
    // becomes "&lt;b&gt;Ann&lt;/b&gt; &amp; Co".
    addList("Markup", "markup.mdb", {{{"EAddress", "a@b.org"}, {"FirstName", "<b>Ann</b> & Co"}}});
    MessagePreviewController p;
    ASSERT_TRUE(p.open("Offers", "Offers", "Markup"));
    EXPECT_EQ(p.rtfPlain, "Hello <b>Ann</b> & Co");
    EXPECT_EQ(p.htmlDocument, "<html><body><p>&lt;b&gt;Ann&lt;/b&gt; &amp; Co</p></body></html>");
}

TEST_F(PreviewTest, MergesTagsOfTheListAndKeepsOthersAsWritten)
{
    // Customers has no Company column, so <<Company>> stays as written. The HTML holds both the
    // escaped and the raw form of a tag, and both merge.
    addMessage("Offers", {{"Subject", "<<Company>> for <<FirstName>>"},
                          {"MessageText", "Hello <<FirstName>>"},
                          {"HTMLText", "<html><body><p>&lt;&lt;FirstName&gt;&gt; <<LastName>></p></body></html>"},
                          {"SendType", 2},
                          {"GreetingType", -1},
                          {"AddressType", 0},
                          {"GroupAddress", "Members"}});
    MessagePreviewController p;
    ASSERT_TRUE(p.open("Offers", "Offers", "Customers"));
    // AddressType 0 with a GroupAddress shows the group name in place of the recipient.
    EXPECT_EQ(p.txtTo, "Members");
    EXPECT_EQ(p.txtSubject, "<<Company>> for Ann");
    EXPECT_EQ(p.rtfPlain, "Hello Ann");
    EXPECT_EQ(p.htmlDocument, "<html><body><p>Ann Lee</p></body></html>");
    p.cmdNext_Click(); // no first name: Null adds nothing
    EXPECT_EQ(p.rtfPlain, "Hello ");

    // The extra column argument gives Firms a Company column, so the same subject now merges it.
    // The row has no first name, which leaves "Acme for ".
    addList("Firms", "firms.mdb", {{{"EAddress", "a@b.org"}, {"Company", "Acme"}}}, {"Company"});
    MessagePreviewController firms;
    ASSERT_TRUE(firms.open("Offers", "Offers", "Firms"));
    EXPECT_EQ(firms.txtSubject, "Acme for ");
}

TEST_F(PreviewTest, GreetingAndTabsFollowTheMessage)
{
    // GreetingType 0 uses GroupGreeting. The plain text puts it on a line before the text. The
    // HTML greeting fills {Salutation} with it and {Prefix} with nothing, then adds <br> and the
    // body's inner content.
    addMessage("Group", {{"MessageText", "Text"},
                         {"HTMLText", "<html><body>Body</body></html>"},
                         {"SendType", 2},
                         {"GreetingType", 0},
                         {"GroupGreeting", "Dear Friends"},
                         {"HTMLGreeting", "<html><body><b>{Prefix}</b><i>{Salutation}</i></body></html>"}});
    MessagePreviewController group;
    ASSERT_TRUE(group.open("Group", "Group", "Customers"));
    EXPECT_EQ(group.rtfPlain, "Dear Friends\r\nText");
    EXPECT_EQ(group.htmlDocument.toStdString(), "<html><body><b></b><i>Dear Friends</i><br>Body</body></html>");

    struct Case
    {
        int sendType;
        bool plain, html;
        MessagePreviewController::Tab shown;
    };
    // SendType 0 enables only the plain tab, 1 only the HTML tab, which is then shown, and 2 both,
    // showing the plain one.
    for (const Case &k : {Case{0, true, false, MessagePreviewController::PlainTab},
                          Case{1, false, true, MessagePreviewController::HtmlTab},
                          Case{2, true, true, MessagePreviewController::PlainTab}}) {
        const QString name = "Type" + QString::number(k.sendType);
        addMessage(name, {{"MessageText", "Text"}, {"SendType", k.sendType}});
        MessagePreviewController p;
        ASSERT_TRUE(p.open(name, name, "Customers"));
        EXPECT_EQ(p.plainTabEnabled, k.plain) << k.sendType;
        EXPECT_EQ(p.htmlTabEnabled, k.html) << k.sendType;
        EXPECT_EQ(p.shownTab, k.shown) << k.sendType;
        EXPECT_EQ(p.rtfPlain, "Text"); // greeting off
    }
}

// The part of a composed message between the line after a content type and
// the given end.
QString part(const QString &message, const QString &type, const QString &end)
{
    const QString head = "Content-Type: " + type + "\r\n\r\n";
    // from is the index just past the blank line after the header. If end is absent, indexOf gives
    // -1, the length goes negative, and QString::mid returns the rest of the message.
    const qsizetype from = message.indexOf(head) + head.size();
    return message.mid(from, message.indexOf(end, from) - from);
}

// The preview shows each address the text and HTML a mailing sends it.
TEST_F(PreviewTest, ShowsWhatTheEngineSendsForEachAddress)
{
    // Width 0 and width 24 are each run through both the preview and the composer, so wrapping
    // must match in both.
    for (const int width : {0, 24}) {
        // Set before open so the preview wraps the same way as the composer configured below.
        state.settings.WordWrapSize = width;
        const QString name = "Offers" + QString::number(width);
        addMessage(name, {{"Subject", "For <<FirstName>>"},
                          {"MessageText", "Our offers for <<LastName>> this spring\nand summer."},
                          {"HTMLText", "<html><body><p>Offers for &lt;&lt;LastName&gt;&gt;</p></body></html>"},
                          {"SendType", 2},
                          {"GreetingType", 1},
                          {"AddressType", 1},
                          {"UseTitle", true},
                          {"GenericName", "Friend"}});
        MessagePreviewController p;
        ASSERT_TRUE(p.open(name, name, "Customers"));
        // Copies the stored message row into a FieldRecord, the form messageContentFromRow takes.
        const FieldRecord message = [&] {
            FieldRecord r;
            const QVariantMap values = row(name);
            for (auto it = values.begin(); it != values.end(); ++it)
                r.append(it.key(), it.value());
            return r;
        }();
        SendSettings settings;
        settings.WordWrapSize = width;
        MessageComposer composer;
        ASSERT_EQ(composer.prepare({"news@shop.example", "", "", ""}, messageContentFromRow(message),
                                   {"EAddress", "Title", "FirstName", "LastName"}, settings,
                                   QDateTime::currentDateTime()),
                  MessageComposer::Start::Ready);
        // Listed in the preview's address order, because each pass ends with cmdNext_Click to keep
        // the two in step.
        const QVector<QVariantMap> recipients = {
            {{"EAddress", "ann@x.org"}, {"Title", "Dr."}, {"FirstName", "Ann"}, {"LastName", "Lee"}},
            {{"EAddress", "bo@y.org"}, {"Title", "Mr."}, {"LastName", "Ray"}},
            {{"EAddress", "cy@z.org"}, {"FirstName", "Cy"}, {"LastName", "Moe"}}};
        for (const QVariantMap &values : recipients) {
            FieldRecord recipient;
            for (const char *column : {"EAddress", "Title", "FirstName", "LastName"})
                recipient.append(column, values.value(column));
            const QString sent = wholeText(composer.personalizedMessage(recipient, p.txtTo));
            // Either form is accepted: a quoted name before the address, or the To text alone.
            EXPECT_TRUE(sent.contains("To: \"" + p.txtTo + "\" <" + values["EAddress"].toString() + ">") ||
                        sent.contains("To: " + p.txtTo))
                << sent.toStdString();
            EXPECT_TRUE(sent.contains("Subject: " + p.txtSubject + "\r\n")) << p.txtSubject.toStdString();
            // The plain part ends before a blank line and the alternative boundary, and the HTML
            // part ends before the closing boundary.
            EXPECT_EQ(part(sent, "text/plain", "\r\n\r\n\r\n--QVXAlternativeMessage").toStdString(),
                      p.rtfPlain.toStdString())
                << width;
            EXPECT_EQ(part(sent, "text/html", "\r\n--QVXAlternativeMessage--").toStdString(),
                      p.htmlDocument.toStdString());
            p.cmdNext_Click();
        }
    }
}

// Shows the preview for real and works it by the test's hand.
class PreviewHand : public ScriptedPrompts
{
  public:
    // Called with the preview window once it is on screen; it must be set before the preview
    // opens.
    std::function<void(QWidget *)> hand;
    PromptAnswer answer(const PromptRequest &request) override
    {
        if (request.kind != PromptKind::Window || request.text != "frmMessagePreview")
            return ScriptedPrompts::answer(request);
        // The zero-delay timer fires only once showWindow's event loop runs, so activeModalWidget
        // is then the preview.
        QTimer::singleShot(0, [this] { hand(QApplication::activeModalWidget()); });
        return request.showWindow();
    }
};

// An address the HTML view cannot take is told, and the preview closes
// rather than go on showing the address before it.
TEST_F(PreviewTest, AnAddressThatCannotBeShownClosesThePreview)
{
    // The same tag in plain and HTML lets the test read "Hi Ann" from the HTML view for the first
    // address.
    addMessage("Offers", {{"MessageText", "Hi <<FirstName>>"},
                          {"HTMLText", "<html><body>Hi <<FirstName>></body></html>"},
                          {"SendType", 2}});
    PreviewHand preview;
    preview.button(vbOK);
    // Stays true only if the fallback timer below never fires.
    bool closedByItself = true;
    preview.hand = [&closedByItself](QWidget *window) {
        ASSERT_TRUE(window);
        auto *view = window->findChild<DHTMLEdit *>("HTMLView");
        EXPECT_EQ(view->bodyInnerText(), "Hi Ann");
        // The page is busy for longer than the view waits.
        view->page()->runJavaScript("{ const end = Date.now() + 300; while (Date.now() < end) {} }",
                                    QWebEngineScript::ApplicationWorld);
        // The tiny scale is in force only while the click is handled, and is restored before the
        // fallback timer is set.
        setTimeScale(0.0001);
        QTest::mouseClick(window->findChild<QPushButton *>("cmdNext"), Qt::LeftButton);
        setTimeScale(1);
        // The timer uses the window as its context, so it is dropped if the preview closes and its
        // window is destroyed first. Otherwise it closes the window after three seconds and
        // records that the preview did not close itself.
        QTimer::singleShot(3000, window, [window, &closedByItself] {
            closedByItself = false;
            window->close();
        });
    };
    // The checks below read closedByItself and the prompt list after this call returns.
    PreviewMessage("Offers", "Offers", "Customers");
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(preview.messages(), QStringList({"An error has occured while displaying the current message.\r\n440 - "
                                               "The editing pane did not answer."}));
}

} // namespace
