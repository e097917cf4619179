#include "shell/commandtable.h"

#include "shell/toolset.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr auto Creating = DocumentLimit::Creating;
constexpr auto Opening = DocumentLimit::Opening;

const char *const kSeparator = "-";

} // namespace

const std::vector<ToolSpec> &commandTools()
{
    static const std::vector<ToolSpec> tools = {
        {.id = "id_FileNewList", .caption = "New &List", .icon = "document-new", .limit = Creating},
        {.id = "id_FileNewMessage", .caption = "New &Message", .icon = "mail-message-new", .shortcut = "Ctrl+N", .limit = Creating},
        {.id = "id_FileNewPlenvoxSetup", .caption = "New Delivery &Options", .icon = "document-properties"},
        {.id = "id_NewPV", .caption = "New &Plenvox Group", .icon = "folder-new", .endsEarly = true},
        {.id = "id_FileOpenList", .caption = "Open &List", .icon = "document-open", .limit = Opening},
        {.id = "id_FileOpenMessage", .caption = "Open &Message", .icon = "mail-message", .shortcut = "Ctrl+O", .limit = Opening},
        {.id = "id_FileOpenPlenvoxSetup", .caption = "Open Delivery &Options", .icon = "document-properties"},
        {.id = "id_OpenPV", .caption = "Edit &Plenvox Group", .icon = "folder-open"},
        {.id = "id_FileDeleteList", .caption = "Delete &List", .icon = "edit-delete"},
        {.id = "id_FileDeleteMessage", .caption = "Delete &Message", .icon = "edit-delete"},
        {.id = "id_FileDeletePlenvoxSetup", .caption = "Delete Delivery &Options", .icon = "edit-delete"},
        {.id = "id_DeletePV", .caption = "Delete &Plenvox Group", .icon = "edit-delete"},
        {.id = "id_FileClose", .caption = "&Close", .icon = "document-close", .shortcut = "Ctrl+W"},
        {.id = "id_FileCloseAll", .caption = "Clos&e All", .icon = "window-close"},
        {.id = "id_FileSave", .caption = "Save", .icon = "document-save", .shortcut = "Ctrl+S"},
        {.id = "id_FileSaveAs", .caption = "Save &As", .icon = "document-save-as", .shortcut = "Ctrl+Shift+S"},
        {.id = "id_PVCentral", .caption = "&Plenvox Central", .icon = "mail-send", .twoState = true},
        {.id = "id_PVWiz", .caption = "Plenvox &Wizard", .icon = "tools-wizard"},
        {.id = "id_MailingNew", .caption = "Prepare &New Mailing", .icon = "document-new", .shortcut = "Ctrl+Shift+N"},
        {.id = "id_MailingSend", .caption = "&Send Mailing", .icon = "mail-send", .shortcut = "F9"},
        {.id = "id_MailingSchedule", .caption = "Sc&hedule Mailing", .icon = "appointment-new", .shortcut = "Shift+F9"},
        {.id = "id_FileExit", .caption = "E&xit", .icon = "application-exit", .shortcut = "Ctrl+Q"},
        {.id = "id_EditCut", .caption = "Cu&t", .category = "EditTools", .icon = "edit-cut", .shortcut = "Ctrl+X"},
        {.id = "id_EditCopy", .caption = "&Copy", .category = "EditTools", .icon = "edit-copy", .shortcut = "Ctrl+C"},
        {.id = "id_EditPaste", .caption = "&Paste", .category = "EditTools", .icon = "edit-paste", .shortcut = "Ctrl+V"},
        {.id = "id_EditSelectAll", .caption = "Select &All", .icon = "edit-select-all", .shortcut = "Ctrl+A"},
        {.id = "id_EditFind", .caption = "&Find/Replace", .category = "EditTools", .icon = "edit-find-replace", .shortcut = "Ctrl+F"},
        {.id = "id_EditDeleteRecord", .caption = "&Delete Record", .icon = "edit-table-delete-row"},
        {.id = "id_ToolsMergeLists", .caption = "&Merge Lists", .category = "ListTools", .icon = "merge"},
        {.id = "id_ToolsCleanList", .caption = "&Clean List", .category = "ListTools", .icon = "edit-clear"},
        {.id = "id_ToolsFindDuplicates", .caption = "&Find Duplicates", .category = "ListTools", .icon = "edit-find"},
        {.id = "id_ToolsFilter", .caption = "&Select From List", .category = "ListTools", .icon = "view-filter"},
        {.id = "id_ToolsExportList", .caption = "&Export List", .icon = "document-export"},
        {.id = "id_ToolsImportMailbox", .caption = "&Mailbox", .icon = "mail-folder-inbox"},
        {.id = "id_ToolsImportContactDatabase", .caption = "&Contact Database", .icon = "document-import"},
        {.id = "id_MessageToolsGreetingManager", .caption = "&Greeting Manager", .icon = "user-properties"},
        {.id = "id_MessageToolsSpellCheck", .caption = "&Spell Check", .icon = "tools-check-spelling", .shortcut = "F7"},
        {.id = "id_MessageToolsMessagePreview", .caption = "Message &Preview", .icon = "document-preview"},
        {.id = "id_MessageToolsInsertAttachment", .caption = "&Attach File", .icon = "mail-attachment"},
        {.id = "id_MessageToolsInsertFile", .caption = "Insert Text &File", .icon = "insert-text"},
        {.id = "id_MessageToolsInsertLink", .caption = "Insert &Link...", .icon = "insert-link", .shortcut = "Ctrl+K"},
        {.id = "id_MessageToolsInsertImage", .caption = "Insert &Image...", .icon = "insert-image", .shortcut = "Ctrl+Shift+I"},
        {.id = "id_MessageToolsInsertTable", .caption = "Insert &Table...", .icon = "insert-table", .shortcut = "Ctrl+Shift+T"},
        {.id = "id_MessageToolsSourceView", .caption = "HTML Source &View", .icon = "text-html", .shortcut = "Ctrl+Shift+H"},
        {.id = "id_FormatBullets", .caption = "&Bullets", .icon = "format-list-unordered", .shortcut = "Ctrl+Shift+8"},
        {.id = "id_FormatNumbering", .caption = "&Numbering", .icon = "format-list-ordered", .shortcut = "Ctrl+Shift+7"},
        {.id = "id_FormatIndent", .caption = "Increase &Indent", .icon = "format-indent-more", .shortcut = "Ctrl+M"},
        {.id = "id_FormatOutdent", .caption = "&Decrease Indent", .icon = "format-indent-less", .shortcut = "Ctrl+Shift+M"},
        {.id = "id_FormatAlignLeft", .caption = "Align &Left", .icon = "format-justify-left", .shortcut = "Ctrl+Shift+L"},
        {.id = "id_FormatCenter", .caption = "&Center", .icon = "format-justify-center", .shortcut = "Ctrl+Shift+E"},
        {.id = "id_FormatAlignRight", .caption = "Align &Right", .icon = "format-justify-right", .shortcut = "Ctrl+Shift+R"},
        {.id = "id_FormatTextColor", .caption = "&Text Color...", .icon = "format-text-color"},
        {.id = "id_FormatBackColor", .caption = "Back&ground Color...", .icon = "format-fill-color"},
        {.id = "id_FormatFont", .caption = "&Font...", .icon = "preferences-desktop-font", .shortcut = "Ctrl+D"},
        {.id = "id_FormatRule", .caption = "Horizontal R&ule", .icon = "insert-horizontal-rule"},
        {.id = "id_FormatTemplate", .caption = "Open Te&mplate...", .icon = "document-open"},
        {.id = "ID_Options", .caption = "&Options", .icon = "configure"},
        {.id = "id_WindowTileHorizontally", .caption = "Tile &Horizontally", .icon = "view-split-top-bottom"},
        {.id = "id_WindowTileVertically", .caption = "Tile &Vertically", .icon = "view-split-left-right"},
        {.id = "id_WindowCascade", .caption = "&Cascade", .icon = "window-duplicate"},
        {.id = "id_WindowArrangeIcons", .caption = "&Arrange Icons", .icon = "view-sort-ascending"},
        {.id = "id_WindowMaximize", .caption = "Ma&ximize", .icon = "window-maximize", .shortcut = "Ctrl+F10"},
        {.id = "id_WindowRestore", .caption = "&Restore", .icon = "window-restore", .shortcut = "Ctrl+F5"},
        {.id = "id_WindowMinimize", .caption = "Minimi&ze", .icon = "window-minimize", .shortcut = "Ctrl+F9"},
        {.id = "id_WindowNext", .caption = "&Next Window", .icon = "go-next", .shortcut = "Ctrl+F6"},
        {.id = "id_WindowPrevious", .caption = "&Previous Window", .icon = "go-previous", .shortcut = "Ctrl+Shift+F6"},
        {.id = "id_WindowDocumentMenu", .caption = "&Document Window Menu", .icon = "application-menu", .shortcut = "Alt+-"},
        {.id = "id_WindowListbarKeys", .caption = "&List Bar", .icon = "view-list-icons", .shortcut = "F6"},
        {.id = "id_WindowHideLists", .caption = "Hide Lists", .icon = "view-hidden"},
        {.id = "id_WindowHideMessages", .caption = "Hide Messages", .icon = "view-hidden"},
        {.id = "id_WindowShowListbar", .caption = "Show Listbar", .icon = "view-left-close"},
        {.id = "id_WindowHideListbar", .caption = "Toggle listbar view", .icon = "view-left-new"},
        {.id = "id_HelpPlenvoxHelp", .caption = "Plenvox &Help", .icon = "help-contents", .shortcut = "F1"},
        {.id = "ID_HelpGettingStarted", .caption = "&Getting Started", .icon = "help-hint"},
        {.id = "id_HelpAboutPlenvox", .caption = "&About Plenvox", .icon = "help-about"},
        {.id = "id_ManageLists", .caption = "Manage lists", .icon = "view-list-details", .limit = Creating},
        {.id = "id_ShowPVCentral", .caption = "Plenvox Central", .icon = "mail-send"},
        {.id = "id_DeliveryOptionsWindow", .caption = "Plenvox Delivery Options", .icon = "document-properties"},
        {.id = "id_GroupsWindow", .caption = "Plenvox Groups", .icon = "folder"},
        {.id = "id_FileNewToolbar", .caption = "New", .icon = "document-new", .runsNothing = true},
        {.id = "id_FileOpenToolbar", .caption = "Open", .icon = "document-open", .runsNothing = true},
    };
    return tools;
}

