#pragma once

class QWidget;

// Where the keyboard starts in a window or in a wizard's page: the first
// control in tab order that takes typing (an editable box or a chooser),
// else the first checked choice or check box, else `fallback` (the default
// button). Hidden, disabled and read-only controls are passed over.
QWidget *firstField(QWidget *area);
void focusFirstField(QWidget *area, QWidget *fallback);
