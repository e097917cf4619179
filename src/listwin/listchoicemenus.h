#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class CommandDispatcher;
class ListOperations;
class ListWindowOpener;
class QLabel;

// The two small menus of list commands, "Manage Lists" (frmManageLists) and
// "New List" (frmNewSelect): a column of picture buttons with a caption
// beside each; a click on either, the caption's Alt-letter, or Space or
// Enter on the button the keyboard is on (Tab and the arrow keys move it)
// runs the entry's command and closes the menu.

struct ChoiceEntry
{
    QString label;
    QString icon; // freedesktop icon name
    bool needsList = false;
    std::function<void()> run;
};

class ChoiceMenu
{
  public:
    ChoiceMenu(QString windowName, QString caption, QList<ChoiceEntry> entries);

    QString windowName() const { return m_windowName; }
    QString caption() const { return m_caption; }
    const QList<ChoiceEntry> &entries() const { return m_entries; }

    // Runs entry `index`: an entry that needs an open list refuses while no
    // list window holds one, and the menu stays. Otherwise the menu hides,
    // the command runs to its end, and the answer is true: the menu closes.
    bool choose(int index);
    // Called before the command runs, so the menu is out of its way.
    std::function<void()> hideMenu;

  private:
    QString m_windowName;
    QString m_caption;
    QList<ChoiceEntry> m_entries;
};

// The POP3 wizard of the mailbox processing, by mode (1 returned mail,
// 2 subscriptions, 3 import), lent by its subsystem.
using POPWizardLoader = std::function<void(int mode)>;

ChoiceMenu manageListsMenu(ListOperations &operations, const POPWizardLoader &popWizard);
ChoiceMenu newListMenu(CommandDispatcher &commands, ListWindowOpener &opener, const POPWizardLoader &popWizard);

// Shows the menu modally through the prompt seam (window name: the menu's).
void showChoiceMenu(ChoiceMenu &menu);

// The menu's window.
class frmChoiceMenu : public QDialog
{
    Q_OBJECT
  public:
    explicit frmChoiceMenu(ChoiceMenu &menu, QWidget *parent = nullptr);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    void choose(int index);
    void highlight(const QLabel *over);

    ChoiceMenu &m_menu;
    QList<QLabel *> m_labels;
};
