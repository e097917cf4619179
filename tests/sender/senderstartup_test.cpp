#include "sender/senderstartup.h"

#include <gtest/gtest.h>

TEST(SenderCommandLine, ChecksFieldCountAndKey)
{
    const struct
    {
        QString line;
        QString refusal;
        QString number;
    } cases[] = {
        {"  ;12;plenvox.pvf;Errors.log;PVX", "", "12"},
        {"12;db;err;pvx", "", "12"},
        {";12;db;err;PVX;extra", "Invalid Parameter count.", ""},
        {";12;db;PVX", "Invalid Parameter count.", ""},
        {"", "Invalid Parameter count.", ""},
        {";12;db;err;ABC", "Invalid Key value.ABC", ""},
        {";12;db;err;", "Invalid Key value.", ""},
        {";;12;db;err;PVX", "Invalid Parameter count.", ""},
    };
    for (const auto &c : cases) {
        const SenderCommandLine result = checkSenderCommandLine(c.line, "PVX");
        EXPECT_EQ(result.refusal, c.refusal) << c.line.toStdString();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(result.mailingNumber(), c.number) << c.line.toStdString();
        }
    }
}

TEST(SenderCommandLine, ArgumentsAreJoinedWithBlanks)
{
    EXPECT_EQ(senderCommandLineText({"  ;7;C:/x", "y.pvf;err;PVX"}), "  ;7;C:/x y.pvf;err;PVX");
    EXPECT_EQ(checkSenderCommandLine(senderCommandLineText({";7;a", "b;c;pvx"}), "PVX").fields.value(2), "c");
}
