#include "platform/ui/buttonletters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QShortcutEvent>

namespace {

// A message box takes its buttons' letters without Alt as well ("n" for
// "&No"), as the key reaches the box itself.
bool pressMessageBoxLetter(QMessageBox &box, const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QList<QAbstractButton *> buttons = box.buttons();
    for (QAbstractButton *button : buttons) {
        const QKeySequence letter = button->shortcut();
        if (!letter.isEmpty() && letter[0].key() == key.key() && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return false;
}

class ImmediateLetters final : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            auto *box = qobject_cast<QMessageBox *>(static_cast<QWidget *>(watched)->window());
            // Answered, the box may still have the keyboard for a moment:
            // a Return typed next must not press its default button, which
            // would change the answer given.
            if (box && !box->isVisible())
                return true;
            if (box && box == watched)
                return pressMessageBoxLetter(*box, *static_cast<QKeyEvent *>(event));
        }
        if (event->type() != QEvent::Shortcut)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button)
            return false;
        const auto *shortcut = static_cast<const QShortcutEvent *>(event);
        // A letter that two controls share moves the focus between them, as before.
        if (shortcut->isAmbiguous() || shortcut->key() != button->shortcut())
            return false;
        // A choice takes the focus with its letter, as with Qt's own press.
        if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }
};

} // namespace

void pressButtonsOnTheirLetters()
{
    static ImmediateLetters *letters = nullptr;
    if (!letters)
        qApp->installEventFilter(letters = new ImmediateLetters(qApp));
}
