#pragma once

class QString;

// Pictures of menus, toolbars and buttons come from the freedesktop icon
// theme by name, and so does the program's own icon, which every window
// shows unless it has one of its own. Without a desktop session (no theme of
// its own) the program falls back to Breeze, which scripts/setup installs; an
// icon that no theme holds leaves its button showing its caption.
void useIconTheme(const QString &programIcon);
