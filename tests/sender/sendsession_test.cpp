// Whole mailings of the unattended sender against the scripted mail server:
// counts, sent marks, send log and the send window's lines.
#include "sentmessage.h"
#include "support/mimeparse.h"
#include "support/storedmailing.h"
#include "support/testhome.h"

#include "mailings/frmsendmail.h"

#include "engine/enginehost.h"
#include "engine/headerblock.h"
#include "engine/sendsettings.h"
#include "mailings/engineprompts.h"
#include "mailings/mailingsendsetup.h"
#include "sender/clsmain.h"

#include "common/programfolders.h"
#include "common/settingssection.h"
#include "common/stores/errortablestore.h"
#include "common/stores/mailingstore.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"

#include "platform/apppath.h"
#include "platform/conversions.h"
#include "platform/descriptorreserve.h"
#include "platform/timescale.h"
#include "support/scriptedprompts.h"
#include "support/scriptedserver.h"
#include "support/walcalls.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QMimeDatabase>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QElapsedTimer>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <optional>
#include <memory>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// While a test counts them: the exclusive locks taken on files (the send log
// takes one for each write) and the descriptors copied (the engine's check
// for a spare one copies one).
std::atomic<bool> countingCalls = false;
std::atomic<int> exclusiveLocks = 0;
std::atomic<int> descriptorCopies = 0;

} // namespace

// Ahead of the C library's: count, then ask it.
extern "C" int flock(int fd, int operation)
{
    static const auto real = reinterpret_cast<int (*)(int, int)>(dlsym(RTLD_NEXT, "flock"));
    if (countingCalls && (operation & LOCK_EX))
        ++exclusiveLocks;
    return real(fd, operation);
}

extern "C" int fcntl(int fd, int cmd, ...)
{
    static const auto real = reinterpret_cast<int (*)(int, int, ...)>(dlsym(RTLD_NEXT, "fcntl"));
    va_list args;
    va_start(args, cmd);
    void *argument = va_arg(args, void *);
    va_end(args);
    if (countingCalls && cmd == F_DUPFD_CLOEXEC)
        ++descriptorCopies;
    return real(fd, cmd, argument);
}

namespace {

const QString Sender = QStringLiteral("news@example.com");

// The server's replies to one group message: the sender, each recipient
// (true: accepted) and, when one was accepted, DATA and the body; a block
// with no recipient left gets a reset instead.
void groupMessage(ScriptedServer &server, const QList<bool> &recipients)
{
    server.reply("250 sender ok");
    for (bool accepted : recipients)
        server.reply(accepted ? "250 recipient ok" : "550 no such user");
    if (recipients.contains(true))
        server.reply("354 go ahead").reply("250 queued");
    else
        server.reply("250 reset");
}

// Sends the stored message as one message per block of blockSize recipients.
void useGroupMode(int blockSize)
{
    StoredMailing::setMessage(
        {{"MessageText", "Hello all\r\n"}, {"Subject", "News"}, {"AddressType", 0}, {"GroupAddress", "Members"}});
    StoredMailing::setSetting("GroupMailBlockSize", QString::number(blockSize));
}

// The addresses the server was asked to take, as written in the list
// (RCPT TO in any of its forms).
QStringList offeredTo(const ScriptedServer &server)
{
    QStringList addresses;
    for (QString line : server.received().filter("RCPT TO:"))
        addresses << line.remove("RCPT TO:").trimmed().remove('<').remove('>');
    return addresses;
}

// A send-log line naming an address, bracketed or not.
bool logNames(const QString &log, const QString &text, const QString &address)
{
    return log.contains(text + address + "\r\n") || log.contains(text + "<" + address + ">\r\n");
}

// The addresses that carry a sent mark.
QStringList markedAddresses()
{
    QStringList marked;
    const auto marks = StoredMailing::sentMarks();
    for (auto it = marks.cbegin(); it != marks.cend(); ++it) {
        if (!it.value().isEmpty())
            marked << it.key();
    }
    return marked;
}

// The message bodies the server received, in order.
QStringList receivedBodies(const ScriptedServer &server)
{
    QStringList bodies;
    const QStringList received = server.received();
    for (qsizetype i = 1; i < received.size(); ++i) {
        if (received[i - 1].compare("DATA", Qt::CaseInsensitive) == 0)
            bodies << received[i];
    }
    return bodies;
}

// The server's replies to blocks of recipients, each accepted whole.
void acceptBlocks(ScriptedServer &server, int recipients, int blockSize)
{
    for (int first = 0; first < recipients; first += blockSize)
        groupMessage(server, QList<bool>(std::min(blockSize, recipients - first), true));
}

class SendSessionTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        setTimeScale(0.01);
        setEngineHost(unattendedSenderEngineHost(4, 1, 0));
        bindEnginePrompts();
        mailingNumber = StoredMailing::create(StoredMailing::recipients(3));
        StoredMailing::useServer(server.port());
    }

    void TearDown() override
    {
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setTimeScale(1.0);
    }

    // Starts the stored mailing as the unattended sender does.
    void start()
    {
        ASSERT_TRUE(sender.SendMail(mailingNumber, home.path()));
        window = sender.sendWindow();
        ASSERT_TRUE(window);
    }

    bool waitForStop(int limitMs = 10000)
    {
        return waitUntil([this] { return !window || window->controller().sendState() == SEND_STOPPED; }, limitMs);
    }

    void run()
    {
        start();
        ASSERT_TRUE(waitForStop());
    }

    QStringList windowLines() const
    {
        QStringList lines;
        const MailingLines *list = window->controller().lstMailing();
        for (int row = 0; row < list->lineCount(); ++row) {
            const MailingLines::Line &line = list->line(row);
            lines << (line.picture.isEmpty() ? QString() : line.picture + QStringLiteral(" ")) + line.text;
        }
        return lines;
    }

    SendEngine *engine() const { return window->controller().SMTP1(); }

    // The window's counts as it shows them, each with its caption.
    QStringList countCaptions() const
    {
        QStringList shown;
        for (const char *name : {"lblMsgCount", "lblFailedCount"}) {
            auto *count = window->findChild<QLabel *>(name);
            for (const QFormLayout *form : window->findChildren<QFormLayout *>()) {
                if (const auto *caption = qobject_cast<QLabel *>(form->labelForField(count)))
                    shown << caption->text() + " " + count->text();
            }
        }
        return shown;
    }

    // Pauses the mailing once its first message is counted and, delayMs
    // later, does next.
    void pauseAfterFirstMessage(int delayMs, std::function<void()> next)
    {
        auto paused = std::make_shared<bool>(false);
        QObject::connect(engine(), &SendEngine::CounterUpdate, window, [=, this] {
            if (*paused)
                return;
            *paused = true;
            window->controller().cmdSend(1);
            QTimer::singleShot(delayMs, window, next);
        });
    }

    // A fresh mailing of three, no send log and no failed attempt, sent to
    // local, which takes the first message and then gives these replies.
    void afterOneMessageOfThree(ScriptedServer &local, const QStringList &replies)
    {
        StoredMailing::writeList(StoredMailing::recipients(3));
        StoredMailing::useServer(local.port());
        QFile::remove(home.file("sendlog.log"));
        OpenSystemDatabase().execute("DELETE FROM ErrorTable");
        local.greet();
        local.accept(1);
        for (const QString &reply : replies)
            local.reply(reply);
    }

    // Installed for every test: a prompt nobody expected fails the test at once.
    ScriptedPrompts prompts;
    ScriptedServer server;
    qint32 mailingNumber = 0;
    clsMain sender;
    QPointer<frmSendMail> window;
};

} // namespace

TEST_F(SendSessionTest, SendsEveryAddressMarksItAndLogsTheMailing)
{
    server.greet();
    server.accept(3);
    server.reply("221 bye");
    run();

    EXPECT_EQ(window->controller().msgCount(), "3");
    EXPECT_EQ(window->controller().failedCount(), "0");
    EXPECT_EQ(StoredMailing::sentMarks(), (QMap<QString, QString>{{"r000@example.com", "SentNov5"},
                                                                  {"r001@example.com", "SentNov5"},
                                                                  {"r002@example.com", "SentNov5"}}));
    const QStringList lines = windowLines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(0, 4), (QStringList{"Ok To: <r000@example.com>", "Ok To: <r001@example.com>",
                                            "Ok To: <r002@example.com>", "Mailing Complete. Send QUIT to Server."}));
    EXPECT_TRUE(lines.contains("Total Sent:        3"));
    EXPECT_TRUE(lines.contains("Total Passed:      3"));

    ASSERT_TRUE(server.waitForReceived(1 + 3 * 4 + 1));
    const QStringList received = server.received();
    EXPECT_EQ(received[0], "HELO example.com");
    EXPECT_EQ(received[1], "MAIL FROM:<news@example.com>");
    EXPECT_EQ(received[2], "RCPT TO:<r000@example.com>");
    EXPECT_TRUE(received[4].contains("To: \"First000 Last000\" <r000@example.com>")) << received[4].toStdString();
    EXPECT_TRUE(received[4].contains("Hello First000,\r\nour store in Leeds opens soon.")) << received[4].toStdString();
    EXPECT_TRUE(received[4].contains("Subject: News for First000"));
    EXPECT_EQ(received.last(), "QUIT");

    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("*** MAILING STARTS HERE \r\n"));
    EXPECT_TRUE(log.contains("*** Group:             News\r\n"));
    EXPECT_TRUE(log.contains("*** Delivery Options:  Weekly\r\n"));
    EXPECT_TRUE(log.contains("Opening Addresslist...\r\n"));
    EXPECT_TRUE(log.contains("C: CNCT\r\nS: 220 test ready\r\n"));
    EXPECT_TRUE(log.contains("C: RCPT TO:<r001@example.com>\r\nS: 250 recipient ok\r\n"));
    EXPECT_TRUE(log.contains("C: <CrLf>.<CrLf>\r\nS: 250 queued\r\n"));
    EXPECT_EQ(log.count("Ready for Send\r\n"), 4);
    EXPECT_TRUE(log.contains("Mailing Complete...Sending QUIT\r\n"));
    EXPECT_TRUE(log.contains("*** Total Passed:      3\r\n"));
    EXPECT_TRUE(log.contains("*** MAILING ENDS HERE \r\n"));
}

