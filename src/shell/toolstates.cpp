/*
 * Decides which menu entries and toolbar buttons are enabled and which toolbars are shown, writing
 * each decision straight into the ToolSet, which keeps that state between calls. setupActiveMenus
 * runs a base step and then the rules for one window kind. setupDefaultMenus runs rules driven
 * only by counts. Within each, a later step overrides an earlier one on any tool both name, so the
 * order of the steps is part of the result.
 */
#include "shell/toolstates.h"

#include "shell/toolset.h"

#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QStringList>

namespace {

// These are enabled on every setupActiveMenus call unless the wizard is open; then they are all
// disabled and no other rule runs. The IDs differ in letter case and still resolve, since ToolSet
// finds tools by ID in any case. id_MessageTools and id_Tools are enabled here, then switched off
// again by any later rule that names them.
const QStringList kBaseTools = {
    QStringLiteral("ID_progTools"), QStringLiteral("id_Window"),   QStringLiteral("id_FileDelete"),
    QStringLiteral("id_Edit"),      QStringLiteral("id_FileClose"), QStringLiteral("id_FileCloseAll"),
    QStringLiteral("id_FileNew"),   QStringLiteral("id_FileOpen"), QStringLiteral("id_PVCentral"),
    QStringLiteral("id_PVWiz"),     QStringLiteral("id_MessageTools"), QStringLiteral("id_Tools")};

const QStringList kListTools = {QStringLiteral("id_Tools"),          QStringLiteral("id_ToolsMergeLists"),
                                QStringLiteral("id_ToolsCleanList"), QStringLiteral("id_ToolsFindDuplicates"),
                                QStringLiteral("id_ToolsFilter"),    QStringLiteral("id_ToolsExportList")};

// These work on two lists, so they follow lists >= 2: with lists == 1 they are disabled, with
// lists == 2 they are enabled.
const QStringList kPairedListTools = {QStringLiteral("id_ToolsFindDuplicates"), QStringLiteral("id_ToolsMergeLists"),
                                      QStringLiteral("id_ToolsCleanList")};

const QStringList kClipboardTools = {QStringLiteral("id_EditCut"), QStringLiteral("id_EditCopy"),
                                     QStringLiteral("id_EditPaste")};

// These are enabled while any list or message window holds a document, and disabled when none
// does.
const QStringList kDocumentTools = {QStringLiteral("id_Edit"), QStringLiteral("id_FileClose"),
                                    QStringLiteral("id_FileCloseAll"), QStringLiteral("id_FileSave"),
                                    QStringLiteral("id_FileSaveAs")};

const QString kMainWindow = QStringLiteral("mdiMain");
const QString kEditBand = QStringLiteral("TBEdit");
const QString kListBand = QStringLiteral("TBListTools");

void setAll(ToolSet &tools, const QStringList &ids, bool enabled)
{
    for (const QString &id : ids)
        tools.setEnabled(id, enabled);
}

// A step of setupActiveMenus that fails is told, then the next step runs; one
// of setupDefaultMenus is skipped quietly.
const QString kActiveMenus = QStringLiteral("setupActiveMenus");

// With no child window active, all six list tools follow whether any list is open. For example,
// lists == 0 disables id_Tools, which the base step had just enabled. id_MessageTools always ends
// disabled here.
void mainWindowRules(ToolSet &tools, const ToolStateInputs &in)
{
    reportCommandFailure([&] { setAll(tools, kListTools, in.lists >= 1); }, kActiveMenus);
    reportCommandFailure([&] { tools.setEnabled(QStringLiteral("id_MessageTools"), false); }, kActiveMenus);
}

// Every child window kind gets the clipboard tools and Select All. Only the message window also
// gets the message tools and the edit toolbar.
void messageToolRule(ToolSet &tools, const QString &name)
{
    if (name == QLatin1String(FormNames::Message)) {
        tools.setBandShown(kEditBand, true);
        tools.setEnabled(QStringLiteral("id_MessageTools"), true);
    } else {
        tools.setEnabled(QStringLiteral("id_MessageTools"), false);
    }
    setAll(tools, kClipboardTools, true);
    tools.setEnabled(QStringLiteral("id_EditSelectAll"), true);
}

// Any window other than a list disables the list menu and export, and hides the list toolbar.
void listToolRule(ToolSet &tools, const QString &name, const ToolStateInputs &in)
{
    if (name != QLatin1String(FormNames::List)) {
        tools.setEnabled(QStringLiteral("id_Tools"), false);
        tools.setBandShown(kListBand, false);
        tools.setEnabled(QStringLiteral("id_ToolsExportList"), false);
        return;
    }
    if (in.lists < 1)
        return; // a list window that holds no list yet changes nothing
    tools.setEnabled(QStringLiteral("id_EditDeleteRecord"), true);
    tools.setBandShown(kListBand, true);
    tools.setBandShown(kEditBand, true);
    for (const char *id : {"id_ToolsExportList", "id_Tools", "id_ToolsFilter"})
        tools.setEnabled(QLatin1String(id), true);
    // This runs last for a list window. A window with lists == 1 therefore ends with the merge,
    // clean and duplicate tools disabled, even if an earlier call enabled them.
    setAll(tools, kPairedListTools, in.lists >= 2);
}

void documentToolRule(ToolSet &tools, const ToolStateInputs &in)
{
    if (in.messages == 0 && in.lists == 0) {
        setAll(tools, kDocumentTools, false);
        return;
    }
    setAll(tools, kDocumentTools, true);
    tools.setEnabled(QStringLiteral("id_EditFind"), true);
}

} // namespace

