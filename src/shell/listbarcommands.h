#pragma once

#include <QString>

class mdiMain;

// albMain_ListItemClick: a click on a list-bar item, chosen by its caption.
// While the mailing wizard is open every item only beeps; New and Open of
// lists and messages and Manage lists refuse at the document-window limit;
// each item then runs the command of its tool.
void albMain_ListItemClick(mdiMain &window, const QString &caption);