// A message's lines reach the send log while the next recipient is
// answered: a server slow to answer it holds back none of them, and the
// message under way is not logged before it is through.
TEST_F(SendSessionTest, AMessagesLinesAreLoggedWhileTheNextRecipientIsAnswered)
{
    setTimeScale(0.2); // the reply time-out of 30 s runs in 6 s, far above the wait for the log
    server.greet();
    server.accept(1);
    server.reply("250 sender ok").replyWhenReleased("250 recipient ok").reply("354 go ahead").reply("250 queued");
    server.accept(1);
    server.reply("221 bye");
    start();

    ASSERT_TRUE(server.waitForReceived(1 + 4 + 2)); // the second RCPT TO
    const QString firstMessage = "C: RCPT TO:<r000@example.com>\r\nS: 250 recipient ok\r\nC: DATA\r\nS: 354 go ahead\r\n"
                                 "C: <CrLf>.<CrLf>\r\nS: 250 queued\r\n";
    EXPECT_TRUE(waitUntil([&] { return StoredMailing::sendLog().contains(firstMessage); }, 10000))
        << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(StoredMailing::sendLog().count("Ready for Send\r\n"), 1); // the second message is held
    server.release();
    ASSERT_TRUE(waitForStop());
    EXPECT_EQ(window->controller().msgCount(), "3");
}

// A run asks the system for little beyond its conversation: its log is
// written, and a spare descriptor asked for, a few times a second (a tick of
// the engine's 50 ms clock), not for each of a fast server's thousands of
// messages a second.
TEST_F(SendSessionTest, AFastRunWritesItsLogAndChecksItsDescriptorsAFewTimesASecond)
{
    setTimeScale(1.0); // a busy machine's slow reply is no time-out here
    constexpr int Messages = 200;
    StoredMailing::writeList(StoredMailing::recipients(Messages));
    server.greet();
    server.accept(Messages);
    server.reply("221 bye");
    QElapsedTimer elapsed;
    elapsed.start();
    countingCalls = true;
    run();
    countingCalls = false;
    // Each tick at most once, beside the start's and the end's writes (the
    // log's, the run's file) and the descriptors set aside at the start.
    const qint64 ticks = elapsed.elapsed() / 45 + 1;
    EXPECT_LE(exclusiveLocks, ticks + 20) << "in " << elapsed.elapsed() << " ms";
    EXPECT_LE(descriptorCopies, ticks + DescriptorReserve::Size) << "in " << elapsed.elapsed() << " ms";
    EXPECT_EQ(StoredMailing::sendLog().count("Ready for Send\r\n"), Messages + 1);
    EXPECT_TRUE(StoredMailing::sendLog().contains("*** Total Passed:      200\r\n"));
}

TEST_F(SendSessionTest, RefusedRecipientsAreCountedAndNotMarked)
{
    server.greet();
    server.accept(1);
    server.reply("250 sender ok").reply("550 no such user").reply("250 reset");
    server.accept(1);
    server.reply("221 bye");
    run();

    EXPECT_EQ(window->controller().msgCount(), "2");
    EXPECT_EQ(window->controller().failedCount(), "1");
    const auto marks = StoredMailing::sentMarks();
    EXPECT_EQ(marks["r000@example.com"], "SentNov5");
    EXPECT_EQ(marks["r001@example.com"], "");
    EXPECT_EQ(marks["r002@example.com"], "SentNov5");
    EXPECT_EQ(windowLines().mid(0, 3),
              (QStringList{"Ok To: <r000@example.com>", "Fail To: <r001@example.com>", "Ok To: <r002@example.com>"}));
    EXPECT_TRUE(StoredMailing::sendLog().contains("*** Total Failed:      1\r\n"));
}

// Refusals that leave the conversation where it is end the mailing as an abort.
TEST_F(SendSessionTest, RefusalsThatStopTheConversationAbortWithTheirReason)
{
    const struct
    {
        const char *name;
        std::function<void(ScriptedServer &)> script;
        QString reason;
        int marked;
    } cases[] = {
        {"sender refused",
         [](ScriptedServer &s) {
             s.greet();
             s.reply("550 sender not allowed");
         },
         "Reason: 550 sender not allowed", 0},
        {"HELO refused", [](ScriptedServer &s) { s.reply("220 test ready").reply("501 bad greeting"); },
         "Reason: 501 bad greeting", 0},
        {"RSET refused",
         [](ScriptedServer &s) {
             s.greet();
             s.accept(1);
             s.reply("250 sender ok").reply("550 no such user").reply("502 no reset here");
         },
         "Reason: 502 no reset here", 1},
        {"greeting refused", [](ScriptedServer &s) { s.reply("554 go away"); }, "Reason: 554 go away", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer local;
        StoredMailing::writeList(StoredMailing::recipients(3));
        StoredMailing::useServer(local.port());
        c.script(local);
        run();
        const QStringList lines = windowLines();
        EXPECT_TRUE(lines.contains("***** MAILING ABORTED *****")) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains(c.reason)) << lines.join('|').toStdString();
        EXPECT_TRUE(StoredMailing::sendLog().contains(c.reason + "\r\n"));
        EXPECT_TRUE(StoredMailing::sendLog().contains("Mailing Aborted...Sending Quit\r\n"));
        int marked = 0;
        for (const QString &mark : StoredMailing::sentMarks())
            marked += mark.isEmpty() ? 0 : 1;
        EXPECT_EQ(marked, c.marked);
        EXPECT_TRUE(engine()->Stopped());
        EXPECT_TRUE(window->controller().closeEnabled());
        window->close();
    }
}

TEST_F(SendSessionTest, ServerThatStopsAnsweringTimesOut)
{
    server.greet();
    server.accept(1);
    server.reply("250 sender ok").silent();
    prompts.button(vbOK);
    run();
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked()[0].title, "No response from Mail Server");
    const QStringList lines = windowLines();
    EXPECT_TRUE(lines.contains("***** MAILING ABORTED *****"));
    EXPECT_EQ(lines.last(), "Server timed out.");
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("Server Timeout.\r\n"));
    EXPECT_TRUE(log.contains("Last data transmitted : RCPT TO:<r001@example.com>\r\n"));
    EXPECT_EQ(StoredMailing::sentMarks()["r000@example.com"], "SentNov5");
    EXPECT_EQ(StoredMailing::sentMarks()["r001@example.com"], "");
}

// A server that checks a message before it answers its end may take longer
// than the usual reply wait: the mailing waits, and the address is marked.
TEST_F(SendSessionTest, ASlowAnswerToTheEndOfAMessageIsWaitedFor)
{
    server.greet();
    server.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead");
    server.replyAfter(800, "250 queued"); // the usual wait is 300 ms here
    server.accept(2);
    server.reply("221 bye");
    run();
    EXPECT_FALSE(windowLines().contains("***** MAILING ABORTED *****")) << windowLines().join('|').toStdString();
    EXPECT_EQ(StoredMailing::sentMarks().values(), QStringList(3, "SentNov5"));
}

// The server drops the connection without a reply that says why: the
// mailing says that it closed it, counts the message under way failed, so
// the totals hold everyone sent to, and the window ends disconnected. So it
// does when the user's Stop waits for the server's answer to the message: a
// stopped run, not a failed attempt.
TEST_F(SendSessionTest, AConnectionDroppedMidMessageEndsWithItsReasonAndTrueCounts)
{
    const struct
    {
        const char *name;
        QStringList replies;
        bool stopFirst; // Stop is pressed while the server holds its answer to the message's end
        QString failedAttempt;
    } cases[] = {
        {"after the sender", {"250 sender ok"}, false, "The mail server closed the connection."},
        {"during the message's data",
         {"250 sender ok", "250 recipient ok", "354 go ahead"},
         false,
         "The mail server closed the connection."},
        {"after Stop, awaiting the message's end", {"250 sender ok", "250 recipient ok", "354 go ahead"}, true, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer local;
        afterOneMessageOfThree(local, c.replies);
        if (c.stopFirst) {
            local.silent();
            start();
            ASSERT_TRUE(local.waitForReceived(1 + 4 + 4)); // HELO, a message, and the second's
            QTest::mouseClick(window->findChild<QToolButton *>("cmdSend_2"), Qt::LeftButton);
            local.hangUpNow();
            ASSERT_TRUE(waitUntil([] { return StoredMailing::sendLog().contains("MAILING ENDS HERE"); }, 10000))
                << StoredMailing::sendLog().toStdString();
        } else {
            local.hangUp();
            run();
        }

        const QStringList lines = windowLines();
        EXPECT_TRUE(lines.contains("***** MAILING ABORTED *****")) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains("Reason: The mail server closed the connection.")) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains("Fail To: <r001@example.com>")) << lines.join('|').toStdString();
        EXPECT_EQ(window->controller().msgCount(), "1");
        EXPECT_EQ(window->controller().failedCount(), "1");
        // "Sent" means one thing in the window: every address tried, of
        // which the header's counts are the passed and the failed.
        EXPECT_TRUE(waitUntil(
            [this] {
                return countCaptions() == QStringList({"Passed: 1", "Failed: 1"});
            },
            60000))
            << countCaptions().join('|').toStdString();
        EXPECT_TRUE(lines.contains("Total Sent:        2")) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains("Total Passed:      1")) << lines.join('|').toStdString();
        const QString log = StoredMailing::sendLog();
        EXPECT_TRUE(log.contains("Reason: The mail server closed the connection.\r\n")) << log.toStdString();
        EXPECT_TRUE(log.contains("*** Total Sent:        2\r\n*** Total Passed:      1\r\n"
                                 "*** Total Failed:      1\r\n"))
            << log.toStdString();
        EXPECT_EQ(ErrorTableStore().rows().value(0).ErrDescription, c.failedAttempt);
        EXPECT_TRUE(waitUntil([this] { return window->controller().connectionStatus() == "Closed"; }, 5000))
            << window->controller().connectionStatus().toStdString();
        EXPECT_EQ(window->controller().mailingStatus(), "Disconnected");
        window->close();
    }
}

