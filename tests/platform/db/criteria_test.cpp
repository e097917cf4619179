#include "platform/db/criteria.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/vberror.h"
#include "support/testhome.h"

namespace {

TEST(TranslateCriteria, TurnsJetTextIntoSqlite)
{
    const QList<QPair<QString, QString>> cases = {
        {R"(WHERE (([AddressList].[FirstName]  =  "John") AND ([AddressList].[City] Like "Bo*")))",
         R"(WHERE (([AddressList].[FirstName]  =  'John') AND (jetlike('Bo*', [AddressList].[City]))))"},
        {R"(WHERE [LastName] = "FirstName")", R"(WHERE [LastName] = 'FirstName')"},
        {R"(WHERE [LastName] = "Say ""hi"" O'Neil")", R"(WHERE [LastName] = 'Say "hi" O''Neil')"},
        {R"(WHERE [Sent] = NULL OR [Title] <> Null)", R"(WHERE [Sent] IS NULL OR [Title] IS NOT NULL)"},
        {R"(WHERE IsNull([Sent]) AND Not IsNull(Title))", R"(WHERE ([Sent] IS NULL) AND Not (Title IS NULL))"},
        {R"(WHERE EAddress Not Like '*@example.com')", R"(WHERE NOT jetlike('*@example.com', EAddress))"},
        {R"(WHERE [Active] = True AND [Done] = False)", R"(WHERE [Active] <> 0 AND [Done] = 0)"},
        {R"(WHERE [Date] > #12/31/1999# AND [Date] < #1/2/2000 10:30:00 PM#)",
         R"(WHERE [Date] > '1999-12-31' AND [Date] < '2000-01-02 22:30:00')"},
        {R"(WHERE [FirstName] & " " & [LastName] = "Ann Lee")",
         R"(WHERE [FirstName] || ' ' || [LastName] = 'Ann Lee')"},
        {R"(WHERE ([Zip] Like "0[1-3]#*"))", R"(WHERE (jetlike('0[1-3]#*', [Zip])))"},
        {R"(WHERE [Like] = "Like")", R"(WHERE [Like] = 'Like')"},
        {R"(WHERE [First] & [Last] Like "*" & [Key] & "*")",
         R"(WHERE jetlike('*' || [Key] || '*', [First] || [Last]))"},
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
    const QStringList patterns = {"bo*", "*ON", "B?ston", "Zo?", "Zo??", "*ë*", "a*b", "*a*a*b", "?", "*", "",
                                  "M?ller", "m*LLER", "a?b", "[bc]*", "#*"};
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

} // namespace
