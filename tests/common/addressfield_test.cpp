#include "common/addressfield.h"

#include "common/generalprocedures.h"
#include "support/mailboxforms.h"
#include "support/mimeparse.h"

#include <gtest/gtest.h>

namespace {

using Pairs = QList<std::pair<QString, QString>>;

Pairs readPairs(const QString &field)
{
    Pairs pairs;
    for (const FieldMailbox &mailbox : fieldMailboxes(field))
        pairs.append({mailbox.name, mailbox.address});
    return pairs;
}

std::string shown(const Pairs &pairs)
{
    QStringList items;
    for (const auto &[name, address] : pairs)
        items << QStringLiteral("[%1|%2]").arg(name, address);
    return items.join(u' ').toStdString();
}

// How Python's reading of a field differs from ours, where it does.
enum class Python {
    Same,
    // Its old parser reads text before angle brackets that holds an "@"
    // and no comma as an address of its own: we read it as the display
    // name a writer forgot to quote, as it is shown.
    TakesUnquotedName,
    // It keeps a comment inside the display name: we leave it out.
    KeepsComment,
};

struct FieldCase
{
    QString field;
    Python python = Python::Same;
};

// From fields that clients and forwarding services write with an address
// in the display name, beside ordinary fields of every form.
const QList<FieldCase> Fields = {
    {"\"h12fake@subs12.test\" <h12s12@subs12.test>"},
    {"h12v2fake@subs12.test <h12v2@subs12.test>", Python::TakesUnquotedName},
    {"=?utf-8?Q?h12v3fake=40subs12.test?= <h12v3@subs12.test>"},
    {"\"Anna (h12v4fake@subs12.test)\" <h12v4@subs12.test>"},
    {"\"MAILER-DAEMON@subs12.test\" <h12v7@subs12.test>"},
    {"\"Anna Bell via h12v8fake@subs12.test\" <h12v8@subs12.test>"},
    {"\"old: h12v9old@subs12.test\" <h12v9@subs12.test>"},
    {"Anna Bell via h12v8fake@subs12.test <h12v8@subs12.test>", Python::TakesUnquotedName},
    {"ann@x.test"},
    {"Marta Kowalska <m301@klub-example.pl>"},
    {"Ann Lee<ann@x.test>"},
    {"Ann Lee\r\n <ann@x.test>"},
    {"\"Lee, Ann\" <ann@x.test>, bo@x.test"},
    {"\"Lee, Ann <ann@x.test>\" <lee@x.test>"},
    {"\"Jo \\\"JJ\\\" Lee\" <jo@x.test>"},
    {"ann@x.test (Ann Lee)"},
    {"Ann (the boss) <ann@x.test>", Python::KeepsComment},
    {"=?utf-8?q?Zo=C3=AB_=C3=85ngstr=C3=B6m?= <zoe@x.test>, =?iso-8859-1?q?J=F6rg?= <joerg@x.test>"},
    {"Team: a@x.test, \"B, C\" <b@x.test>; d@x.test"},
    {"Undisclosed recipients:;"},
    {"\"q x\"@x.test"},
    {"ann . lee @ x . test"},
    {"<@relay.test:ann@x.test>"},
    {"ann@[192.0.2.1]"},
    {QStringLiteral("Zo\u00EB <zo\u00EB@b\u00FCcher.example>")},
    {"a@x.test,, <b@x.test>"},
    {"<eve@club.test> <finn@club.test>"},
    {"Ann <a@x.test> <b@y.test>"},
    {"Ann <a@x.test> b@y.test"},
    {"Cy Dee <cy dee@club.test>"},
    {"Ann <ann . lee @ x.test>"},
    {"\"ann@x.test\""},
    {"\"ann@x.test\" (Ann)"},
    {"SMTP:ann@x.test"},
    {"ann@x.test;"},
    {"aa>@r.test (Ann)"},
    {"[john]@x.test (John)"},
    {"<<a@x.test>>"},
};

// Each field read as Python's email.utils.getaddresses reads it: the same
// addresses in order, with the same names (encoded words decoded).
TEST(AddressField, ReadsFieldsAsPythonsGetaddresses)
{
    QStringList fields;
    for (const FieldCase &c : Fields)
        fields << c.field;
    const QList<Pairs> python = addressesWithPython(fields);
    ASSERT_EQ(python.size(), Fields.size());
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        const FieldCase &c = Fields.at(i);
        SCOPED_TRACE(c.field.toStdString());
        const Pairs ours = readPairs(c.field);
        Pairs expected = python.at(i);
        if (c.python == Python::TakesUnquotedName) {
            ASSERT_EQ(expected.size(), 2) << shown(expected);
            expected = {{expected.first().second, expected.last().second}};
        } else if (c.python == Python::KeepsComment) {
            for (auto &pair : expected)
                pair.first = pair.first.section(u'(', 0, 0).trimmed();
        }
        EXPECT_EQ(shown(ours), shown(expected));
    }
}

