#pragma once

class QWidget;

// Every button the window holds now acts on its Alt-letter at once, as a
// click does, so that the keys typed next go where it leads (the next
// step's first field, the box a button fills). Qt shows the press and
// clicks a tenth of a second later, and whatever was typed meanwhile went
// to the control being left.
void pressButtonsOnTheirLetters(QWidget &window);
