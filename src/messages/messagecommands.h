#pragma once

class mdiMain;

// The message editor's commands of the main window's Message Tools menu
// (insert a link, an image or a table, switch to and from the HTML source,
// and the Format menu's lists, indents, alignment, font, colours, rule and
// template), run on the active message window's editor as its toolbar
// buttons are, so every one of them has a key.
void registerMessageCommands(mdiMain &window);
