#include "mailbox/reportreading.h"
#include "mailbox/transcriptreading.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

const OurAddresses Ours({"news@ourcompany.test"});

std::string joined(const QStringList &list)
{
    return list.join(' ').toStdString();
}

std::string described(const QList<FailureCause> &causes)
{
    QStringList words;
    for (const FailureCause cause : causes)
        words << describedCause(cause);
    return joined(words);
}

// A report's groups: each recipient's Status and Diagnostic-Code, with the
// command its answer was given to as the notice's text tells it, pass
// through the one decision; a recipient's own failure is failed, the rest
// refused with their causes.
TEST(ReportReading, EachGroupIsDecidedByWhatItGathers)
{
    const QString report = "Reporting-MTA: dns; mx.example.test\r\n\r\n"
                           "Final-Recipient: rfc822; gone@example.com\r\nAction: failed\r\nStatus: 5.1.1\r\n"
                           "Diagnostic-Code: smtp; 550 5.1.1 User unknown\r\n\r\n"
                           "Original-Recipient: rfc822;live@example.com\r\n"
                           "Final-Recipient: rfc822; live@example.com\r\nAction: failed\r\nStatus: 5.0.0\r\n"
                           "Diagnostic-Code: smtp; 550 5.1.0 Sender denied\r\n\r\n"
                           "Final-Recipient: rfc822; early@example.com\r\nAction: failed\r\nStatus: 5.1.0\r\n"
                           "Diagnostic-Code: smtp; 550 5.1.0 Address rejected.\r\n\r\n"
                           "Final-Recipient: rfc822; late@example.com\r\nAction: delayed\r\nStatus: 4.4.1\r\n";
    const QSet<QString> atMailFrom{"early@example.com"};
    QList<FailureCause> causes;
    EXPECT_EQ(joined(failedAddresses(report, Ours, false, atMailFrom, causes).value()), "gone@example.com");
    EXPECT_TRUE(causes.isEmpty());
    EXPECT_EQ(joined(failedAddresses(report, Ours, true, atMailFrom, causes).value()),
              "live@example.com early@example.com");
    EXPECT_EQ(described(causes), "a refusal of our sender a refusal before any recipient was offered");
    // Without the stage, the 5.1.0 of the address names its recipient.
    EXPECT_EQ(joined(failedAddresses(report, Ours, false, {}, causes).value()), "gone@example.com early@example.com");
    EXPECT_FALSE(failedAddresses("Your message could not be delivered.", Ours, false, {}, causes));
}

// A transcript's entries: each entry's lines pass through the one
// decision; the stage of an entry's answer is read from its paragraph.
TEST(TranscriptReading, EachEntryIsDecidedByItsLines)
{
    const QString text = "Your message could not be delivered to one or more recipients.\n\n"
                         "<gone@example.com>: host mx.example.com[192.0.2.5] said: 550 5.1.1 User unknown\n"
                         "    (in reply to RCPT TO command)\n\n"
                         "<live@example.com>: host mx.example.com[192.0.2.5] said: 501 5.1.0 Emetteur invalide.\n"
                         "    Invalid Sender (in reply to RCPT TO command)\n\n"
                         "<early@example.com>: host mx.example.org[192.0.2.6] said: 550 5.1.0 Address\n"
                         "    rejected. (in reply to MAIL FROM command)\n\n"
                         "<closed@example.com>: host mx.example.org[192.0.2.6] said: 550 User suspended\n"
                         "    (in reply to RCPT TO command)\n";
    LineAnswers answers;
    const std::optional<TranscriptReading> reading = transcriptFailures(text, false, answers, Ours);
    ASSERT_TRUE(reading);
    EXPECT_EQ(joined(reading->failed.addresses()), "gone@example.com closed@example.com");
    EXPECT_EQ(joined(reading->refused.addresses()), "live@example.com early@example.com");
    EXPECT_EQ(described(reading->causes), "a refusal of our sender a refusal before any recipient was offered");
    EXPECT_EQ(refusedBeforeRecipient(text), QSet<QString>{"early@example.com"});
}

} // namespace
