/*
 * Tests that the tool-state rules enable or disable each named tool and show or hide each named
 * band as the window kind and open documents require. The fixture fills a ToolSet from a hidden
 * main window, and setEveryTool puts every tool and band in one known state first. A rule's "Kept"
 * result can then be checked against that earlier state. The table test crosses every window kind
 * with every rule row from both starting states. The other tests cover start-up, the wizard, an
 * empty window name, the default rules, the single switches, letter case and failures on an empty
 * set.
 */
#include "shell/commandtable.h"
#include "shell/toolset.h"
#include "shell/toolstates.h"

#include "support/scriptedprompts.h"

#include <QAction>
#include <QMainWindow>

#include <gtest/gtest.h>

namespace {

// The tool set of the main window, built in a window that is never shown.
class ToolStates : public ::testing::Test
{
  protected:
    // Each fixture test starts from the tools and bands that buildCommandBars puts into the hidden
    // window.
    ToolStates() { buildCommandBars(frame, tools); }

    // Bands are shown or hidden, not enabled, so both loops are needed to set a known state that a
    // "Kept" rule can be compared with.
    void setEveryTool(bool on)
    {
        for (QAction *tool : tools.tools())
            tool->setEnabled(on);
        for (const QString &band : tools.bandNames())
            tools.setBandShown(band, on);
    }