// A server that says why it closes ("421 ... closing") and closes: the
// mailing ends on its words, whichever command it answered, in the window's
// and the log's Reason line and in the failed attempt; the recipient under
// way is counted failed and left unmarked.
TEST_F(SendSessionTest, AServerThatClosesWithAReplyEndsTheMailingOnItsWords)
{
    const QString closing = "421 4.3.2 Service shutting down, closing channel";
    const struct
    {
        const char *name;
        QStringList before; // the replies before the closing one, after the first message
    } cases[] = {
        {"at the sender", {}},
        {"at the recipient", {"250 sender ok"}},
        {"at DATA", {"250 sender ok", "250 recipient ok"}},
        {"at the message's end", {"250 sender ok", "250 recipient ok", "354 go ahead"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer local;
        afterOneMessageOfThree(local, c.before);
        local.replyAndHangUp(closing);
        run();

        const QStringList lines = windowLines();
        EXPECT_TRUE(lines.contains("Reason: " + closing)) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains("Fail To: <r001@example.com>")) << lines.join('|').toStdString();
        EXPECT_TRUE(StoredMailing::sendLog().contains("Reason: " + closing + "\r\n"))
            << StoredMailing::sendLog().toStdString();
        EXPECT_EQ(ErrorTableStore().rows().value(0).ErrDescription.toStdString(), closing.toStdString());
        EXPECT_EQ(markedAddresses(), QStringList{"r000@example.com"});
        window->close();
    }
}

TEST_F(SendSessionTest, PauseQuitsAndResumeReconnectsAtTheNextRow)
{
    server.greet();
    server.accept(1);
    server.reply("221 bye");
    server.greet();
    server.accept(2);
    server.reply("221 bye");
    start();
    pauseAfterFirstMessage(100, [this] { window->controller().cmdSend(0); });
    ASSERT_TRUE(waitForStop());
    EXPECT_EQ(server.connectionCount(), 2);
    EXPECT_EQ(window->controller().msgCount(), "3");
    const QString log = StoredMailing::sendLog();
    const qsizetype pause = log.indexOf("Mailing is Paused... Sending Quit\r\n");
    const qsizetype pausing = log.indexOf("Pausing\r\n");
    const qsizetype resuming = log.indexOf("Resuming\r\n");
    EXPECT_TRUE(pause >= 0 && pause < pausing && pausing < resuming) << log.toStdString();
    EXPECT_EQ(StoredMailing::sentMarks().values(), QStringList(3, "SentNov5"));
}

TEST_F(SendSessionTest, StopDuringPauseAborts)
{
    server.greet();
    server.accept(1);
    server.reply("221 bye");
    start();
    pauseAfterFirstMessage(100, [this] { window->controller().cmdSend(2); });
    ASSERT_TRUE(waitUntil([this] { return StoredMailing::sendLog().contains("MAILING ENDS HERE"); }, 10000));
    const QString log = StoredMailing::sendLog();
    EXPECT_LT(log.indexOf("Pausing\r\n"), log.indexOf("Stopping\r\n"));
    EXPECT_TRUE(windowLines().contains("***** MAILING ABORTED *****"));
    EXPECT_EQ(window->controller().sendState(), SEND_STOPPED);
    EXPECT_EQ(StoredMailing::sentMarks()["r001@example.com"], "");
}

TEST_F(SendSessionTest, TimedBlocksPauseAndReconnect)
{
    StoredMailing::writeList(StoredMailing::recipients(5));
    StoredMailing::setOptions({{"bTimedBlocks", -1}, {"TimedBlockSize", 2}, {"TimeIncrement", 1}});
    for (int block : {2, 2, 1}) {
        server.greet();
        server.accept(block);
        server.reply("221 bye");
    }
    run();
    EXPECT_EQ(server.connectionCount(), 3);
    EXPECT_EQ(window->controller().msgCount(), "5");
    EXPECT_EQ(StoredMailing::sendLog().count("Mailing is pausing after the block of 2 was sent. Sending Quit.\r\n"), 2);
}

// While a timed block's pause keeps the connection closed, the window says
// that the mailing waits for the next block, and until when.
TEST_F(SendSessionTest, ATimedBlocksPauseSaysUntilWhenItWaits)
{
    StoredMailing::writeList(StoredMailing::recipients(3));
    StoredMailing::setOptions({{"bTimedBlocks", -1}, {"TimedBlockSize", 2}, {"TimeIncrement", 1}});
    for (int block : {2, 1}) {
        server.greet();
        server.accept(block);
        server.reply("221 bye");
    }
    start();
    QStringList statuses;
    QDateTime waitingSince;
    QObject::connect(&window->controller(), &SendWindowController::changed, window, [&] {
        const QString status = window->controller().mailingStatus();
        if (!statuses.isEmpty() && statuses.last() == status)
            return;
        statuses << status;
        if (status.startsWith(QLatin1String("Waiting")) && !waitingSince.isValid())
            waitingSince = QDateTime::currentDateTime();
    });
    ASSERT_TRUE(waitForStop());

    const qsizetype waiting = statuses.indexOf(QRegularExpression("^Waiting for the next block until .*"));
    ASSERT_GE(waiting, 0) << statuses.join(" | ").toStdString();
    ASSERT_LT(waiting + 1, statuses.size());
    EXPECT_EQ(statuses[waiting + 1], "Connected") << statuses.join(" | ").toStdString();
    // The pause is one (scaled) minute: it ends within a second or two of its start.
    const QTime until = QTime::fromString(statuses[waiting].section(" until ", 1), "h:mm:ss AP");
    ASSERT_TRUE(until.isValid()) << statuses[waiting].toStdString();
    EXPECT_LE(std::abs(waitingSince.time().secsTo(until)), 2);
}

TEST_F(SendSessionTest, SendsOnlyTheFirstNNotYetMarked)
{
    auto list = StoredMailing::recipients(5);
    list[0]["Sent"] = "SentSep30";
    list[2]["Sent"] = "SentSep30";
    StoredMailing::writeList(list);
    StoredMailing::setOptions({{"bSendInBlocks", -1}, {"SendBlockSize", 2}, {"bIfNotYetFlagged", -1}});
    server.greet();
    server.accept(2);
    server.reply("221 bye");
    run();
    EXPECT_EQ(StoredMailing::sentMarks(), (QMap<QString, QString>{{"r000@example.com", "SentSep30"},
                                                                  {"r001@example.com", "SentNov5"},
                                                                  {"r002@example.com", "SentSep30"},
                                                                  {"r003@example.com", "SentNov5"},
                                                                  {"r004@example.com", ""}}));
    EXPECT_TRUE(StoredMailing::sendLog().contains("*** Total Sent:        2\r\n"));
}

TEST_F(SendSessionTest, GroupModeSendsBlocksOfRecipients)
{
    StoredMailing::writeList(StoredMailing::recipients(5));
    StoredMailing::setMessage(
        {{"MessageText", "Hello all\r\n"}, {"Subject", "News"}, {"AddressType", 0}, {"GroupAddress", "Members"}});
    StoredMailing::setSetting("GroupMailBlockSize", "2");
    StoredMailing::setSetting("ServerWantsBracket", "1");
    server.greet();
    for (int block : {2, 2, 1}) {
        server.reply("250 sender ok");
        for (int r = 0; r < block; ++r)
            server.reply("250 recipient ok");
        server.reply("354 go ahead").reply("250 queued");
    }
    server.reply("221 bye");
    run();
    EXPECT_EQ(window->controller().msgCount(), "5");
    const QStringList received = server.received();
    EXPECT_EQ(received.filter("RCPT TO:<").size(), 5);
    EXPECT_EQ(received.filter("MAIL FROM:").size(), 3);
    EXPECT_TRUE(received.filter("To: Members:;").size() == 3);
    EXPECT_EQ(windowLines().first(), "Ok To: <r000@example.com>");
    EXPECT_EQ(StoredMailing::sentMarks().values(), QStringList(5, "SentNov5"));
}

TEST_F(SendSessionTest, AnEmptySelectionRefusesTheStartAndLeavesTheWindowStopped)
{
    StoredMailing::writeList({});
    prompts.button(vbOK);
    start();
    EXPECT_EQ(window->controller().sendState(), SEND_STOPPED);
    EXPECT_TRUE(engine()->Stopped());
    EXPECT_TRUE(window->controller().closeEnabled());
    EXPECT_EQ(prompts.messages(), QStringList{"This List contains no email addresses."});
    EXPECT_EQ(server.connectionCount(), 0);
}

// A set stored as sending to the first 0 addresses is refused in words that
// name its setting, not as a list without addresses.
TEST_F(SendSessionTest, DeliveryOptionsSendingToTheFirstZeroAddressesRefuseTheStart)
{
    StoredMailing::setOptions({{"bSendInBlocks", -1}, {"SendBlockSize", 0}});
    prompts.button(vbOK);
    start();
    EXPECT_EQ(window->controller().sendState(), SEND_STOPPED);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().startsWith(
        "No messages were sent because this mailing's Delivery Options send to the first 0 addresses"));
    EXPECT_TRUE(prompts.messages().first().contains("'Send to the first' in the Delivery Options"));
    EXPECT_EQ(server.connectionCount(), 0);
}

TEST_F(SendSessionTest, ClosingTheWindowDuringAPauseStopsTheMailingFirst)
{
    server.greet();
    server.accept(1);
    server.reply("221 bye");
    start();
    prompts.button(vbYes); // stop it and close the window
    pauseAfterFirstMessage(50, [this] { window->close(); });
    ASSERT_TRUE(waitUntil([this] { return !window || !window->isVisible(); }, 10000));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(StoredMailing::sendLog().contains("Stopping\r\n"));
    EXPECT_TRUE(StoredMailing::sendLog().contains("*** MAILING ENDS HERE "));
}

// courlane's main returns the application's loop: a click on the window's
// Close button, as well as its frame's close box, must end that loop.
TEST_F(SendSessionTest, TheCloseButtonEndsTheProgramLoop)
{
    server.greet();
    server.accept(3);
    server.reply("221 bye");
    run();
    auto *close = window->findChild<QPushButton *>(QStringLiteral("cmdClose"));
    ASSERT_TRUE(close);
    // The window shows the stopped state on its next refresh, a moment after the controller.
    ASSERT_TRUE(waitUntil([close] { return close->isEnabled(); }, 5000));
    QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0) << "the program's loop goes on with its window closed";
    EXPECT_TRUE(!window || !window->isVisible());
}

// A block the server refuses wholly is not offered; the blocks before and
// after it go out, and exactly the accepted addresses are marked.
TEST_F(SendSessionTest, GroupMailingGoesOnPastAWhollyRefusedBlock)
{
    StoredMailing::writeList(StoredMailing::recipients(6));
    useGroupMode(2);
    server.greet();
    groupMessage(server, {true, false});
    groupMessage(server, {false, false});
    groupMessage(server, {true, true});
    server.reply("221 bye");
    run();

    const QStringList lines = windowLines();
    EXPECT_FALSE(lines.contains("***** MAILING ABORTED *****")) << lines.join('|').toStdString();
    EXPECT_EQ(window->controller().msgCount(), "3");
    EXPECT_EQ(window->controller().failedCount(), "3");
    EXPECT_EQ(markedAddresses(), (QStringList{"r000@example.com", "r004@example.com", "r005@example.com"}));
    EXPECT_TRUE(waitUntil([this] { return server.received().contains("QUIT"); }, 5000));
    const QStringList received = server.received();
    EXPECT_EQ(received.count("DATA"), 2);
    EXPECT_EQ(received.count("RSET"), 1);
    EXPECT_TRUE(StoredMailing::sendLog().contains("*** Total Failed:      3\r\n"));
}

