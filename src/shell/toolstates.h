#pragma once

#include <QString>

class ToolSet;

// Which tools are enabled and which toolbars shown, from the kind of the
// active document window, the open list and message windows and the
// mailing-wizard flag. The rules are incremental: each step sets only the
// tools it names, so the state after a call depends on the calls before it,
// and the tool set itself holds that state.

// What the rules read, gathered afresh for each call.
struct ToolStateInputs
{
    bool wizardOpen = false;    // W: the mailing wizard is loaded
    int lists = 0;              // L: list windows holding a list
    int messages = 0;           // M: message windows holding a message
    int messageCollection = 0;  // R: entries of the open-message collection
    QString activeChild;        // window name of the active child, empty when none
};

// The rules for a window kind: "mdiMain" for no child window, "frmList",
// "frmMessageEdit", or any other name for another child. An empty name
// stands for the active child (or "mdiMain" when none is active). A step
// that fails is told to the user and the next one runs.
void setupActiveMenus(ToolSet &tools, QString name, const ToolStateInputs &in);
// The rules after windows have closed or when nothing asked for a kind; a
// step that fails is skipped quietly.
void setupDefaultMenus(ToolSet &tools, const ToolStateInputs &in);

// Single-tool switches of the main window.
void ActivateListTools(ToolSet &tools);
void DeactivateListTools(ToolSet &tools);
void ActivateMessageTools(ToolSet &tools);
void UncheckPVCentral(ToolSet &tools);

// The state of the tools while the main window loads, before the rules run.
void disableToolsAtLoad(ToolSet &tools);
