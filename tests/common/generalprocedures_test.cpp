#include "common/generalprocedures.h"

#include "platform/db/database.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(EmailAddressCheck, Rules)
{
    struct Case
    {
        QString address;
        bool valid;
    };
    const Case cases[] = {
        {"a@b.cc", true},
        {" a@b.cc", true},
        {"a@word@b.cc", true},
        {"", false},
        {"@b.cc", false},
        {"@a@b.cc", false},
        {"ab.cc", false},
        {"a@@b.cc", false},
        {"a@bcc", false},
        {"a.@b.cc", false},
        {"a@.b.cc", false},
        {"a.b@c.d.", false},
        {"a..b@c.d", false},
        {"a b@c.d", false},
        {"a:b@c.d", false},
        {"a,b@c.d", false},
        // Every atext character of RFC 5322 may stand in a local part.
        {"x!#$%&*/=?^`{|}~@example.org", true},
        {"a?b@c.d", true},
        {"a||b@c.d", true},
        {"a@b?c.d", false},
        {"a@b!c.d", false},
        // Brackets are taken off before the check (mailboxAddress).
        {"<a@b.cc>", false},
        {"a@b.cc\r\nRCPT TO:<x@y.z>", false},
        {"a@b.cc\n", false},
        {QStringLiteral("a@b.cc") + QChar(0), false},
        {"a\t@b.cc", false},
        // Only the characters of an address: text that merely has its shape
        // (an entity glued on, binary data read as text) is none.
        {"jane.smith@html.test&gt", false},
        {QStringLiteral("\u00C9/1@\u00D7.\u201D\u00FE\u00A2\u00CF\u203AF\u2018\u00E2\u00D6"), false},
        {"a@b_c.cc", false},
        {"a@-b.cc", false},
        {"a@b.1", false},
        {"a\"b@c.cc", false},
        {"o'brien+news@mail-1.example.cc", true},
        {QStringLiteral("jos\u00E9@ex\u00E4mple.de"), true},
        {"<a@b.cc>x", false},
        // Whole code points: a letter beyond the 16-bit range is a letter, an
        // emoji is none, and half of a pair is no character at all.
        {QStringLiteral("\U0001D49Clice@example.com"), true},
        {QStringLiteral("a@\U00020000\U00020001.example"), true},
        {QStringLiteral("\U0001F600@example.com"), false},
        {QStringLiteral("a") + QChar(0xD835) + QStringLiteral("@example.com"), false},
        {QStringLiteral("a@example.co") + QChar(0xDC9C), false},
        // Quoted local parts.
        {"\"john.doe\"@example.com", true},
        {"\"john doe, jr.\"@example.com", true},
        {"\"a\\\"b\"@example.com", true},
        {"\"a@b\"@example.com", true},
        {"\"\"@example.com", false},
        {"\"ab@example.com", false},
        {"\"a\"b@example.com", false},
        {"\"a\"@example", false},
        {"\"a\tb\"@example.com", false},
        // Domain literals.
        {"user@[192.0.2.1]", true},
        {"user@[IPv6:2001:db8::1]", true},
        {"user@[IPv6:::ffff:192.0.2.1]", true},
        {"\"john.doe\"@[192.0.2.1]", true},
        {"user@[192.0.2.256]", false},
        {"user@[192.0.2]", false},
        {"user@[example.com]", false},
        {"user@[IPv6:2001:db8::1::2]", false},
        {"user@[IPv6:2001:db8:0:0:0:0:0:0:1]", false},
        {"user@192.0.2.1]", false},
        // A local part neither starts nor ends with a dot and holds at most
        // 64 characters, quotes included.
        {".a@example.com", false},
        {QString(64, QLatin1Char('a')) + "@example.com", true},
        {QString(65, QLatin1Char('a')) + "@example.com", false},
        {QString(64, QChar(0x00E9)) + "@example.com", true},
        {QString(65, QChar(0x00E9)) + "@example.com", false},
        {"\"" + QString(62, QLatin1Char('a')) + "\"@example.com", true},
        {"\"" + QString(63, QLatin1Char('a')) + "\"@example.com", false},
        // A label holds at most 63 octets in its ASCII form, and an "xn--"
        // label is valid Punycode of what it stands for.
        {"a@" + QString(63, QLatin1Char('b')) + ".example", true},
        {"a@" + QString(64, QLatin1Char('b')) + ".example", false},
        {"a@" + QString(1, QChar(0x00FC)) + QString(55, QLatin1Char('c')) + ".example", true},
        {"a@" + QString(1, QChar(0x00FC)) + QString(56, QLatin1Char('c')) + ".example", false},
        {"x@xn--zz.example", false},
        {"x@xn--.example", false},
        {"x@xn--abc-.example", false},
        {"x@xn--bcher-kva.example", true},
        {"x@XN--BCHER-KVA.example", true},
        {"x@mail.xn--p1ai", true},
        {"x@xn--bcher-kvaa.example", true},
        // Encodes "B\u00DCcher", which IDNA writes as "b\u00FCcher".
        {"x@xn--Bcher-2pa.example", false},
        {"x@xn--bcher-kva9999999999.example", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsValidEmailAddress(c.address), c.valid) << c.address.toStdString();
    // The check walks a long text without a hitch.
    QString longDomain;
    for (int i = 0; i < 10000; ++i)
        longDomain += QStringLiteral("abc.");
    EXPECT_TRUE(IsValidEmailAddress(QStringLiteral("a@") + longDomain + QStringLiteral("cc")));
}

TEST(EmailAddressCheck, MailboxAndAsciiForms)
{
    EXPECT_EQ(mailboxAddress("  <angle@example.com> "), "angle@example.com");
    EXPECT_EQ(mailboxAddress("< angle@example.com >"), "angle@example.com");
    EXPECT_EQ(mailboxAddress(" plain@example.com"), "plain@example.com");
    // Brackets in brackets are no mailbox (Python's parseaddr finds none):
    // the text stays as written, for the check to refuse.
    EXPECT_EQ(mailboxAddress("<<twice@example.com>>"), "<<twice@example.com>>");
    EXPECT_EQ(mailboxAddress(QStringLiteral("\t<\u00A0tab@example.com\r>\u3000")), "tab@example.com");
    // A name before the brackets is no part of the address, as mail
    // readers read it.
    EXPECT_EQ(mailboxAddress("x<a@b.cc>"), "a@b.cc");
    EXPECT_EQ(mailboxAddress("in\tside@example.com"), "in\tside@example.com");

    EXPECT_EQ(asciiDomainAddress(QStringLiteral("anna@b\u00FCcher.example")), "anna@xn--bcher-kva.example");
    EXPECT_EQ(asciiDomainAddress(QStringLiteral("j\u00F6rg@b\u00FCcher.example")),
              QStringLiteral("j\u00F6rg@xn--bcher-kva.example"));
    EXPECT_EQ(asciiDomainAddress("Ann@Example.COM"), "Ann@Example.COM");
    EXPECT_EQ(asciiDomainAddress("user@[192.0.2.1]"), "user@[192.0.2.1]");
    EXPECT_EQ(asciiDomainAddress("\"a@b\"@example.com"), "\"a@b\"@example.com");
}

struct MailboxPair
{
    QString a;
    QString b;
    bool same;
};

// The forms a list and a bounce give one mailbox share one key; other
// mailboxes do not.
const QList<MailboxPair> &mailboxPairs()
{
    static const QList<MailboxPair> cases = {
        {QStringLiteral("j\u00F6rg@b\u00FCcher.example"), "j\u00F6rg@xn--bcher-kva.example", true},
        {QStringLiteral("jorg@xn--bcher-kva.example"), QStringLiteral("jorg@B\u00DCCHER.example"), true},
        {"<angle@example.com>", " angle@example.com ", true},
        {QStringLiteral("\u00C4NNE@example.com"), QStringLiteral("\u00E4nne@Example.COM"), true},
        {QStringLiteral("Mixed.Case@XN--BCHER-KVA.example"), QStringLiteral("mixed.case@b\u00FCcher.example"), true},
        // Composed and decomposed umlauts are one letter.
        {QStringLiteral("zo\u00EB@example.com"), QStringLiteral("zoe\u0308@example.com"), true},
        {"jorg@example.com", QStringLiteral("j\u00F6rg@example.com"), false},
        {"ann@example.com", "ann@example.org", false},
        {"user@[192.0.2.1]", "USER@[192.0.2.1]", true},
        // A quoted local part is its plainest spelling; its blanks stay.
        {"\"q.dot\"@example.com", "q.dot@example.com", true},
        {"<\"Q.Dot\"@Example.com>", "q.dot@example.com", true},
        {"\"john doe\"@example.com", "\"John Doe\"@EXAMPLE.com", true},
        {"\"john\\ doe\"@example.com", "\"john doe\"@example.com", true},
        {"\"john doe\"@example.com", "johndoe@example.com", false},
        {"\"john doe\"@example.com", "john.doe@example.com", false},
        {"\"a@b\"@example.com", "a@b@example.com", false},
        {"\"q..dot\"@example.com", "q..dot@example.com", false},
        {"Ann.Lee+News@Example.COM", "ann.lee+news@example.com", true},
        {"ann.lee@example.com", "ann_lee@example.com", false},
        {"\"Ann Lee\"@Example.com", "\"ann lee\"@example.com", true},
        {"<Ann@Example.com>", "ann@example.com", true},
        {"a\\b@example.com", "A\\B@EXAMPLE.COM", true},
        {"ann(x)@example.com", "ANN(X)@example.com", true},
        {QStringLiteral("Ann@B\u00FCcher.example"), "ann@xn--bcher-kva.example", true},
        // A leading U+FEFF is a character of the address, in SQL as here.
        {QStringLiteral("\uFEFFann@example.com"), "ann@example.com", false},
        {QStringLiteral("\uFEFFann@b\u00FCcher.example"), "ann@xn--bcher-kva.example", false},
        // Brackets inside brackets are no mailbox, as mail readers read them.
        {"<<Ann@Example.com>>", "ann@example.com", false},
        // The forms copied from a To box or an address book's export.
        {"Ann@Example.com;", "ann@example.com", true},
        {"SMTP:Ann@Example.com", "ann@example.com", true},
        {"\"Ann@Example.com\"", "ann@example.com", true},
        {"<MAILTO:Ann@Example.com>", "ann@example.com", true},
        // Every kind of white space around an address, and inside its
        // brackets, comes off as blanks do: a tab, a no-break space, the
        // carriage return of a line, an ideographic space; inside it stays.
        {"ann@example.com\t", "ann@example.com", true},
        {QStringLiteral("\u00A0Ann@Example.com\u00A0"), "ann@example.com", true},
        {"ann@example.com\r", "ann@example.com", true},
        {"\r\n<\tann@example.com \r>\t", "ann@example.com", true},
        {QStringLiteral("\u3000<j\u00F6rg@b\u00FCcher.example>\u2003"), "j\u00F6rg@xn--bcher-kva.example", true},
        {QStringLiteral("\u00A0\"q.dot\"@example.com\t"), "q.dot@example.com", true},
        {"ann\t@example.com", "ann@example.com", false},
        // A domain without an ASCII form keys as its folded form does.
        {QStringLiteral("a@-\u1E9E"), QStringLiteral("a@-\u00DF"), true},
    };
    return cases;
}

TEST(EmailAddressCheck, MailboxKeyJoinsTheFormsOfOneMailbox)
{
    for (const auto &c : mailboxPairs())
        EXPECT_EQ(mailboxKey(c.a) == mailboxKey(c.b), c.same) << c.a.toStdString() << " / " << c.b.toStdString();
}

// SQL asks the same key, by its short way for plain ASCII and mailboxKey
// for the rest: a list look-up and a removal cannot disagree.
TEST(EmailAddressCheck, SqlMailboxKeyIsTheMailboxKey)
{
    QTemporaryDir dir;
    Database db = Database::create(dir.filePath(QStringLiteral("keys.mdb")));
    for (const auto &c : mailboxPairs()) {
        for (const QString &address : {c.a, c.b})
            EXPECT_TRUE(db.scalar(QStringLiteral("SELECT mailboxkey(?1) = ?2"), {address, mailboxKey(address)}).toBool())
                << address.toStdString();
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT mailboxkey(?1) = mailboxkey(?2)"), {c.a, c.b}).toBool(), c.same)
            << c.a.toStdString() << " / " << c.b.toStdString();
    }
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT mailboxkey(NULL) IS NULL")).toBool());
}

// A key is its own key, whatever the address: a removal by the keys a list
// stored finds the same mailboxes again.
TEST(EmailAddressCheck, AMailboxKeyIsItsOwnKey)
{
    for (const QString &address :
         {QStringLiteral("a@-\u1E9E"), QStringLiteral("<<Ann@Example.com>>"), QStringLiteral("< <a@b.cc> >"),
          QStringLiteral("\"Q.Dot\"@B\u00DCCHER.example"), QStringLiteral("\uFEFF<a@b.cc>"),
          QStringLiteral("a@\u1E9E\u1E9E.example"), QStringLiteral("\u212A@x.test"),
          QStringLiteral("\t<\u00A0a@b.cc\r>\u2028"), QStringLiteral("\u00A0\uFEFF a@b.cc")}) {
        const QString key = mailboxKey(address);
        EXPECT_EQ(mailboxKey(key).toStdString(), key.toStdString()) << address.toStdString();
    }
}

// Addresses made at random (a fixed seed) of pieces that fold, compose,
// quote, bracket and take an ASCII form or none: each key is its own key,
// and SQL's mailboxkey() gives it.
TEST(EmailAddressCheck, RandomAddressesKeyAlikeInSqlAndAsTheirOwnKeys)
{
    const QStringList pieces = {
        "a", "Z", "x", "-", ".", "@", "<", ">", " ", "\"", "\\", "(", ")", "1", "[", "]", "xn--", "com",
        QStringLiteral("\u00DF"), QStringLiteral("\u1E9E"), QStringLiteral("\uFEFF"), QStringLiteral("\u00F6"),
        QStringLiteral("o\u0308"), QStringLiteral("\u0130"), QStringLiteral("\u0131"), QStringLiteral("\u03A3"),
        QStringLiteral("\u03C2"), QStringLiteral("\u212A"), QStringLiteral("\u212B"), QStringLiteral("\u0345"),
        QStringLiteral("\u037E"), QStringLiteral("\u01C4"), QStringLiteral("\u01C5"), QStringLiteral("\uFB00"),
        QStringLiteral("\u4E2D"), QStringLiteral("\U0001F600"), QStringLiteral("\u24B6"), QStringLiteral("\u00E9"),
        "\t", "\r", QStringLiteral("\u00A0"), QStringLiteral("\u2003"), QStringLiteral("\u3000")};
    std::uint32_t seed = 11;
    const auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    const auto part = [&] {
        QString text;
        for (std::uint32_t length = 1 + next(4); length > 0; --length)
            text += pieces.at(next(std::uint32_t(pieces.size())));
        return text;
    };
    QTemporaryDir dir;
    Database db = Database::create(dir.filePath(QStringLiteral("keys.mdb")));
    db.execute(QStringLiteral("CREATE TABLE Keys (Address TEXT, Key TEXT)"));
    {
        Transaction t(db);
        for (int n = 0; n < 20000; ++n) {
            QString address = part() + QLatin1Char('@') + part();
            if (next(4) == 0)
                address = QLatin1Char('"') + address + QStringLiteral("\"@") + part();
            if (next(4) == 0)
                address = QStringLiteral(" <") + address + QLatin1Char('>');
            const QString key = mailboxKey(address);
            ASSERT_EQ(mailboxKey(key).toStdString(), key.toStdString()) << address.toStdString();
            db.execute(QStringLiteral("INSERT INTO Keys VALUES (?1, ?2)"), {address, key});
        }
        t.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM Keys WHERE mailboxkey(Address) IS NOT Key")).toInt(), 0)
        << db.scalar(QStringLiteral("SELECT Address FROM Keys WHERE mailboxkey(Address) IS NOT Key")).toString().toStdString();
}

} // namespace
