// Messages per second through one clsSocket session to smtp-sink on
// loopback, one command at a time, beside postfix's smtp-source sending the
// same count and size over one kept-open session.

#include "socketsession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

// Both clients send this many messages per round, and a clsSocket round that gets fewer accepted
// ends the run.
constexpr int MessageCount = 5000;
constexpr int PayloadLength = 100;
constexpr int Rounds = 3;

double clsSocketRate(const SmtpSink &sink, int &sent)
{
    // One body serves every message: three header lines, a blank line, then PayloadLength 'x'
    // characters.
    const QString body =
        QStringLiteral("From: <sender@bench.test>\r\nTo: <rcpt@bench.test>\r\nSubject: bench\r\n\r\n") +
        QString(PayloadLength, QLatin1Char('x'));
    // The rate is accepted messages per second; `sent` receives the accepted count, which the
    // caller checks against MessageCount.
    return socketSendRate(sink, MessageCount, [&](int) { return body; }, sent);
}

double smtpSourceRate(const SmtpSink &sink, QString &problem)
{
    QProcess source;
    // The clock starts before the process does, so smtp-source's own start-up counts against its
    // rate.
    QElapsedTimer clock;
    clock.start();
    source.start(SmtpSink::sourceProgram(),
                 {"-d", "-s", "1", "-m", QString::number(MessageCount), "-l", QString::number(PayloadLength), "-M",
                  "bench.test", "-f", "sender@bench.test", "-t", "rcpt@bench.test",
                  QStringLiteral("127.0.0.1:") + sink.portText()});
    // A run that has not ended within ten minutes, or that exits nonzero, yields a rate of 0 with
    // its standard error as the problem; the caller treats any rate of 0 or less as failure.
    if (!source.waitForFinished(600000) || source.exitCode() != 0) {
        problem = QString::fromLocal8Bit(source.readAllStandardError());
        return 0;
    }
    // The count is taken as sent, not checked: for example, 5000 messages in 2.5 s gives 2000
    // messages/s.
    return MessageCount / (clock.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A missing smtp-sink is not a failure: nothing is measured and the exit code is 0.
    if (!SmtpSink::installed()) {
        std::printf("smtp-sink is not installed (postfix); nothing measured\n");
        return 0;
    }
    SmtpSink sink;
    if (!sink.start()) {
        std::printf("smtp-sink did not start: %s\n", qPrintable(sink.failure()));
        return 1;
    }
    // The two clients take turns, and each keeps its best round, so a busy
    // moment of the machine does not decide the ratio.
    double ours = 0;
    double theirs = 0;
    for (int round = 1; round <= Rounds; ++round) {
        int sent = 0;
        const double oursNow = clsSocketRate(sink, sent);
        if (sent != MessageCount) {
            std::printf("clsSocket: only %d of %d messages accepted\n", sent, MessageCount);
            return 1;
        }
        QString problem;
        const double theirsNow = smtpSourceRate(sink, problem);
        if (theirsNow <= 0) {
            std::printf("smtp-source failed: %s\n", qPrintable(problem));
            return 1;
        }
        std::printf("round %d: clsSocket %.0f messages/s, smtp-source %.0f messages/s\n", round, oursNow, theirsNow);
        ours = std::max(ours, oursNow);
        theirs = std::max(theirs, theirsNow);
    }
    std::printf("clsSocket:   %d messages per session, best %.0f messages/s\n", MessageCount, ours);
    std::printf("smtp-source: %d messages per session, best %.0f messages/s\n", MessageCount, theirs);
    // The ratio is only printed; meeting the target does not change the exit code.
    std::printf("ratio clsSocket / smtp-source: %.2f (target at least 0.70)\n", ours / theirs);
    return 0;
}
