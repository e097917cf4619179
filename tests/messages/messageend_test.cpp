// The system ends the main program (SIGTERM, SIGINT, SIGHUP) while message
// windows are open: nobody is there to answer the save question, the
// program ends, and nothing the user typed is lost. The signal is raised in
// the test process, whose handler is the program's.
#include "messagefixture.h"

#include "common/programend.h"
#include "common/stores/messagestore.h"
#include "platform/apppath.h"
#include "platform/terminationsignal.h"
#include "platform/timescale.h"
#include "shell/opendeletechooser.h"
#include "support/mailingfixture.h"
#include "support/typeahead.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

// The signal comes while Ctrl+N builds its window, the window letting the
// loop run as its editor starts.
class MessageEndWhileOpening : public MessageTest
{
  protected:
    void SetUp() override
    {
        onTerminationRequest(endProgramAsItsCloseBoxesDo);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

// Raises a signal the first time the work of a key lets the loop run.
class SignalWhileBusy : public QObject
{
  public:
    SignalWhileBusy(const QKeySequence &keys, int signal)
        : m_keys(keys)
        , m_signal(signal)
    {
        qApp->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent *>(event)->key() == m_keys) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { ::raise(m_signal); });
        }
        return false;
    }

  private:
    QKeySequence m_keys;
    int m_signal;
};

// Ctrl+N and the subject typed at once, the signal coming while the window
// is being built: the window is built whole before the end closes it, and
// the subject typed into it is kept.
TEST_F(MessageEndWhileOpening, ASignalWhileTheWindowIsBuiltKeepsWhatWasTyped)
{
    TypedWhileBusy typing(window->windowHandle(), QKeySequence("Ctrl+N"), "sub7");
    SignalWhileBusy signalling(QKeySequence("Ctrl+N"), SIGTERM);
    QTest::keyClick(window->windowHandle(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }, 60000)) << "the program ends";

    const QStringList names = rowNames();
    ASSERT_EQ(names.size(), 1) << names.join(" | ").toStdString();
    EXPECT_TRUE(names[0].startsWith("Untitled Message 1 (kept ")) << names[0].toStdString();
    EXPECT_EQ(row(names[0])["Subject"], "sub7");
    EXPECT_TRUE(desk->windows().isEmpty());
}

// A command that comes once the end has begun (a Ctrl+N or an Open queued
// behind the signal) builds no window: nobody is there, and the end would
// find it half built.
TEST_F(MessageEndWhileOpening, NoWindowIsBuiltOnceTheEndHasBegun)
{
    MailingFixture::addMessage("Named", {{"Subject", "old"}});
    ::raise(SIGTERM);
    ASSERT_TRUE(waitUntil([] { return terminationRequested(); }, 30000));

    EXPECT_EQ(desk->newMessage(), nullptr);
    EXPECT_FALSE(desk->OpenMessage("Named"));
    EXPECT_TRUE(desk->windows().isEmpty());
    EXPECT_EQ(rowNames(), QStringList{"Named"});
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }, 30000)) << "the program ends";
}

} // namespace