// A message refused at DATA or after its body reached nobody: its recipient
// is counted failed and left unmarked, and the next message goes out.
TEST_F(SendSessionTest, ARefusedMessageFailsItsRecipientsAndTheMailingGoesOn)
{
    const struct
    {
        const char *name;
        QStringList refusal;
    } cases[] = {
        {"DATA refused", {"250 sender ok", "250 recipient ok", "554 no data today", "250 reset"}},
        {"body refused", {"250 sender ok", "250 recipient ok", "354 go ahead", "552 too big", "250 reset"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer local;
        StoredMailing::writeList(StoredMailing::recipients(3));
        StoredMailing::useServer(local.port());
        local.greet();
        local.accept(1);
        for (const QString &reply : c.refusal)
            local.reply(reply);
        local.accept(1);
        local.reply("221 bye");
        run();
        const QStringList lines = windowLines();
        EXPECT_FALSE(lines.contains("***** MAILING ABORTED *****")) << lines.join('|').toStdString();
        EXPECT_EQ(lines.mid(0, 3), (QStringList{"Ok To: <r000@example.com>", "Fail To: <r001@example.com>",
                                                "Ok To: <r002@example.com>"}));
        EXPECT_EQ(markedAddresses(), (QStringList{"r000@example.com", "r002@example.com"}));
        EXPECT_TRUE(StoredMailing::sendLog().contains("*** Total Failed:      1\r\n"));
        EXPECT_TRUE(waitUntil([&] { return local.received().contains("QUIT"); }, 5000));
        window->close();
    }
}

TEST_F(SendSessionTest, WithMarkingSwitchedOffNothingIsMarked)
{
    StoredMailing::setOptions({{"bFlagSends", 0}});
    // Personal messages and group blocks alike, a partly refused block too.
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "personal");
        ScriptedServer local;
        StoredMailing::useServer(local.port());
        local.greet();
        if (group) {
            useGroupMode(2);
            groupMessage(local, {true, false});
            groupMessage(local, {true});
        } else {
            local.accept(3);
        }
        local.reply("221 bye");
        run();
        EXPECT_EQ(window->controller().msgCount(), group ? "2" : "3");
        EXPECT_EQ(window->controller().failedCount(), group ? "1" : "0");
        EXPECT_EQ(markedAddresses(), QStringList{});
        window->close();
    }
}

namespace {

// The list with three rows whose addresses fail the address check put
// between its first and second rows.
QVector<MailingFixture::ListRow> withInvalidAddresses(QVector<MailingFixture::ListRow> list)
{
    for (const char *invalid : {"Unknown1", "no-at-sign.example.com", "two@@example.com"}) {
        auto row = list.first();
        row["EAddress"] = QString::fromLatin1(invalid);
        list.insert(1, row);
    }
    return list;
}

} // namespace

// Rows whose address fails the address check are never offered to the
// server; each counts as failed and is logged by address, so that passed
// and failed together make the selection in the window, the log and the
// mailing's record.
TEST_F(SendSessionTest, InvalidAddressesAreCountedFailedAndLoggedByAddress)
{
    StoredMailing::writeList(withInvalidAddresses(StoredMailing::recipients(3)));
    server.greet();
    server.accept(3);
    server.reply("221 bye");
    run();
    EXPECT_EQ(window->controller().msgCount(), "3");
    EXPECT_EQ(window->controller().failedCount(), "3");
    EXPECT_EQ(offeredTo(server), (QStringList{"r000@example.com", "r001@example.com", "r002@example.com"}));
    const QString log = StoredMailing::sendLog();
    for (const char *invalid : {"Unknown1", "no-at-sign.example.com", "two@@example.com"}) {
        EXPECT_TRUE(log.contains(QStringLiteral("Invalid address, not sent: %1\r\n").arg(invalid))) << invalid;
        EXPECT_TRUE(windowLines().contains(QStringLiteral("Fail To: ") + invalid)) << invalid;
    }
    EXPECT_TRUE(log.contains("*** Total Sent:        6\r\n"));
    EXPECT_TRUE(log.contains("*** Total Passed:      3\r\n"));
    EXPECT_TRUE(log.contains("*** Total Failed:      3\r\n"));
    EXPECT_EQ(markedAddresses(), (QStringList{"r000@example.com", "r001@example.com", "r002@example.com"}));
    const std::optional<Mailing> stored = MailingStore().find(mailingNumber);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->SentCount, 3);
    EXPECT_EQ(OpenSystemDatabase().scalar("SELECT SentCountFailed FROM MailEvent").toInt(), 3);
}

