// The system asks the main program to end (SIGTERM, SIGHUP) while the send
// window asks whether to send a message whose merge fields are invalid: the
// question is answered No, as nobody agreed to send, and nothing goes out.
#include "consolesendfixture.h"

#include "common/programend.h"
#include "common/uiservices.h"
#include "mailings/frmsendmail.h"
#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "support/storedmailing.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Parameterized by the signal number, so each test below runs once for SIGTERM and once for
// SIGHUP.
class InvalidFieldsEnd : public ConsoleSendTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(InvalidFieldsEnd, TheQuestionOpenWhenTheSignalComesSendsNothing)
{
    const int signal = GetParam();
    // The end handler is installed before the window shows, so the signal raised while the
    // question is still open reaches it.
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    logPromptsAnsweredForTheEnd();
    // The unknown <<Bogus>> field is what makes the send stop and ask the "Invalid Fields"
    // question checked below.
    StoredMailing::setMessage(QVariantMap{{"MessageText", "Hello <<FirstName>> <<Bogus>>"}});
    window->show();
    server.greet();
    server.accept(3);
    server.reply("221 bye");
    QString asked;
    // Runs when the question is shown. It records the question's title and raises the signal while
    // the question is still waiting for an answer.
    prompts.shown([&](QWidget *) {
        asked = prompts.asked().constLast().title;
        ::raise(signal);
    });
    sendFromConsole();

    EXPECT_EQ(asked, "Invalid Fields");
    EXPECT_TRUE(waitUntil([&] { return !window->isVisible(); }, 30000)) << "the program ends";
    EXPECT_TRUE(recipientsReceived(server).isEmpty()) << server.received().join(" | ").toStdString();
    // Three sent marks that stay empty show that no message was marked as sent.
    EXPECT_EQ(StoredMailing::sentMarks().values(), QStringList({"", "", ""}));
    EXPECT_EQ(results().values.value(0).toInt(), 0);
    QFile log(appFile("Errors.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // sigabbrev_np gives the name without its prefix, so SIGHUP puts "SIGHUP" into the expected
    // log line.
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains(QStringLiteral("The program was asked to end (SIG%1). Answered No, which changes "
                                             "nothing: PROMPT Invalid Fields: The following fields were found to be "
                                             "invalid in your message: ")
                                  .arg(sigabbrev_np(signal))));
    // Clears the end-answer logging turned on at the start of the test, so the tests that follow
    // run without it.
    setEndAnswerLog({});
}

// Each instance is named from its signal, for example "SIGTERM", rather than by its index.
INSTANTIATE_TEST_SUITE_P(Signals, InvalidFieldsEnd, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto &info) { return std::string("SIG") + sigabbrev_np(info.param); });

} // namespace
