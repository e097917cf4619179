/*
 * Tests the merge helpers: the two group-greeting checks on GreetingSettings, and loading a
 * table's column names into a list.
 */
#include "messages/mdlmergefields.h"

#include "platform/db/database.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

namespace {

TEST(MergeRoutines, AGroupGreetingNeedsTheManagerTheGroupTypeAndAText)
{
    struct Case
    {
        bool on;
        int type;
        QString group;
        bool groupType, hasGroup;
    };
    // HasGroupGreeting is true only when the manager is on, the type is 0 and the text is not
    // empty. IsGroupGreetingType looks at the type alone.
    const QList<Case> cases = {
        {true, 0, "Dear Friends", true, true},    {true, 0, "", true, false},
        {false, 0, "Dear Friends", true, false},  {true, 1, "Dear Friends", false, false},
        {true, -1, "Dear Friends", false, false}, // a Null type reads as -1
    };
    for (const Case &test : cases) {
        GreetingSettings settings;
        settings.greetingManagerOn = test.on;
        settings.greetingType = test.type;
        settings.groupGreeting = test.group;
        EXPECT_EQ(IsGroupGreetingType(settings), test.groupType) << test.type;
        EXPECT_EQ(HasGroupGreeting(settings), test.hasGroup) << test.on << test.type << test.group.toStdString();
    }
}

TEST(MergeRoutines, FieldNamesFollowOrAreReplaced)
{
    TestHome home;
    Database db = Database::create(home.file("l.mdb"));
    db.execute("CREATE TABLE T (EAddress TEXT, [First Name] TEXT)");
    QStringList names{"Old"};
    // With false the columns are appended after the names already in the list.
    LoadMergeFieldNames(db.openTable("T"), names, false);
    EXPECT_EQ(names, QStringList({"Old", "EAddress", "First Name"}));
    LoadMergeFieldNames(db.openTable("T"), names, false);
    EXPECT_EQ(names.size(), 5); // repeats are kept
    // With true the list is cleared first, leaving only the table's columns.
    LoadMergeFieldNames(db.openTable("T"), names, true);
    EXPECT_EQ(names, QStringList({"EAddress", "First Name"}));
}

} // namespace
