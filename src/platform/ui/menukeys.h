#pragma once

// Home and End in an open menu move to its first and last item, as desktop
// menus do, opening no submenu; Qt's menus use them only to scroll a menu
// too long for the screen, so End then Return ran the first item. Setting
// it up again changes nothing.
void setUpMenuKeys();

#include <functional>

class QAbstractItemView;
class QKeyEvent;
class QPoint;

// The keys that open the menu of where the keyboard is: the Menu key, and
// Shift+F10, which desktops take for it.
bool isMenuKey(const QKeyEvent &key);

// Opens the view's menu on those keys, at its current item (popup is given
// the global place). The platform's own request for the Menu key's menu is
// answered with nothing, so that one key opens one menu. An item's open
// editor keeps both keys for itself.
void openMenuOnKeys(QAbstractItemView *view, std::function<void(const QPoint &globalPos)> popup);