// A display name or a comment is never the address, whatever it holds.
TEST(AddressField, TheSendersMailboxIsTheOneInAngleBrackets)
{
    const struct
    {
        QString field;
        QString address;
    } cases[] = {
        {"\"h12fake@subs12.test\" <h12s12@subs12.test>", "h12s12@subs12.test"},
        {"h12v2fake@subs12.test <h12v2@subs12.test>", "h12v2@subs12.test"},
        {"=?utf-8?Q?h12v3fake=40subs12.test?= <h12v3@subs12.test>", "h12v3@subs12.test"},
        {"\"Anna (h12v4fake@subs12.test)\" <h12v4@subs12.test>", "h12v4@subs12.test"},
        {"\"MAILER-DAEMON@subs12.test\" <h12v7@subs12.test>", "h12v7@subs12.test"},
        {"\"Anna Bell via h12v8fake@subs12.test\" <h12v8@subs12.test>", "h12v8@subs12.test"},
        {"\"old: h12v9old@subs12.test\" <h12v9@subs12.test>", "h12v9@subs12.test"},
        {"Ann (ann@old.test) <ann@new.test>", "ann@new.test"},
        {"ann@new.test (was ann@old.test)", "ann@new.test"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        const std::optional<FieldMailbox> mailbox = cellMailbox(c.field);
        EXPECT_EQ(mailbox ? mailbox->address : QString(), c.address);
    }
}

// The one cleaning of an address takes the mailbox out of a name-addr as
// Python's email.utils.parseaddr does, for every form of the table every
// road into a list is tried with; white space of any script around the
// address goes as well, which Python keeps. A form that Python reads as no
// valid address is refused, as is one where we part from it, as the table
// marks.
TEST(AddressField, TheOneCleaningReadsEveryFormAsPythonsParseaddr)
{
    const QStringList written = writtenMailboxForms();
    const QStringList python = parsedAddressesWithPython(written);
    ASSERT_EQ(python.size(), written.size());
    for (qsizetype i = 0; i < written.size(); ++i) {
        SCOPED_TRACE(written.at(i).toStdString());
        const QString cleaned = mailboxAddress(written.at(i));
        const MailboxForm &form = mailboxForms().at(i);
        if (form.python == PythonParseaddr::TakesScheme) {
            EXPECT_EQ(python.at(i).trimmed().toLower(), QStringLiteral("mailto"));
        } else {
            EXPECT_EQ(cleaned, python.at(i).trimmed());
        }
        if (!form.stored.isEmpty()) {
            EXPECT_EQ(cleaned, form.stored);
        }
        EXPECT_TRUE(IsValidEmailAddress(cleaned));
        EXPECT_EQ(mailboxRefusal(written.at(i)), QString());
    }

    const QStringList refused = writtenRefusedForms();
    const QStringList pythonRefused = parsedAddressesWithPython(refused);
    ASSERT_EQ(pythonRefused.size(), refused.size());
    for (qsizetype i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused.at(i).toStdString());
        const RefusedForm &form = refusedMailboxForms().at(i);
        EXPECT_FALSE(IsValidEmailAddress(mailboxAddress(refused.at(i))));
        EXPECT_EQ(IsValidEmailAddress(pythonRefused.at(i)), form.python != PythonParseaddr::Same);
        EXPECT_EQ(mailboxRefusal(refused.at(i)),
                  form.twoAddresses ? QStringLiteral("holds two addresses") : QStringLiteral("no valid address"));
    }
}

// A text that is no single mailbox with a valid address is left as the
// plain cleaning leaves it, for the check to refuse.
TEST(AddressField, TheCleaningLeavesWhatIsNoSingleMailbox)
{
    const struct
    {
        QString text;
        QString cleaned;
    } cases[] = {
        {"Ann Lee <ann@x.test>", "ann@x.test"},
        {" \"Lee, Ann\" <ann@x.test>\t", "ann@x.test"},
        {"ann@x.test (Ann Lee)", "ann@x.test"},
        {"x<a@b.cc>", "a@b.cc"},
        {"Ann <ann@x.test>, Bob <bob@x.test>", "Ann <ann@x.test>, Bob <bob@x.test>"},
        {"Ann <not an address>", "Ann <not an address>"},
        {"\"john doe\"@x.test", "\"john doe\"@x.test"},
        {" <ann@x.test> ", "ann@x.test"},
        {"a@x.test\r\nRCPT TO:<b@y.test>", "a@x.test\r\nRCPT TO:<b@y.test>"},
        {QStringLiteral("Ann\u0007 <ann@x.test>"), QStringLiteral("Ann\u0007 <ann@x.test>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(mailboxAddress(c.text), c.cleaned);
    }
}

TEST(AddressField, AnAddressIsFoundInAnyText)
{
    const QList<std::pair<QString, bool>> cases = {
        {"Club <secretaria@club-example.es>", true},
        {"secretaria@club-example.es", true},
        {"Club (secretaria@club-example.es)", true},
        {"Write to secretaria@club-example.es today", true},
        {"Club \"secretaria@club-example.es\"", true},
        {"Club Secretaria", false},
        {"Team <<FirstName>>", false},
        {"Club @ Madrid", false},
        {"", false},
    };
    for (const auto &[text, holds] : cases)
        EXPECT_EQ(holdsAddress(text), holds) << text.toStdString();
}

} // namespace
