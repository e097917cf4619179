#pragma once

class QAbstractButton;
class QFocusEvent;
class QLineEdit;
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

// A box that selects its whole text as it takes the focus, so that typing
// replaces it: by the keyboard it is selected at once, so keys already typed
// after the key that brought the focus go in after the selection, never into
// one made later; a click places its caret after the focus comes, so there
// the text is selected once the click is through.
void selectWholeTextOnFocus(QLineEdit *box, const QFocusEvent &focus);