const std::vector<MenuSpec> &commandMenus()
{
    static const std::vector<MenuSpec> menus = {
        {"id_File",
         "&File",
         {"id_FileNew", "id_FileOpen", "id_FileDelete", "id_FileImport", "id_FileClose", "id_FileCloseAll", kSeparator,
          "id_FileSave", "id_FileSaveAs", kSeparator, "id_PVCentral", "id_PVWiz", kSeparator, "id_FileExit"}},
        {"id_Edit",
         "&Edit",
         {"id_EditCut", "id_EditCopy", "id_EditPaste", "id_EditSelectAll", kSeparator, "id_EditFind"}},
        {"id_Tools",
         "&List Tools",
         {"id_ToolsMergeLists", "id_ToolsCleanList", "id_ToolsFindDuplicates", "id_ToolsFilter", "id_EditDeleteRecord",
          kSeparator, "id_ToolsExportList"}},
        {"id_MessageTools",
         "&Message Tools",
         {"id_MessageToolsGreetingManager", "id_MessageToolsSpellCheck", "id_MessageToolsMessagePreview", kSeparator,
          "id_MessageToolsInsertAttachment", "id_MessageToolsInsertFile", kSeparator, "id_MessageToolsInsertLink",
          "id_MessageToolsInsertImage", "id_MessageToolsInsertTable", "id_MessageToolsSourceView", kSeparator,
          "id_MessageToolsFormat"}},
        {"id_Mailings", "Maili&ngs", {"id_PVCentral", kSeparator, "id_MailingNew", "id_MailingSend", "id_MailingSchedule"}},
        {"ID_progTools", "&Tools", {"ID_Options"}},
        {"id_Window",
         "&Window",
         {"id_WindowTileHorizontally", "id_WindowTileVertically", "id_WindowCascade", "id_WindowArrangeIcons",
          kSeparator, "id_WindowMaximize", "id_WindowRestore", "id_WindowMinimize", "id_WindowNext",
          "id_WindowPrevious", "id_WindowDocumentMenu", "id_WindowListbarKeys", kSeparator, "id_WindowHideLists", "id_WindowHideMessages", "id_WindowHideListbar", kSeparator},
         "Window"},
        {"id_Help", "&Help", {"id_HelpPlenvoxHelp", "ID_HelpGettingStarted", kSeparator, "id_HelpAboutPlenvox"}},
        {"id_FileNew",
         "&New",
         {"id_FileNewList", "id_FileNewMessage", "id_FileNewPlenvoxSetup", "id_NewPV"}},
        {"id_FileOpen",
         "&Open",
         {"id_FileOpenList", "id_FileOpenMessage", "id_FileOpenPlenvoxSetup", "id_OpenPV"}},
        {"id_FileDelete",
         "&Delete",
         {"id_FileDeleteList", "id_FileDeleteMessage", "id_FileDeletePlenvoxSetup", "id_DeletePV"}},
        {"id_FileImport", "&Import", {"id_ToolsImportContactDatabase", "id_ToolsImportMailbox"}},
        {"id_MessageToolsFormat",
         "F&ormat",
         {"id_FormatBullets", "id_FormatNumbering", "id_FormatIndent", "id_FormatOutdent", kSeparator,
          "id_FormatAlignLeft", "id_FormatCenter", "id_FormatAlignRight", kSeparator, "id_FormatFont",
          "id_FormatTextColor", "id_FormatBackColor", kSeparator, "id_FormatRule", "id_FormatTemplate"}},
    };
    return menus;
}

