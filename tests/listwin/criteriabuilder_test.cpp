// The selection-criteria builder: the criteria text it writes, that text
// selecting the right rows through the engine's filtered mailing, the SQL
// view's hand-off and marking, and the refusals.
#include "listwin/criteriabuilder.h"
#include "listwin/frmsqlquery.h"

#include "common/programfolders.h"
#include "engine/clslistmgr.h"
#include "engine/enginehost.h"
#include "platform/db/database.h"
#include "support/mailingfixture.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace MailingFixture;

namespace {

// One condition: row, field, operator index, value; or a join.
struct Step
{
    int row;
    const char *field; // null: a join (row is the join's number)
    int op;
    const char *value;
};

Step join(int n, int item)
{
    return {n, nullptr, item, nullptr};
}

class CriteriaBuilderTest : public HomeTest
{
  protected:
    void SetUp() override
    {
        setEngineHost(unattendedSenderEngineHost(1, 0, 0));
        makeSystemDatabase();
        const QVector<ListRow> rows = {
            {{"EAddress", "a@example.com"}, {"FirstName", "Ann"}, {"City", "Oslo"}},
            {{"EAddress", "b@example.com"}, {"FirstName", "Bob"}, {"City", "Bergen"}, {"Notes", "say \"hi\""}},
            {{"EAddress", "c@example.com"}, {"FirstName", "Cid"}, {"City", "Oslo"}},
            {{"EAddress", "d@example.com"}, {"FirstName", "Dag"}, {"City", "Tromso"}},
            {{"EAddress", "e@example.com"}, {"FirstName", "Eva"}, {"City", "Bergen"}},
            {{"EAddress", "f@example.com"}, {"FirstName", "Finn"}, {"City", "oslo"}},
        };
        addList("Customers", "customers.mdb", rows, {"City", "Notes"});
        Database list = Database::open(listFile());
        list.execute("ALTER TABLE AddressList ADD COLUMN Score INTEGER");
        list.execute("UPDATE AddressList SET Score = CASE EAddress WHEN 'a@example.com' THEN 10 WHEN 'b@example.com' "
                     "THEN 20 WHEN 'c@example.com' THEN 30 WHEN 'd@example.com' THEN 40 WHEN 'e@example.com' THEN 5 "
                     "ELSE 60 END");
        // Names whose capitals are not ASCII, without a city or a score.
        list.execute(QString::fromUtf8("INSERT INTO AddressList (EAddress, FirstName) VALUES ('g@example.com', 'Zoë'), "
                                       "('h@example.com', 'ZOË'), ('i@example.com', 'Zoe')"));
        addMessage("Spring", {{"Subject", "Hello"}, {"MessageText", "Text"}, {"SendType", 2}});
    }
    static QString listFile() { return ListFolder() + "customers.mdb"; }

    void build(CriteriaBuilder &b, const std::vector<Step> &steps)
    {
        ASSERT_TRUE(b.open("AddressList", false, listFile(), ""));
        b.initialise();
        for (const Step &s : steps) {
            if (!s.field) {
                b.setJoin(s.row, s.op);
                continue;
            }
            b.setField(s.row, int(b.fields().indexOf(s.field)));
            b.setOperator(s.row, s.op);
            b.setValue(s.row, s.value);
        }
    }

    // The addresses a filtered mailing with this criterion selects.
    QStringList selected(const QString &criteria)
    {
        static int n = 0;
        const QString profile = QStringLiteral("Filter%1").arg(++n);
        addProfile(profile, {{"bSendFiltered", true}, {"SQLFilter", criteria}});
        clsListMgr mgr;
        mgr.setAddrListName("Customers");
        mgr.setMsgName("Spring");
        mgr.setMailOptionsName(profile);
        QStringList seen;
        if (!mgr.InitMailingDBSupport())
            return {"<refused>"};
        for (QString a = mgr.GetFirstAddr(); a != kEndOfList; a = mgr.GetNextAddr())
            seen << a.section('@', 0, 0);
        seen.sort();
        return seen;
    }

