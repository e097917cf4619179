#include "platform/ui/buttonletters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QShortcutEvent>

namespace {

class ImmediateLetters final : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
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