// A recipient that fails, refused by the server or never offered to it, is
// in the send log at once, before the conversation goes on: not held for the
// state clock's next tick, which a program killed outright never reaches.
// After a first message accepted, the server holds its answer to the command
// after the failure until the log has been read.
TEST_F(SendSessionTest, AFailedRecipientIsLoggedAtOnce)
{
    setTimeScale(1.0); // nothing here waits for a reply limit, which the held replies must not reach
    const QStringList accepted = {"250 sender ok", "250 recipient ok", "354 go ahead", "250 queued"};
    const QStringList acceptedRest = accepted.mid(1);
    const QStringList blockAccepted = {"250 sender ok", "250 recipient ok", "250 recipient ok", "354 go ahead",
                                       "250 queued"};
    // An address the check refuses, walked to between the first and the second.
    QVector<MailingFixture::ListRow> withInvalid = StoredMailing::recipients(3);
    withInvalid.append(withInvalid.first());
    withInvalid.last()["EAddress"] = "r000z@@example.com";
    const struct
    {
        const char *name;
        bool group; // two recipients a message
        QVector<MailingFixture::ListRow> rows;
        QStringList before; // the replies up to the failure
        QString held;       // the reply to the command after it
        QStringList after;  // the replies to the rest of the mailing
        QString logged;     // what the log holds by the time that command has come
    } cases[] = {
        {"recipient refused", false, StoredMailing::recipients(3), accepted + QStringList{"250 sender ok", "550 no"},
         "250 reset", accepted, "C: RCPT TO:<r001@example.com>\r\nS: 550 no\r\n"},
        {"DATA refused", false, StoredMailing::recipients(3), accepted + accepted.mid(0, 2) << "554 no data",
         "250 reset", accepted, "C: DATA\r\nS: 554 no data\r\n"},
        {"body refused", false, StoredMailing::recipients(3), accepted + accepted.mid(0, 3) << "552 too big",
         "250 reset", accepted, "C: <CrLf>.<CrLf>\r\nS: 552 too big\r\n"},
        {"invalid address", false, withInvalid, accepted, "250 sender ok", acceptedRest + accepted,
         "Invalid address, not sent: r000z@@example.com\r\n"},
        {"block wholly refused", true, StoredMailing::recipients(5),
         blockAccepted + QStringList{"250 sender ok", "550 no", "550 no"}, "250 reset", accepted,
         "C: RCPT TO:<r003@example.com>\r\nS: 550 no\r\n"},
        {"block partly refused", true, StoredMailing::recipients(5),
         blockAccepted + QStringList{"250 sender ok", "250 recipient ok", "550 no", "354 go ahead", "250 queued"},
         "250 sender ok", acceptedRest, "C: RCPT TO:<r003@example.com>\r\nS: 550 no\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer local;
        StoredMailing::useServer(local.port());
        StoredMailing::writeList(c.rows);
        QFile::remove(home.file("sendlog.log"));
        if (c.group)
            useGroupMode(2);
        else
            StoredMailing::setMessage({{"AddressType", 1}});
        local.greet();
        for (const QString &reply : c.before)
            local.reply(reply);
        local.replyWhenReleased(c.held);
        for (const QString &reply : c.after)
            local.reply(reply);
        local.reply("221 bye");
        start();
        // HELO, then one command or body for each reply up to the held one.
        ASSERT_TRUE(local.waitForReceived(1 + int(c.before.size()) + 1)) << local.received().join('|').toStdString();
        EXPECT_TRUE(StoredMailing::sendLog().contains(c.logged)) << StoredMailing::sendLog().toStdString();
        local.release();
        ASSERT_TRUE(waitForStop());
        EXPECT_TRUE(StoredMailing::sendLog().contains("Mailing Complete...Sending QUIT\r\n"))
            << StoredMailing::sendLog().toStdString();
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// An address longer than a mail path may be (256 octets with its angle
// brackets) is counted failed and never offered to the server.
TEST_F(SendSessionTest, AnAddressTooLongForAMailPathFailsWithoutBeingSent)
{
    auto rows = StoredMailing::recipients(2);
    auto longest = rows.first();
    // Labels of at most 63 characters make the length.
    const QString label = QString(62, QLatin1Char('d')) + ".";
    longest["EAddress"] =
        QString("a@" + label + label + label + QString(59, QLatin1Char('d')) + ".com"); // 254 + 2: sent
    EXPECT_EQ(longest["EAddress"].toString().size(), 254);
    auto tooLong = rows.first();
    tooLong["EAddress"] = QString("b@" + QString(QString(63, QLatin1Char('b')) + ".").repeated(6) + "example.com");
    rows << longest << tooLong;
    StoredMailing::writeList(rows);
    server.greet();
    server.accept(3);
    server.reply("221 bye");
    run();
    EXPECT_EQ(window->controller().msgCount(), "3");
    EXPECT_EQ(window->controller().failedCount(), "1");
    const QStringList rcpt = server.received().filter("RCPT TO:");
    EXPECT_EQ(rcpt.size(), 3);
    EXPECT_TRUE(rcpt.filter("bbbb").isEmpty());
    EXPECT_TRUE(StoredMailing::sendLog().contains("*** Total Failed:      1\r\n"))
        << StoredMailing::sendLog().toStdString();
    EXPECT_EQ(StoredMailing::sentMarks().value(tooLong["EAddress"].toString()), "");
}

// A block is filled with valid addresses only.
TEST_F(SendSessionTest, GroupBlocksHoldOnlyValidAddresses)
{
    StoredMailing::writeList(withInvalidAddresses(StoredMailing::recipients(3)));
    useGroupMode(2);
    server.greet();
    groupMessage(server, {true, true});
    groupMessage(server, {true});
    server.reply("221 bye");
    run();
    EXPECT_EQ(window->controller().msgCount(), "3");
    EXPECT_EQ(window->controller().failedCount(), "3");
    EXPECT_EQ(server.received().count("DATA"), 2);
    EXPECT_EQ(server.received().filter("RCPT TO:"),
              (QStringList{"RCPT TO:<r000@example.com>", "RCPT TO:<r001@example.com>", "RCPT TO:<r002@example.com>"}));
    EXPECT_EQ(markedAddresses(), (QStringList{"r000@example.com", "r001@example.com", "r002@example.com"}));
}

// The delivery options' stored selection criteria choose the recipients.
TEST_F(SendSessionTest, FilteredMailingSendsOnlyTheSelectedRows)
{
    StoredMailing::writeList(StoredMailing::recipients(10));
    StoredMailing::setOptions({{"bSendFiltered", -1}, {"SQLFilter", "WHERE (([AddressList].[City] = \"York\"))"}});
    server.greet();
    server.accept(2);
    server.reply("221 bye");
    run();
    EXPECT_EQ(window->controller().msgCount(), "2");
    EXPECT_EQ(server.received().filter("RCPT TO:"),
              (QStringList{"RCPT TO:<r001@example.com>", "RCPT TO:<r006@example.com>"}));
    EXPECT_TRUE(server.received().filter("our store in York").size() == 2);
    EXPECT_EQ(markedAddresses(), (QStringList{"r001@example.com", "r006@example.com"}));
}

// Selection criteria together with "only the first N not yet marked": the
// first York row not yet marked goes out, and only it is marked.
TEST_F(SendSessionTest, FilteredMailingSendsTheFirstOfTheSelectionNotYetMarked)
{
    auto list = StoredMailing::recipients(15); // York: r001, r006, r011
    list[1]["Sent"] = "SentSep30";
    StoredMailing::writeList(list);
    StoredMailing::setOptions({{"bSendFiltered", -1},
                               {"SQLFilter", "WHERE (([AddressList].[City] = \"York\"))"},
                               {"bSendInBlocks", -1},
                               {"SendBlockSize", 1},
                               {"bIfNotYetFlagged", -1}});
    server.greet();
    server.accept(1);
    server.reply("221 bye");
    run();
    EXPECT_EQ(server.received().filter("RCPT TO:"), QStringList{"RCPT TO:<r006@example.com>"});
    const auto marks = StoredMailing::sentMarks();
    EXPECT_EQ(marks["r001@example.com"], "SentSep30");
    EXPECT_EQ(marks["r006@example.com"], "SentNov5");
    EXPECT_EQ(markedAddresses(), (QStringList{"r001@example.com", "r006@example.com"}));
}

// A criterion that reaches past its parentheses, or one that never ends
// (given up after SelectionTimeout, 30 s scaled here to 0.3 s), sends
// nothing, and the send log says why.
TEST_F(SendSessionTest, RefusedOrEndlessCriteriaSendNothingAndLogTheirReason)
{
    const QList<QPair<QString, QString>> cases = {
        {R"(WHERE [City] = "York") OR (1=1)",
         R"(Reason: Syntax error in query expression 'WHERE [City] = "York") OR (1=1'.)"},
        {"WHERE EAddress IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)",
         "Reason: The query was stopped because it ran longer than 30 seconds."},
    };
    for (const auto &[criterion, reason] : cases) {
        StoredMailing::setOptions({{"bSendFiltered", -1}, {"SQLFilter", criterion}});
        prompts.button(vbOK); // "No Messages Sent"
        run();
        EXPECT_TRUE(server.received().isEmpty()) << criterion.toStdString();
        EXPECT_TRUE(StoredMailing::sendLog().contains(reason + "\r\n")) << StoredMailing::sendLog().toStdString();
        EXPECT_TRUE(markedAddresses().isEmpty());
        window->close();
    }
}

// Without a deadline the Stop button ends a criterion that never ends, and a
// Stop pressed while the window comes up, before the run starts, holds too.
TEST_F(SendSessionTest, TheStopButtonStopsACriterionThatNeverEnds)
{
    StoredMailing::setSetting("SelectionTimeout", "0");
    StoredMailing::setOptions(
        {{"bSendFiltered", -1},
         {"SQLFilter",
          "WHERE EAddress IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)"}});
    const struct
    {
        const char *moment;
        enuSendState pressedIn;
        QString reason;
    } cases[] = {
        {"before the start", SEND_IDLE, "Reason: The mailing was stopped before it started.\r\n"},
        {"while the criterion runs", SEND_RUNNING, "Reason: Operation canceled by user.\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.moment);
        // Stop is pressed from the loop as soon as the window is in the
        // state: the criterion lets the loop run while it works.
        std::optional<enuSendState> pressedIn;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            frmSendMail *shown = sender.sendWindow();
            if (!shown || shown->controller().sendState() != c.pressedIn)
                return;
            watch.stop();
            pressedIn = shown->controller().sendState();
            shown->controller().cmdSend(2);
        });
        watch.start(0);
        if (c.pressedIn == SEND_RUNNING)
            prompts.button(vbOK); // "No Messages Sent"
        run();
        EXPECT_EQ(pressedIn, c.pressedIn);
        EXPECT_TRUE(StoredMailing::sendLog().contains(c.reason)) << StoredMailing::sendLog().toStdString();
        EXPECT_TRUE(server.received().isEmpty());
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

DbRow mailingRow(qint32 number)
{
    Database db = Database::open(SystemDatabasePath());
    return db.firstRow("SELECT SentCount, SentCountFailed, DateSent FROM MailEvent WHERE MailEventName = ?", {number});
}

} // namespace

// Mailing numbers are 32-bit: a mailing past 32,767 sends as any other.
TEST_F(SendSessionTest, MailingNumberAboveSixteenBitsSends)
{
    Database db = Database::open(SystemDatabasePath());
    db.execute("UPDATE MailEvent SET MailEventName = 40000 WHERE MailEventName = ?", {mailingNumber});
    db.close();
    mailingNumber = 40000;
    server.greet();
    server.accept(3);
    server.reply("221 bye");
    run();
    EXPECT_EQ(window->controller().msgCount(), "3");
    EXPECT_EQ(StoredMailing::sentMarks().values(), QStringList(3, "SentNov5"));
    EXPECT_EQ(mailingRow(40000).values.value(0).toInt(), 3);
}

// A completed mailing adds its counts to its row and sets the date sent, as
// a send from the console does; a second send adds to the first.
TEST_F(SendSessionTest, CompletedMailingsAddTheirCountsToTheMailingRow)
{
    for (int send = 1; send <= 2; ++send) {
        SCOPED_TRACE(send);
        ScriptedServer local;
        StoredMailing::useServer(local.port());
        local.greet();
        local.accept(1);
        local.reply("250 sender ok").reply("550 no such user").reply("250 reset");
        local.accept(1);
        local.reply("221 bye");
        run();
        const DbRow row = mailingRow(mailingNumber);
        EXPECT_EQ(row.values.value(0).toInt(), 2 * send);
        EXPECT_EQ(row.values.value(1).toInt(), send);
        EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2} \\d\\d \\d{4}  \\d\\d:\\d\\d [AP]M$")
                        .match(row.values.value(2).toString())
                        .hasMatch())
            << row.values.value(2).toString().toStdString();
        window->close();
    }
}

// The scheduler marks a mailing launched before it starts the sender. A
// failed attempt keeps the date and counts of the earlier send, counts as
// failed only the addresses the server refused, and is recorded in the error
// table, so that the console and the scheduler show it as failed; the
// launch mark stays, so the scheduler never starts it a second time, and it
// can be scheduled again.
TEST_F(SendSessionTest, AFailedAttemptKeepsTheEarlierSendAndIsRecordedAsFailed)
{
    const struct
    {
        const char *name;
        std::function<void(ScriptedServer &)> script;
        QVariantMap options;
        int failed;
        QString reason;
    } cases[] = {
        {"greeting refused", [](ScriptedServer &s) { s.reply("554 go away"); }, {}, 0, "554 go away"},
        {"server gone after the first refusal",
         [](ScriptedServer &s) {
             s.greet();
             s.reply("250 sender ok").reply("550 no such user").hangUp();
         },
         {},
         1,
         ""},
        {"nobody selected",
         [](ScriptedServer &) {},
         {{"bSendFiltered", -1}, {"SQLFilter", "WHERE [City] = 'Oslo'"}},
         0,
         "No addresses matched the Selection Criteria of the Delivery Options."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer local;
        StoredMailing::useServer(local.port());
        StoredMailing::setOptions(c.options.isEmpty() ? QVariantMap{{"bSendFiltered", 0}} : c.options);
        c.script(local);
        OpenSystemDatabase().execute("UPDATE MailEvent SET Active = -1, MailingSent = -1, "
                                     "DateSent = 'Dec 01 2026  09:30 AM', SentCount = 5, SentCountFailed = 0, "
                                     "ScheduledDate = ? WHERE MailEventName = ?",
                                     {QDate::currentDate(), mailingNumber});
        OpenSystemDatabase().execute("DELETE FROM ErrorTable");
        if (c.failed == 0 && c.options.contains("SQLFilter"))
            prompts.button(vbOK); // "No Messages Sent"
        run();
        const DbRow row = mailingRow(mailingNumber);
        EXPECT_EQ(row.values.value(0).toInt(), 5);
        EXPECT_EQ(row.values.value(1).toInt(), c.failed);
        EXPECT_EQ(row.values.value(2).toString(), "Dec 01 2026  09:30 AM");

        const QList<ErrorRow> errors = ErrorTableStore().rows();
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0].ErrFunction, "SendMail");
        EXPECT_EQ(errors[0].ErrSQLStr, ErrorTableStore::attemptStatement(mailingNumber));
        EXPECT_EQ(errors[0].ErrNumber, 5) << "the total mailed when it failed";
        if (!c.reason.isEmpty()) {
            EXPECT_EQ(errors[0].ErrDescription, c.reason);
        }
        EXPECT_FALSE(errors[0].ErrDescription.isEmpty());
        const QDateTime attempted = QDateTime::fromString(
            OpenSystemDatabase().scalar("SELECT [Date] || ' ' || [Time] FROM ErrorTable").toString(),
            "yyyy-MM-dd HH:mm:ss");
        EXPECT_LE(qAbs(attempted.secsTo(QDateTime::currentDateTime())), 60);

        EXPECT_EQ(MailingStore().find(mailingNumber)->lastSend(), LastSend::Failed) << "the console shows it failed";
        const QList<ScheduledMailing> listed = MailingStore().scheduled(true, {});
        ASSERT_EQ(listed.size(), 1);
        EXPECT_EQ(listed.first().lastSend, LastSend::Failed) << "and so does the scheduler";
        EXPECT_TRUE(MailingStore().dueOn(QDate::currentDate(), {}).isEmpty()) << "which never starts it again";
        MailingStore().setSchedule(mailingNumber, {QDate::currentDate(), QTime(23, 59), true, false});
        EXPECT_EQ(MailingStore().dueOn(QDate::currentDate(), {}).size(), 1) << "until it is scheduled again";
        window->close();
    }
}

TEST_F(SendSessionTest, ASystemDatabaseThatCannotBeOpenedIsReportedWithItsNumber)
{
    clsListMgr mailing;
    mailing.setMailEventID(mailingNumber);
    mailing.setAddrListName("Customers");
    mailing.setMailOptionsName("Weekly");
    QList<qint32> reported;
    MailingReports reports;
    reports.systemDatabaseUnavailable = [&](qint32 number) { reported << number; };
    SendWindowController controller(mailingSendSetup(mailing, true, {}, reports));
    controller.load();
    Database::removeFile(SystemDatabasePath());

    controller.Start();
    EXPECT_EQ(reported, QList<qint32>{JetErr::FileNotFound});
    EXPECT_EQ(controller.sendState(), SEND_STOPPED) << "the start is refused; nothing else is asked";
    EXPECT_TRUE(controller.closeEnabled());
}

