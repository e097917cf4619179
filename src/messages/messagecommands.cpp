#include "messages/messagecommands.h"

#include "messages/frmmessageedit.h"

#include "editor/ctlquillpad.h"
#include "platform/ui/prompt.h"
#include "shell/commanddispatcher.h"
#include "shell/mdimain.h"

#include <QAction>

namespace {

// Runs an editor toolbar button on the active message window. The HTML
// buttons work in the HTML views only; anywhere else the key beeps.
void runEditorButton(mdiMain &window, int button)
{
    auto *message = qobject_cast<frmMessageEdit *>(window.activeForm());
    ctlQuillpad *editor = message ? message->Quillpad() : nullptr;
    QAction *tool = editor ? editor->toolbarButton(button) : nullptr;
    if (!tool || !tool->isEnabled() || editor->CurrentVisibleView() == v_Text) {
        Beep();
        return;
    }
    editor->Toolbar1_ButtonClick(button);
}

} // namespace

void registerMessageCommands(mdiMain &window)
{
    // The editor toolbar's numbering of its buttons.
    const std::pair<const char *, int> buttons[] = {
        {"id_MessageToolsInsertLink", 26}, {"id_MessageToolsInsertImage", 27}, {"id_MessageToolsInsertTable", 28},
        {"id_MessageToolsSourceView", 31}, {"id_FormatBullets", 20},           {"id_FormatNumbering", 19},
        {"id_FormatIndent", 22},           {"id_FormatOutdent", 23},           {"id_FormatAlignLeft", 15},
        {"id_FormatCenter", 16},           {"id_FormatAlignRight", 17},        {"id_FormatTextColor", 5},
        {"id_FormatBackColor", 6},         {"id_FormatFont", 8},               {"id_FormatRule", 25},
        {"id_FormatTemplate", 1}};
    for (const auto &[id, button] : buttons)
        window.commands().setCommand(QLatin1String(id), [&window, button] { runEditorButton(window, button); });
}
