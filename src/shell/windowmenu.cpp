/*
 * Rebuilds the window part of a menu each time the menu is about to open. Entries from the last
 * opening are removed, then one entry is added for each visible list, message or console window,
 * in Forms::loaded() order. Each entry carries a guarded pointer to its window. Triggering an
 * entry brings that window forward, either as the active subwindow of the area or as a raised
 * window.
 */
#include "shell/windowmenu.h"

#include "shell/documentwindow.h"

#include "platform/ui/forms.h"

#include <QAction>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {

const char *const kWindowProperty = "documentWindow";

// The icon of an entry, by the window's kind.
QIcon kindIcon(const QString &formName)
{
    if (formName == QLatin1String(FormNames::List))
        return QIcon::fromTheme(QStringLiteral("x-office-address-book"));
    if (formName == QLatin1String(FormNames::Message))
        return QIcon::fromTheme(QStringLiteral("mail-message-new"));
    return QIcon::fromTheme(QStringLiteral("mail-send-receive"));
}

bool isListedKind(const QString &formName)
{
    return formName == QLatin1String(FormNames::List) || formName == QLatin1String(FormNames::Message) ||
           formName == QLatin1String(FormNames::Console);
}

} // namespace

// The menu's own commands and its separators are kept. Entries made by AddToWindowList have no
// object name, so they fail the case-insensitive "id_" test and are the ones replaced.
bool isFixedWindowMenuEntry(const QAction *action)
{
    return action->isSeparator() || action->objectName().startsWith(QLatin1String("id_"), Qt::CaseInsensitive);
}

WindowMenu::WindowMenu(QMenu *menu, QMdiArea *area)
    : QObject(menu)
    , m_menu(menu)
    , m_area(area)
{
    // Captions change and windows hide without a refresh: the menu is
    // rebuilt as it opens, so it shows what is there.
    connect(menu, &QMenu::aboutToShow, this, &WindowMenu::AddToWindowList);
}

void WindowMenu::AddToWindowList()
{
    for (QAction *entry : windowEntries()) {
        m_menu->removeAction(entry);
        // The entry leaves the menu at once, but deleteLater frees it only when control returns to
        // the event loop.
        entry->deleteLater();
    }
    for (QWidget *window : Forms::loaded()) {
        if (!isListedKind(window->objectName()) || !window->isVisible())
            continue;
        QString caption = window->windowTitle();
        // Doubling each ampersand keeps Qt from reading it as a mnemonic marker, so a title "A&B"
        // shows as written.
        auto *entry =
            new QAction(kindIcon(window->objectName()), caption.replace(QLatin1Char('&'), QLatin1String("&&")), m_menu);
        // The QPointer becomes null once the window is destroyed, so an entry that outlives its
        // window makes activate return without acting.
        entry->setProperty(kWindowProperty, QVariant::fromValue(QPointer<QWidget>(window)));
        connect(entry, &QAction::triggered, this, [this, entry] { activate(entry); });
        m_menu->addAction(entry);
    }
}

QList<QAction *> WindowMenu::windowEntries() const
{
    QList<QAction *> entries;
    for (QAction *action : m_menu->actions())
        if (!isFixedWindowMenuEntry(action))
            entries.append(action);
    return entries;
}

QWidget *WindowMenu::windowOf(const QAction *entry)
{
    return entry ? entry->property(kWindowProperty).value<QPointer<QWidget>>().data() : nullptr;
}

void WindowMenu::activate(QAction *entry)
{
    QWidget *window = windowOf(entry);
    if (!window)
        return;
    // Only a subwindow of this menu's own area is activated through the area; any other window is
    // raised and activated on its own.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window); sub && sub->mdiArea() == m_area) {
        m_area->setActiveSubWindow(sub);
        if (auto *document = qobject_cast<DocumentWindow *>(sub))
            document->takeKeyboard();
        return;
    }
    window->raise();
    window->activateWindow();
}