const std::vector<BandSpec> &commandBands()
{
    static const std::vector<BandSpec> bands = {
        {"TBNewOpenSave",
         "File",
         {"id_FileNewToolbar", "id_FileOpenToolbar", kSeparator, "id_FileSave", kSeparator, "id_WindowShowListbar",
          "id_WindowHideListbar"}},
        {"TBEdit", "Edit", {"id_EditCut", "id_EditCopy", "id_EditPaste", "id_EditFind"}},
        {"TBListTools", "List Tools", {"id_ToolsMergeLists", "id_ToolsCleanList", "id_ToolsFindDuplicates", "id_ToolsFilter"}},
    };
    return bands;
}

const ToolSpec *findToolSpec(const QString &id)
{
    for (const ToolSpec &spec : commandTools())
        if (id.compare(QLatin1String(spec.id), Qt::CaseInsensitive) == 0)
            return &spec;
    return nullptr;
}

namespace {

// The caption without its access-key ampersands.
QString plainCaption(const QString &caption)
{
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        plain += caption.at(i);
    }
    return plain;
}

QAction *makeTool(const ToolSpec &spec, QObject *parent)
{
    auto *tool = new QAction(QString::fromUtf8(spec.caption), parent);
    tool->setObjectName(QLatin1String(spec.id));
    if (spec.icon)
        tool->setIcon(QIcon::fromTheme(QLatin1String(spec.icon)));
    if (spec.shortcut)
        tool->setShortcut(QKeySequence(QLatin1String(spec.shortcut), QKeySequence::PortableText));
    tool->setCheckable(spec.twoState);
    tool->setToolTip(plainCaption(tool->text()));
    return tool;
}

