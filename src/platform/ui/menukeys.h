#pragma once

// Home and End in an open menu move to its first and last item, as desktop
// menus do; Qt's menus use them only to scroll a menu too long for the
// screen, so End then Return ran the first item. Setting it up again changes
// nothing.
void setUpMenuKeys();
