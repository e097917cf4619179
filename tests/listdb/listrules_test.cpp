#include "listdb/listrules.h"

#include "sourcefiles.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Target of each source column, "target<-source" in map order.
QStringList mapText(const FieldMap &map)
{
    QStringList out;
    for (int i = 0; i < map.targets.size(); ++i)
        out << map.targets[i] + "<-" + map.sources[i];
    return out;
}

TEST(FieldMap, StandardColumnNamesAreFilled)
{
    EXPECT_EQ(StandardColumnNames(),
              QStringList({"EAddress", "FirstName", "LastName", "Title", "Sent", "Keyword1", "Keyword2", "Date"}));
}

TEST(FieldMap, KeyColumnsStandardNamesAndCollisions)
{
    struct Case
    {
        QStringList sources;
        ImportFieldNames fields;
        QStringList expectedHead; // the entries of the chosen columns
    };
    const Case cases[] = {
        {{"Email", "EAddress", "Phone"},
         {"Email", "", "", ""},
         {"EAddress<-Email", "_EAddress<-EAddress", "Phone<-Phone"}},
        {{"Email", "Sent"}, {"Email", "", "", ""}, {"EAddress<-Email", "Sent<-Sent"}},
        {{"Email", "sent"}, {"Email", "", "", ""}, {"EAddress<-Email", "_sent<-sent"}},
        {{"Email", "FirstName"}, {"Email", "", "", ""}, {"EAddress<-Email", "FirstName<-FirstName"}},
        {{"Email", "Given", "FirstName"},
         {"Email", "Given", "", ""},
         {"EAddress<-Email", "FirstName<-Given", "_FirstName<-FirstName"}},
        {{"MAIL", "Keyword1"}, {"mail", "", "", ""}, {"EAddress<-MAIL", "_Keyword1<-Keyword1"}},
        {{"MAIL", "Keyword2", "Date"}, {"mail", "", "", ""}, {"EAddress<-MAIL", "Keyword2<-Keyword2", "Date<-Date"}},
        {{"Mr", "Surname"}, {"E", "", "surname", "MR"}, {"Title<-Mr", "LastName<-Surname"}},
    };
    for (const Case &c : cases) {
        const FieldMap map = BuildFieldMap(c.sources, c.fields);
        const QStringList text = mapText(map);
        EXPECT_EQ(text.mid(0, c.expectedHead.size()), c.expectedHead) << c.sources.join(",").toStdString();
        // every standard column is filled, by a source or with the empty text
        for (const QString &standard : StandardColumnNames())
            EXPECT_TRUE(map.targets.contains(standard)) << standard.toStdString();
    }
}

TEST(FieldMap, UnfilledStandardColumnsFollowInOrderAndEveryExtraHasAColumnOfItsOwn)
{
    const FieldMap map = BuildFieldMap({"Email", "Phone", "EAddress", "_EAddress"}, {"Email", "", "", ""});
    EXPECT_EQ(mapText(map).mid(4),
              (QStringList{"FirstName<-", "LastName<-", "Title<-", "Sent<-", "Keyword1<-", "Keyword2<-", "Date<-"}));
    EXPECT_EQ(map.extraColumns(), (QStringList{"Phone", "_EAddress", "_EAddress_2"}))
        << "a source column named _EAddress keeps its values beside the one sent there";
    EXPECT_EQ(map.targetOf("EAddress"), "_EAddress");
    EXPECT_EQ(map.targetOf("_EAddress"), "_EAddress_2");
    EXPECT_EQ(map.targetOf("Nope"), "");
}

