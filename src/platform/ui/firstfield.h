#pragma once

class QAbstractButton;
class QWidget;

// Where the keyboard starts in a window or in a wizard's page: the first
// control in tab order that takes typing (an editable box or a chooser),
// else the first checked choice or check box, else `fallback` (the default
// button). Hidden, disabled and read-only controls are passed over.
QWidget *firstField(QWidget *area);
void focusFirstField(QWidget *area, QWidget *fallback);

// A choice made by a click, its letter or Space hands the keyboard to the
// field it enables, so the keys typed next fill it; the arrow keys between
// choices keep it on the choices (Qt gives the focus back to the choice
// after its click).
void focusFieldOnChoice(QAbstractButton *choice, QWidget *field);
