// A first start that the system asks to end (SIGTERM, SIGHUP) with "create
// sample data?" on the screen, or just before it is asked: the question is
// answered No and named in Errors.log, no sample data is made, the user's
// own sample list file is left as it is, and the start goes on to an end
// without a window left open. The start runs as main() runs it.
#include "app/mainprogram.h"

#include "common/programend.h"
#include "common/programfolders.h"
#include "common/uiservices.h"
#include "mailings/mailevent.h"
#include "platform/apppath.h"
#include "platform/db/database.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "shell/instancelock.h"
#include "shell/programstate.h"
#include "shell/startup.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

enum class When {
    Open,   // the question is on the screen when the signal comes
    Before, // the signal came before the question was asked
};

class SignalFirstStart : public HomeTest, public ::testing::WithParamInterface<std::tuple<When, int>>
{
  protected:
    SignalFirstStart()
    {
        setProgramState(&state);
        logPromptsAnsweredForTheEnd(); // as main() does
    }
    ~SignalFirstStart() override
    {
        setEndAnswerLog({});
        setProgramState(nullptr);
    }

    QString errorLog() const
    {
        QFile log(home.file(QStringLiteral("Errors.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    ProgramState state;
    ScriptedPrompts prompts;
};

TEST_P(SignalFirstStart, NoSampleDataAndTheProgramEnds)
{
    const auto [when, signal] = GetParam();
    // The user's own file under the sample list's name.
    const QByteArray own("the user's own sample list");
    home.write(QStringLiteral("AddressLists/Sample - Formal Letter.mdb"), own);
    onTerminationRequest(endProgramAsItsCloseBoxesDo);
    if (when == When::Open) {
        prompts.shown([signal](QWidget *) { ::raise(signal); });
    } else {
        // No loop runs yet: the request waits until the question's box reads
        // it, as a signal early in the start does.
        ::raise(signal);
        prompts.shown([](QWidget *) {});
    }

    InstanceLock lock;
    ASSERT_EQ(PrepareProgram(state, lock, EnsureDefaultMailEventProfile), std::nullopt);
    MainProgram program;
    ShowMainWindowAndCheck(program.window(), state, {});
    // The end stops the loop, started now or before.
    QTimer::singleShot(0, [] {
        if (!terminationRequested())
            ADD_FAILURE() << "the signal was never read";
    });
    if (program.window().isVisible())
        runProgramLoop();

    EXPECT_TRUE(terminationRequested());
    EXPECT_FALSE(program.window().isVisible());
    EXPECT_EQ(prompts.pending(), 0);
    Database db = Database::openToRead(SystemDatabasePath());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Plenvox")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM List")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Message")).toInt(), 0);
    EXPECT_EQ(readFileBytes(home.file(QStringLiteral("AddressLists/Sample - Formal Letter.mdb"))), own);
    const QString said = QStringLiteral("The program was asked to end (SIG%1). Answered No, which changes nothing: ")
                             .arg(sigabbrev_np(signal));
    const qsizetype at = errorLog().indexOf(said);
    ASSERT_GE(at, 0) << errorLog().toStdString();
    EXPECT_TRUE(errorLog().mid(at, said.size() + 400).contains("would you like it to create sample data"))
        << errorLog().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalFirstStart,
                         ::testing::Combine(::testing::Values(When::Open, When::Before),
                                            ::testing::Values(SIGTERM, SIGHUP)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param) == When::Open ? "Open" : "Before") + "_SIG" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

} // namespace
