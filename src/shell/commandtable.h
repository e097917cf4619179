#pragma once

#include <QString>

#include <vector>

class QMainWindow;
class ToolSet;

// The main window's command table: every tool with its caption, category,
// picture (a freedesktop icon name) and shortcut, and where the tools sit in
// the menus and on the toolbars. Menus, toolbars and the list bar are built
// from it; what a tool does is set by the subsystem that serves it (see
// CommandDispatcher).

// New and Open of lists and messages refuse at the document-window limit.
enum class DocumentLimit { None, Creating, Opening };

struct ToolSpec
{
    const char *id;
    const char *caption;
    const char *category = "General";
    const char *icon = nullptr;     // freedesktop icon name
    const char *shortcut = nullptr; // portable key text
    DocumentLimit limit = DocumentLimit::None;
    bool twoState = false;  // checked and unchecked, flipped by a click
    bool endsEarly = false; // brings no window of its caption to the front
    bool runsNothing = false; // the toolbar drop-downs: their menu is the command
};

// A menu tool and its entries in order: tool IDs, submenu IDs and "-" for a
// separator.
struct MenuSpec
{
    const char *id;
    const char *caption;
    std::vector<const char *> entries;
    const char *category = "General";
};

// A toolbar: its band name and its buttons ("-" for a separator).
struct BandSpec
{
    const char *name;  // the band's name, which the tool states know it by
    const char *title; // what a user sees of it
    std::vector<const char *> entries;
};

const std::vector<ToolSpec> &commandTools();
// The menu bar's menus first (in menu-bar order), then the submenus.
const std::vector<MenuSpec> &commandMenus();
const std::vector<BandSpec> &commandBands();
// Null when the ID is not a command tool (any letter case).
const ToolSpec *findToolSpec(const QString &id);

// Builds every tool into the tool set, the menus into the window's menu bar
// and the toolbars on the window, with the toolbar drop-downs popping up
// their menus.
void buildCommandBars(QMainWindow &window, ToolSet &tools);
