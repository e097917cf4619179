/*
 * Runs the courlane sender as a child process on a test's home folder and reads back what it wrote
 * to standard error, what the send log holds and what smtp-sink dumped. runCourlane polls until a
 * caller's condition holds or the process ends, killing it otherwise; SinkMailingTest points a
 * stored mailing at a loopback smtp-sink before each test.
 */
#include "support/courlaneprocess.h"

#include "support/storedmailing.h"

#include "platform/timescale.h"

#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

QStringList partTexts(const QJsonObject &node)
{
    // Depth first: a node's own text comes before its parts' texts.
    QStringList texts;
    if (node.contains("text"))
        texts << node["text"].toString();
    for (const QJsonValue &part : node["parts"].toArray())
        texts << partTexts(part.toObject());
    return texts;
}

QProcessEnvironment senderEnvironment(const TestHome &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The sender works on the test's folder, tells its prompts on standard error and draws
    // offscreen.
    env.insert("PLENVOX_HOME", home.path());
    env.insert("PLENVOX_PROMPTS", "stderr");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

QString runCourlane(const TestHome &home, const QString &argument, const std::function<bool()> &done)
{
    // Adapter for a condition that ignores what was written.
    return runCourlane(home, argument, [&done](const QString &) { return done(); });
}

QString runCourlane(const TestHome &home, const QString &argument, const std::function<bool(const QString &said)> &done)
{
    QProcess courlane;
    courlane.setProcessEnvironment(senderEnvironment(home));
    courlane.start(binPath("courlane"), {argument});
    // A non-fatal check: if the start fails, the state is NotRunning and the wait below ends at
    // once.
    EXPECT_TRUE(courlane.waitForStarted(10000));
    QByteArray said;
    waitUntil(
        [&] {
            // Bytes are gathered and decoded whole each time, so a UTF-8 character split between
            // two reads stays intact.
            said += courlane.readAllStandardError();
            return done(QString::fromUtf8(said)) || courlane.state() == QProcess::NotRunning;
        },
        60000);
    // Still running once done() held or the minute ran out: killed, so no process outlives the
    // test.
    if (courlane.state() != QProcess::NotRunning) {
        courlane.kill();
        courlane.waitForFinished(10000);
    }
    // Adds what arrived between the last poll and the end.
    return QString::fromUtf8(said + courlane.readAllStandardError());
}

bool refusedAndTold(const QString &said)
{
    return StoredMailing::sendLog().contains(QStringLiteral("*** MAILING ENDS HERE ")) &&
           said.contains(QStringLiteral("PROMPT "));
}

bool endsWithin(QProcess &courlane, int milliseconds)
{
    if (courlane.waitForFinished(milliseconds))
        return true;
    courlane.kill();
    courlane.waitForFinished(10000);
    return false;
}

bool endCourlaneOncePassed(QProcess &courlane, int passed)
{
    // Spacing and the CRLF must match the log's line exactly.
    const QString line = QStringLiteral("*** Total Passed:      %1\r\n").arg(passed);
    const bool done = waitUntil([&] { return StoredMailing::sendLog().contains(line); }, 30000);
    courlane.kill();
    courlane.waitForFinished();
    return done;
}

QSet<QString> toLinesOf(const QStringList &messages)
{
    QSet<QString> to;
    for (const QString &message : messages)
        to.insert(message.section(QStringLiteral("\nTo: "), 1).section(QLatin1Char('\n'), 0, 0));
    return to;
}

QString courlaneArgument(qint32 mailingNumber)
{
    return QStringLiteral("  ;%1;plenvox.pvf;Errors.log;pvx").arg(mailingNumber);
}

void SinkMailingTest::SetUp()
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    // A fatal assertion ends SetUp here with the sink's own failure text.
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();
    mailingNumber = StoredMailing::create(StoredMailing::recipients(m_recipients));
    StoredMailing::useServer(sink.port());
}
