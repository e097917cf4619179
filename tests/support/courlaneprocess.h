#pragma once

// The unattended sender run as a process on a test's program folder.
#include "support/mailservers.h"
#include "support/testhome.h"

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// The decoded texts of a message's leaves as parseWithPythonEmail gives them.
QStringList partTexts(const QJsonObject &node);

QProcessEnvironment senderEnvironment(const TestHome &home);

// Runs courlane with one argument until done() holds or it ends (its window
// stays open after the mailing, so it is ended then); returns what it wrote
// to standard error.
QString runCourlane(const TestHome &home, const QString &argument, const std::function<bool()> &done);
// The same, done() being given what courlane has written to standard error
// so far: a refused start says so there after its send log has ended.
QString runCourlane(const TestHome &home, const QString &argument,
                    const std::function<bool(const QString &said)> &done);

// Whether a start refused with a box has ended whole: the send log's end
// block, then the box told on standard error (`said`).
bool refusedAndTold(const QString &said);

// The command line the scheduler gives for a stored mailing.
QString courlaneArgument(qint32 mailingNumber);

// Whether the sender ended within `milliseconds`; one that did not is
// killed, so no test leaves it running.
bool endsWithin(QProcess &courlane, int milliseconds);

// Waits until the send log holds a mailing that passed `passed` addresses,
// then ends the sender started on its own (its window stays open); false
// when the log never says so.
bool endCourlaneOncePassed(QProcess &courlane, int passed);

// The different To lines of messages as smtp-sink dumps them.
QSet<QString> toLinesOf(const QStringList &messages);

// A test of courlane run as a process on a stored mailing of `recipients`
// rows, sent to an smtp-sink on loopback; skipped where smtp-sink is not
// installed. A fixture that adds to SetUp checks IsSkipped() and
// HasFatalFailure() after calling it.
class SinkMailingTest : public HomeTest
{
  protected:
    explicit SinkMailingTest(int recipients)
        : m_recipients(recipients)
    {
    }
    void SetUp() override;

    QTemporaryDir dumps;
    SmtpSink sink{dumps.path()};
    qint32 mailingNumber = 0;

  private:
    int m_recipients;
};
