#include "platform/ui/buttonletters.h"

#include <QAbstractButton>
#include <QShortcutEvent>
#include <QWidget>

namespace {

class ImmediateLetters : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || event->type() != QEvent::Shortcut)
            return false;
        const auto *shortcut = static_cast<const QShortcutEvent *>(event);
        // A letter that two controls share moves the focus between them, as before.
        if (shortcut->isAmbiguous() || shortcut->key() != QKeySequence::mnemonic(button->text()))
            return false;
        // A choice takes the focus with its letter, as with Qt's own press.
        if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
            button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }
};

} // namespace

void pressButtonsOnTheirLetters(QWidget &window)
{
    auto *letters = new ImmediateLetters(&window);
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        button->installEventFilter(letters);
}
