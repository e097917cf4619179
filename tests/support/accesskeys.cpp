/*
 * Gathers the Alt-letters a window's visible controls answer and reports each letter held by more
 * than one control, as a test's checks and as a watch over every window a test shows.
 * keyboardScope decides which widgets share one keyboard, collectKeys maps each letter to its
 * holders for one such scope, and accessKeyClashes adds the main window's own controls when the
 * scope is a document window. An application-wide event filter runs that check on Show events and
 * puts off shows inside a window already in view until the event loop turns. accessKeysInEveryStep
 * turns each stack through its pages by hand, and a file-level flag that AccessKeyWatchPause
 * clears switches the filter off.
 */
#include "support/accesskeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The part of a window that answers Alt-letters together: a document
// window of the main window, else the whole top-level window.
QWidget *keyboardScope(QWidget *widget)
{
    // The walk starts at the widget itself, so a window or document window passed in is its own
    // scope.
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QMdiSubWindow *>(w))
            return w;
        if (w->isWindow())
            return w;
    }
    // Reached only for a null widget, since a widget with no parent is always a window.
    return nullptr;
}

QString nameOf(const QWidget *control, const QString &caption)
{
    const QString name = control->objectName();
    // Unnamed controls and Qt's own internal children (named "qt_...") show by caption alone;
    // others as name plus quoted caption, e.g. okButton "&OK".
    return name.isEmpty() || name.startsWith(QLatin1String("qt_")) ? caption
                                                                    : name + QStringLiteral(" \"") + caption + '"';
}

using KeyHolders = QMap<QString, QStringList>;

void addKey(KeyHolders &holders, const QString &caption, const QString &holder)
{
    // mnemonic gives Alt plus the letter marked by '&', and an empty sequence when the caption
    // marks none, so such captions add no holder.
    const QKeySequence key = QKeySequence::mnemonic(caption);
    if (!key.isEmpty())
        holders[key.toString()].append(holder);
}

void addMenuKeys(KeyHolders &holders, const QList<QAction *> &items)
{
    // Hidden items and separators cannot be chosen by a letter, so they hold none.
    for (QAction *item : items)
        if (item->isVisible() && !item->isSeparator())
            addKey(holders, item->text(), QStringLiteral("menu item \"") + item->text() + '"');
}

// The letters the controls in view of one keyboard scope answer.
void collectKeys(QWidget *scope, KeyHolders &holders)
{
    // A popup menu's items are actions, not child widgets, so the search below would not find
    // them.
    if (auto *menu = qobject_cast<QMenu *>(scope))
        addMenuKeys(holders, menu->actions());
    for (QWidget *control : scope->findChildren<QWidget *>()) {
        // Skips controls that belong to a nested scope, such as a document window inside this one
        // (checked on its own), and controls that stay hidden while the scope shows, such as other
        // tab pages.
        if (keyboardScope(control) != scope || !control->isVisibleTo(scope))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            addKey(holders, button->text(), nameOf(button, button->text()));
        else if (auto *label = qobject_cast<QLabel *>(control); label && label->buddy())
            addKey(holders, label->text(), nameOf(label, label->text()));
        else if (auto *box = qobject_cast<QGroupBox *>(control))
            addKey(holders, box->title(), nameOf(box, box->title()));
        else if (auto *tabs = qobject_cast<QTabBar *>(control)) {
            // Every visible tab adds its own letter under the one tab bar's name.
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i))
                    addKey(holders, tabs->tabText(i), nameOf(tabs, tabs->tabText(i)));
        } else if (auto *bar = qobject_cast<QMenuBar *>(control))
            addMenuKeys(holders, bar->actions());
    }
}

QString scopeName(const QWidget *scope)
{
    // An unnamed scope is reported by its class name, e.g. "QDialog".
    return scope->objectName().isEmpty() ? QString::fromLatin1(scope->metaObject()->className()) : scope->objectName();
}

} // namespace

QList<AccessKeyClash> accessKeyClashes(QWidget *window)
{
    QWidget *scope = keyboardScope(window);
    KeyHolders holders;
    collectKeys(scope, holders);
    // A document window shares the keyboard with its main window's own
    // controls: the menu bar and the bars around the document area.
    if (qobject_cast<QMdiSubWindow *>(scope))
        if (QWidget *main = scope->window(); main != scope)
            collectKeys(main, holders);
    QList<AccessKeyClash> clashes;
    // QMap keeps its keys sorted, so clashes come in order of their key text; a letter with one
    // holder is no clash.
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        if (it.value().size() > 1)
            clashes.append({it.key(), it.value()});
    return clashes;
}

