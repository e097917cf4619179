#pragma once

// Every button of every window acts on its Alt-letter at once, as a click
// does: a choice is chosen and takes the focus, a check box toggles, a push
// button is clicked. Whatever is typed next (Return, Escape, Tab, text) then
// finds the choice made and the box it enables ready. Qt shows the press and
// clicks a tenth of a second later; the keys typed meanwhile went to the
// control being left, and an Escape only undid the press. A message box's
// plain letter ("n" for "&No") acts at once as well, where Qt clicked it
// late and a Return typed next pressed the default button first. Set up
// once per program, before its first window shows.
void pressButtonsOnTheirLetters();
