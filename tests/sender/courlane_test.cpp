// The unattended sender as a process: a stored mailing of a few dozen
// recipients sent to postfix's smtp-sink on loopback, every dumped message
// read back by Python's e-mail parser.
#include "support/storedmailing.h"
#include "support/testhome.h"

#include "platform/timescale.h"
#include "support/mailservers.h"
#include "support/mimeparse.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The decoded texts of a parsed message's leaves.
QStringList partTexts(const QJsonObject &node)
{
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
    env.insert("PLENVOX_HOME", home.path());
    env.insert("PLENVOX_PROMPTS", "stderr");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Runs courlane with one argument; returns what it wrote to standard error.
QString runCourlane(const TestHome &home, const QString &argument, const std::function<bool()> &done)
{
    QProcess courlane;
    courlane.setProcessEnvironment(senderEnvironment(home));
    courlane.start(binPath("courlane"), {argument});
    EXPECT_TRUE(courlane.waitForStarted(10000));
    // The sender's window stays open after the mailing: end it once done.
    waitUntil([&] { return done() || courlane.state() == QProcess::NotRunning; }, 60000);
    if (courlane.state() != QProcess::NotRunning) {
        courlane.kill();
        courlane.waitForFinished(10000);
    }
    return QString::fromUtf8(courlane.readAllStandardError());
}

} // namespace

TEST_F(HomeTest, CourlaneSendsAStoredMailingThroughSmtpSink)
{
    if (!SmtpSink::installed())
        GTEST_SKIP() << "smtp-sink is not installed";
    QTemporaryDir dumps;
    SmtpSink sink(dumps.path());
    ASSERT_TRUE(sink.start()) << sink.failure().toStdString();

    const auto recipients = StoredMailing::recipients(36);
    const qint32 mailingNumber = StoredMailing::create(recipients);
    StoredMailing::useServer(sink.port());
    StoredMailing::setMessage({{"SendType", 2},
                               {"HTMLText", "<html><body><p>Hello &lt;&lt;FirstName&gt;&gt; of &lt;&lt;City&gt;&gt;</p>"
                                            "</body></html>"},
                               {"UseGreetingManager", -1},
                               {"GreetingType", 1}});

    const QString stderrText = runCourlane(home, QStringLiteral("  ;%1;plenvox.pvf;Errors.log;pvx").arg(mailingNumber),
                                           [&] { return StoredMailing::sendLog().contains("*** MAILING ENDS HERE "); });
    EXPECT_FALSE(stderrText.contains("PROMPT")) << stderrText.toStdString();
    ASSERT_TRUE(StoredMailing::sendLog().contains("*** Total Passed:      36\r\n"))
        << StoredMailing::sendLog().toStdString();

    // Every dumped message parses cleanly and carries its recipient's own merge.
    QMap<QString, MailingFixture::ListRow> byAddress;
    for (const auto &r : recipients)
        byAddress.insert(r["EAddress"].toString(), r);
    QSet<QString> seen;
    const QStringList messages = sink.dumpedMessages();
    EXPECT_EQ(messages.size(), recipients.size());
    for (const QString &message : messages) {
        const QJsonObject parsed = parseWithPythonEmail(message.toUtf8());
        EXPECT_TRUE(parsed["defects"].toArray().isEmpty()) << message.left(400).toStdString();
        const QString to = parsed["headers"].toObject()["To"].toArray().first().toString();
        const qsizetype open = to.indexOf('<');
        const QString address = to.mid(open + 1, to.indexOf('>') - open - 1);
        ASSERT_TRUE(byAddress.contains(address)) << to.toStdString();
        EXPECT_FALSE(seen.contains(address));
        seen.insert(address);
        const QString first = byAddress[address]["FirstName"].toString();
        const QString city = byAddress[address]["City"].toString();
        const QString text = partTexts(parsed["body"].toObject()).join('\n');
        for (const QString &merged :
             QStringList{"Hello " + first + ",", "our store in " + city, "Hello " + first + " of " + city})
            EXPECT_TRUE(text.contains(merged)) << address.toStdString() << ": " << merged.toStdString();
    }

    for (const QString &mark : StoredMailing::sentMarks())
        EXPECT_EQ(mark, "SentNov5");
}

TEST_F(HomeTest, CourlaneRefusesABadCommandLine)
{
    const struct
    {
        QString argument;
        QString prompt;
    } cases[] = {
        {";12;db;err", "Invalid Parameter count."},
        {";12;db;err;XYZ", "Invalid Key value.XYZ"},
        {";99;db;err;PVX", "This MailEvent does not exist:  99"},
        {";abc;db;err;PVX", "An Error occured: 13\\nType mismatch"},
    };
    StoredMailing::create(StoredMailing::recipients(3));
    for (const auto &c : cases) {
        const QString stderrText = runCourlane(home, c.argument, [] { return false; });
        EXPECT_TRUE(stderrText.contains(c.prompt)) << c.argument.toStdString() << ": " << stderrText.toStdString();
    }
}