TEST_F(SendSessionTest, TheEngineOwnsItsTimersAndReportsWhatItStepsOverThroughItsSignals)
{
    QVector<MailingFixture::ListRow> rows = StoredMailing::recipients(2);
    rows[1]["City"] = "*EOF*";
    StoredMailing::writeList(rows);
    clsListMgr mailing;
    mailing.setMailEventID(mailingNumber);
    mailing.setAddrListName("Customers");
    mailing.setMsgName("Autumn");
    mailing.setMailOptionsName("Weekly");
    QStringList logged;
    QList<qint32> results;
    MailingReports reports;
    reports.logError = [&](const QString &location, qint32, const QString &) { logged << location; };
    reports.ended = [&](const MailingOutcome &outcome) {
        results << outcome.mailEventId << outcome.passed << outcome.failed;
    };
    const MailingSettings settings = readSenderSettings(appFile(QString::fromLatin1(AppNames::SettingsFile)));
    SendWindowController controller(mailingSendSetup(
        mailing, true, [&] { return settings; }, reports));
    controller.load();
    const QTimer *statePoll = controller.SMTP1()->findChild<QTimer *>("tmrState");
    ASSERT_TRUE(statePoll);
    EXPECT_TRUE(statePoll->isActive()) << "from the engine's creation on";

    server.greet();
    server.accept(2);
    server.reply("221 bye");
    controller.Start();
    ASSERT_TRUE(waitUntil([&] { return controller.sendState() == SEND_STOPPED; }, 10000));
    EXPECT_EQ(logged, QStringList{"GetMsgBody in SMTPSocket -- *EOF* in message being sent out"});
    EXPECT_EQ(results, (QList<qint32>{mailingNumber, 2, 0}));
    EXPECT_NE(mailing.errorLog(), nullptr);
    controller.requestClose();
    EXPECT_EQ(mailing.errorLog(), nullptr) << "the engine that went is no longer named";
}

// The list changes under a running mailing (the mailbox wizard removes the
// addresses that bounced while it waits between messages): a recipient whose
// row has gone, or no longer holds the address it was selected by, gets no
// message at all, and is counted failed and logged by address.
TEST_F(SendSessionTest, ARecipientDeletedOrReaddressedDuringTheMailingIsNotSentTo)
{
    StoredMailing::writeList(StoredMailing::recipients(4));
    StoredMailing::setOptions({{"bInsertTimeDelay", -1}, {"TimeDelay", 20}});
    server.greet();
    server.accept(1);
    server.reply("250 sender ok").reply("250 reset"); // r001: gone
    server.reply("250 sender ok").reply("250 reset"); // r002: readdressed
    server.accept(1);
    server.reply("221 bye");
    start();
    QObject::connect(engine(), &SendEngine::CounterUpdate, window, [] {
        Database list = Database::open(StoredMailing::listPath());
        list.execute("DELETE FROM AddressList WHERE EAddress = 'r001@example.com'");
        list.execute("UPDATE AddressList SET EAddress = 'new002@example.com' WHERE EAddress = 'r002@example.com'");
    });
    ASSERT_TRUE(waitForStop());

    EXPECT_EQ(offeredTo(server), (QStringList{"r000@example.com", "r003@example.com"}));
    EXPECT_EQ(server.received().count("DATA"), 2);
    for (const QString &body : server.received())
        EXPECT_FALSE(body.contains("<>")) << body.left(300).toStdString();
    EXPECT_EQ(window->controller().msgCount(), "2");
    EXPECT_EQ(window->controller().failedCount(), "2");
    const QString log = StoredMailing::sendLog();
    for (const char *gone : {"r001@example.com", "r002@example.com"})
        EXPECT_TRUE(logNames(log, "Recipient no longer in the list, not sent: ", gone)) << gone;
    EXPECT_TRUE(log.contains("*** Total Failed:      2\r\n"));
    EXPECT_EQ(windowLines().filter(QRegularExpression("^Fail To: <?r001@example.com>?$")).size(), 1);
}

// Another program holds the list's write lock: no sent mark can be written.
// The message in flight is counted as the server took it, the failure is
// logged in the send log and in Errors.log, and the mailing ends there, so a
// later run of the addresses not yet marked cannot send to them twice.
TEST_F(SendSessionTest, ASentMarkThatCannotBeWrittenEndsTheMailingAfterTheMessage)
{
    Database holder = Database::open(StoredMailing::listPath());
    holder.execute("BEGIN IMMEDIATE");
    server.greet();
    server.accept(1);
    server.reply("221 bye");
    run();
    holder.execute("ROLLBACK");

    EXPECT_EQ(offeredTo(server), QStringList{"r000@example.com"});
    EXPECT_EQ(window->controller().msgCount(), "1");
    const QString reason = "Reason: The sent mark could not be written to the list Customers.";
    EXPECT_TRUE(windowLines().contains(reason)) << windowLines().join('|').toStdString();
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains(reason + "\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("in UpdateSuccessfulSentFlag in SendMDBList: ")) << log.toStdString();
    EXPECT_TRUE(log.contains("Mailing Aborted...Sending Quit\r\n"));
    QFile errors(home.file("Errors.log"));
    ASSERT_TRUE(errors.open(QIODevice::ReadOnly));
    EXPECT_TRUE(errors.readAll().contains("Called From: UpdateSuccessfulSentFlag in SendMDBList"));
    EXPECT_EQ(mailingRow(mailingNumber).values.value(0).toInt(), 1);
}

// Every attachment and embedded picture is checked before the first message:
// one missing refuses the start, names the files and sends nothing.
TEST_F(SendSessionTest, AMissingAttachmentOrPictureRefusesTheStartNamingTheFiles)
{
    const QString present = home.file("present.txt");
    home.write("present.txt", "here");
    const QString attachment = home.file("gone/report.pdf");
    const QString picture = home.file("gone/logo.png");
    StoredMailing::setMessage({{"SendType", 2},
                               {"HTMLText", QString("<html><body><img src=\"" + picture + "\"> Hi</body></html>")},
                               {"Attachments", QString(present + ";" + attachment)}});
    prompts.button(vbOK);
    run();
    EXPECT_EQ(server.connectionCount(), 0);
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages()[0].contains(picture + "\r\n" + attachment)) << prompts.messages()[0].toStdString();
    EXPECT_FALSE(prompts.messages()[0].contains(present));
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("Reason: Files of the message are missing or cannot be read: " + picture + ", " +
                             attachment + "\r\n*****"))
        << log.toStdString();
    EXPECT_TRUE(log.trimmed().endsWith("***"));
    EXPECT_TRUE(log.contains("*** MAILING ENDS HERE "));
    EXPECT_EQ(markedAddresses(), QStringList{});
}

// A picture reference to a file that is no picture (a key, a document; a
// template pasted from elsewhere) refuses the start, naming the files, as a
// missing picture does: nothing is sent to anyone. A relative name is read
// from the program folder, whatever folder the sender was started in.
TEST_F(SendSessionTest, APictureThatIsNoPictureRefusesTheStartNamingTheFiles)
{
    home.write(".ssh/id_rsa", "-----BEGIN OPENSSH PRIVATE KEY-----\n");
    home.write("secret", "the sender's secret");
    home.write("Attach/logo.png", QByteArrayLiteral("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"));
    const QString key = home.file(".ssh/id_rsa");
    StoredMailing::setMessage({{"SendType", 1},
                               {"HTMLText", QString("<html><body><img src=\"" + key +
                                                    "\" width=0><img src='Attach/logo.png'><img src='secret'>"
                                                    "</body></html>")}});
    const QString started = QDir::currentPath();
    QDir::setCurrent(QDir::tempPath());
    prompts.button(vbOK);
    run();
    QDir::setCurrent(started);
    EXPECT_EQ(server.connectionCount(), 0);
    ASSERT_EQ(prompts.messages().size(), 1);
    const QString secret = QDir::cleanPath(home.file("secret"));
    EXPECT_TRUE(prompts.messages()[0].contains(key + "\r\n" + secret)) << prompts.messages()[0].toStdString();
    EXPECT_FALSE(prompts.messages()[0].contains("logo.png"));
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(
        log.contains("Reason: Pictures of the message are not picture files: " + key + ", " + secret + "\r\n*****"))
        << log.toStdString();
    EXPECT_EQ(markedAddresses(), QStringList{});
}