    QMainWindow frame;
    ToolSet tools;
};

// What a rule leaves a tool or band at: on, off, or as it was before.
enum Want { On, Off, Kept };

// One window situation: the window kind handed to setupActiveMenus, and the number of lists and
// messages open.
struct Column
{
    const char *name; // the case
    const char *kind;
    int lists;
    // Also passed as messageCollection, so a column with one message has one message collection
    // too.
    int messages;
};

// One row of the rules' table for every window kind.
struct Row
{
    std::vector<const char *> tools; // tool IDs, or band names starting with "TB"
    // Needs exactly one entry per kColumns entry, in the same order, because the test indexes it
    // by the column number.
    std::vector<Want> want;          // per column
};

// The order matters: every Row's want list is read by these indexes.
const std::vector<Column> kColumns = {
    {"main window, no list", "mdiMain", 0, 0},
    {"main window, a list", "mdiMain", 1, 0},
    {"message window", "frmMessageEdit", 0, 1},
    {"list window, one list", "frmList", 1, 0},
    {"list window, two lists", "frmList", 2, 0},
    {"other window, no document", "Plenvox Central", 0, 0},
    {"other window, a document", "Plenvox Central", 1, 1},
};

// Example: id_FileSave in column 5, other window with no document, is Off, so it must read false
// whether everything was on or off before.
const std::vector<Row> kRows = {
    {{"ID_progTools", "id_Window", "id_FileDelete", "id_FileNew", "id_FileOpen", "id_PVCentral", "id_PVWiz"},
     {On, On, On, On, On, On, On}},
    {{"id_Edit", "id_FileClose", "id_FileCloseAll"}, {On, On, On, On, On, Off, On}},
    {{"id_FileSave", "id_FileSaveAs"}, {Kept, Kept, On, On, On, Off, On}},
    {{"id_MessageTools"}, {Off, Off, On, Off, Off, Off, Off}},
    {{"id_Tools", "id_ToolsExportList"}, {Off, On, Off, On, On, Off, Off}},
    {{"id_ToolsFilter"}, {Off, On, Kept, On, On, Kept, Kept}},
    {{"id_ToolsMergeLists", "id_ToolsCleanList", "id_ToolsFindDuplicates"}, {Off, On, Kept, Off, On, Kept, Kept}},
    {{"id_EditDeleteRecord"}, {Kept, Kept, Kept, On, On, Kept, Kept}},
    {{"id_EditCut", "id_EditCopy", "id_EditPaste", "id_EditSelectAll"}, {Kept, Kept, On, On, On, On, On}},
    {{"id_EditFind"}, {Kept, Kept, On, On, On, Kept, On}},
    {{"TBEdit"}, {Kept, Kept, On, On, On, Kept, Kept}},
    {{"TBListTools"}, {Kept, Kept, Off, On, On, Off, Off}},
};

// A case-sensitive prefix check, so "ID_progTools" counts as a tool, not a band.
bool isBand(const char *name)
{
    return QLatin1String(name).startsWith(QLatin1String("TB"));
}

TEST_F(ToolStates, EachWindowKindGivesItsStateFromAnyEarlierState)
{
    // Running every column from all-on and from all-off is what separates Kept from On or Off: a
    // Kept tool must read true after true and false after false.
    for (const bool before : {true, false}) {
        for (size_t c = 0; c < kColumns.size(); ++c) {
            const Column &column = kColumns[c];
            // The reset comes before each column so that one column's result does not carry into
            // the next.
            setEveryTool(before);
            setupActiveMenus(tools, QLatin1String(column.kind),
                             {.lists = column.lists, .messages = column.messages, .messageCollection = column.messages});
            for (const Row &row : kRows) {
                for (const char *id : row.tools) {
                    const bool now = isBand(id) ? tools.isBandShown(QLatin1String(id))
                                                : tools.isEnabled(QLatin1String(id));
                    // Example: id_FileSave in column 0 is Kept, so it is expected false on the
                    // all-off pass and true on the all-on pass.
                    const bool expected = row.want[c] == Kept ? before : row.want[c] == On;
                    EXPECT_EQ(now, expected) << column.name << ", " << id << ", everything "
                                             << (before ? "on" : "off") << " before";
                }
            }
        }
    }
}

TEST_F(ToolStates, StartUpEnablesTheBaseToolsAndLeavesSaveAndTheEditToolsOff)
{
    // Follows the start-up order: disable at load, apply the default rules with nothing open, then
    // the main window's active rules with no lists.
    disableToolsAtLoad(tools);
    setupDefaultMenus(tools, {});
    setupActiveMenus(tools, QStringLiteral("mdiMain"), {});
    for (const char *id : {"ID_progTools", "id_Window", "id_FileDelete", "id_Edit", "id_FileClose", "id_FileCloseAll",
                           "id_FileNew", "id_FileOpen", "id_PVCentral", "id_PVWiz"})
        EXPECT_TRUE(tools.isEnabled(QLatin1String(id))) << id;
    for (const char *id : {"id_MessageTools", "id_Tools", "id_EditCut", "id_EditCopy", "id_EditPaste", "id_EditFind",
                           "id_FileSave", "id_FileSaveAs", "id_ToolsMergeLists", "id_ToolsCleanList",
                           "id_ToolsFindDuplicates", "id_ToolsFilter", "id_ToolsExportList"})
        EXPECT_FALSE(tools.isEnabled(QLatin1String(id))) << id;
    EXPECT_FALSE(tools.isBandShown(QStringLiteral("TBEdit")));
    EXPECT_FALSE(tools.isBandShown(QStringLiteral("TBListTools")));
    // The new, open and save band stays shown after start-up while the edit and list bands are
    // hidden.
    EXPECT_TRUE(tools.isBandShown(QStringLiteral("TBNewOpenSave")));
}

TEST_F(ToolStates, WhileTheWizardIsOpenOnlyTheBaseToolsChange)
{
    setEveryTool(true);
    // With the wizard open, even a list window with a list turns the base tools off, although
    // everything was on before.
    setupActiveMenus(tools, QStringLiteral("frmList"), {.wizardOpen = true, .lists = 1});
    for (const char *id : {"ID_progTools", "id_Window", "id_FileDelete", "id_Edit", "id_FileClose", "id_FileCloseAll",
                           "id_FileNew", "id_FileOpen", "id_PVCentral", "id_PVWiz", "id_MessageTools", "id_Tools"})
        EXPECT_FALSE(tools.isEnabled(QLatin1String(id))) << id;
    // These tools are left on from setEveryTool(true).
    for (const char *id : {"id_FileSave", "id_FileSaveAs", "id_FileExit", "id_ToolsExportList"})
        EXPECT_TRUE(tools.isEnabled(QLatin1String(id))) << id;

    setupActiveMenus(tools, QString(), {.lists = 1, .activeChild = QStringLiteral("frmList")}); // the wizard unloads
    EXPECT_TRUE(tools.isEnabled(QStringLiteral("id_Tools")));
}

TEST_F(ToolStates, AnEmptyNameStandsForTheActiveChildOrTheMainWindow)
{
    setEveryTool(true);
    // With an empty name and no active child, the rules behave as for the main window with a list,
    // so the list tools come on.
    setupActiveMenus(tools, QString(), {.lists = 1});
    EXPECT_FALSE(tools.isEnabled(QStringLiteral("id_MessageTools"))); // as "mdiMain"
    EXPECT_TRUE(tools.isEnabled(QStringLiteral("id_ToolsMergeLists")));

    setupActiveMenus(tools, QString(), {.lists = 1, .activeChild = QStringLiteral("frmList")});
    EXPECT_FALSE(tools.isEnabled(QStringLiteral("id_ToolsMergeLists"))); // as a list window with one list
}

TEST_F(ToolStates, AListWindowWithoutAListChangesNoListTool)
{
    // Starting from all-off shows that the list tools are left alone rather than switched on or
    // off.
    setEveryTool(false);
    // A list window that has messages but no lists.
    setupActiveMenus(tools, QStringLiteral("frmList"), {.messages = 1, .messageCollection = 1});
    for (const char *id : {"id_ToolsFilter", "id_ToolsExportList", "id_EditDeleteRecord", "id_ToolsMergeLists"})
        EXPECT_FALSE(tools.isEnabled(QLatin1String(id))) << id;
    EXPECT_FALSE(tools.isBandShown(QStringLiteral("TBListTools")));
}

TEST_F(ToolStates, DefaultStateFollowsTheOpenWindows)
{
    setEveryTool(true);
    // With no windows open, the default rules turn off the message, list and save tools and hide
    // both bands.
    setupDefaultMenus(tools, {});
    EXPECT_FALSE(tools.isEnabled(QStringLiteral("id_MessageTools")));
    EXPECT_FALSE(tools.isEnabled(QStringLiteral("id_Tools")));
    EXPECT_FALSE(tools.isEnabled(QStringLiteral("id_FileSave")));
    EXPECT_FALSE(tools.isBandShown(QStringLiteral("TBEdit")));
    EXPECT_FALSE(tools.isBandShown(QStringLiteral("TBListTools")));

    setEveryTool(false);
    // With a list window active, the default rules show the edit band and enable the edit tools.
    setupDefaultMenus(tools, {.lists = 1, .activeChild = QStringLiteral("frmList")});
    EXPECT_TRUE(tools.isBandShown(QStringLiteral("TBEdit")));
    EXPECT_TRUE(tools.isEnabled(QStringLiteral("id_EditCut")));
    EXPECT_FALSE(tools.isEnabled(QStringLiteral("id_FileSave"))); // the default rules never enable it

    setEveryTool(false);
    setupDefaultMenus(tools, {.lists = 1, .activeChild = QStringLiteral("frmMessageEdit")});
    EXPECT_FALSE(tools.isEnabled(QStringLiteral("id_EditCut"))); // only for an active list window
}

TEST_F(ToolStates, SwitchesSetOneToolEach)
{
    // Each switch below changes only its own tool, so id_ToolsFilter stays at its starting value,
    // off.
    setEveryTool(false);
    ActivateListTools(tools);
    ActivateMessageTools(tools);
    EXPECT_TRUE(tools.isEnabled(QStringLiteral("id_Tools")));
    EXPECT_TRUE(tools.isEnabled(QStringLiteral("id_MessageTools")));
    EXPECT_FALSE(tools.isEnabled(QStringLiteral("id_ToolsFilter")));
    DeactivateListTools(tools);
    EXPECT_FALSE(tools.isEnabled(QStringLiteral("id_Tools")));
    tools.setChecked(QStringLiteral("id_PVCentral"), true);
    UncheckPVCentral(tools);
    EXPECT_FALSE(tools.isChecked(QStringLiteral("id_PVCentral")));
}

TEST_F(ToolStates, ToolsAreFoundInAnyLetterCase)
{
    // Lookup ignores letter case, so differently cased IDs give the same action.
    EXPECT_EQ(tools.tool(QStringLiteral("ID_EDITFIND")), tools.tool(QStringLiteral("id_EditFind")));
    EXPECT_EQ(tools.tool(QStringLiteral("id_progtools")), tools.tool(QStringLiteral("ID_progTools")));
    // find gives null for an unknown ID.
    EXPECT_EQ(tools.find(QStringLiteral("id_NoSuchTool")), nullptr);
}

TEST(ToolStateFailures, EachFailingActiveStepIsToldAndTheNextRuns)
{
    // Every rule step fails here because none of the tools it names exists.
    ToolSet empty; // holds none of the tools the rules name
    ScriptedPrompts prompts;
    // One scripted OK answer for each of the four failing steps that report an error.
    for (int i = 0; i < 4; ++i)
        prompts.button(vbOK);
    setupActiveMenus(empty, QStringLiteral("frmList"), {.lists = 1});
    ASSERT_EQ(prompts.messages().size(), 4);
    // The first report names the function and the error number, which shows the failure was
    // reported and the remaining steps still ran.
    EXPECT_TRUE(prompts.messages().first().startsWith(QStringLiteral("In setupActiveMenus, Error 35601 ")));

    setupDefaultMenus(empty, {}); // quiet
    // The count stays at four, so setupDefaultMenus asks nothing even when its tools are missing.
    EXPECT_EQ(prompts.asked().size(), 4);
}

} // namespace
