#include "engine/mailingstart.h"

#include "common/stores/deliveryoptionsstore.h"

#include <gtest/gtest.h>

namespace {

TEST(MailingStartTest, EveryStartValueComesFromTheDeliveryOptions)
{
    DeliveryOptions options;
    options.From = "news@shop.example";
    options.ErrorsTo = " errors@shop.example ";
    options.ReplyTo = "reply@shop.example";
    options.X_URL = "www.shop.example";
    options.SmtpServer = "  smtp.shop.example  ";
    options.bFlagSends = true;
    options.bInsertTimeDelay = true;
    options.TimeDelay = 15;
    options.bTimedBlocks = true;
    options.TimedBlockSize = 100;
    options.TimeIncrement = 3;
    options.bSendInBlocks = true;
    options.bIfNotYetFlagged = true;
    options.SendBlockSize = 250;
    options.SentFlagToCheck = "SentNov";
    options.SentFlag = "SentDec";

    SendSettings settings;
    settings.SMTPPort = 2525;
    settings.GroupMailBlockSize = 7;
    const MailingStart start = mailingStartFrom(options, settings, "fallback.example");
    EXPECT_EQ(start.FromAddress, "news@shop.example");
    EXPECT_EQ(start.ErrorsTo, " errors@shop.example ") << "taken as stored";
    EXPECT_EQ(start.ReplyTo, "reply@shop.example");
    EXPECT_EQ(start.XURL, "www.shop.example");
    EXPECT_EQ(start.MailServer, "smtp.shop.example");
    EXPECT_TRUE(start.bFlagSends);
    EXPECT_TRUE(start.pacing.bInsertTimeDelay && start.pacing.bTimedBlocks);
    EXPECT_EQ(start.pacing.TimeDelay, 15);
    EXPECT_EQ(start.pacing.TimedBlockSize, 100);
    EXPECT_EQ(start.pacing.TimeIncrement, 3);
    EXPECT_TRUE(start.selection.bSendInBlocks && start.selection.bIfNotYetFlagged);
    EXPECT_EQ(start.selection.SendBlockSize, 250);
    EXPECT_EQ(start.selection.SentFlagToCheck, "SentNov");
    EXPECT_EQ(start.selection.SentFlag, "SentDec");
    EXPECT_EQ(start.settings.SMTPPort, 2525);
    EXPECT_EQ(start.settings.GroupMailBlockSize, 7);
}

TEST(MailingStartTest, BlankSenderAndServerFallBacks)
{
    DeliveryOptions options;
    options.From = "  ";
    options.SmtpServer = "   ";
    EXPECT_EQ(mailingStartFrom(options, {}, "settings.example.com").MailServer, "settings.example.com");
    EXPECT_EQ(mailingStartFrom(options, {}, "settings.example.com").FromAddress, "");
    EXPECT_EQ(mailingStartFrom(options).MailServer, "") << "the unattended sender has no fallback";
}

} // namespace