// A picture or attachment that is no regular file (a pipe, a folder, a
// device) refuses the start, naming it: a pipe is never opened, as opening
// it would wait for a writer, and a device is not left out of the message
// unsaid. The list is free again for the next mailing.
TEST_F(SendSessionTest, AFileThatIsNotARegularFileRefusesTheStartNamingIt)
{
    const QString pipe = home.file("Attach/pipe.png");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    home.write("Attach/folder/inside.txt", "x");
    const QString folder = home.file("Attach/folder");
    const struct
    {
        const char *name;
        QString picture;
        QString attachment;
        QString named;
    } cases[] = {
        {"a pipe as a picture", pipe, QString(), pipe},
        {"a pipe as an attachment", QString(), pipe, pipe},
        {"a folder as an attachment", QString(), folder, folder},
        {"a device as an attachment", QString(), "/dev/null", "/dev/null"},
    };
    for (const auto &c : cases) {
        QFile::remove(appFile(AppNames::SendLog));
        const QString html = c.picture.isEmpty()
                                 ? QString("<html><body>Hi</body></html>")
                                 : QString("<html><body><img src=\"" + c.picture + "\"> Hi</body></html>");
        StoredMailing::setMessage({{"SendType", 2}, {"HTMLText", html}, {"Attachments", c.attachment}});
        prompts.button(vbOK);
        run();
        EXPECT_EQ(server.connectionCount(), 0) << c.name;
        ASSERT_FALSE(prompts.messages().isEmpty()) << c.name;
        EXPECT_TRUE(prompts.messages().last().contains("\r\n\r\n" + c.named + "\r\n\r\n"))
            << c.name << ": " << prompts.messages().last().toStdString();
        EXPECT_TRUE(StoredMailing::sendLog().contains("Reason: Files of the message are not regular files: " + c.named +
                                                      "\r\n*****"))
            << c.name << ": " << StoredMailing::sendLog().toStdString();
        EXPECT_EQ(markedAddresses(), QStringList{}) << c.name;
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A mailing whose list was deleted from Plenvox: its start is given up with
// the reason in the send log and its end block, and recorded as failed.
TEST_F(SendSessionTest, AMailingWhoseListWasDeletedEndsTheLogWithItsReason)
{
    OpenSystemDatabase().execute("DELETE FROM List");
    prompts.button(vbOK);
    run();
    EXPECT_EQ(server.connectionCount(), 0);
    EXPECT_TRUE(prompts.messages().value(0).contains("The 'Customers' mailing list has been deleted from Plenvox."))
        << prompts.messages().join('|').toStdString();
    const QString log = StoredMailing::sendLog();
    const qsizetype reason = log.indexOf("Reason: The 'Customers' mailing list has been deleted from Plenvox.\r\n");
    ASSERT_GE(reason, 0) << log.toStdString();
    EXPECT_GT(log.indexOf("*** MAILING ENDS HERE ", reason), reason);
    ASSERT_EQ(ErrorTableStore().rows().size(), 1);
    EXPECT_EQ(ErrorTableStore().rows()[0].ErrDescription,
              "The 'Customers' mailing list has been deleted from Plenvox.");
    EXPECT_EQ(MailingStore().find(mailingNumber)->lastSend(), LastSend::Failed);
}

// A refused start has ended before its box waits for the user: while the box
// is open, the send log already ends on the reason and the end block, the
// window shows them, and the attempt is recorded. Answering the box adds
// nothing more.
TEST_F(SendSessionTest, ARefusedStartIsWholeInTheLogWhileItsBoxWaits)
{
    const QString missing = home.file("gone/price list.pdf");
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        QString reason;
    } cases[] = {
        {"no mail server",
         [] {
             StoredMailing::setSetting("MailServer", PlaceholderMailServer);
             StoredMailing::setOptions({{"SmtpServer", " "}});
         },
         "No mail server is set. Set it in Tools > Options, or in the delivery options 'Weekly'."},
        {"a placeholder sender",
         [] {
             StoredMailing::setOptions({{"From", PlaceholderSenderAddress}});
         },
         "The 'From' address of the delivery options 'Weekly' is a placeholder. Enter your own in step 3 of the "
         "Delivery Options wizard."},
        {"a missing attachment",
         [&] {
             StoredMailing::setMessage({{"Attachments", missing}});
         },
         "Files of the message are missing or cannot be read: " + missing},
        {"the list deleted from Plenvox (last)", [] { OpenSystemDatabase().execute("DELETE FROM List"); },
         "The 'Customers' mailing list has been deleted from Plenvox."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StoredMailing::setOptions({{"SmtpServer", "127.0.0.1"}, {"From", Sender}});
        StoredMailing::setMessage({{"Attachments", QString()}});
        OpenSystemDatabase().execute("DELETE FROM ErrorTable");
        QFile::remove(appFile(AppNames::SendLog));
        c.arrange();
        QString logAtTheBox;
        QStringList linesAtTheBox;
        QStringList attemptsAtTheBox;
        prompts.shown([&](QWidget *front) {
            logAtTheBox = StoredMailing::sendLog();
            window = sender.sendWindow();
            linesAtTheBox = windowLines();
            for (const ErrorRow &row : StoredMailing::failedAttempts(mailingNumber))
                attemptsAtTheBox << row.ErrDescription;
            qobject_cast<QMessageBox *>(front)->defaultButton()->click();
        });
        run();

        const QString line = "Reason: " + c.reason;
        const qsizetype reason = logAtTheBox.indexOf(line + "\r\n");
        ASSERT_GE(reason, 0) << logAtTheBox.toStdString();
        EXPECT_GT(logAtTheBox.indexOf("*** MAILING ENDS HERE ", reason), reason) << logAtTheBox.toStdString();
        EXPECT_TRUE(logAtTheBox.trimmed().endsWith("***********************************************************"))
            << logAtTheBox.toStdString();
        EXPECT_TRUE(linesAtTheBox.contains(line)) << linesAtTheBox.join('|').toStdString();
        EXPECT_TRUE(linesAtTheBox.contains("Mailing Statistics")) << linesAtTheBox.join('|').toStdString();
        EXPECT_EQ(attemptsAtTheBox, QStringList{c.reason});
        EXPECT_EQ(StoredMailing::sendLog(), logAtTheBox) << "the box's answer adds nothing";
        EXPECT_EQ(server.connectionCount(), 0);
        window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Stop ends the mailing at the server's next Ready, with its lines, and the
// mailing's row holds what the server accepted and the date.
TEST_F(SendSessionTest, StopRecordsWhatTheServerAccepted)
{
    server.greet();
    server.accept(1);
    server.reply("221 bye");
    start();
    auto stopped = std::make_shared<bool>(false);
    QObject::connect(engine(), &SendEngine::CounterUpdate, window, [this, stopped] {
        if (!*stopped) {
            *stopped = true;
            QTest::mouseClick(window->findChild<QToolButton *>("cmdSend_2"), Qt::LeftButton);
        }
    });
    ASSERT_TRUE(waitUntil([] { return StoredMailing::sendLog().contains("MAILING ENDS HERE"); }, 10000));
    const QString log = StoredMailing::sendLog();
    EXPECT_TRUE(log.contains("Stopping\r\nReason: The mailing was stopped by its user.\r\nMailing Aborted...Sending "
                             "Quit\r\n"))
        << log.toStdString();
    EXPECT_TRUE(windowLines().contains("Reason: The mailing was stopped by its user."));
    EXPECT_TRUE(log.contains("*** Total Passed:      1\r\n"));
    EXPECT_TRUE(server.waitForReceived(1 + 4 + 1));
    EXPECT_EQ(server.received().last(), "QUIT");
    const DbRow row = mailingRow(mailingNumber);
    EXPECT_EQ(row.values.value(0).toInt(), 1);
    EXPECT_FALSE(row.values.value(2).toString().isEmpty());
    EXPECT_TRUE(ErrorTableStore().rows().isEmpty()) << "a stop is no failed attempt";
    EXPECT_EQ(StoredMailing::sentMarks()["r001@example.com"], "");
}

// Stop while a message is under way, or during the delay before it: that
// message is finished, and the window's count, its lines and its statistics
// show it, as the send log and the mailing's row do.
TEST_F(SendSessionTest, StopWithAMessageUnderWayShowsItInTheWindow)
{
    for (const bool duringDelay : {false, true}) {
        SCOPED_TRACE(duringDelay ? "during the delay" : "awaiting the end of the message");
        ScriptedServer local;
        StoredMailing::writeList(StoredMailing::recipients(3));
        StoredMailing::useServer(local.port());
        StoredMailing::setOptions({{"bInsertTimeDelay", duringDelay ? -1 : 0}, {"TimeDelay", 20}});
        QFile::remove(home.file("sendlog.log"));
        OpenSystemDatabase().execute("UPDATE MailEvent SET SentCount = 0");
        local.greet();
        local.accept(1);
        local.reply("250 sender ok").reply("250 recipient ok").reply("354 go ahead").replyAfter(300, "250 queued");
        local.reply("221 bye");
        start();
        auto stopped = std::make_shared<bool>(false);
        const auto clickStop = [this, stopped] {
            *stopped = true;
            QTimer::singleShot(0, window, [this] {
                QTest::mouseClick(window->findChild<QToolButton *>("cmdSend_2"), Qt::LeftButton);
            });
        };
        if (duringDelay) {
            // The click comes while the engine waits before the second message.
            QObject::connect(engine(), &SendEngine::CounterUpdate, window, [stopped, clickStop] {
                if (!*stopped)
                    clickStop();
            });
        } else {
            QObject::connect(
                engine(), &SendEngine::ResultString, window, [this, stopped, clickStop](const QString &status) {
                    if (!*stopped && status == "Sending Message Body" && window->controller().msgCount() == "1")
                        clickStop();
                });
        }
        ASSERT_TRUE(waitUntil([] { return StoredMailing::sendLog().contains("MAILING ENDS HERE"); }, 10000));
        const QString log = StoredMailing::sendLog();
        ASSERT_TRUE(log.contains("*** Total Passed:      2\r\n")) << log.toStdString();
        EXPECT_EQ(mailingRow(mailingNumber).values.value(0).toInt(), 2);

        auto *sent = window->findChild<QLabel *>("lblMsgCount");
        ASSERT_TRUE(sent);
        EXPECT_TRUE(waitUntil([sent] { return sent->text() == "2"; }, 60000)) << sent->text().toStdString();
        const QAbstractItemModel *shown = window->findChild<QListView *>("lstMailing")->model();
        QStringList lines;
        for (int row = 0; row < shown->rowCount(); ++row)
            lines << shown->index(row, 0).data().toString();
        EXPECT_TRUE(lines.contains("To: <r001@example.com>")) << lines.join('|').toStdString();
        EXPECT_TRUE(lines.contains("Total Passed:      2")) << lines.join('|').toStdString();
        EXPECT_EQ(StoredMailing::sentMarks()["r001@example.com"], "SentNov5");
        window->close();
    }
}

namespace {

// Another connection takes the list's write lock as soon as the first sent
// mark is committed, as another program might: the hook is set on every
// connection the process opens to the list file while the object lives.
class ListLockedAfterFirstMark
{
  public:
    ListLockedAfterFirstMark()
        : m_holder(Database::open(StoredMailing::listPath()))
    {
        s_this = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&hookConnection));
    }
    ~ListLockedAfterFirstMark()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&hookConnection));
        if (m_locked)
            m_holder.execute("ROLLBACK");
        s_this = nullptr;
    }

  private:
    static int hookConnection(sqlite3 *db, char **, const sqlite3_api_routines *)
    {
        if (QFileInfo(QString::fromUtf8(sqlite3_db_filename(db, "main"))).canonicalFilePath() ==
            QFileInfo(StoredMailing::listPath()).canonicalFilePath())
            sqlite3_commit_hook(db, &beforeCommit, db);
        return SQLITE_OK;
    }
    // The open sets the connection's own WAL hook after this one's hooks: the
    // hook that runs once the commit is through is set at the commit.
    static int beforeCommit(void *db)
    {
        sqlite3_wal_hook(static_cast<sqlite3 *>(db), &afterCommit, nullptr);
        return 0;
    }
    // Called once a commit has let the write lock go.
    static int afterCommit(void *, sqlite3 *, const char *, int)
    {
        if (s_this && !s_this->m_locked) {
            s_this->m_locked = true;
            s_this->m_holder.execute("BEGIN IMMEDIATE");
        }
        return SQLITE_OK;
    }

    static inline ListLockedAfterFirstMark *s_this = nullptr;
    Database m_holder;
    bool m_locked = false;
};

} // namespace

