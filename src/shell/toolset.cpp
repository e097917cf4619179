/*
 * Keeps the main toolbar's actions, menus and bands, and looks them up by id. Tools and menus are
 * keyed by their lower-cased object name, so those lookups ignore case; bands are keyed by their
 * exact name. Every lookup but find raises VbErr::ElementNotFound with the id when nothing
 * matches. Each tool carries its category as the dynamic property "category".
 */
#include "shell/toolset.h"

#include "platform/vberror.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

const char *const kCategory = "category";

QString keyOf(const QString &id)
{
    // The key of "Cut" is "cut", so tool("CUT") and tool("cut") find the same action.
    return id.toLower();
}

[[noreturn]] void notFound(const QString &what)
{
    raiseError(VbErr::ElementNotFound, QStringLiteral("Element not found: %1").arg(what), QStringLiteral("atbMain"));
}

} // namespace

ToolSet::ToolSet(QObject *parent)
    : QObject(parent)
{}

void ToolSet::add(QAction *tool, const QString &category)
{
    tool->setProperty(kCategory, category);
    // Adding an id a second time replaces the lookup entry, but m_order then holds both actions.
    m_tools.insert(keyOf(tool->objectName()), tool);
    m_order.append(tool);
}

void ToolSet::addMenu(QMenu *menu, const QString &category)
{
    QAction *tool = menu->menuAction();
    // The menu's action takes the menu's object name, so tool(id) and menu(id) answer to the same
    // id.
    tool->setObjectName(menu->objectName());
    m_menus.insert(keyOf(menu->objectName()), menu);
    add(tool, category);
}

void ToolSet::addBand(const QString &name, QToolBar *bar)
{
    // A null bar is allowed and starts shown; otherwise the band starts as shown unless the bar
    // was explicitly hidden.
    m_bands.insert(name, Band{bar, bar ? !bar->isHidden() : true});
    m_bandOrder.append(name);
}

QAction *ToolSet::find(const QString &id) const
{
    // find returns null for an unknown id, while tool() raises an error for it.
    return m_tools.value(keyOf(id));
}

QAction *ToolSet::tool(const QString &id) const
{
    QAction *found = find(id);
    if (!found)
        notFound(id);
    return found;
}

QMenu *ToolSet::menu(const QString &id) const
{
    QMenu *found = m_menus.value(keyOf(id));
    if (!found)
        notFound(id);
    return found;
}

QToolBar *ToolSet::bar(const QString &name) const
{
    return band(name).bar;
}

QString ToolSet::category(const QAction *tool)
{
    return tool->property(kCategory).toString();
}

bool ToolSet::isEnabled(const QString &id) const
{
    return tool(id)->isEnabled();
}

void ToolSet::setEnabled(const QString &id, bool enabled)
{
    tool(id)->setEnabled(enabled);
}

bool ToolSet::isChecked(const QString &id) const
{
    return tool(id)->isChecked();
}

void ToolSet::setChecked(const QString &id, bool checked)
{
    tool(id)->setChecked(checked);
}

bool ToolSet::isBandShown(const QString &name) const
{
    return band(name).shown;
}

void ToolSet::setBandShown(const QString &name, bool shown)
{
    Band &b = band(name);
    b.shown = shown;
    // A band without a bar keeps only the flag.
    if (b.bar)
        b.bar->setVisible(shown);
}

ToolSet::Band &ToolSet::band(const QString &name)
{
    // Band names are matched exactly, unlike tool ids.
    auto found = m_bands.find(name);
    if (found == m_bands.end())
        notFound(name);
    return *found;
}

const ToolSet::Band &ToolSet::band(const QString &name) const
{
    auto found = m_bands.constFind(name);
    if (found == m_bands.constEnd())
        notFound(name);
    return *found;
}