    ScriptedPrompts prompts;
};

enum Op { Eq, Ne, Lt, Le, Gt, Ge, Like };
enum Join { None, And, Or };

} // namespace

TEST_F(CriteriaBuilderTest, BuiltCriteriaSelectTheRightRowsThroughTheEnginesFilteredMailing)
{
    struct Case
    {
        const char *what;
        std::vector<Step> steps;
        QStringList expected;
    };
    const Case cases[] = {
        {"=", {{0, "City", Eq, "Oslo"}}, {"a", "c", "f"}},
        {"<>", {{0, "City", Ne, "Oslo"}}, {"b", "d", "e"}},
        {"< on a number", {{0, "Score", Lt, "20"}}, {"a", "e"}},
        {"<=", {{0, "Score", Le, "20"}}, {"a", "b", "e"}},
        {">", {{0, "Score", Gt, "30"}}, {"d", "f"}},
        {">=", {{0, "Score", Ge, "30"}}, {"c", "d", "f"}},
        {"> a negative number", {{0, "Score", Gt, "-15"}}, {"a", "b", "c", "d", "e", "f"}},
        {"Like", {{0, "FirstName", Like, "?i*"}}, {"c", "f"}},
        {"= null", {{0, "Notes", Eq, "NULL"}}, {"a", "c", "d", "e", "f", "g", "h", "i"}},
        {"= ignores the case of every letter", {{0, "FirstName", Eq, "zoë"}}, {"g", "h"}},
        {"<> too", {{0, "FirstName", Ne, "ZOË"}}, {"a", "b", "c", "d", "e", "f", "i"}},
        {"Like too", {{0, "FirstName", Like, "zoë"}}, {"g", "h"}},
        {"<> null", {{0, "Notes", Ne, "null"}}, {"b"}},
        {"quote in a value", {{0, "Notes", Eq, "say \"hi\""}}, {"b"}},
        {"AND", {{0, "City", Eq, "Oslo"}, join(0, And), {1, "Score", Gt, "10"}}, {"c", "f"}},
        {"OR", {{0, "City", Eq, "Tromso"}, join(0, Or), {1, "Score", Lt, "10"}}, {"d", "e"}},
        {"two groups",
         {{0, "City", Eq, "Oslo"}, join(0, And), {1, "Score", Ge, "30"}, join(1, Or), {2, "FirstName", Eq, "Eva"}},
         {"c", "e", "f"}},
        {"row 1 and the second group",
         {{0, "City", Eq, "Bergen"}, join(0, And), join(1, And), {2, "FirstName", Eq, "Bob"}, join(2, Or),
          {3, "Score", Eq, "5"}},
         {"b", "e"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CriteriaBuilder b;
        build(b, c.steps);
        EXPECT_EQ(selected(b.criteria()), c.expected) << b.criteria().toStdString();
    }
}

TEST_F(CriteriaBuilderTest, TheCriteriaTextHasTheStoredShapes)
{
    const QString c1 = "[AddressList].[City]  =  \"Oslo\"";
    struct Case
    {
        const char *what;
        std::vector<Step> steps;
        QString expected;
    };
    const Case cases[] = {
        {"one row", {{0, "City", Eq, "Oslo"}}, "WHERE ((" + c1 + "))"},
        {"<> x", {{0, "EAddress", Ne, "x"}}, "WHERE (([AddressList].[EAddress] <>  \"x\"))"},
        {"Like", {{0, "FirstName", Like, "J*"}}, "WHERE (([AddressList].[FirstName] Like  \"J*\"))"},
        {"null", {{0, "Notes", Eq, "Null"}}, "WHERE (([AddressList].[Notes] Is Null))"},
        {"numeric", {{0, "Score", Gt, "7"}}, "WHERE (([AddressList].[Score] >  7))"},
        {"1 and 2", {{0, "City", Eq, "Oslo"}, join(0, Or), {1, "Score", Lt, "3"}},
         "WHERE ((" + c1 + " OR [AddressList].[Score] <  3))"},
        {"row 2 empty, row 3", {{0, "City", Eq, "Oslo"}, join(0, And), join(1, Or), {2, "FirstName", Eq, "A"}},
         "WHERE ((" + c1 + ") OR ([AddressList].[FirstName]  =  \"A\"))"},
        {"row 4 equals has three blanks",
         {{0, "City", Eq, "Oslo"}, join(0, And), join(1, And), {2, "FirstName", Eq, "A"}, join(2, Or),
          {3, "FirstName", Eq, "B"}},
         "WHERE ((" + c1 + ") AND ([AddressList].[FirstName]  =  \"A\" OR [AddressList].[FirstName]   =  \"B\"))"},
        {"row 4 without row 3 is left out",
         {{0, "City", Eq, "Oslo"}, join(0, And), join(1, And), join(2, Or), {3, "FirstName", Eq, "B"}},
         "WHERE ((" + c1 + "))"},
        {"join 1 blank again keeps only row 1",
         {{0, "City", Eq, "Oslo"}, join(0, And), {1, "Score", Lt, "3"}, join(1, Or), {2, "FirstName", Eq, "A"},
          join(0, None)},
         "WHERE ((" + c1 + "))"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CriteriaBuilder b;
        build(b, c.steps);
        EXPECT_EQ(b.criteria(), c.expected);
    }
}

TEST_F(CriteriaBuilderTest, RowsAndJoinsTurnOnAndOffWithTheirJoinsAndKeepTheirValues)
{
    CriteriaBuilder b;
    build(b, {{0, "City", Eq, "Oslo"}, join(0, And), {1, "Score", Lt, "3"}, join(1, Or)});
    EXPECT_TRUE(b.rowEnabled(2));
    EXPECT_FALSE(b.rowEnabled(3));
    b.setJoin(0, None);
    for (int row = 1; row < 4; ++row)
        EXPECT_FALSE(b.rowEnabled(row));
    EXPECT_EQ(b.join(1), None);
    EXPECT_EQ(b.value(1), "3");
    b.setJoin(0, And);
    EXPECT_EQ(b.criteria(), "WHERE (([AddressList].[City]  =  \"Oslo\" AND [AddressList].[Score] <  3))");
}

TEST_F(CriteriaBuilderTest, TheStartTextStaysUntilRowOneHoldsAValueAndCancelRestoresIt)
{
    const QString start = "WHERE (([AddressList].[City]  =  \"Oslo\"))";
    CriteriaBuilder b;
    ASSERT_TRUE(b.open("AddressList", false, listFile(), start));
    b.initialise();
    EXPECT_TRUE(b.noteShown());
    b.setValue(1, "ignored");
    EXPECT_EQ(b.criteria(), start);
    b.setField(0, int(b.fields().indexOf("FirstName")));
    b.setValue(0, "Ann");
    const QString built = b.criteria();
    EXPECT_NE(built, start);
    b.setValue(0, ""); // emptied again: the last rebuild stays
    EXPECT_EQ(b.criteria(), built);
    b.cancel();
    EXPECT_EQ(b.criteria(), start);
}

TEST_F(CriteriaBuilderTest, NumericFieldsKeepOnlyDigitsAndBeep)
{
    struct Case
    {
        const char *typed;
        bool dec;
        const char *kept;
        bool removed;
    };
    for (const Case &c : {Case{"12a", false, "12", true}, Case{"1.2.3", true, "1.23", true},
                          Case{"1.5", false, "15", true}, Case{"42", false, "42", false}, Case{"x", false, "", true},
                          Case{"-5", false, "-5", false}, Case{"-1.5", true, "-1.5", false},
                          Case{"5-", false, "5", true}, Case{"--5", false, "-5", true}, Case{"-", false, "-", false}}) {
        QString text = c.typed;
        EXPECT_EQ(CriteriaBuilder::MakeTextBoxNumeric(text, c.dec), c.removed) << c.typed;
        EXPECT_EQ(text, c.kept);
    }
    CriteriaBuilder b;
    build(b, {{0, "Score", Eq, "12a"}});
    EXPECT_EQ(b.value(0), "12");
    EXPECT_EQ(b.criteria(), "WHERE (([AddressList].[Score]  =  12))");
    ASSERT_FALSE(prompts.asked().isEmpty());
    EXPECT_EQ(prompts.asked().last().kind, PromptKind::Beep);

    CriteriaBuilder emptied;
    build(emptied, {{0, "Score", Eq, "abc"}});
    EXPECT_EQ(emptied.criteria(), "");
    CriteriaBuilder signOnly; // the first key of a negative number
    build(signOnly, {{0, "Score", Gt, "-"}});
    EXPECT_EQ(signOnly.value(0), "-");
    EXPECT_EQ(signOnly.criteria(), "");
}

TEST_F(CriteriaBuilderTest, TheSqlViewsTextReplacesTheCriteria)
{
    CriteriaBuilder b;
    build(b, {{0, "City", Eq, "Oslo"}, join(0, And), {1, "Score", Lt, "3"}});
    const QString built = b.criteria();
    b.takeSqlViewText("");
    EXPECT_EQ(b.criteria(), built);
    b.takeSqlViewText(built.toLower());
    EXPECT_EQ(b.criteria(), built.toLower());
    EXPECT_EQ(b.value(0), "Oslo"); // same text: the rows stay

    b.takeSqlViewText("WHERE [City] = \"Bergen\"");
    EXPECT_EQ(b.value(0), "");
    EXPECT_EQ(b.join(0), None);
    EXPECT_TRUE(b.fieldsLocked());
    EXPECT_EQ(b.criteria(), "WHERE [City] = \"Bergen\"");
    b.setValue(0, "Ann"); // from now on rebuilds replace it (first field, locked)
    EXPECT_EQ(b.criteria(), "WHERE (([AddressList].[EAddress]  =  \"Ann\"))");
}

TEST_F(CriteriaBuilderTest, TypedCriteriaThatWriteOrDoNotParseAreRefused)
{
    CriteriaBuilder b;
    ASSERT_TRUE(b.open("AddressList", false, listFile(), ""));
    for (const char *bad : {"WHERE 1; DELETE FROM AddressList", "WHERE [City] = \"Oslo\") OR (1=1",
                            "WHERE [NoSuchColumn] = 1", "WHERE ([City] = "}) {
        SCOPED_TRACE(bad);
        prompts.button(vbOK);
        EXPECT_FALSE(b.acceptsTypedCriteria(bad));
        EXPECT_TRUE(prompts.messages().last().startsWith("The selection criteria you supplied appears to have an "
                                                         "error in it.\r\n"));
    }
    EXPECT_TRUE(b.acceptsTypedCriteria("WHERE [City] = \"Oslo\" AND [Score] > 5"));
    EXPECT_EQ(Database::open(listFile()).scalar("SELECT count(*) FROM AddressList").toInt(), 9);
}

TEST_F(CriteriaBuilderTest, AListThatCannotBeReadKeepsTheStartText)
{
    prompts.button(vbOK);
    EXPECT_EQ(ShowSQLDialog("AddressList", false, ListFolder() + "missing.mdb", "WHERE x"), "WHERE x");
    EXPECT_EQ(prompts.messages(), QStringList{"Unable to find the mailing list file."});

    CriteriaBuilder wizard; // the import wizard's fields: no database, every value quoted
    ASSERT_TRUE(wizard.open("Source", true, QString(), "", {"Age", "Name"}));
    wizard.initialise();
    wizard.setValue(0, "30");
    EXPECT_EQ(wizard.criteria(), "WHERE (([Source].[Age]  =  \"30\"))");
}

TEST(SqlMarks, MarkKeywordsBracketsAndOperatorsOnly)
{
    const auto marked = [](const QString &text) {
        QString out = text;
        QList<QPair<int, int>> marks = sqlMarks(text);
        std::sort(marks.begin(), marks.end(), [](auto a, auto b) { return a.first > b.first; });
        for (const auto &[start, length] : marks) {
            out.insert(start + length, '}');
            out.insert(start, '{');
        }
        return out.toStdString();
    };
    EXPECT_EQ(marked("WHERE (([AddressList].[City]  =  \"Oslo\"))"),
              "{WHERE} {(}{(}[AddressList].[City]  {= } \"Oslo\"{)}{)}");
    EXPECT_EQ(marked("x and y or z like w = null"), "x {and }y {or }z {like }w {= }{null}");
    EXPECT_EQ(marked("a <> 1 AND b=2"), "a {<> }1 {AND }b=2");
    EXPECT_EQ(marked("select where"), "select {where}");
}

namespace {

// Runs the windows shown through the seam, doing `act` on each once it is up.
class BuilderWindowRunner : public ScriptedPrompts
{
  public:
    QList<std::function<void(QWidget *)>> acts;
    PromptAnswer answer(const PromptRequest &request) override
    {
        if (request.kind != PromptKind::Window)
            return ScriptedPrompts::answer(request);
        auto act = acts.takeFirst();
        QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
        return request.showWindow();
    }
};

} // namespace

TEST_F(CriteriaBuilderTest, TheWindowBuildsTheCriteriaFromClicksAndTyping)
{
    BuilderWindowRunner runner;
    runner.acts << [](QWidget *window) {
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), "Selection Criteria Builder");
        auto *field = window->findChild<QComboBox *>("lstField1_0");
        field->setCurrentIndex(field->findText("City"));
        QTest::keyClicks(window->findChild<QLineEdit *>("txtValue1_0"), "Oslo");
        EXPECT_FALSE(window->findChild<QLineEdit *>("txtValue1_1")->isEnabled());
        QTest::mouseClick(window->findChild<QPushButton *>("cmdOk"), Qt::LeftButton);
    };
    EXPECT_EQ(ShowSQLDialog("AddressList", false, listFile(), ""), "WHERE (([AddressList].[City]  =  \"Oslo\"))");
}

TEST_F(CriteriaBuilderTest, EscapeAndTheCloseBoxGiveBackTheCriteriaTheBuilderWasOpenedWith)
{
    const QString start = "WHERE (([AddressList].[City]  =  \"Oslo\"))";
    auto editThen = [](std::function<void(QWidget *)> leave) {
        return [leave](QWidget *window) {
            ASSERT_TRUE(window);
            auto *field = window->findChild<QComboBox *>("lstField1_0");
            field->setCurrentIndex(field->findText("City"));
            QTest::keyClicks(window->findChild<QLineEdit *>("txtValue1_0"), "Bergen");
            leave(window);
        };
    };
    BuilderWindowRunner runner;
    runner.acts << editThen([](QWidget *window) { QTest::keyClick(window, Qt::Key_Escape); })
                << editThen([](QWidget *window) { window->close(); }) << editThen([](QWidget *window) {
                       QTest::mouseClick(window->findChild<QPushButton *>("cmdOk"), Qt::LeftButton);
                   });
    EXPECT_EQ(ShowSQLDialog("AddressList", false, listFile(), start), start) << "Escape";
    EXPECT_EQ(ShowSQLDialog("AddressList", false, listFile(), start), start) << "close box";
    EXPECT_EQ(ShowSQLDialog("AddressList", false, listFile(), start), "WHERE (([AddressList].[City]  =  \"Bergen\"))")
        << "Ok";
}
