#pragma once

class mdiMain;

// The message editor's commands of the main window's Message Tools menu
// (insert a link, an image or a table, switch to and from the HTML source),
// run on the active message window's editor as its toolbar buttons are.
void registerMessageCommands(mdiMain &window);
