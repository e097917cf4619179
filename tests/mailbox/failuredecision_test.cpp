#include "mailbox/failuredecision.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

const OurAddresses Ours({"news@ourcompany.test"});

struct Case
{
    SmtpStage stage;
    const char *status;
    const char *answer;
    const char *words;
    FailureCause cause;
};

// The one decision, fed what a layout gathers of a recipient: the command
// answered, the report's Status, the answer and the words around it.
TEST(FailureDecision, EachGatheredFailureHasOneCause)
{
    constexpr auto Unknown = SmtpStage::Unknown;
    constexpr auto Before = SmtpStage::BeforeRecipient;
    constexpr auto Rcpt = SmtpStage::Recipient;
    const QList<Case> cases = {
        // the recipient's own failure, by its status or its words
        {Unknown, "5.1.1", "550 5.1.1 User unknown", "", FailureCause::RecipientsOwn},
        {Unknown, "5.1.1", "550 Rejected", "", FailureCause::RecipientsOwn},
        {Rcpt, "", "550 Requested action not taken: mailbox unavailable", "", FailureCause::RecipientsOwn},
        {Unknown, "", "550 User suspended", "", FailureCause::RecipientsOwn},
        {Unknown, "5.0.0", "550 Mailbox is frozen", "", FailureCause::RecipientsOwn},
        {Unknown, "", "", "User no longer exists", FailureCause::RecipientsOwn},
        {Unknown, "", "550 \u7528\u6237\u5DF2\u51BB\u7ED3", "", FailureCause::RecipientsOwn},
        {Unknown, "5.1.1",
         "550 5.1.1 <ann@example.com>: Recipient address rejected: User unknown (from "
         "<news@ourcompany.test>)",
         "", FailureCause::RecipientsOwn},
        {Unknown, "4.4.7", "", "", FailureCause::RecipientsOwn}, // a temporary failure given up on
        // our sender, whatever the status, by the stage or by its words
        {Before, "5.1.0", "550 5.1.0 Address rejected.", "", FailureCause::BeforeAnyRecipient},
        {Unknown, "5.1.0", "550 5.1.0 Address rejected.", "(in reply to MAIL FROM command)",
         FailureCause::BeforeAnyRecipient},
        {Unknown, "", "--> MAIL From:<news@ourcompany.test>\n<-- 550 5.1.0 Address rejected.", "",
         FailureCause::BeforeAnyRecipient},
        {Unknown, "",
         "--> MAIL From:<news@ourcompany.test>\n<-- 250 2.1.0 Ok\n--> RCPT To:<ann@example.com>\n"
         "<-- 550 5.1.0 Address rejected.",
         "", FailureCause::RecipientsOwn},
        {Rcpt, "5.1.0", "501 5.1.0 Emetteur invalide. Invalid Sender", "", FailureCause::OurSender},
        {Unknown, "5.1.2", "550 5.1.2 Sender domain not found", "", FailureCause::OurSender},
        {Unknown, "5.0.0", "550 5.1.0 Sender denied", "", FailureCause::OurSender},
        {Unknown, "5.1.0", "550 5.1.0 Absender abgelehnt", "", FailureCause::OurSender},
        {Unknown, "5.1.0", "550 5.1.0 \u53D1\u4EF6\u4EBA\u88AB\u62D2\u7EDD", "", FailureCause::OurSender},
        {Unknown, "5.1.8", "550 5.1.8 Bad sender's system address", "", FailureCause::OurSender},
        {Unknown, "", "554 Sender account disabled", "", FailureCause::OurSender},
        // about one of our addresses, our limits
        {Unknown, "5.1.1", "550 5.1.1 <news@ourcompany.test>: Recipient address rejected", "",
         FailureCause::AboutOurAddress},
        {Unknown, "", "550 Daily sending quota exceeded", "", FailureCause::OurLimits},
        // a refusal of our mail; a limit or a loop; no cause
        {Unknown, "5.7.1", "550 5.7.1 Your account has been suspended for sending spam", "",
         FailureCause::RefusalOfOurMail},
        {Unknown, "", "554 Client host [203.0.113.5] blocked using zen.dnsbl.test", "", FailureCause::RefusalOfOurMail},
        {Unknown, "5.2.121", "550 5.2.121 per hour message receive limit", "", FailureCause::LimitOrLoop},
        {Unknown, "", "554 Hop count exceeded - possible mail loop", "", FailureCause::LimitOrLoop},
        {Unknown, "5.0.0", "554 5.0.0 Service unavailable", "", FailureCause::NoCause},
        // words about the sender in the text around a recipient's own failure
        {Unknown, "5.1.1", "550 5.1.1 User unknown", "Please ask the sender to check the address.",
         FailureCause::RecipientsOwn},
    };
    for (const Case &c : cases) {
        const RecipientFailure failure{QString::fromUtf8(c.status), QString::fromUtf8(c.answer), c.stage,
                                       QString::fromUtf8(c.words)};
        SCOPED_TRACE(failure.answer.toStdString() + " | " + failure.words.toStdString());
        EXPECT_EQ(describedCause(causeOf(failure, Ours)).toStdString(), describedCause(c.cause).toStdString());
    }
}

} // namespace
