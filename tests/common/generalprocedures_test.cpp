#include "common/generalprocedures.h"

#include <gtest/gtest.h>

namespace {

TEST(EmailAddressCheck, Rules)
{
    struct Case
    {
        QString address;
        bool main;
        bool unattended;
    };
    const Case cases[] = {
        {"a@b.cc", true, true},
        {" a@b.cc", true, true},
        {"a@word@b.cc", true, true},
        {"", false, false},
        {"@b.cc", false, false},
        {"ab.cc", false, false},
        {"a@@b.cc", false, false},
        {"a@bcc", false, false},
        {"a.@b.cc", false, false},
        {"a@.b.cc", false, false},
        {"a.b@c.d.", false, false},
        {"a..b@c.d", false, false},
        {"a b@c.d", false, false},
        {"a?b@c.d", false, false},
        {"a:b@c.d", false, false},
        {"a,b@c.d", false, false},
        {"a!b@c.d", false, false},
        {"a||b@c.d", false, false},
        {"a//b@c.d", false, false},
        {"<a@b.cc>", false, true},
        {"a@b.cc\r\nRCPT TO:<x@y.z>", false, false},
        {"a@b.cc\n", false, false},
        {QStringLiteral("a@b.cc") + QChar(0), false, false},
        {"a\t@b.cc", false, false},
        // Only the characters of an address: text that merely has its shape
        // (an entity glued on, binary data read as text) is none.
        {"jane.smith@html.test&gt", false, false},
        {QStringLiteral("\u00C9/1@\u00D7.\u201D\u00FE\u00A2\u00CF\u203AF\u2018\u00E2\u00D6"), false, false},
        {"a@b_c.cc", false, false},
        {"a@-b.cc", false, false},
        {"a@b.1", false, false},
        {"a\"b@c.cc", false, false},
        {"o'brien+news@mail-1.example.cc", true, true},
        {QStringLiteral("jos\u00E9@ex\u00E4mple.de"), true, true},
        {"<a@b.cc>x", false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidEmailAddress(c.address), c.main) << c.address.toStdString();
        EXPECT_EQ(IsValidEmailAddress(c.address, AddressRules::UnattendedSender), c.unattended)
            << c.address.toStdString();
    }
    const QString longAddress = QString(40000, QLatin1Char('a')) + QStringLiteral("@b.cc");
    EXPECT_TRUE(IsValidEmailAddress(longAddress));
}

} // namespace