TEST(ImportColumnNames, EverySourceColumnGetsAUniqueNameAListCanHold)
{
    struct Case
    {
        QStringList source;
        QStringList names;
    };
    const Case cases[] = {
        {{"Phone", "Phone"}, {"Phone", "Phone_2"}},
        {{"phone", "PHONE", "Phone"}, {"phone", "PHONE_2", "Phone_3"}},
        {{"Phone", "Phone", "Phone_2"}, {"Phone", "Phone_2", "Phone_2_2"}},
        {{"[br]", "br"}, {"(br)", "br"}},
        {{"x],y", "x),y"}, {"x),y", "x),y_2"}},
        {{"", " ", "F1", "Name"}, {"F1", "F2", "F1_2", "Name"}},
        {{" Padded ", "tab\there", "q\"uote"}, {"Padded", "tab here", "q\"uote"}},
        {{"a", "A", "a", "a_2", "a"}, {"a", "A_2", "a_3", "a_2_2", "a_4"}},
        {{"x", "x", "x_3", "x"}, {"x", "x_2", "x_3", "x_4"}},
        {{"x_2", "X", "x"}, {"x_2", "X", "x_3"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImportColumnNames(c.source), c.names) << c.source.join("|").toStdString();
}

// Addresses pasted on one line are a line of names: 40,000 of them, one
// repeated 5,000 times, each get a name of their own, in the order they come.
TEST(ImportColumnNames, AWideLineOfNamesIsMadeUniqueWhole)
{
    QStringList source;
    for (int i = 0; i < 40000; ++i)
        source << QString("reader%1@example.com").arg(i);
    for (int i = 0; i < 5000; ++i)
        source << (i % 2 ? "Phone" : "PHONE");
    const QStringList names = ImportColumnNames(source);
    ASSERT_EQ(names.size(), source.size());
    EXPECT_EQ(names.mid(0, 40000), source.mid(0, 40000));
    EXPECT_EQ(names.at(40000), "PHONE");
    EXPECT_EQ(names.at(40001), "Phone_2");
    EXPECT_EQ(names.last(), "Phone_5000");
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
}

TEST(FieldList, EveryNameComesThroughTheWizardsFieldList)
{
    const QStringList names{"Plain",    "Last, First",     "[br]", "x],y", "]]", "[", "",
                            "q\"uo'te", QString(300, 'n'), "end"};
    QString list = JoinFieldList(names);
    EXPECT_TRUE(list.endsWith(','));
    list.chop(1);
    EXPECT_EQ(SplitFieldList(list), names) << list.toStdString();
    EXPECT_EQ(JoinFieldList({"Email", "Last, First"}), "Email,[Last, First],") << "plain names stay as they are";
}

TEST(WizardFilter, RewritesEachTableColumnPairForTheNewList)
{
    const FieldMap map = BuildFieldMap({"Email", "Phone", "Given Name", "sent"}, {"Email", "Given Name", "", ""});
    struct Case
    {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"WHERE (([Contacts].[Email] Like \"*@x.com\"))", "WHERE ((AddressList.EAddress Like \"*@x.com\"))"},
        {"WHERE (([Contacts].[Phone]  =  \"1\") AND ([Contacts].[Given Name] = \"Ann\"))",
         "WHERE ((AddressList.Phone  =  \"1\") AND (AddressList.FirstName = \"Ann\"))"},
        {"WHERE ([Contacts].[sent] = \"x\")", "WHERE (AddressList._sent = \"x\")"},
        {"WHERE ([T].[Unmapped Col] Like \"[a-c]*\")", "WHERE (AddressList.[Unmapped Col] Like \"[a-c]*\")"},
        {"WHERE ([T].[Email] = 'a]b')", "WHERE (AddressList.EAddress = 'a]b')"},
        {"WHERE [T].[Email]", "WHERE AddressList.EAddress "},
    };
    for (const Case &c : cases) {
        QString text = c.in;
        EXPECT_TRUE(TranslateWizardFilter(text, map)) << c.in.toStdString();
        EXPECT_EQ(text, c.out);
    }
    for (const QString bad : {"WHERE [T].[Email] = 1 AND [Phone] = 2", "WHERE [T].[Email", "WHERE [T]"}) {
        QString text = bad;
        EXPECT_FALSE(TranslateWizardFilter(text, map)) << bad.toStdString();
        EXPECT_EQ(text, bad);
    }
}

TEST(UnionColumns, SecondListFirstCaseBlindAndWithoutMSys)
{
    EXPECT_EQ(BuildUnionColumnList({"EAddress", "city", "MSysX", "Zip"}, {"EAddress", "FirstName", "City", "Shoe"}),
              (QStringList{"EAddress", "city", "Zip", "FirstName", "Shoe"}));
    EXPECT_EQ(BuildUnionColumnList({}, {"EAddress", "aMSysb"}), QStringList{"EAddress"});
}

TEST(FileNames, StripExtensionAndBaseFileName)
{
    EXPECT_EQ(StripExtension("Report.2024.dat"), "Report.2024");
    EXPECT_EQ(StripExtension("Report"), "");
    EXPECT_EQ(BaseFileName("/home/Lists/Customers.mdb"), "Customers");
    EXPECT_EQ(BaseFileName("/home/Lists/Customers"), "");
    EXPECT_EQ(BaseFileName("/home/my.lists/Customers"), "my");
    EXPECT_TRUE(IsSystemColumn("EADDRESS"));
    EXPECT_TRUE(IsSystemColumn("keyword2"));
    EXPECT_FALSE(IsSystemColumn("Company"));
}

} // namespace
