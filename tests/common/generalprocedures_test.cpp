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
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidEmailAddress(c.address), c.main) << c.address.toStdString();
        EXPECT_EQ(IsValidEmailAddress(c.address, AddressRules::UnattendedSender), c.unattended)
            << c.address.toStdString();
    }
    const QString longAddress = QString(40000, QLatin1Char('a')) + QStringLiteral("@b.cc");
    EXPECT_TRUE(IsValidEmailAddress(longAddress));
}

TEST(QueryHelpers, SplitDelimited)
{
    QStringList parts{"old"};
    EXPECT_EQ(SplitDelimited("a,b,c", parts), 2);
    EXPECT_EQ(parts, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitDelimited("", parts), 0);
    EXPECT_EQ(parts, QStringList{QString()});
    EXPECT_EQ(SplitDelimited("x;;y", parts, ";"), 2);
    EXPECT_EQ(parts, (QStringList{"x", "", "y"}));
}

TEST(QueryHelpers, JoinBracketedFields)
{
    QString out = "stale";
    EXPECT_TRUE(JoinBracketedFields({"Email", "", "Name"}, out));
    EXPECT_EQ(out, QStringLiteral("[Email],[Name]"));
    EXPECT_TRUE(JoinBracketedFields({""}, out));
    EXPECT_EQ(out, QString());
    EXPECT_FALSE(JoinBracketedFields({}, out));
    EXPECT_EQ(out, QString());
}

TEST(QueryHelpers, SplitPath)
{
    QString folder, file;
    SplitPath("/home/u/list.txt", folder, file);
    EXPECT_EQ(folder, QStringLiteral("/home/u/"));
    EXPECT_EQ(file, QStringLiteral("list.txt"));
    SplitPath("list.txt", folder, file);
    EXPECT_EQ(folder, QStringLiteral("list.txt"));
    EXPECT_EQ(file, QString());
}

} // namespace