// One sent mark of a block fails: every other address the server accepted is
// still tried, each with the list's wait for its lock; those left unmarked
// are logged by address and counted in the end block, and the mailing ends
// after the block.
TEST_F(SendSessionTest, EveryMarkOfAGroupBlockIsTriedAndThoseLeftUnmarkedAreLogged)
{
    useGroupMode(3);
    server.greet();
    groupMessage(server, {true, true, true});
    server.reply("221 bye");
    {
        ListLockedAfterFirstMark lock;
        run();
    }
    EXPECT_EQ(window->controller().msgCount(), "3");
    EXPECT_EQ(markedAddresses(), QStringList{"r000@example.com"});
    const QString log = StoredMailing::sendLog();
    for (const char *unmarked : {"r001@example.com", "r002@example.com"})
        EXPECT_TRUE(logNames(log, "Accepted but not marked sent: ", unmarked)) << unmarked << log.toStdString();
    EXPECT_FALSE(logNames(log, "Accepted but not marked sent: ", "r000@example.com"));
    EXPECT_TRUE(log.contains("*** Total Failed:      0\r\n*** Not Marked Sent:   2\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("Reason: The sent mark could not be written to the list Customers.\r\n"));
    EXPECT_EQ(log.count("in UpdateSuccessfulSentFlag in SendMDBList: "), 2) << log.toStdString();
}

// The list cannot be read while the mailing runs (another program has taken
// its table away): the mailing ends on the database's error; the recipient in
// hand is neither taken for one who has left the list nor counted.
TEST_F(SendSessionTest, AListThatCannotBeReadEndsTheMailingWithItsReason)
{
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group message" : "one message each");
        ScriptedServer local;
        StoredMailing::writeList(StoredMailing::recipients(3));
        StoredMailing::useServer(local.port());
        QFile::remove(home.file("sendlog.log"));
        local.greet();
        if (group) {
            useGroupMode(1);
            groupMessage(local, {true});
        } else {
            local.accept(1);
            local.reply("250 sender ok");
        }
        local.reply("221 bye");
        start();
        auto taken = std::make_shared<bool>(false);
        QObject::connect(engine(), &SendEngine::CounterUpdate, window, [taken] {
            if (!std::exchange(*taken, true))
                Database::open(StoredMailing::listPath()).execute("ALTER TABLE AddressList RENAME TO Gone");
        });
        ASSERT_TRUE(waitForStop());
        Database::open(StoredMailing::listPath()).execute("ALTER TABLE Gone RENAME TO AddressList");

        const QString log = StoredMailing::sendLog();
        EXPECT_TRUE(log.contains("Reason: The list Customers could not be read: ")) << log.toStdString();
        EXPECT_FALSE(log.contains("Recipient no longer in the list")) << log.toStdString();
        EXPECT_TRUE(log.contains("*** Total Sent:        1\r\n*** Total Passed:      1\r\n"
                                 "*** Total Failed:      0\r\n"))
            << log.toStdString();
        EXPECT_EQ(offeredTo(local), QStringList{"r000@example.com"});
        EXPECT_EQ(window->controller().failedCount(), "0");
        window->close();
    }
}

// The sent marks are on the disk before the run's record counts them: the
// list's write-ahead log is synced after its last mark and before the system
// database commits the record, once for the run, not for each message.
TEST_F(SendSessionTest, TheSentMarksAreOnTheDiskBeforeTheRunIsRecorded)
{
    constexpr int Recipients = 20;
    StoredMailing::writeList(StoredMailing::recipients(Recipients));
    server.greet();
    server.accept(Recipients);
    server.reply("221 bye");
    const WalCalls calls;
    run();
    ASSERT_EQ(StoredMailing::record(mailingNumber).first, Recipients);

    const QList<WalCalls::Call> made = WalCalls::calls();
    const QString list = "Customers.mdb-wal";
    qsizetype lastMark = -1;
    for (qsizetype i = 0; i < made.size(); ++i) {
        if (!made[i].sync && made[i].log == list)
            lastMark = i;
    }
    ASSERT_GE(lastMark, 0);
    qsizetype record = lastMark;
    while (record < made.size() && !(made[record].sync && made[record].log == "plenvox.pvf-wal"))
        ++record;
    ASSERT_LT(record, made.size()) << "the record's commit waits for the disk";
    int listSyncs = 0;
    bool syncedAfterLastMark = false;
    for (qsizetype i = 0; i < record; ++i) {
        if (made[i].sync && made[i].log == list) {
            ++listSyncs;
            syncedAfterLastMark = syncedAfterLastMark || i > lastMark;
        }
    }
    EXPECT_TRUE(syncedAfterLastMark);
    EXPECT_LE(listSyncs, 2) << "SQLite's own when the log begins, and the run's";
}

namespace {

// Whole mailings whose every received message is looked at.
class ReceivedMailTest : public SendSessionTest
{
  protected:
    void SetUp() override
    {
        SendSessionTest::SetUp();
        // Hundreds of messages on a busy machine: the server's replies get
        // the real time-out, not a hundredth of it.
        setTimeScale(1.0);
    }

    // Sends the stored mailing to this many recipients, one message each or
    // in blocks, all accepted; the bodies the server received.
    QStringList sendAll(const QVector<MailingFixture::ListRow> &rows, int blockSize)
    {
        StoredMailing::writeList(rows);
        server.greet();
        if (blockSize > 0)
            acceptBlocks(server, int(rows.size()), blockSize);
        else
            server.accept(int(rows.size()));
        server.reply("221 bye");
        start();
        EXPECT_TRUE(waitForStop(600000));
        EXPECT_EQ(window->controller().msgCount(), QString::number(rows.size()));
        return receivedBodies(server);
    }

    // A message with a picture, an attachment, a text and an HTML part.
    void useMessageWithFiles()
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&png, "PNG"));
        home.write("Pictures/logo.png", png.data());
        home.write("Attach/price list.pdf", "%PDF-1.4\n% prices\n");
        StoredMailing::setMessage({{"SendType", 2},
                                   {"HTMLText", QString("<html><body><p>Our prices</p><img src=\"" +
                                                        home.file("Pictures/logo.png") + "\"></body></html>")},
                                   {"Attachments", home.file("Attach/price list.pdf")}});
    }

    // Each message has one Message-ID of its own at the sender's domain,
    // each part a type the shared MIME database registers, each related
    // part its root's type, as the program's own reading and Python's find
    // them; Python's finds no defect.
    static void expectOwnIdsAndRegisteredTypes(const QStringList &bodies)
    {
        QSet<QString> ids;
        QSet<QString> types;
        const QMimeDatabase database;
        for (const QString &body : bodies) {
            const SentMessage read = readSentMessage(body);
            EXPECT_EQ(read.messageIdFields, 1);
            const QString id = read.messageId;
            ASSERT_TRUE(id.startsWith('<') && id.endsWith('>')) << id.toStdString();
            const qsizetype at = id.indexOf('@');
            EXPECT_TRUE(isDotAtomText(id.mid(1, at - 1))) << id.toStdString();
            EXPECT_EQ(id.mid(at + 1).chopped(1), "example.com") << id.toStdString();
            ids.insert(id);
            for (const QString &type : read.types) {
                EXPECT_EQ(database.mimeTypeForName(type).name(), type) << "registered: " << type.toStdString();
                types.insert(type);
            }
            EXPECT_EQ(read.relatedTypes, QStringList{"text/html"});
            EXPECT_EQ(read.relatedRoots, read.relatedTypes);
        }
        EXPECT_EQ(ids.size(), bodies.size());
        EXPECT_EQ(types, (QSet<QString>{"multipart/mixed", "multipart/alternative", "text/plain", "multipart/related",
                                        "text/html", "image/png", "application/pdf"}));

        QList<QByteArray> raw;
        for (const QString &body : bodies)
            raw << body.toLatin1();
        const QJsonArray parsed = parseAllWithPythonEmail(raw);
        ASSERT_EQ(parsed.size(), bodies.size());
        QSet<QString> pythonIds;
        for (const QJsonValue &message : parsed) {
            const QJsonObject one = message.toObject();
            EXPECT_TRUE(one["defects"].toArray().isEmpty()) << parsedHeader(one, "Message-ID").toStdString();
            pythonIds.insert(parsedHeader(one, "Message-ID"));
            const QJsonObject related = parsedPart(one["body"].toObject(), {0, 1});
            EXPECT_EQ(related["type"], "multipart/related");
            EXPECT_EQ(related["params"].toObject()["type"], "text/html");
        }
        EXPECT_EQ(pythonIds, ids);
    }

    // The statistics give the mean size of the messages as they went out,
    // headers and encoded files included, and the bytes per second of all.
    // The server has each message up to its closing "." line, the line end
    // before that line included.
    void expectSizeOfTheMessagesSent(const QStringList &bodies) const
    {
        ASSERT_FALSE(bodies.isEmpty());
        qint64 bytes = 0;
        for (const QString &body : bodies)
            bytes += body.size() + 2;
        const QString size = QString::number((bytes + bodies.size() / 2) / bodies.size());
        const QStringList lines = windowLines();
        const std::string shown =
            (lines.filter("Message Size:") + lines.filter("bytes / Sec:")).join('|').toStdString();
        EXPECT_TRUE(lines.contains("Message Size:      " + size + " bytes"))
            << "received " << size.toStdString() << ": " << shown;
        const int seconds = std::max(lines.filter("Total Time:").value(0).section(' ', -2, -2).toInt(), 1);
        EXPECT_TRUE(lines.contains("bytes / Sec:       " + formatSingle(float(double(bytes) / seconds)) + " (Approx)"))
            << shown;
        EXPECT_TRUE(StoredMailing::sendLog().contains("*** Message Size:      " + size + " bytes\r\n"));
    }
};

} // namespace

TEST_F(ReceivedMailTest, EveryPersonalisedMessageHasItsOwnIdAndRegisteredTypes)
{
    useMessageWithFiles();
    const QStringList bodies = sendAll(StoredMailing::recipients(200), 0);
    ASSERT_EQ(bodies.size(), 200);
    expectOwnIdsAndRegisteredTypes(bodies);
    expectSizeOfTheMessagesSent(bodies);
}

TEST_F(ReceivedMailTest, EveryMessageOfABlockHasItsOwnIdAndRegisteredTypes)
{
    useGroupMode(10);
    useMessageWithFiles();
    const QStringList bodies = sendAll(StoredMailing::recipients(200), 10);
    ASSERT_EQ(bodies.size(), 20);
    expectOwnIdsAndRegisteredTypes(bodies);
    expectSizeOfTheMessagesSent(bodies);
}

// Merged names of different lengths give messages of different sizes; a
// block's one message goes out once for all its recipients.
TEST_F(ReceivedMailTest, TheStatisticsGiveTheSizeOfTheMessagesAsTheyWentOut)
{
    home.write("Attach/notes.txt", QByteArray(3000, 'n'));
    StoredMailing::setMessage({{"Attachments", home.file("Attach/notes.txt")}});
    QVector<MailingFixture::ListRow> rows = StoredMailing::recipients(3);
    rows[0]["FirstName"] = "Maximiliane-Alexandrina";
    const QStringList bodies = sendAll(rows, 0);
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_NE(bodies[0].size(), bodies[1].size());
    expectSizeOfTheMessagesSent(bodies);
}

TEST_F(ReceivedMailTest, TheStatisticsGiveTheSizeOfABlocksMessageOnce)
{
    useGroupMode(2);
    home.write("Attach/notes.txt", QByteArray(3000, 'n'));
    StoredMailing::setMessage({{"Attachments", home.file("Attach/notes.txt")}});
    const QStringList bodies = sendAll(StoredMailing::recipients(5), 2);
    ASSERT_EQ(bodies.size(), 3);
    expectSizeOfTheMessagesSent(bodies);
}
