/*
 * Tests small shell pieces in isolation: the object-name check, the tiled background grid and its
 * watermark, and the saving and restoring of the list bar's group and item order. The list bar
 * tests use FakeListbar, which keeps groups and items in plain containers and raises error 35601
 * for an unknown group or item. This lets WriteListbarPositions and ReadListbarPositions run
 * through the settings file without a window.
 */
#include "shellfixture.h"

#include "shell/frmbackground.h"
#include "shell/listbarorder.h"
#include "shell/objectnames.h"
#include "shell/settingsfile.h"

#include "platform/vberror.h"
#include "support/scriptedprompts.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

TEST(IsValidObjectName, RefusesALeadingApostropheAndEightCharacters)
{
    // Besides a leading apostrophe, eight characters are refused anywhere in a name: double quote,
    // slash, backslash, question mark, colon, semicolon, bar and asterisk. An apostrophe inside a
    // name passes, and so does the empty name.
    const struct
    {
        const char *name;
        bool valid;
    } cases[] = {
        {"", true},           {"Plain name", true}, {"O'Brien list", true}, {"'quoted", false},
        {"a\"b", false},      {"a/b", false},       {"a\\b", false},        {"why?", false},
        {"time: now", false}, {"a;b", false},       {"a|b", false},         {"a*", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidObjectName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST(BackgroundGrid, RebuildsOnlyWhenColumnsOrRowsGrow)
{
    const int w = BackgroundGrid::TileWidthTwips;
    const int h = BackgroundGrid::TileHeightTwips;
    BackgroundGrid grid;
    EXPECT_TRUE(grid.resize(7 * w, 7 * h));
    EXPECT_EQ(grid.tileCount(), 49);
    // Columns grow from 7 to 8 (the extra 10 twips do not make a ninth), so the grid is rebuilt
    // with the new row count too: 8 by 3 gives 24.
    EXPECT_TRUE(grid.resize(8 * w + 10, 3 * h)); // more columns: both counts taken
    EXPECT_EQ(grid.tileCount(), 24);
    // Columns fall back to 7 but rows rise from 3 to 7, which counts as growth, so the grid
    // rebuilds to 49.
    EXPECT_TRUE(grid.resize(7 * w, 7 * h)); // more rows again
    EXPECT_EQ(grid.tileCount(), 49);
    EXPECT_FALSE(grid.resize(2 * w, 2 * h)); // shrinking keeps the grid
    EXPECT_EQ(grid.tileCount(), 49);

    BackgroundGrid narrow;
    // One twip short of a tile gives no whole column, yet the count still includes the first tile.
    narrow.resize(w - 1, 5 * h);
    EXPECT_EQ(narrow.columns(), 0);
    EXPECT_EQ(narrow.tileCount(), 1); // the first tile alone
}

TEST(BackgroundGrid, WatermarkIsAPaleGreyPictureOfTheTileSize)
{
    const QImage picture = frmBackground::watermark().toImage();
    EXPECT_EQ(picture.size(), QSize(249, 153));
    // Every seventh pixel in each direction is sampled; each must be light, with a grey level of
    // at least 220, and have red equal to blue.
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7) {
            const QColor c = picture.pixelColor(x, y);
            ASSERT_GE(qGray(c.rgb()), 220);
            ASSERT_EQ(c.red(), c.blue());
        }
}

// A list bar of three groups with their items, as the list bar keeps them.
class FakeListbar : public ListbarLayout
{
  public:
    QStringList groups{"Mailing Lists", "Messages", "Mailings"};
    QMap<QString, QStringList> items{{"Mailing Lists", {"NewList", "Openexistinglist", "Managelists", "Deletelist"}},
                                     {"Messages", {"NewMessage", "OpenMessage"}},
                                     {"Mailings", {"Wizard", "Central", "Options"}}};
    QString open = "Mailings";

    QStringList groupKeys() const override { return groups; }
    QString openGroupKey() const override { return open; }
    QStringList itemKeys(const QString &group) const override { return items.value(group); }
    void setItemPosition(const QString &group, const QString &item, int position) override
    {
        QStringList &list = items[group];
        if (!groups.contains(group) || !list.contains(item))
            raiseError(35601, QStringLiteral("Element not found"));
        // position is 1-based; the item moves there and the others shift around it.
        list.move(list.indexOf(item), position - 1);
    }
    void openGroup(const QString &group) override
    {
        if (!groups.contains(group))
            raiseError(35601, QStringLiteral("Element not found"));
        open = group;
    }
};

using ListbarOrder = ShellTest;

TEST_F(ListbarOrder, TheOpenGroupIsSavedFirstAndOpenedAgain)
{
    FakeListbar saved;
    saved.open = "Messages";
    saved.items["Mailing Lists"] = {"Deletelist", "NewList", "Openexistinglist", "Managelists"};
    // Order0 holds the open group and the others follow in list-bar order; each entry is the group
    // key followed by its items, separated by backslashes.
    WriteListbarPositions(saved, settingsFile());
    EXPECT_EQ(settingsFile().value("Listbar", "Order0"), QStringLiteral("Messages\\NewMessage\\OpenMessage"));
    EXPECT_EQ(settingsFile().value("Listbar", "Order1"),
              QStringLiteral("Mailing Lists\\Deletelist\\NewList\\Openexistinglist\\Managelists"));
    EXPECT_EQ(settingsFile().value("Listbar", "Order2"), QStringLiteral("Mailings\\Wizard\\Central\\Options"));

    FakeListbar restored;
    ReadListbarPositions(restored, settingsFile());
    EXPECT_EQ(restored.open, QStringLiteral("Messages"));
    EXPECT_EQ(restored.items, saved.items);
}

TEST_F(ListbarOrder, OnlyOrder0RestoresThatGroupAndLeavesTheOpenGroup)
{
    // With only Order0, its items move to the front in the saved order and the rest keep their
    // order after them; the open group stays Mailings.
    settingsFile().SaveSetting("Listbar", "Order0", "Mailing Lists\\Managelists\\NewList");
    FakeListbar listbar;
    ReadListbarPositions(listbar, settingsFile());
    EXPECT_EQ(listbar.items["Mailing Lists"],
              (QStringList{"Managelists", "NewList", "Openexistinglist", "Deletelist"}));
    EXPECT_EQ(listbar.open, QStringLiteral("Mailings"));
}

TEST_F(ListbarOrder, AnUnknownKeyIsToldAndEndsTheRestore)
{
    // Order1 names an item, Gone, that Mailings lacks; Order0 is applied before it and Order2 is
    // never reached.
    settingsFile().SaveSetting("Listbar", "Order0", "Messages\\OpenMessage");
    settingsFile().SaveSetting("Listbar", "Order1", "Mailings\\Central\\Gone");
    settingsFile().SaveSetting("Listbar", "Order2", "Mailing Lists\\Deletelist");
    ScriptedPrompts prompts;
    prompts.button(vbOK);
    FakeListbar listbar;
    ReadListbarPositions(listbar, settingsFile());
    // The error is told once in a prompt and ends the restore, leaving the open group unchanged.
    ASSERT_EQ(prompts.messages().size(), 1);
    EXPECT_TRUE(prompts.messages().first().startsWith("Error 35601 in ReadListbarPositions: \nElement not found"));
    EXPECT_EQ(listbar.items["Messages"], (QStringList{"OpenMessage", "NewMessage"}));
    EXPECT_EQ(listbar.items["Mailing Lists"].first(), QStringLiteral("NewList")); // not reached
    EXPECT_EQ(listbar.open, QStringLiteral("Mailings"));
}

} // namespace
