#include "shell/commanddispatcher.h"

#include "shell/commandtable.h"
#include "shell/documentwindow.h"
#include "shell/documentwindows.h"
#include "shell/programstate.h"
#include "shell/toolset.h"

#include "platform/terminationsignal.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QAction>
#include <QWidget>

namespace {

const QString kCreatingRefusal =
    QStringLiteral("You must close some of your open lists and messages before creating any new ones.");
const QString kOpeningRefusal =
    QStringLiteral("You must close some of your open lists and messages before opening any new ones.");

QString keyOf(const QString &id)
{
    return id.toLower();
}

bool allowedWhileWizardOpen(const QString &id)
{
    return id.compare(QLatin1String("id_EditDeleteRecord"), Qt::CaseInsensitive) == 0 ||
           id.compare(QLatin1String("id_FileSave"), Qt::CaseInsensitive) == 0;
}

// The Message Tools menu and its entries work only on a message window.
bool isMessageTool(const QString &id)
{
    return id.startsWith(QLatin1String("id_MessageTools"), Qt::CaseInsensitive);
}

} // namespace

CommandDispatcher::CommandDispatcher(ToolSet &tools, Frame frame)
    : m_tools(tools)
    , m_frame(std::move(frame))
{}

void CommandDispatcher::setCommand(const QString &id, Command command)
{
    m_commands.insert(keyOf(id), std::move(command));
}

void CommandDispatcher::connectTools()
{
    for (QAction *tool : m_tools.tools())
        if (findToolSpec(tool->objectName()))
            QObject::connect(tool, &QAction::triggered, tool, [this, tool] { atbMain_ToolClick(tool); });
}

void CommandDispatcher::click(const QString &id)
{
    QAction *tool = m_tools.tool(id);
    if (tool->isCheckable())
        tool->setChecked(!tool->isChecked()); // a two-state tool flips before its click
    atbMain_ToolClick(tool);
}

void CommandDispatcher::atbMain_ToolClick(QAction *tool)
{
    // A click or shortcut queued behind the system's signal to end is
    // nobody's: it would open what the end is closing.
    if (listBarBusy || terminationRequested())
        return;
    const QString id = tool->objectName();
    if (refusedForWizard(tool) || refusedAtLimit(id))
        return;
    const ToolSpec *spec = findToolSpec(id);
    if (spec && !spec->runsNothing)
        run(id, QStringLiteral("atbMain_ToolClick"));
    if (spec && spec->endsEarly)
        return;
    if (ToolSet::category(tool) == QLatin1String("General"))
        bringCaptionedWindowsToFront(id);
}

bool CommandDispatcher::refusedForWizard(const QAction *tool) const
{
    if (!programState().mailingWizardOpen || allowedWhileWizardOpen(tool->objectName()))
        return false;
    const QWidget *active = m_frame.activeChild();
    const bool refused =
        !active || ToolSet::category(tool) == QLatin1String("ListTools") ||
        (isMessageTool(tool->objectName()) && active->objectName() != QLatin1String(FormNames::Message));
    if (refused)
        Beep();
    return refused;
}

bool CommandDispatcher::refusedAtLimit(const QString &id)
{
    const ToolSpec *spec = findToolSpec(id);
    if (!spec || spec->limit == DocumentLimit::None || CountDocumentWindows() < DocumentWindowLimit)
        return false;
    MsgBox(spec->limit == DocumentLimit::Creating ? kCreatingRefusal : kOpeningRefusal, vbExclamation);
    return true;
}

bool CommandDispatcher::serves(const QString &id) const
{
    return m_commands.contains(keyOf(id));
}

void CommandDispatcher::run(const QString &id, const QString &procedure)
{
    if (!serves(id))
        qFatal("No subsystem set the command of tool %s", qPrintable(id));
    reportCommandFailure(m_commands.value(keyOf(id)), procedure);
}

void CommandDispatcher::bringCaptionedWindowsToFront(const QString &id) const
{
    for (QWidget *window : m_frame.documentWindows())
        if (window->windowTitle() == id)
            window->raise();
}
