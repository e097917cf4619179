#pragma once

// Pictures of menus, toolbars and buttons come from the freedesktop icon
// theme by name. Without a desktop session (no theme of its own) the
// program falls back to Breeze, which scripts/setup installs; an icon that
// no theme holds leaves its button showing its caption.
void useIconTheme();