void fillMenu(QMenu *menu, const MenuSpec &spec, const ToolSet &tools)
{
    for (const char *entry : spec.entries) {
        if (qstrcmp(entry, kSeparator) == 0)
            menu->addSeparator();
        else
            menu->addAction(tools.tool(QLatin1String(entry)));
    }
}

// The New and Open buttons drop their menu down; a click on the button
// itself opens it too, as the button runs no command of its own.
void attachDropDown(QToolBar *bar, QAction *button, QMenu *menu)
{
    button->setMenu(menu);
    if (auto *widget = qobject_cast<QToolButton *>(bar->widgetForAction(button)))
        widget->setPopupMode(QToolButton::InstantPopup);
}

} // namespace

void buildCommandBars(QMainWindow &window, ToolSet &tools)
{
    for (const ToolSpec &spec : commandTools()) {
        QAction *tool = makeTool(spec, &tools);
        window.addAction(tool); // its shortcut works while its bar is hidden
        tools.add(tool, QLatin1String(spec.category));
    }
    QStringList submenus;
    for (const MenuSpec &spec : commandMenus()) {
        auto *menu = new QMenu(QString::fromUtf8(spec.caption), &window);
        menu->setObjectName(QLatin1String(spec.id));
        tools.addMenu(menu, QLatin1String(spec.category));
        for (const char *entry : spec.entries)
            submenus.append(QLatin1String(entry));
    }
    tools.addBand(QStringLiteral("Menu Bar"));
    for (const MenuSpec &spec : commandMenus()) {
        QMenu *menu = tools.menu(QLatin1String(spec.id));
        fillMenu(menu, spec, tools);
        if (!submenus.contains(QLatin1String(spec.id)))
            window.menuBar()->addMenu(menu);
    }
    for (const BandSpec &spec : commandBands()) {
        QToolBar *bar = window.addToolBar(QLatin1String(spec.title));
        bar->setObjectName(QLatin1String(spec.name));
        for (const char *entry : spec.entries) {
            if (qstrcmp(entry, kSeparator) == 0)
                bar->addSeparator();
            else
                bar->addAction(tools.tool(QLatin1String(entry)));
        }
        tools.addBand(QLatin1String(spec.name), bar);
    }
    QToolBar *files = tools.bar(QStringLiteral("TBNewOpenSave"));
    for (const auto &[button, menu] : {std::pair{"id_FileNewToolbar", "id_FileNew"}, {"id_FileOpenToolbar", "id_FileOpen"}})
        attachDropDown(files, tools.tool(QLatin1String(button)), tools.menu(QLatin1String(menu)));
}

