#include "platform/ui/firstfield.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>

namespace {

bool shown(const QWidget *control, const QWidget *area)
{
    return area->isAncestorOf(control) && control->isVisibleTo(area) && control->isEnabled();
}

bool reachable(const QWidget *control, const QWidget *area)
{
    return shown(control, area) && (control->focusPolicy() & Qt::TabFocus);
}

bool takesTyping(const QWidget *control)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(control))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QPlainTextEdit *>(control))
        return !edit->isReadOnly();
    if (auto *edit = qobject_cast<const QTextEdit *>(control))
        return !edit->isReadOnly();
    return qobject_cast<const QComboBox *>(control) || qobject_cast<const QAbstractSpinBox *>(control);
}

bool checkedChoice(const QWidget *control)
{
    auto *button = qobject_cast<const QAbstractButton *>(control);
    return button && button->isCheckable() && button->isChecked();
}

} // namespace

QWidget *firstField(QWidget *area)
{
    QWidget *choice = nullptr;
    // The focus chain runs through the whole window and back to its start.
    for (QWidget *control = area->nextInFocusChain(); control && control != area;
         control = control->nextInFocusChain()) {
        if (reachable(control, area) && takesTyping(control))
            return control;
        // Qt hands the Tab stop of a group of choices to the one that last
        // had the focus, so the checked one may hold none just now.
        if (!choice && shown(control, area) && control->focusPolicy() != Qt::NoFocus && checkedChoice(control))
            choice = control;
    }
    return choice;
}

void focusFirstField(QWidget *area, QWidget *fallback)
{
    QWidget *target = firstField(area);
    if (!target)
        target = fallback;
    if (target)
        target->setFocus(Qt::TabFocusReason);
}

void focusFieldOnChoice(QAbstractButton *choice, QWidget *field)
{
    QObject::connect(choice, &QAbstractButton::clicked, field, [field](bool checked) {
        // Reached as by Tab: a box's text is selected, and typing replaces it.
        if (checked && field->isVisible() && field->isEnabled())
            field->setFocus(Qt::TabFocusReason);
    });
}

void selectWholeTextOnFocus(QLineEdit *box, const QFocusEvent &focus)
{
    if (focus.reason() == Qt::MouseFocusReason)
        QTimer::singleShot(0, box, &QLineEdit::selectAll);
    else
        box->selectAll();
}
