// The system ends the main program (SIGTERM, SIGINT, SIGHUP) while message
// windows are open: nobody is there to answer the save question, the
// program ends, and nothing the user typed is lost. The signal is raised in
// the test process, whose handler is the program's.
#include "messagefixture.h"

#include "common/stores/messagestore.h"
#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "shell/opendeletechooser.h"
#include "shell/programend.h"
#include "support/mailingfixture.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

enum class Open {
    TypedNewMessage,      // a new message the user typed into
    TypedNewMessageAsked, // the same, its save chooser up when the signal comes
    EmptyNewMessage,
    ChangedNamedMessage,
};

struct EndCase
{
    const char *name;
    Open open;
};

const EndCase kCases[] = {{"TypedNewMessage", Open::TypedNewMessage},
                          {"TypedNewMessageWithTheSaveChooserUp", Open::TypedNewMessageAsked},
                          {"EmptyNewMessage", Open::EmptyNewMessage},
                          {"ChangedNamedMessage", Open::ChangedNamedMessage}};

class MessageEnd : public MessageTest, public ::testing::WithParamInterface<std::tuple<EndCase, int>>
{
  protected:
    static void typeSubject(frmMessageEdit &message, const QString &text)
    {
        auto *subject = message.findChild<QLineEdit *>("txSubject");
        subject->setFocus();
        subject->selectAll();
        QTest::keyClicks(subject, text);
    }
    QString errorLog() const
    {
        QFile log(appFile("Errors.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
};

TEST_P(MessageEnd, TheProgramEndsAndKeepsWhatWasTyped)
{
    const auto [endCase, signal] = GetParam();
    const QString reason = QStringLiteral("The program was asked to end (SIG%1).").arg(sigabbrev_np(signal));
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    MailingFixture::addMessage("Named", {{"Subject", "old"}});
    frmMessageEdit *message = endCase.open == Open::ChangedNamedMessage ? open("Named") : newMessage();
    ASSERT_TRUE(message);
    if (endCase.open != Open::EmptyNewMessage)
        typeSubject(*message, "Typed subject");

    if (endCase.open == Open::TypedNewMessageAsked) {
        // The real chooser, as the user's click on Close brings it.
        desk->setChooser([](MessageDesk &, int operation, bool reopen, frmMessageEdit *asking) {
            return ::OpenSaveDelete(int(ObjectKind::Message), operation, reopen, asking);
        });
        prompts.shown([signal](QWidget *) { ::raise(signal); });
        QTest::mouseClick(message->findChild<QPushButton *>("cmdExit"), Qt::LeftButton);
    } else {
        ::raise(signal);
    }
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }, 30000)) << "the program ends";

    EXPECT_EQ(prompts.pending(), 0);
    QStringList names = rowNames();
    names.sort();
    switch (endCase.open) {
    case Open::TypedNewMessage:
    case Open::TypedNewMessageAsked: {
        ASSERT_EQ(names.size(), 2) << names.join(" | ").toStdString();
        const QString kept = names[1];
        EXPECT_TRUE(kept.startsWith("Untitled Message 1 (kept ")) << kept.toStdString();
        EXPECT_EQ(row(kept)["Subject"], "Typed subject");
        EXPECT_EQ(row(kept)["MessageDescription"], reason);
        EXPECT_TRUE(MessageStore().namedMessages().contains(kept)) << "the message lists show it";
        EXPECT_TRUE(errorLog().contains(reason + " The message 'Untitled Message 1' had not been saved: it is kept "
                                                 "as the message '" +
                                        kept + "'"))
            << errorLog().toStdString();
        break;
    }
    case Open::EmptyNewMessage:
        EXPECT_EQ(names, QStringList{"Named"}) << "no empty row is left";
        EXPECT_EQ(row("Named")["Subject"], "old");
        break;
    case Open::ChangedNamedMessage:
        EXPECT_EQ(names, QStringList{"Named"});
        EXPECT_EQ(row("Named")["Subject"], "Typed subject");
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, MessageEnd, ::testing::Combine(::testing::ValuesIn(kCases),
                                                                  ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_SIG" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

} // namespace
