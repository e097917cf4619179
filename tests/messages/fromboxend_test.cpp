// A name typed with its address into the From box ("Club
// <club@example.org>") is never stored as the sender's name, whatever
// writes the message: an end that asks nobody (a signal, the session
// manager's save) writes the rest of the message, keeps the sender's name
// the row holds and names the text in Errors.log; a close or a preview
// with the focus still in the box gives the box that leaving it gives; the
// chooser's save as keeps the name too. The text is typed with real keys.
#include "messagefixture.h"

#include "common/lastendwords.h"
#include "common/programend.h"
#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "shell/commanddispatcher.h"
#include "support/mailingfixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString Refused = QStringLiteral("Club <club@example.org>");
const QString StoredName = QStringLiteral("Club Team");

enum class Road {
    Signal,        // SIGTERM: the end closes the window, asking nobody
    SessionSave,   // the session manager asks the program to save
    ChooserSaveAs, // the chooser copies the message and writes the window
    CloseBox,      // the window's close box, the focus in the From box
    Preview,       // Message Tools > Message Preview, the focus in the From box
};

struct RoadCase
{
    const char *name;
    Road road;
};

void PrintTo(const RoadCase &c, std::ostream *out)
{
    *out << c.name;
}

class FromBoxRoads : public MessageTest, public ::testing::WithParamInterface<RoadCase>
{
  protected:
    void SetUp() override
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        MailingFixture::addMessage("Spring", {{"From", StoredName}, {"Subject", "Old subject"}});
        message = open("Spring");
        ASSERT_TRUE(message);
    }

    // Clicks the box and types its new text over the old, as a user does.
    void retype(const char *box, const QString &text)
    {
        auto *edit = message->findChild<QLineEdit *>(box);
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }));
        QTest::keyClick(window->windowHandle(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window->windowHandle(), c.toLatin1());
        ASSERT_EQ(edit->text(), text);
    }

    QString errorLog() const
    {
        QFile log(appFile("Errors.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    static QString notKept(const QString &reason, const QString &messageName)
    {
        return (reason.isEmpty() ? QString() : reason + ' ') + "The message '" + messageName + "' had the From text '" +
               Refused + "', which holds an e-mail address: it is not kept, and the message keeps its sender's name '" +
               StoredName + "'.";
    }

    frmMessageEdit *message = nullptr;
};

TEST_P(FromBoxRoads, TheRefusedTextIsNeverStored)
{
    const Road road = GetParam().road;
    ASSERT_NO_FATAL_FAILURE(retype("txSubject", "New subject"));
    ASSERT_NO_FATAL_FAILURE(retype("txtFrom", Refused));

    QString reason;
    switch (road) {
    case Road::Signal:
        onTerminationRequest(endProgramAsItsCloseBoxesDo);
        ::raise(SIGTERM);
        ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }, 30000)) << "the program ends";
        reason = terminationReason();
        break;
    case Road::SessionSave:
        reason = sessionEndReason();
        message->keepTypedWork(reason);
        break;
    case Road::ChooserSaveAs:
        ASSERT_TRUE(desk->MessageSaveAs(*message, "Spring", "Spring copy", {}, true));
        EXPECT_EQ(row("Spring copy")["From"].toString(), StoredName);
        break;
    case Road::CloseBox:
        prompts.button(vbOK);
        EXPECT_FALSE(closeWindow(message)) << "the window stays";
        break;
    case Road::Preview:
        prompts.button(vbOK);
        window->commands().click("id_MessageToolsMessagePreview");
        break;
    }

    EXPECT_EQ(row("Spring")["From"].toString(), StoredName);
    EXPECT_EQ(prompts.pending(), 0);
    const bool written = road == Road::Signal || road == Road::SessionSave || road == Road::ChooserSaveAs;
    if (written) {
        EXPECT_EQ(row("Spring")["Subject"].toString(), "New subject") << "the rest of the message is written";
        EXPECT_TRUE(prompts.messages().isEmpty()) << prompts.messages().join(" | ").toStdString();
        EXPECT_EQ(errorLog().count(notKept(reason, "Spring")), 1) << errorLog().toStdString();
    } else {
        EXPECT_EQ(row("Spring")["Subject"].toString(), "Old subject");
        ASSERT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.messages().first().startsWith("Email Addresses are not allowed in this field."));
        EXPECT_TRUE(QTest::qWaitFor([&] { return message->findChild<QLineEdit *>("txtFrom")->hasFocus(); }))
            << "the keys stay in the From box";
    }
    if (road != Road::Signal) {
        EXPECT_EQ(message->findChild<QLineEdit *>("txtFrom")->text(), Refused) << "the window still shows it";
    }
    // Only an end of the program tells the next start: the others go on.
    EXPECT_EQ(takeWordsOfTheLastEnd().size(), road == Road::Signal ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, FromBoxRoads,
                         ::testing::Values(RoadCase{"Signal", Road::Signal}, RoadCase{"SessionSave", Road::SessionSave},
                                           RoadCase{"ChooserSaveAs", Road::ChooserSaveAs},
                                           RoadCase{"CloseBox", Road::CloseBox}, RoadCase{"Preview", Road::Preview}),
                         [](const auto &info) { return std::string(info.param.name); });

// A new message whose From box holds an address when the program ends is
// kept, named after its window, with no sender's name.
TEST_F(MessageTest, ANewMessageKeptAtTheEndHasNoSendersName)
{
    frmMessageEdit *message = newMessage();
    ASSERT_TRUE(message);
    auto *from = message->findChild<QLineEdit *>("txtFrom");
    from->setFocus();
    QTest::keyClicks(from, Refused);
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    ::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }, 30000)) << "the program ends";

    const QStringList kept = rowNames();
    ASSERT_EQ(kept.size(), 1) << kept.join(" | ").toStdString();
    EXPECT_TRUE(kept[0].startsWith("Untitled Message 1 (kept ")) << kept[0].toStdString();
    EXPECT_TRUE(row(kept[0])["From"].isNull()) << row(kept[0])["From"].toString().toStdString();
    const QStringList words = takeWordsOfTheLastEnd();
    ASSERT_EQ(words.size(), 1);
    EXPECT_TRUE(words[0].contains("The message '" + kept[0] + "' had the From text '" + Refused +
                                  "', which holds an e-mail address: it is not kept, and the message keeps no "
                                  "sender's name."))
        << words[0].toStdString();
}

} // namespace