namespace {

QString describe(const QWidget *window, const AccessKeyClash &clash)
{
    // E.g. "SettingsDialog: Alt+B on browseButton "&Browse", &Back".
    return scopeName(window) + QStringLiteral(": ") + clash.key + QStringLiteral(" on ") + clash.controls.join(", ");
}

} // namespace

QStringList choicesWithoutAccessKey(QWidget *window)
{
    QStringList found;
    // Searches all descendants, not one keyboard scope; choices without a caption are skipped, as
    // they have no text to mark.
    for (QAbstractButton *choice : window->findChildren<QAbstractButton *>()) {
        const bool isChoice = qobject_cast<QRadioButton *>(choice) || qobject_cast<QCheckBox *>(choice);
        if (isChoice && !choice->text().isEmpty() && choice->isVisibleTo(window) &&
            QKeySequence::mnemonic(choice->text()).isEmpty())
            found.append(nameOf(choice, choice->text()));
    }
    return found;
}

namespace {

// Read by the filter on every event, set by AccessKeyWatchPause.
bool watching = true;

class AccessKeyWatch : public QObject
{
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watching && event->type() == QEvent::Show && watched->isWidgetType())
            shown(static_cast<QWidget *>(watched));
        // Never consumes the event, so every widget still gets its Show.
        return false;
    }

  private:
    void shown(QWidget *widget)
    {
        QWidget *scope = keyboardScope(widget);
        // A scope not in view has nothing to check yet.
        if (!scope || !scope->isVisible())
            return;
        // A window, a document window or a step coming into view is checked
        // at once; a control shown inside a window already in view, once the
        // window's handler has shown all it shows.
        const bool whole = widget == scope || qobject_cast<QStackedWidget *>(widget->parentWidget());
        if (whole) {
            check(scope);
            return;
        }
        // One pending check per scope, so a burst of child Show events from one handler leads to a
        // single check.
        if (m_pending.contains(scope))
            return;
        m_pending.insert(scope);
        // A zero-delay timer runs after the current event handling returns; the QPointer turns
        // null if the scope is destroyed first.
        QTimer::singleShot(0, this, [this, guarded = QPointer<QWidget>(scope)] {
            m_pending.remove(guarded.data());
            if (guarded && guarded->isVisible())
                check(guarded);
        });
    }

    void check(QWidget *scope)
    {
        for (const AccessKeyClash &clash : accessKeyClashes(scope)) {
            const QString report = describe(scope, clash);
            // m_reported is never cleared, so a clash seen again in a later show, or in a later
            // test, fails only once.
            if (m_reported.contains(report))
                continue;
            m_reported.insert(report);
            // ADD_FAILURE is non-fatal: the running test goes on.
            ADD_FAILURE() << "Two controls answer one Alt-letter in " << report.toStdString();
        }
    }

    QSet<QWidget *> m_pending;
    QSet<QString> m_reported;
};

} // namespace

void watchAccessKeys()
{
    // Parented to qApp, the filter lives as long as the application object.
    qApp->installEventFilter(new AccessKeyWatch(qApp));
}

AccessKeyFindings accessKeysInEveryStep(QWidget *window)
{
    AccessKeyFindings found;
    const auto look = [&](const QString &where) {
        for (const AccessKeyClash &clash : accessKeyClashes(window))
            found.clashes << where + describe(window, clash);
        for (const QString &choice : choicesWithoutAccessKey(window))
            found.withoutKey << where + scopeName(window) + QStringLiteral(": ") + choice;
    };
    // First the window as it stands, with no prefix.
    look({});
    // Each stack is turned through alone while the others keep their page, so page combinations
    // across stacks are not tried.
    for (QStackedWidget *steps : window->findChildren<QStackedWidget *>()) {
        const int was = steps->currentIndex();
        for (int i = 0; i < steps->count(); ++i) {
            // Making the page current makes it visible to the window, so isVisibleTo now counts
            // its controls.
            steps->setCurrentIndex(i);
            // E.g. "pages step 2 of " before the window's own name.
            look(steps->objectName() + QStringLiteral(" step %1 of ").arg(i + 1));
        }
        steps->setCurrentIndex(was);
    }
    // Lines repeated word for word, such as from two stacks of one name, are kept once.
    found.clashes.removeDuplicates();
    found.withoutKey.removeDuplicates();
    return found;
}

AccessKeyWatchPause::AccessKeyWatchPause()
{
    watching = false;
}

AccessKeyWatchPause::~AccessKeyWatchPause()
{
    watching = true;
}
