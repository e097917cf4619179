/*
 * Builds the two menus of list commands as data (a ChoiceMenu of ChoiceEntry rows) and shows each
 * in a frmChoiceMenu dialog. The dialog makes one button and one label per entry. A button click,
 * a left click on a label, or Enter on a focused button all go to ChoiceMenu::choose, and the
 * dialog accepts only when that returns true. The dialog points the menu's hideMenu at its own
 * hide, so choose hides the window before the command runs. The dialog holds the menu by
 * reference; showChoiceMenu keeps the menu alive around the dialog's whole life.
 */
#include "listwin/listchoicemenus.h"

#include "listwin/listoperations.h"
#include "listwin/listwindowopener.h"

#include "common/windowfunctionsobject.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "shell/commanddispatcher.h"
#include "shell/documentwindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

// List windows that carry a list file.
bool anyListOpen()
{
    // A list window counts only when its form tag is not empty.
    for (QWidget *window : Forms::named(QString::fromLatin1(FormNames::List)))
        if (!Forms::tag(window).isEmpty())
            return true;
    return false;
}

} // namespace

ChoiceMenu::ChoiceMenu(QString windowName, QString caption, QList<ChoiceEntry> entries)
    : m_windowName(std::move(windowName))
    , m_caption(std::move(caption))
    , m_entries(std::move(entries))
{}

bool ChoiceMenu::choose(int index)
{
    // The index comes from a button's or label's row, so calls from the dialog stay in range.
    const ChoiceEntry &entry = m_entries.at(index);
    // Returning false leaves the menu open, so the user can open a list and try again.
    if (entry.needsList && !anyListOpen()) {
        MsgBox(QStringLiteral("Please open one or more mailing lists to use these commands"));
        return false;
    }
    // Without a dialog, hideMenu is unset and the command runs with nothing hidden.
    if (hideMenu)
        hideMenu();
    entry.run();
    return true;
}

ChoiceMenu manageListsMenu(ListOperations &operations, const POPWizardLoader &popWizard)
{
    // The lambdas hold this pointer, so operations must outlive the menu; popWizard is copied into
    // its two lambdas.
    ListOperations *ops = &operations;
    return ChoiceMenu(
        QLatin1String(FormNames::ManageLists), QStringLiteral("Manage Lists"),
        {{QStringLiteral("&Select from list"), QStringLiteral("view-filter"), true, [ops] { ops->filterList(); }},
         {QStringLiteral("&Merge lists"), QStringLiteral("merge"), true, [ops] { ops->MergeLists(); }},
         {QStringLiteral("C&lean one list from another"), QStringLiteral("edit-clear"), true,
          [ops] { ops->cleanList(); }},
         {QStringLiteral("Find &Duplicates"), QStringLiteral("edit-find"), true, [ops] { ops->findDuplicates(); }},
         {QStringLiteral("&Export list to text file"), QStringLiteral("document-export"), true,
          [ops] { ops->exportList(); }},
         {QStringLiteral("&Returned Mail Manager"), QStringLiteral("mail-replied"), false,
          [popWizard] { popWizard(1); }},
         {QStringLiteral("S&ubscription Manager"), QStringLiteral("contact-new"), false,
          [popWizard] { popWizard(2); }}});
}

ChoiceMenu newListMenu(CommandDispatcher &commands, ListWindowOpener &opener, const POPWizardLoader &popWizard)
{
    CommandDispatcher *c = &commands;
    ListWindowOpener *lists = &opener;
    // Every New List command is dispatched under this same procedure name.
    const QString procedure = QStringLiteral("cmdSelect_Click");
    return ChoiceMenu(QLatin1String(FormNames::NewSelect), QStringLiteral("New List"),
                      {{QStringLiteral("Import from a con&tact database"), QStringLiteral("document-import"), false,
                        [c, procedure] { c->run(QStringLiteral("id_ToolsImportContactDatabase"), procedure); }},
                       {QStringLiteral("Import from a &mailbox file"), QStringLiteral("mail-folder-inbox"), false,
                        [c, procedure] { c->run(QStringLiteral("id_ToolsImportMailbox"), procedure); }},
                       {QStringLiteral("Import from a &POP account"), QStringLiteral("mail-receive"), false,
                        [popWizard] { popWizard(3); }},
                       {QStringLiteral("Create a &blank list"), QStringLiteral("document-new"), false,
                        [lists] { lists->createEmptyList(); }}});
}

void showChoiceMenu(ChoiceMenu &menu)
{
    // The menu is captured by reference and the dialog lives only inside the callback; the empty
    // PromptAnswer carries no choice back.
    ShowModalWindow(menu.windowName(), menu.caption(), [&menu] {
        frmChoiceMenu window(menu);
        window.exec();
        return PromptAnswer{};
    });
}

frmChoiceMenu::frmChoiceMenu(ChoiceMenu &menu, QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
    , m_menu(menu)
{
    setObjectName(menu.windowName());
    setWindowTitle(menu.caption());
    setMouseTracking(true);
    auto *grid = new QGridLayout(this);
    for (int i = 0; i < menu.entries().size(); ++i) {
        const ChoiceEntry &entry = menu.entries().at(i);
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("cmdSelect%1").arg(i));
        button->setIcon(QIcon::fromTheme(entry.icon));
        button->setIconSize(QSize(32, 32));
        button->setAutoRaise(true);
        // i is captured by value, so the third button calls choose(2).
        connect(button, &QToolButton::clicked, this, [this, i] { choose(i); });
        auto *label = new QLabel(entry.label, this);
        label->setObjectName(QStringLiteral("lblSelect%1").arg(i));
        label->setBuddy(button); // the label's Alt-letter clicks its button
        label->setMouseTracking(true);
        // The filter turns hover into highlighting and a left release into a choice.
        label->installEventFilter(this);
        m_labels << label;
        grid->addWidget(button, i, 0);
        grid->addWidget(label, i, 1);
    }
    auto *close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setToolTip(QStringLiteral("Close this screen"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Close sits in the row after the last entry: with four entries, row 4, column 1, aligned
    // right.
    grid->addWidget(close, int(menu.entries().size()), 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(300);
    adjustSize();
    WindowFunctionsObject::centerform(this);
    // The callback is set last, once the window is built, so choose can hide this dialog before
    // its command runs.
    m_menu.hideMenu = [this] { hide(); };
}

void frmChoiceMenu::choose(int index)
{
    // A refused entry does not accept, and the dialog stays up.
    if (m_menu.choose(index))
        accept();
}

bool frmChoiceMenu::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    // Only this dialog's own entry labels are handled; every other event falls through to QDialog.
    if (label && m_labels.contains(label)) {
        if (event->type() == QEvent::Enter)
            highlight(label);
        else if (event->type() == QEvent::Leave)
            highlight(nullptr);
        else if (event->type() == QEvent::MouseButtonRelease &&
                 static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The release is consumed, so nothing else acts on it.
            choose(int(m_labels.indexOf(label)));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmChoiceMenu::keyPressEvent(QKeyEvent *event)
{
    // Enter runs the entry the keyboard is on, where the dialog would press Close.
    auto *entry = qobject_cast<QToolButton *>(focusWidget());
    // Only a focused entry button takes Enter; any other focus keeps the dialog's default
    // handling.
    if (entry && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        entry->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The label under the pointer turns dark blue, the others black.
void frmChoiceMenu::highlight(const QLabel *over)
{
    // An empty style sheet puts a label back to its default colour, so passing nullptr clears
    // every highlight.
    for (QLabel *label : m_labels)
        label->setStyleSheet(label == over ? QStringLiteral("color: rgb(0, 0, 192)") : QString());
}
