// Once the system has asked the program to end (SIGTERM, SIGINT, SIGHUP),
// nobody answers a question for the user: the box open then and every one
// asked later get the answer that changes nothing, whatever the box's
// default, and each is named with its answer. The signal is raised in the
// test process, through the program's own handler.
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"

#include "support/scriptedprompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct StyleCase
{
    const char *name;
    int style;
    int expected;
};

// Every kind of box, each with a default that would go on (Yes, OK, Retry).
const StyleCase kStyles[] = {
    {"YesNo", vbYesNo | vbQuestion, vbNo},      {"YesNoDefaultFirst", vbYesNo | vbDefaultButton1 | vbExclamation, vbNo},
    {"OKCancel", vbOKCancel, vbCancel},         {"YesNoCancel", vbYesNoCancel, vbCancel},
    {"RetryCancel", vbRetryCancel, vbCancel},   {"AbortRetryIgnore", vbAbortRetryIgnore | vbDefaultButton2, vbAbort},
    {"OKOnly", vbOKOnly | vbInformation, vbOK},
};

class PromptEnd : public ::testing::Test
{
  protected:
    PromptEnd()
    {
        setEndAnswerLog([this](const QString &said) { logged << said; });
    }
    ~PromptEnd() override { setEndAnswerLog({}); }

    // Raises the signal as the system sends it; the program's handler runs
    // onRequest on the event loop.
    static bool endRequested(
        int signal, std::function<void()> onRequest = [] {})
    {
        onTerminationRequest(std::move(onRequest));
        ::raise(signal);
        return waitUntil(terminationRequested, 30000);
    }

    QStringList logged;
};

// Asked after the signal: no box is shown and no responder is asked, not
// even a script, nor an unattended run's default.
TEST_F(PromptEnd, EveryPromptAskedAfterTheSignalGetsTheAnswerThatChangesNothing)
{
    setProgramTitle("Plenvox");
    ScriptedPrompts prompts; // fails the test on any prompt it is asked
    ASSERT_TRUE(endRequested(SIGTERM));
    for (const char *unattended : {"", "stderr"}) {
        qputenv("PLENVOX_PROMPTS", unattended);
        for (const StyleCase &c : kStyles) {
            PromptRequest request{.style = c.style};
            EXPECT_EQ(request.escapeButton(), c.expected) << c.name;
            EXPECT_EQ(MsgBox(QStringLiteral("Delete it? (%1)").arg(c.name), c.style, "Delete"), c.expected) << c.name;
        }
        EXPECT_EQ(InputBox("Name?", {}, "typed before"), std::nullopt);
        EXPECT_TRUE(OpenFileDialog("Open", "*.txt").isEmpty());
        bool shown = false;
        EXPECT_EQ(ShowModalWindow("frmSendAgainWarning", "Send again",
                                  [&] {
                                      shown = true;
                                      return PromptAnswer{.button = vbOK};
                                  })
                      .button,
                  vbCancel);
        EXPECT_FALSE(shown);
    }
    qunsetenv("PLENVOX_PROMPTS");
    EXPECT_TRUE(prompts.asked().isEmpty());

    ASSERT_EQ(logged.size(), 2 * (std::size(kStyles) + 3)) << logged.join("\n").toStdString();
    EXPECT_EQ(logged[0], "The program was asked to end (SIGTERM). Answered No, which changes nothing: "
                         "PROMPT Delete: Delete it? (YesNo)");
    EXPECT_EQ(logged[2], "The program was asked to end (SIGTERM). Answered Cancel, which changes nothing: "
                         "PROMPT Delete: Delete it? (OKCancel)");
    EXPECT_EQ(logged[std::size(kStyles)], "The program was asked to end (SIGTERM). Answered Cancel, which changes "
                                          "nothing: PROMPT Plenvox: [input] Name?");
}

class PromptOpenAtTheEnd : public PromptEnd, public ::testing::WithParamInterface<std::tuple<StyleCase, int>>
{
};

// The real box is up when the signal comes, and the end closes it as the
// main program's end closes the window in front: it answers what changes
// nothing, never its default.
TEST_P(PromptOpenAtTheEnd, TheBoxOpenWhenTheSignalComesAnswersWhatChangesNothing)
{
    const auto [c, signal] = GetParam();
    qunsetenv("PLENVOX_PROMPTS");
    setPromptResponder(nullptr);
    setProgramTitle("Plenvox");
    onTerminationRequest([] {
        if (QWidget *front = QApplication::activeModalWidget())
            front->close();
    });
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        shownText = box->text();
        ::raise(signal);
    });
    EXPECT_EQ(MsgBox("Delete the 1 message(s) ?", c.style), c.expected);
    EXPECT_EQ(shownText, "Delete the 1 message(s) ?");
    EXPECT_TRUE(terminationRequested());
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0], QStringLiteral("The program was asked to end (SIG%1). Answered %2, which changes nothing: "
                                        "PROMPT Plenvox: Delete the 1 message(s) ?")
                             .arg(sigabbrev_np(signal), c.expected == vbNo       ? "No"
                                                        : c.expected == vbCancel ? "Cancel"
                                                        : c.expected == vbAbort  ? "Abort"
                                                                                 : "OK"));
}

INSTANTIATE_TEST_SUITE_P(Styles, PromptOpenAtTheEnd,
                         ::testing::Combine(::testing::ValuesIn(kStyles), ::testing::Values(SIGTERM, SIGHUP)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_SIG" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

} // namespace
