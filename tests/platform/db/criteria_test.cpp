#include "platform/db/criteria.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/timescale.h"
#include "platform/vberror.h"
#include "support/testhome.h"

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
