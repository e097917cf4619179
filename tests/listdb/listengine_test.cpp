#include "listdb/addresscopy.h"
#include "listdb/extractiontarget.h"
#include "listdb/listdatabase.h"
#include "listdb/listoperations.h"
#include "listdb/templistnames.h"
#include "listfiles.h"
#include "support/filesizelimit.h"
#include "support/scriptedprompts.h"
#include "support/testhome.h"

#include "platform/db/database.h"

namespace {

class ListEngineTest : public HomeTest
{
  protected:
    void SetUp() override { home.makeDataFolders(); }
    QString list(const QString &name) const { return home.file("AddressLists/" + name); }

    ScriptedPrompts prompts;
    ExtractionTarget writer;
};

// ---- extraction writer ----

int commit(ExtractionTarget &writer, QString address, QString first = {}, QString last = {}, const QString &cmd = {})
{
    QString keyword2, date, keyword1, sent;
    return writer.CommitTargetRecord(address, first, last, keyword2, date, keyword1, sent, cmd);
}

TEST_F(ListEngineTest, ExtractionWriterStoresOneRowPerCall)
{
    EXPECT_EQ(commit(writer, "", "", "", "KILL"), 0) << "KILL without a target does nothing";
    EXPECT_EQ(commit(writer, "a@x.com", "not_found", "Smith", "INIT"), 0);
    const QString target = CurrentTempListName();
    EXPECT_EQ(writer.TargetRecordCount(), 1);
    EXPECT_EQ(writer.CurDataBaseName(), target);
    EXPECT_EQ(commit(writer, "A@X.COM"), 2) << "the same address in other case is refused";
    EXPECT_EQ(writer.TargetRecordCount(), 2);
    QString longName(300, 'n');
    QString address = "b@x.com", first = "Not_Found", keyword2, date, keyword1, sent;
    EXPECT_EQ(writer.CommitTargetRecord(address, first, longName, keyword2, date, keyword1, sent), 0);
    EXPECT_EQ(longName.size(), 254) << "the caller's value is cut too";
    EXPECT_EQ(commit(writer, QString(250, 'c') + "@x.c"), 0);
    EXPECT_EQ(commit(writer, QString(251, 'c') + "@x.c"), 0) << "an address of 255 characters is passed over";
    EXPECT_EQ(commit(writer, "", "", "", "CLOSE"), 0);
    const QStringList rows = readRows(target, "EAddress");
    ASSERT_EQ(rows.size(), 3);
    // EAddress, FirstName, LastName, Keyword1, Keyword2, Date, Sent, Title
    EXPECT_EQ(rows[0], "a@x.com||Smith|||||<null>");
    EXPECT_EQ(rows[1], "b@x.com|Not_Found|" + QString(254, 'n') + "|||||<null>");
    EXPECT_EQ(writer.TargetRecordCount(), 5);
}

// A found value is cut to 254 characters as the user sees them: an emoji
// or a letter with its accent at the cut is kept whole or left out whole,
// never half of it stored.
TEST_F(ListEngineTest, ExtractionWriterCutsValuesToWholeCharacters)
{
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString accented = QString::fromUtf8("e\xCC\x81");
    const QString qi = QString::fromUtf8("\xE0\xA4\x95\xE0\xA4\xBC\xE0\xA4\xBF"); // one character, three units
    const QList<QPair<QString, QString>> cases = {
        {QString(253, 'n') + smile + "x", QString(253, 'n') + smile},
        {QString(254, 'n') + smile, QString(254, 'n')},
        {smile.repeated(300), smile.repeated(254)},
        {accented.repeated(300), accented.repeated(254)},
        // Fewer characters than the cut, more units: kept whole.
        {qi.repeated(200), qi.repeated(200)},
        {smile.repeated(130), smile.repeated(130)},
    };
    EXPECT_EQ(commit(writer, "a0@x.com", "", "", "INIT"), 0);
    const QString target = CurrentTempListName();
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(commit(writer, QStringLiteral("a%1@x.com").arg(i + 1), "", cases.at(i).first), 0);
    EXPECT_EQ(commit(writer, "", "", "", "CLOSE"), 0);
    const QStringList rows = readRows(target, "EAddress");
    ASSERT_EQ(rows.size(), cases.size() + 1);
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(rows.at(i + 1).section(u'|', 2, 2), cases.at(i).second) << i;
}

TEST_F(ListEngineTest, ExtractionWriterKeepsEveryRowOfATargetItLeaves)
{
    EXPECT_EQ(commit(writer, "first@x.com", "", "", "INIT"), 0);
    const QString first = CurrentTempListName();
    for (int i = 0; i < 1200; ++i)
        EXPECT_EQ(commit(writer, QString("p%1@x.com").arg(i)), 0);
    EXPECT_EQ(commit(writer, "second@x.com", "", "", "INIT"), 0) << "a new target while one is open";
    const QString second = CurrentTempListName();
    EXPECT_EQ(commit(writer, "P7@x.com"), 0) << "each target has its own addresses";
    EXPECT_EQ(commit(writer, "second@x.com"), 2);
    EXPECT_EQ(commit(writer, "", "", "", "KILL"), 0);
    EXPECT_EQ(readRows(first).size(), 1201);
    EXPECT_EQ(readRows(second, "EAddress"), (QStringList{"P7@x.com|||||||<null>", "second@x.com|||||||<null>"}));
}

TEST_F(ListEngineTest, ExtractionWriterThatGoesKeepsItsRows)
{
    QString path;
    {
        ExtractionTarget owned;
        EXPECT_EQ(commit(owned, "kept@x.com"), 0) << "the first row begins a list";
        path = owned.CurDataBaseName();
    }
    EXPECT_EQ(readRows(path, "EAddress"), QStringList{"kept@x.com|||||||<null>"});
}

// ---- address copy between lists ----

TEST_F(ListEngineTest, CopyAndDeleteAddressesBetweenLists)
{
    makeList(list("target.mdb"), {"EAddress", "FirstName"}, {{"a@x.com", "Ann"}, {"b@x.com", "Bob"}});
    makeList(list("source.mdb"), {"EAddress"}, {{"A@X.com"}, {"c@x.com"}});
    Database target = Database::open(list("target.mdb"));
    Database source = Database::open(list("source.mdb"));
    CopyAddressesIn("AddressList", target, "AddressList", source);
    EXPECT_EQ(readRows(list("target.mdb"), "EAddress"), (QStringList{"a@x.com|Ann", "b@x.com|Bob", "c@x.com|<null>"}));
    DeleteAddressesIn("AddressList", target, "AddressList", source);
    EXPECT_EQ(readRows(list("target.mdb"), "EAddress"), QStringList{"b@x.com|Bob"});
}

// List rows that bring white space other than blanks around an address (a
// tab, a no-break space, a line's carriage return) are removed as rows with
// blanks are.
TEST_F(ListEngineTest, RemovalTakesAnAddressWhateverWhiteSpaceIsAroundIt)
{
    makeList(list("target.mdb"), {"EAddress"},
             {{" blank@x.com "},
              {"tab@x.com\t"},
              {QStringLiteral("\u00A0nbsp@x.com")},
              {"cr@x.com\r"},
              {QStringLiteral("<angle@x.com>\u00A0")},
              {"in\tside@x.com"}});
    makeList(list("found.mdb"), {"EAddress"},
             {{"blank@x.com"}, {"TAB@x.com"}, {"nbsp@x.com"}, {"cr@x.com"}, {"angle@x.com"}, {"inside@x.com"}});
    Database target = Database::open(list("target.mdb"));
    Database found = Database::open(list("found.mdb"));
    EXPECT_EQ(DeleteAddressesIn("AddressList", target, "AddressList", found).size(), 5);
    EXPECT_EQ(readRows(list("target.mdb"), "EAddress"), QStringList{"in\tside@x.com"});
}

// ---- one mailbox, one address to every operation ----

// A list and a returned-mail list that write the same mailboxes otherwise:
// brackets, letter case beyond A-Z, the domain's two forms, a decomposed
// letter. Finding duplicates, cleaning, a look-up by address in a criterion
// and the removal of repeated rows all take them for one mailbox; Like
// stays a match on the text as written. A merge adds none of them again.
TEST_F(ListEngineTest, EveryOperationTakesTheFormsOfAMailboxForOne)
{
    const QStringList forms = {"<Ann@Example.com>", QStringLiteral("J\u00D6RG@B\u00FCcher.example"),
                               QStringLiteral("zo\u00EB@example.com")};
    makeList(list("people.mdb"), {"EAddress", "FirstName"},
             {{forms[0], "Ann"}, {forms[1], "J\u00F6rg"}, {forms[2], "Zo\u00EB"}, {"other@x.com", "Otto"}});
    makeList(list("returned.mdb"), {"EAddress"},
             {{"ann@example.com"},
              {QStringLiteral("j\u00F6rg@xn--bcher-kva.example")},
              {QStringLiteral("zoe\u0308@example.com")}});
    const auto addresses = [](const QString &path) {
        QStringList rows = readRows(path, "rowid");
        for (QString &row : rows)
            row = row.section(QLatin1Char('|'), 0, 0);
        return rows;
    };

    const ListOpResult duplicates = ListEngine::findDuplicates(list("people.mdb"), list("returned.mdb"));
    ASSERT_EQ(duplicates.code, CurrentTempListName());
    EXPECT_EQ(addresses(duplicates.code), forms);
    const ListOpResult merged = ListEngine::mergeLists(list("people.mdb"), list("returned.mdb"));
    ASSERT_EQ(merged.code, CurrentTempListName());
    EXPECT_EQ(addresses(merged.code), forms + QStringList{"other@x.com"});
    const ListOpResult cleaned = ListEngine::cleanList(list("people.mdb"), list("returned.mdb"));
    ASSERT_EQ(cleaned.code, CurrentTempListName());
    EXPECT_EQ(addresses(cleaned.code), QStringList{"other@x.com"});

    const struct
    {
        QString criterion;
        QStringList selected;
    } lookUps[] = {
        {R"(WHERE (([AddressList].[EAddress]  =  "ANN@example.COM")))", {forms[0]}},
        {QStringLiteral("WHERE EAddress = 'j\u00F6rg@xn--bcher-kva.example'"), {forms[1]}},
        {QStringLiteral("WHERE 'ZOE\u0308@EXAMPLE.COM' = [AddressList].[EAddress]"), {forms[2]}},
        {R"(WHERE (([AddressList].[EAddress] <> "ann@example.com") AND ([AddressList].[FirstName] <> "Otto")))",
         {forms[1], forms[2]}},
        {R"(WHERE (([AddressList].[EAddress] Like "ann*")))", {}},
        {R"(WHERE (([AddressList].[EAddress] Like "<ann*")))", {forms[0]}},
    };
    for (const auto &c : lookUps) {
        const ListOpResult selected = ListEngine::filterList(list("people.mdb"), c.criterion);
        if (c.selected.isEmpty())
            EXPECT_EQ(selected.code, "<No Records") << c.criterion.toStdString();
        else
            EXPECT_EQ(addresses(selected.code), c.selected) << c.criterion.toStdString();
    }

    makeList(list("repeated.mdb"), {"EAddress"},
             {{"ann@example.com"},
              {forms[0]},
              {forms[1]},
              {QStringLiteral("j\u00F6rg@xn--bcher-kva.example")},
              {"other@x.com"}});
    Database repeated = Database::open(list("repeated.mdb"));
    EXPECT_EQ(repeated.scalar("SELECT count(*) FROM AddressList WHERE " + ListEngine::RepeatedMailboxCondition()), 4);
    ListEngine::DeleteRepeatedMailboxes(repeated);
    repeated.close();
    EXPECT_EQ(addresses(list("repeated.mdb")), (QStringList{"ann@example.com", forms[1], "other@x.com"}));
}

// ---- list operations: results and callbacks, nothing asked ----

TEST_F(ListEngineTest, ListOperationsAnswerWhatToTellAndAskOnlyThroughTheirCallbacks)
{
    // The scripted prompts fail the test on any question: the engine asks none.
    makeList(list("some.mdb"), {"EAddress", "City"}, {{"a@x.com", "Oslo"}, {"b@x.com", "Rome"}});
    makeList(list("none.mdb"), {"EAddress"}, {});
    QStringList statuses;
    const ListStatus status = [&](const QString &text) { statuses << text; };

    const ListOpResult refused = ListEngine::mergeLists(list("some.mdb"), list("none.mdb"), status);
    EXPECT_EQ(refused.code, "<Cancel");
    EXPECT_EQ(refused.messages,
              (ListMessages{{"Both elements of a Merge operation must contain records.", vbOKOnly, {}}}));
    EXPECT_EQ(statuses, (QStringList{"Merging...", ""})) << "cleared on the way out";

    int asked = 0;
    const ListOpResult cancelled = ListEngine::filterList(list("some.mdb"), "", [&] {
        ++asked;
        return QString();
    });
    EXPECT_EQ(asked, 1) << "no filter: the criterion is asked for";
    EXPECT_EQ(cancelled.code, "<Cancel");
    EXPECT_TRUE(cancelled.messages.isEmpty());

    const ListOpResult bad = ListEngine::filterList(list("some.mdb"), "WHERE ((AddressList.Nowhere = \"x\"))");
    EXPECT_EQ(bad.code, "<Cancel:");
    ASSERT_EQ(bad.messages.size(), 1);
    EXPECT_EQ(bad.messages[0].style, vbOKOnly | vbExclamation);
    EXPECT_TRUE(bad.messages[0].text.startsWith("The selection criteria you supplied appears to have an error"));

    const ListOpResult selected = ListEngine::filterList(list("some.mdb"), "WHERE ((AddressList.City = \"Rome\"))");
    EXPECT_EQ(selected.code, CurrentTempListName());
    EXPECT_EQ(readRows(selected.code, "EAddress"), QStringList{"b@x.com|Rome"});

    EXPECT_EQ(ListEngine::exportList(list("none.mdb"), home.file("out.txt")),
              (ListMessages{{"There are no records to export", vbOKOnly, {}}}));
}

// The disk fills while the export is written: the message says which file
// could not be written and why, and the file it was to replace stays.
TEST_F(ListEngineTest, AnExportOntoAFullDiskSaysSo)
{
    QList<QStringList> rows;
    for (int i = 0; i < 4000; ++i)
        rows << QStringList{QString("person%1@example.com").arg(i), QString("A rather long first name %1").arg(i)};
    makeList(list("big.mdb"), {"EAddress", "FirstName"}, rows);
    const QString target = home.file("out.txt");
    home.write("out.txt", "earlier export\n");
    ListMessages messages;
    {
        FileSizeLimit fullDisk(96 * 1024);
        messages = ListEngine::exportList(list("big.mdb"), target);
    }
    // The box says in the user's words what failed, and no name of a function.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(
        messages[0].text.toStdString(),
        QString("The list could not be exported.\r\nCould not write '" + target + "' (File too large).").toStdString());
    EXPECT_EQ(messages[0].title, "Export List");
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier export\n");
}

} // namespace