void setupActiveMenus(ToolSet &tools, QString name, const ToolStateInputs &in)
{
    // A name passed in wins; otherwise the active child is used, and with no child the main-window
    // rules apply.
    if (name.isEmpty())
        name = in.activeChild.isEmpty() ? kMainWindow : in.activeChild;
    if (in.wizardOpen) {
        reportCommandFailure([&] { setAll(tools, kBaseTools, false); }, kActiveMenus);
        return;
    }
    // The base tools are enabled before the kind's rules run, and those rules may disable some of
    // them again.
    reportCommandFailure([&] { setAll(tools, kBaseTools, true); }, kActiveMenus);
    if (name == kMainWindow) {
        mainWindowRules(tools, in);
        return;
    }
    // The order matters. listToolRule may disable id_Tools and documentToolRule may disable
    // id_Edit or id_FileClose, each undoing what the base step set.
    reportCommandFailure([&] { messageToolRule(tools, name); }, kActiveMenus);
    reportCommandFailure([&] { listToolRule(tools, name, in); }, kActiveMenus);
    reportCommandFailure([&] { documentToolRule(tools, in); }, kActiveMenus);
}

void setupDefaultMenus(ToolSet &tools, const ToolStateInputs &in)
{
    // Clipboard tools are re-enabled here only for a list child, but the edit toolbar is shown for
    // any child.
    const bool listActive = in.activeChild == QLatin1String(FormNames::List);
    const auto editBandForList = [&] {
        tools.setBandShown(kEditBand, true);
        if (listActive)
            setAll(tools, kClipboardTools, true);
    };
    // This step tests the open-message collection count, not in.messages.
    ignoreCommandFailure([&] {
        if (in.messageCollection == 0) {
            tools.setEnabled(QStringLiteral("id_MessageTools"), false);
            tools.setBandShown(kEditBand, false);
        } else {
            editBandForList();
        }
    });
    // This runs after the message step. With messageCollection == 0 and lists == 2, the edit
    // toolbar hidden by the first step is shown again here.
    ignoreCommandFailure([&] {
        if (in.lists == 0) {
            tools.setEnabled(QStringLiteral("id_Tools"), false);
            tools.setBandShown(kListBand, false);
            tools.setEnabled(QStringLiteral("id_ToolsExportList"), false);
        } else {
            editBandForList();
        }
    });
    // This runs last, so with no list or message open it hides the edit toolbar whatever the
    // earlier steps did.
    ignoreCommandFailure([&] {
        if (in.messages == 0 && in.lists == 0) {
            setAll(tools, kDocumentTools, false);
            // With no document open the edit toolbar has nothing to work on.
            tools.setBandShown(kEditBand, false);
        }
    });
}

void ActivateListTools(ToolSet &tools)
{
    tools.setEnabled(QStringLiteral("id_Tools"), true);
}

void DeactivateListTools(ToolSet &tools)
{
    tools.setEnabled(QStringLiteral("id_Tools"), false);
}

void ActivateMessageTools(ToolSet &tools)
{
    tools.setEnabled(QStringLiteral("id_MessageTools"), true);
}

void UncheckPVCentral(ToolSet &tools)
{
    tools.setChecked(QStringLiteral("id_PVCentral"), false);
}

// The rules enable only the tools they name, so these stay off until a rule turns them on. For
// example, id_EditFind stays off until documentToolRule sees an open list or message.
void disableToolsAtLoad(ToolSet &tools)
{
    for (const char *id : {"id_EditCut", "id_EditFind", "id_EditCopy", "id_EditPaste", "id_ToolsCleanList",
                           "id_ToolsMergeLists", "id_ToolsFindDuplicates", "id_ToolsFilter", "id_FileSave"})
        tools.setEnabled(QLatin1String(id), false);
}
