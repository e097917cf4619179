#include "platform/db/criteria.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/timescale.h"
#include "platform/vberror.h"
#include "support/testhome.h"

#include "icucharacters.h"

#include <QLocale>

#include <unicode/ucol.h>

namespace {

TEST(TranslateCriteria, TurnsJetTextIntoSqlite)
{
    const QList<QPair<QString, QString>> cases = {
        {R"(WHERE (([AddressList].[FirstName]  =  "John") AND ([AddressList].[City] Like "Bo*")))",
         R"(WHERE (([AddressList].[FirstName]  =  'John' COLLATE usertext) AND (jetlike('Bo*', [AddressList].[City]))))"},
        {R"(WHERE [LastName] = "FirstName")", R"(WHERE [LastName] = 'FirstName' COLLATE usertext)"},
        {R"(WHERE [LastName] = "Say ""hi"" O'Neil")", R"(WHERE [LastName] = 'Say "hi" O''Neil' COLLATE usertext)"},
        {R"(WHERE [Sent] = NULL OR [Title] <> Null)", R"(WHERE [Sent] IS NULL OR [Title] IS NOT NULL)"},
        {R"(WHERE IsNull([Sent]) AND Not IsNull(Title))", R"(WHERE ([Sent] IS NULL) AND Not (Title IS NULL))"},
        {R"(WHERE EAddress Not Like '*@example.com')", R"(WHERE NOT jetlike('*@example.com', EAddress))"},
        {R"(WHERE [Active] = True AND [Done] = False)", R"(WHERE [Active] <> 0 AND [Done] = 0)"},
        {R"(WHERE [Date] > #12/31/1999# AND [Date] < #1/2/2000 10:30:00 PM#)",
         R"(WHERE [Date] > '1999-12-31' AND [Date] < '2000-01-02 22:30:00')"},
        {R"(WHERE [FirstName] & " " & [LastName] = "Ann Lee")",
         R"(WHERE [FirstName] || ' ' || [LastName] = 'Ann Lee' COLLATE usertext)"},
        {R"(WHERE ([Zip] Like "0[1-3]#*"))", R"(WHERE (jetlike('0[1-3]#*', [Zip])))"},
        {R"(WHERE [Like] = "Like")", R"(WHERE [Like] = 'Like' COLLATE usertext)"},
        {R"(WHERE "Zoë" = [FirstName] OR [City] >= 'M' OR [Zip] < "5")",
         R"(WHERE 'Zoë' COLLATE usertext = [FirstName] OR [City] >= 'M' COLLATE usertext OR [Zip] < '5' COLLATE usertext)"},
        {R"(WHERE [First] & [Last] Like "*" & [Key] & "*")",
         R"(WHERE jetlike('*' || [Key] || '*', [First] || [Last]))"},
        // = and <> on the address look a mailbox up in any of its forms;
        // ordering and Like stay on the text.
        {R"(WHERE (([AddressList].[EAddress]  =  "Ann@Example.com")))",
         R"(WHERE ((mailboxkey([AddressList].[EAddress]) = mailboxkey('Ann@Example.com'))))"},
        {R"(WHERE eaddress <> 'a@b.cc' AND "c@d.ee" = [EAddress])",
         R"(WHERE mailboxkey(eaddress) <> mailboxkey('a@b.cc') AND mailboxkey('c@d.ee') = mailboxkey([EAddress]))"},
        {R"(WHERE [EAddress] >= "m" AND [EAddress] Like "a*")",
         R"(WHERE [EAddress] >= 'm' COLLATE usertext AND jetlike('a*', [EAddress]))"},
        {R"(WHERE [EAddress] = [FirstName] & "@example.com" OR [EAddress] = "x" & [Key])",
         R"(WHERE [EAddress] = [FirstName] || '@example.com' OR [EAddress] = 'x' COLLATE usertext || [Key])"},
    };
    for (const auto &[jet, sqlite] : cases)
        EXPECT_EQ(translateCriteria(jet), sqlite) << jet.toStdString();
}

TEST(JetLike, MatchesJetWildcardsWithoutRegardToCase)
{
    struct Case
    {
        const char *value;
        const char *pattern;
        bool matches;
    };
    const Case cases[] = {
        {"Boston", "bo*", true},  {"Albany", "Bo*", false}, {"Bob", "B?b", true},    {"Bb", "B?b", false},
        {"a1b", "a#b", true},     {"axb", "a#b", false},    {"cat", "[bc]at", true}, {"rat", "[bc]at", false},
        {"rat", "[!bc]at", true}, {"Dog", "[a-f]og", true}, {"a*b", "a[*]b", true},  {"axb", "a[*]b", false},
        {"x.y", "x.y", true},     {"xzy", "x.y", false},    {"(1)", "(#)", true},    {"line\nbreak", "line*", true},
        {"", "*", true},          {"abc", "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(jetLike(QString::fromLatin1(c.value), QString::fromLatin1(c.pattern)), c.matches)
            << c.value << " Like " << c.pattern;
}

// The SQL function takes a faster road for patterns of literals, '*' and '?':
// it must agree with the full matcher, also on values that are not ASCII.
TEST(JetLike, SqlFunctionAgreesWithTheFullMatcher)
{
    TestHome home;
    Database db = Database::create(home.file("like.db"));
    const QStringList values = {"Boston", "bOSTON", "Bo", "", "Zoë", "Zo", "Zoëx", "aaab", "ab", "a\nb", "Müller"};
    const QStringList patterns = {"bo*", "*ON", "B?ston", "Zo?",    "Zo??",   "*ë*", "a*b",   "*a*a*b",
                                  "?",   "*",   "",       "M?ller", "m*LLER", "a?b", "[bc]*", "#*"};
    for (const QString &value : values)
        for (const QString &pattern : patterns)
            EXPECT_EQ(db.scalar("SELECT jetlike(?1, ?2)", {pattern, value}).toInt() != 0, jetLike(value, pattern))
                << value.toStdString() << " Like " << pattern.toStdString();
}

class CriteriaTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        db = Database::create(home.file(QStringLiteral("list.mdb")));
        db.execute(QStringLiteral("CREATE TABLE AddressList (EAddress TEXT(255) COLLATE NOCASE PRIMARY KEY, "
                                  "FirstName TEXT(255) COLLATE NOCASE, LastName TEXT(255) COLLATE NOCASE, "
                                  "City TEXT(255) COLLATE NOCASE, Sent TEXT(255) COLLATE NOCASE)"));
        const QList<QVariantList> rows = {
            {"john@example.com", "John", "Smith", "Boston", QVariant()},
            {"jon@example.com", "JOHN", "Lee", "Albany", "SENT"},
            {"lee@example.com", "Lee", "LastName", "boise", QVariant()},
            {"quote@example.org", "Q", "Say \"hi\"", "Bonn", "SENT"},
        };
        for (const QVariantList &row : rows)
            db.execute(QStringLiteral("INSERT INTO AddressList VALUES (?1, ?2, ?3, ?4, ?5)"), row);
    }

    QStringList select(const QString &criteria)
    {
        Recordset rs = db.openRecordset(QStringLiteral("SELECT EAddress FROM AddressList ") +
                                            translateCriteria(criteria) + QStringLiteral(" ORDER BY EAddress"),
                                        {}, RecordsetOption::Criteria);
        QStringList found;
        for (; !rs.eof(); rs.moveNext())
            found << rs.value(0).toString().section(u'@', 0, 0);
        return found;
    }

    Database db;
};

TEST_F(CriteriaTest, SelectsTheRowsJetWould)
{
    const QList<QPair<QString, QStringList>> cases = {
        {R"(WHERE (([AddressList].[FirstName]  =  "John") AND ([AddressList].[City] Like "Bo*")))", {"john"}},
        {R"(WHERE ([AddressList].[FirstName]  =  "John"))", {"john", "jon"}},
        // A literal equal to a column's name is a literal, not the column.
        {R"(WHERE ([AddressList].[LastName] = "LastName"))", {"lee"}},
        {R"(WHERE ([AddressList].[LastName] = "Say ""hi"""))", {"quote"}},
        {R"(WHERE ([AddressList].[Sent] = NULL))", {"john", "lee"}},
        {R"(WHERE ([AddressList].[Sent] <> NULL))", {"jon", "quote"}},
        {R"(WHERE ([AddressList].[City] Not Like "B*"))", {"jon"}},
        {R"(WHERE [City] Like "?o[!s]*")", {"lee", "quote"}},
    };
    for (const auto &[criteria, expected] : cases)
        EXPECT_EQ(select(criteria), expected) << criteria.toStdString();
}

// Comparisons with text ignore the case of every letter, not of A-Z alone,
// and order as the list window sorts.
TEST_F(CriteriaTest, ComparisonsWithTextIgnoreTheCaseOfEveryLetter)
{
    db.execute(QString::fromUtf8("INSERT INTO AddressList (EAddress, FirstName, LastName) VALUES "
                                 "('zoe1@example.com', 'Zoë', 'Łukasz'), ('zoe2@example.com', 'ZOË', 'ÉMILE'), "
                                 "('zoe3@example.com', 'Zoe', 'Zed')"));
    const QList<QPair<QString, QStringList>> cases = {
        {R"(WHERE [FirstName] = "zoë")", {"zoe1", "zoe2"}},
        {R"(WHERE [FirstName] = 'ZOË')", {"zoe1", "zoe2"}},
        {R"(WHERE "zoË" = [FirstName])", {"zoe1", "zoe2"}},
        {R"(WHERE [FirstName] <> "zoë" AND [EAddress] Like "zoe*")", {"zoe3"}},
        {R"(WHERE [FirstName] = "john")", {"john", "jon"}},
        {R"(WHERE [LastName] > "K" AND [LastName] < "z")", {"john", "jon", "lee", "quote", "zoe1"}},
        {R"(WHERE [LastName] <= "Lee")", {"jon", "lee", "zoe2"}},
    };
    for (const auto &[criteria, expected] : cases)
        EXPECT_EQ(select(criteria), expected) << criteria.toStdString();
}

// = and Like read text alike: a name stored with its accent apart from its
// letter is the name stored whole, in either case, and '?' stands for one
// character as the user sees it, a letter under two accents too.
TEST_F(CriteriaTest, LikeReadsTextAsEqualsDoes)
{
    const QString whole = QString::fromUtf8("Jos\xC3\xA9");               // é, one code point
    const QString apart = QString::fromUtf8("Jose\xCC\x81");              // e and the combining acute
    const QString upper = QString::fromUtf8("JOS\xC3\x89");               // É
    const QString twoAccents = QString::fromUtf8("Jose\xCC\xA3\xCC\x81"); // e, dot below, acute: no one code point
    const QList<QPair<QString, QString>> names = {{"whole", whole},  {"apart", apart},    {"upper", upper},
                                                  {"plain", "Jose"}, {"longer", "Josef"}, {"two", twoAccents}};
    for (const auto &[key, name] : names)
        db.execute(QStringLiteral("INSERT INTO AddressList (EAddress, FirstName) VALUES (?1, ?2)"),
                   {QString(key + "@example.com"), name});
    const QStringList jose = {"apart", "upper", "whole"};
    const QList<QPair<QString, QStringList>> cases = {
        {"= \"" + whole + "\"", jose},
        {"Like \"" + whole + "\"", jose},
        {"Like \"" + apart + "\"", jose},
        {"Like \"" + whole + "*\"", jose},
        {QString::fromUtf8("Like \"*\xC3\xA9\""), jose},
        {"Like \"Jos?\"", {"apart", "plain", "two", "upper", "whole"}},
        {"Like \"Jose*\"", {"longer", "plain"}},
        {QString::fromUtf8("Like \"Jos[\xC3\xA9]\""), jose},
        {"Like \"Jos?*\" AND [FirstName] Not Like \"Jos??*\"", {"apart", "plain", "two", "upper", "whole"}},
    };
    for (const auto &[condition, expected] : cases) {
        SCOPED_TRACE(condition.toStdString());
        EXPECT_EQ(select("WHERE [FirstName] " + condition + " AND [EAddress] Like \"*@example.com\""), expected);
    }
    // The matcher the SQL function stands on reads them the same.
    EXPECT_TRUE(jetLike(apart, whole));
    EXPECT_TRUE(jetLike(upper, apart));
    EXPECT_TRUE(jetLike(twoAccents, "Jos?"));
    EXPECT_FALSE(jetLike(apart, "Jose*"));
}

// Names in a list, each keyed by a word of its own, in the user's language
// as a connection opens: Like and = asked of the same rows.
class LikeInALanguageTest : public HomeTest
{
  protected:
    void TearDown() override { QLocale::setDefault(before); }

    void open(const QLocale &language, const QList<QPair<QString, QString>> &names)
    {
        QLocale::setDefault(language);
        db = Database::create(home.file(QStringLiteral("list%1.mdb").arg(++opened)));
        db.execute(QStringLiteral("CREATE TABLE AddressList (EAddress TEXT(255) COLLATE NOCASE PRIMARY KEY, "
                                  "FirstName TEXT(255) COLLATE NOCASE)"));
        for (const auto &[key, name] : names)
            db.execute(QStringLiteral("INSERT INTO AddressList VALUES (?1, ?2)"), {key, name});
    }

    // The keys of the rows a criterion on FirstName selects, as the
    // criteria builder writes it, in order and joined.
    std::string select(const QString &condition, const QString &literal)
    {
        QString quoted = literal;
        const QString criterion = QStringLiteral("WHERE (([AddressList].[FirstName] %1 \"%2\"))")
                                      .arg(condition, quoted.replace(u'"', QStringLiteral("\"\"")));
        Recordset rs = db.openRecordset(QStringLiteral("SELECT EAddress FROM AddressList ") +
                                            translateCriteria(criterion) + QStringLiteral(" ORDER BY EAddress"),
                                        {}, RecordsetOption::Criteria);
        QStringList found;
        for (; !rs.eof(); rs.moveNext())
            found << rs.value(0).toString();
        return sorted(found);
    }

    static std::string sorted(QStringList keys)
    {
        keys.sort();
        return keys.join(u' ').toStdString();
    }

    const QLocale before;
    Database db;
    int opened = 0;
};

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

const QList<QPair<QString, QString>> kFoldedNames = {
    {"jose", "jose"},
    {"jose-fullwidth", utf8("\xEF\xBD\x8A\xEF\xBD\x8F\xEF\xBD\x93\xEF\xBD\x85")},
    {"jose-accent", utf8("Jos\xC3\xA9")},
    {"fish", "fish"},
    {"fish-ligature", utf8("\xEF\xAC\x81sh")},
    {"dzok", utf8("d\xC5\xBEok")},
    {"dzok-caps", utf8("\xC7\x84ok")},
    {"dzok-title", utf8("\xC7\x85ok")},
    {"dzok-small", utf8("\xC7\x86ok")},
    {"pell", "Pell"},
    {"pell-bom", utf8("\xEF\xBB\xBFPell")},
    {"pell-zwsp", utf8("\xE2\x80\x8BPell")},
    {"heart", utf8("\xE2\x9D\xA4")},
    {"heart-vs16", utf8("\xE2\x9D\xA4\xEF\xB8\x8F")},
    {"istanbul", "istanbul"},
    {"istanbul-I", "Istanbul"},
    {"istanbul-dotted", utf8("\xC4\xB0stanbul")},
    {"istanbul-dot-apart", utf8("i\xCC\x87stanbul")},
    {"istanbul-dotless", utf8("\xC4\xB1stanbul")},
    {"digit", "5"},
    {"digit-fullwidth", utf8("\xEF\xBC\x95")},
    {"digit-arabic", utf8("\xD9\xA5")},
    {"empty", ""},
};

// One rule: a pattern without wildcards selects exactly the rows = selects,
// in the user's language: a fullwidth form, a ligature, the three cases of
// a letter pair, a zero-width character before a name, a variation
// selector, a dotted capital I whole or as i and its dot, and in Turkish
// the dotted and dotless i as two letters.
TEST_F(LikeInALanguageTest, LikeWithoutWildcardsSelectsWhatEqualsSelects)
{
    struct Case
    {
        QLocale language;
        QString literal;
        QStringList selected;
    };
    const QStringList fish = {"fish", "fish-ligature"};
    const QStringList dzok = {"dzok", "dzok-caps", "dzok-title", "dzok-small"};
    const Case cases[] = {
        {QLocale(QLocale::English), "jose", {"jose", "jose-fullwidth"}},
        {QLocale(QLocale::English), "fish", fish},
        {QLocale(QLocale::English), utf8("\xEF\xAC\x81sh"), fish},
        {QLocale(QLocale::English), utf8("d\xC5\xBEok"), dzok},
        {QLocale(QLocale::English), "Pell", {"pell", "pell-bom", "pell-zwsp"}},
        {QLocale(QLocale::English), utf8("\xE2\x9D\xA4"), {"heart", "heart-vs16"}},
        {QLocale(QLocale::English), utf8("\xC4\xB0stanbul"), {"istanbul-dot-apart", "istanbul-dotted"}},
        {QLocale(QLocale::English), "istanbul", {"istanbul", "istanbul-I"}},
        {QLocale(QLocale::English), "5", {"digit", "digit-arabic", "digit-fullwidth"}},
        {QLocale(QLocale::Turkish), "istanbul", {"istanbul", "istanbul-dotted"}},
        {QLocale(QLocale::Turkish), "Istanbul", {"istanbul-I", "istanbul-dotless"}},
        {QLocale(QLocale::Turkish), utf8("\xC4\xB0stanbul"), {"istanbul", "istanbul-dotted"}},
        {QLocale(QLocale::Turkish), "fish", fish},
        {QLocale(QLocale::English), "", {"empty"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.language.name() + " " + c.literal).toStdString());
        open(c.language, kFoldedNames);
        const std::string equal = select("=", c.literal);
        EXPECT_EQ(equal, sorted(c.selected));
        EXPECT_EQ(select("Like", c.literal), equal);
        db.close();
    }
}

// Every name as its own pattern, in languages that read letters otherwise
// (two letters as one, a letter as two, accents from the end): Like
// without wildcards and = select the same rows.
TEST_F(LikeInALanguageTest, LikeAndEqualsAgreeOnEveryNameInEveryLanguage)
{
    QList<QPair<QString, QString>> names = kFoldedNames;
    const char *more[] = {"Aarhus",
                          "\xC3\x85rhus",
                          "chata",
                          "Chata",
                          "cihla",
                          "Stra\xC3\x9F"
                          "e",
                          "Strasse",
                          "c\xC3\xB4te",
                          "cot\xC3\xA9",
                          "Gyula",
                          "Gy\xC3\xBCla",
                          "\xE0\xB9\x80\xE0\xB8\x81\xE0\xB8\xA1",
                          "\xE0\xB8\x81\xE0\xB8\xB3\xF0\x9F\x98\x80",
                          "\xE6\x9D\xB1\xE4\xBA\xAC",
                          "M\xC3\xBCller",
                          "Mu\xCC\x88ller",
                          "MULLER"};
    for (const char *name : more)
        names.append({QStringLiteral("more%1").arg(names.size()), utf8(name)});
    for (const QLocale &language :
         {QLocale(QLocale::English), QLocale(QLocale::Turkish), QLocale(QLocale::Danish), QLocale(QLocale::Czech),
          QLocale(QLocale::German), QLocale(QLocale::Hungarian), QLocale(QLocale::French, QLocale::Canada),
          QLocale(QLocale::Thai), QLocale(QLocale::Japanese), QLocale::c()}) {
        open(language, names);
        for (const auto &[key, name] : names)
            EXPECT_EQ(select("Like", name), select("=", name))
                << language.name().toStdString() << " " << name.toStdString();
        db.close();
    }
}

// Wildcards stand for whole characters under the same folding: a stretch
// of literals matches the characters = finds equal to it, '?' one
// character as the user sees it (a ligature, a heart with its selector),
// characters the order ignores are none, and a list or '#' compares in
// the same order.
TEST_F(LikeInALanguageTest, WildcardsStandForWholeCharactersUnderTheSameFolding)
{
    struct Case
    {
        QLocale language;
        QString pattern;
        QStringList selected;
    };
    const QStringList istanbul = {"istanbul", "istanbul-I", "istanbul-dot-apart", "istanbul-dotless",
                                  "istanbul-dotted"};
    const Case cases[] = {
        {QLocale(QLocale::English), "jos*", {"jose", "jose-accent", "jose-fullwidth"}},
        {QLocale(QLocale::English), "JOS?", {"jose", "jose-accent", "jose-fullwidth"}},
        {QLocale(QLocale::English), "f?sh", {"fish"}},
        {QLocale(QLocale::English), "?sh", {"fish-ligature"}},
        {QLocale(QLocale::English), "fi*", {"fish", "fish-ligature"}},
        {QLocale(QLocale::English), utf8("D\xC5\xBD*"), {"dzok", "dzok-caps", "dzok-title", "dzok-small"}},
        {QLocale(QLocale::English), "Pel?", {"pell", "pell-bom", "pell-zwsp"}},
        {QLocale(QLocale::English), "?ell", {"pell", "pell-bom", "pell-zwsp"}},
        {QLocale(QLocale::English), "?", {"digit", "digit-arabic", "digit-fullwidth", "heart", "heart-vs16"}},
        {QLocale(QLocale::English), "#", {"digit", "digit-arabic", "digit-fullwidth"}},
        {QLocale(QLocale::English), utf8("\xC4\xB0*"), {"istanbul-dot-apart", "istanbul-dotted"}},
        {QLocale(QLocale::English), "?stanbul", istanbul},
        {QLocale(QLocale::English), "[h-j]stanbul", istanbul},
        {QLocale(QLocale::English), "[c-e]?k", {"dzok-caps", "dzok-title", "dzok-small"}},
        {QLocale(QLocale::English),
         "*",
         {"digit",
          "digit-arabic",
          "digit-fullwidth",
          "dzok",
          "dzok-caps",
          "dzok-title",
          "dzok-small",
          "empty",
          "fish",
          "fish-ligature",
          "heart",
          "heart-vs16",
          "istanbul",
          "istanbul-I",
          "istanbul-dot-apart",
          "istanbul-dotless",
          "istanbul-dotted",
          "jose",
          "jose-accent",
          "jose-fullwidth",
          "pell",
          "pell-bom",
          "pell-zwsp"}},
        {QLocale(QLocale::Turkish), "i*", {"istanbul", "istanbul-dotted"}},
        {QLocale(QLocale::Turkish), "I*", {"istanbul-I", "istanbul-dotless"}},
        {QLocale(QLocale::Turkish), "[i]stanbul", {"istanbul", "istanbul-dotted"}},
        {QLocale(QLocale::Turkish), "[!i]stanbul", {"istanbul-I", "istanbul-dot-apart", "istanbul-dotless"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.language.name() + " " + c.pattern).toStdString());
        open(c.language, kFoldedNames);
        EXPECT_EQ(select("Like", c.pattern), sorted(c.selected));
        db.close();
    }
}

// A stretch of literals matches what = calls equal to it, whatever the
// characters each spelling splits into: Thai กำลัง with its sara am, and
// with nikhahit and sara aa, whose nikhahit joins the consonant before it
// and whose sara aa stands alone; in Thai and in English, from the start,
// around a '?', before a '*' and at the end.
TEST_F(LikeInALanguageTest, ALiteralStretchMatchesEveryEqualSpelling)
{
    const QList<QPair<QString, QString>> names = {
        {"sara-am", utf8("\xE0\xB8\x81\xE0\xB8\xB3\xE0\xB8\xA5\xE0\xB8\xB1\xE0\xB8\x87")},
        {"nikhahit", utf8("\xE0\xB8\x81\xE0\xB9\x8D\xE0\xB8\xB2\xE0\xB8\xA5\xE0\xB8\xB1\xE0\xB8\x87")},
        {"other", utf8("\xE0\xB8\x81\xE0\xB8\xB2\xE0\xB8\xA5\xE0\xB8\xB1\xE0\xB8\x87")},
    };
    const QString am = utf8("\xE0\xB8\x81\xE0\xB8\xB3");                // กำ
    const QString apart = utf8("\xE0\xB8\x81\xE0\xB9\x8D\xE0\xB8\xB2"); // ก ํ า
    const QString lam = utf8("\xE0\xB8\xA5\xE0\xB8\xB1");               // ลั
    const QString ng = utf8("\xE0\xB8\x87");                            // ง
    const QStringList both = {"nikhahit", "sara-am"};
    const QList<QPair<QString, QStringList>> patterns = {
        {am + lam + ng, both}, {am + "*", both},          {am + lam + "?", both},
        {apart + "*", both},   {apart + lam + "?", both}, {"*" + lam + ng, {"nikhahit", "other", "sara-am"}},
    };
    for (const QLocale &language : {QLocale(QLocale::Thai), QLocale(QLocale::English)}) {
        open(language, names);
        EXPECT_EQ(select("=", am + lam + ng), sorted(both)) << language.name().toStdString();
        for (const auto &[pattern, selected] : patterns)
            EXPECT_EQ(select("Like", pattern), sorted(selected))
                << language.name().toStdString() << " " << pattern.toStdString();
        db.close();
    }
}

// A Thai vowel written before its consonant is read by the order as one
// with it, the consonant first, though each is a character of its own: a
// stretch that begins or ends between the two matches the characters = finds
// equal to it, in either spelling and whether the row's or the pattern's
// vowel comes first, and '?' takes the vowel alone; in Thai and in English.
TEST_F(LikeInALanguageTest, AVowelWrittenBeforeItsConsonantIsReadAsEqualsReadsIt)
{
    const QString me = utf8("\xE0\xB9\x80\xE0\xB8\xA1");      // เม
    const QString meAfter = utf8("\xE0\xB8\xA1\xE0\xB9\x80"); // มเ
    const QString sa = utf8("\xE0\xB8\xA9\xE0\xB8\xB2");      // ษา
    const QList<QPair<QString, QString>> names = {
        {"me", me},
        {"me-after", meAfter},
        {"mesa", me + sa},
        {"mesa-after", meAfter + sa},
        {"msa", meAfter.left(1) + sa},
    };
    const QString vowel = me.left(1);
    const QString consonant = meAfter.left(1);
    const QList<QPair<QString, std::string>> patterns = {
        {me + "*", "me me-after mesa mesa-after"},
        {meAfter + "*", "me me-after mesa mesa-after"},
        {"*" + me, "me me-after"},
        {"*" + meAfter, "me me-after"},
        {vowel + "?", "me"},
        {"?" + vowel, "me-after"},
        {vowel + "?" + sa, "mesa"},
        {"?" + consonant + sa, "mesa"},
        {"?" + sa, "msa"},
    };
    for (const QLocale &language : {QLocale(QLocale::Thai), QLocale(QLocale::English)}) {
        open(language, names);
        EXPECT_EQ(select("=", me), "me me-after") << language.name().toStdString();
        for (const auto &[pattern, selected] : patterns)
            EXPECT_EQ(select("Like", pattern), selected)
                << language.name().toStdString() << " " << pattern.toStdString();
        db.close();
    }
}

// '?' stands for one character as ICU splits text, in scripts another
// splitter reads otherwise (an emoji after Thai text was two characters);
// a character the order ignores whole (a lone joiner) is none.
TEST_F(LikeInALanguageTest, QuestionMarksCountCharactersAsIcuSplitsThem)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open("en", &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    const auto ignored = [&](QStringView character) {
        return ucol_strcoll(collator, reinterpret_cast<const UChar *>(character.utf16()), int32_t(character.size()),
                            nullptr, 0) == UCOL_EQUAL;
    };
    QList<QPair<QString, QString>> rows;
    const QStringList texts = mixedScriptTexts(3000, 8, 4);
    for (const QString &text : texts) {
        qsizetype start = 0;
        QString pattern;
        for (const qsizetype end : icuCharacterEnds(text)) {
            if (!ignored(QStringView(text).sliced(start, end - start)))
                pattern += u'?';
            start = end;
        }
        if (!pattern.isEmpty())
            rows.append({pattern, text});
    }
    ucol_close(collator);
    const QString thai = utf8("\xE0\xB8\x81\xE0\xB8\xB3"); // one character, two code points
    rows.append({"??", thai + utf8("\xF0\x9F\x98\x80")});
    rows.append({"??", thai + utf8(" \xF0\x9F\x91\x8D")});
    rows.append({"???", thai + utf8(" \xF0\x9F\x91\x8D")});
    open(QLocale(QLocale::English), {});
    db.execute(QStringLiteral("CREATE TABLE Counted (Pattern, Name)"));
    for (const auto &[pattern, name] : rows)
        db.execute(QStringLiteral("INSERT INTO Counted VALUES (?1, ?2)"), {pattern, name});
    const auto count = [&](const char *where) {
        return db.scalar(QStringLiteral("SELECT count(*) FROM Counted WHERE ") + where).toInt();
    };
    EXPECT_EQ(count("jetlike(Pattern, Name)"), rows.size() - 1) << "the row of a blank counts its blank";
    EXPECT_EQ(count("jetlike(Pattern || '?', Name) OR jetlike(substr(Pattern, 2), Name)"), 1);
    EXPECT_FALSE(jetLike(thai + utf8("\xF0\x9F\x98\x80"), thai + "??"));
    EXPECT_TRUE(jetLike(thai + utf8("\xF0\x9F\x98\x80"), thai + "?"));
}

TEST_F(CriteriaTest, RowsOfASelectionAreMarkedOneByOne)
{
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM AddressList ") +
                                        translateCriteria(QStringLiteral(R"(WHERE [City] Like "bo*")")) +
                                        QStringLiteral(" AND Sent IS NULL ORDER BY EAddress"),
                                    {}, RecordsetOption::Criteria);
    ASSERT_EQ(rs.recordCount(), 2);
    for (; !rs.eof(); rs.moveNext()) {
        rs.edit();
        rs.setValue(QStringLiteral("Sent"), QStringLiteral("SENT"));
        rs.update();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM AddressList WHERE Sent = 'sent'")).toInt(), 4);
}

TEST_F(CriteriaTest, ASelectionIsAppendedToAnotherList)
{
    ColumnDef address(QStringLiteral("EAddress"));
    address.allowZeroLength = false;
    db.createTable(QStringLiteral("Picked"), {address, ColumnDef(QStringLiteral("Name"))}, QStringLiteral("MyPrKey"),
                   {QStringLiteral("EAddress")});
    db.execute(QStringLiteral("INSERT INTO Picked VALUES ('JOHN@example.com', 'already there')"));
    db.execute(QStringLiteral("INSERT INTO AddressList (EAddress, City) VALUES ('', 'Bolton')"));
    const int added = db.appendRows(QStringLiteral("Picked"), {QStringLiteral("EAddress"), QStringLiteral("Name")},
                                    QStringLiteral("SELECT EAddress, FirstName FROM AddressList ") +
                                        translateCriteria(QStringLiteral(R"(WHERE [City] Like "Bo*")")),
                                    {}, RecordsetOption::Criteria);
    // john repeats a key and the empty address breaks a rule: both left out.
    EXPECT_EQ(added, 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(EAddress, ' ') FROM (SELECT EAddress FROM Picked ORDER "
                                       "BY EAddress)")),
              QStringLiteral("JOHN@example.com lee@example.com quote@example.org"));

    int raised = 0;
    try {
        db.appendRows(QStringLiteral("Picked"), {QStringLiteral("EAddress")},
                      QStringLiteral("SELECT EAddress FROM AddressList WHERE 1 = 1; DELETE FROM AddressList"), {},
                      RecordsetOption::Criteria);
    } catch (const VbError &error) {
        raised = error.number();
    }
    EXPECT_NE(raised, 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM AddressList")).toInt(), 5);
}

TEST_F(CriteriaTest, ACriterionCannotWrite)
{
    const QList<QPair<QString, int>> attempts = {
        {R"(WHERE 1 = 1; DELETE FROM AddressList)", JetErr::CharactersAfterEnd},
        {R"(WHERE [City] = "x"); DROP TABLE AddressList; --)", JetErr::SyntaxError},
        {R"(WHERE [City] = "x'); DELETE FROM AddressList; --")", 0},
    };
    for (const auto &[criteria, number] : attempts) {
        int raised = 0;
        try {
            select(criteria);
        } catch (const VbError &error) {
            raised = error.number();
        }
        EXPECT_EQ(raised, number) << criteria.toStdString();
    }
    int raised = 0;
    try {
        db.openRecordset(QStringLiteral("DELETE FROM AddressList"), {}, RecordsetOption::Criteria);
    } catch (const VbError &error) {
        raised = error.number();
    }
    EXPECT_EQ(raised, JetErr::ReadOnly);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM AddressList")).toInt(), 4);
}

TEST(CriterionCondition, AcceptsOneExpressionAndRefusesTextThatReachesPastIt)
{
    const QList<QPair<QString, QString>> accepted = {
        {R"(WHERE (([AddressList].[FirstName]  =  "John"));)",
         R"((([AddressList].[FirstName]  =  'John' COLLATE usertext)))"},
        {R"([City] = "a) OR (1=1")", R"([City] = 'a) OR (1=1' COLLATE usertext)"},
        {R"([City] = 'it''s; -- not a comment')", R"([City] = 'it''s; -- not a comment' COLLATE usertext)"},
        {R"([Odd) Name] = 1)", R"([Odd) Name] = 1)"},
        {R"(EAddress IN (SELECT EAddress FROM AddressList WHERE City = "x"))",
         R"(EAddress IN (SELECT EAddress FROM AddressList WHERE City = 'x' COLLATE usertext))"},
    };
    for (const auto &[criterion, condition] : accepted)
        EXPECT_EQ(criterionCondition(criterion), condition) << criterion.toStdString();

    const QStringList refused = {
        R"(WHERE 1=1) OR (1=1)",
        R"(WHERE 1=0) UNION SELECT value FROM OtherTable --)",
        R"(WHERE 1=1)) INSERT INTO [source].[AddressList] (EAddress) VALUES ('x@example.com') RETURNING 1)",
        R"(WHERE [City] = "x"; DELETE FROM AddressList)",
        R"(WHERE [City] = "x" -- the rest)",
        R"(WHERE [City] = "x" /* the rest */)",
        R"(WHERE (([City] = "x"))",
        R"(WHERE [Unclosed = 1)",
        R"(WHERE)",
        "",
    };
    for (const QString &criterion : refused) {
        int raised = 0;
        try {
            criterionCondition(criterion);
        } catch (const VbError &error) {
            raised = error.number();
        }
        EXPECT_EQ(raised, JetErr::SyntaxError) << criterion.toStdString();
    }
}

TEST_F(CriteriaTest, AnAppendWritesOnlyToItsTargetInTheMainDatabase)
{
    // A second list file with a table of the same name as the target.
    Database other = Database::create(home.file(QStringLiteral("other.mdb")));
    other.execute(QStringLiteral("CREATE TABLE AddressList (EAddress TEXT(255) COLLATE NOCASE)"));
    other.execute(QStringLiteral("INSERT INTO AddressList VALUES ('kept@example.com')"));
    other.close();
    db.attach(home.file(QStringLiteral("other.mdb")), QStringLiteral("source"));
    int raised = 0;
    try {
        db.appendRows(QStringLiteral("AddressList"), {QStringLiteral("EAddress")},
                      QStringLiteral("SELECT EAddress FROM source.AddressList) INSERT INTO source.AddressList "
                                     "(EAddress) SELECT 'planted@example.com' RETURNING EAddress --"),
                      {}, RecordsetOption::Criteria);
    } catch (const VbError &error) {
        raised = error.number();
    }
    EXPECT_EQ(raised, JetErr::ReadOnly);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM source.AddressList")).toInt(), 1);
    // Its own target, in the main database, it may fill.
    EXPECT_EQ(db.appendRows(QStringLiteral("AddressList"), {QStringLiteral("EAddress")},
                            QStringLiteral("SELECT EAddress FROM source.AddressList"), {}, RecordsetOption::Criteria),
              1);
}

// Never ends: counts without a limit.
const QString RecursiveCriterion = QStringLiteral(
    "WHERE EAddress IN (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c)");

TEST_F(CriteriaTest, ACriterionStopsAtItsDeadlineOrWhenTheUserStopsIt)
{
    auto errorOf = [&] {
        try {
            select(RecursiveCriterion);
        } catch (const VbError &error) {
            return std::make_pair(error.number(), error.description());
        }
        return std::make_pair(0, QString());
    };
    setTimeScale(0.01); // 30 s become 0.3 s
    db.setCriteriaLimits({30, nullptr});
    const auto [timedOut, timeoutText] = errorOf();
    setTimeScale(1.0);
    EXPECT_EQ(timedOut, JetErr::QueryTimeout);
    EXPECT_EQ(timeoutText, "The query was stopped because it ran longer than 30 seconds.");

    int checks = 0;
    db.setCriteriaLimits({0, [&] { return ++checks == 3; }});
    EXPECT_EQ(errorOf().first, JetErr::OperationCanceled);
    EXPECT_EQ(checks, 3);
    // The program's own statements are not watched, and the connection goes on.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM AddressList")).toInt(), 4);
    EXPECT_EQ(select(R"(WHERE [City] Like "bo*")"), (QStringList{"john", "lee", "quote"}));
}

} // namespace
