/*
 * Runs the mailing walk-through as a dialog-style window over a stack of pages, with Help, Exit,
 * Back, Next and Finish buttons underneath. All of the wizard's state lives in the
 * MailingWizardController member. Its changed callback calls refresh(), which copies that state
 * into every control, and each control's handler writes the user's edits back into it. While a
 * refresh runs, the m_refreshing flag stops the signals raised by those writes from echoing into
 * the controller. MailingWizardWindows creates and places the view, shows and hides it, and lends
 * the controller its list, message, delivery-options and console routines through a host. After a
 * list routine returns, it waits for the list windows before bringing the wizard back.
 */
#include "console/frmpvwalkwiz.h"

#include "mailings/consolecontroller.h"
#include "platform/terminationsignal.h"
#include "platform/ui/firstfield.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/ui/wizardframe.h"
#include "shell/commanddispatcher.h"
#include "shell/documentwindow.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/toolstates.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {


// Every caption on the pages uses this label so that long sentences wrap inside the page width.
QLabel *text(const QString &caption)
{
    auto *label = new QLabel(caption);
    label->setWordWrap(true);
    return label;
}

QLineEdit *box(const char *name, bool readOnly)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    return edit;
}

// The combo is cleared and refilled only when the items differ in count or in the text at any
// position. For example, [A,B] against [A,C] differs at index 1 and is rebuilt. An unchanged list
// is left as it is on each refresh. The current item is always set afterwards.
void setItems(QComboBox *picker, const QStringList &items, const QString &current)
{
    if (picker->count() != items.size() ||
        [&] {
            for (int i = 0; i < items.size(); ++i)
                if (picker->itemText(i) != items[i])
                    return true;
            return false;
        }()) {
        picker->clear();
        picker->addItems(items);
    }
    picker->setCurrentText(current);
}

// Writes the text only when it differs. Otherwise each refresh that follows a keystroke would
// reset the cursor and selection in the field the user is typing in.
void setText(QLineEdit *edit, const QString &value)
{
    if (edit->text() != value)
        edit->setText(value);
}

} // namespace

// Pages and buttons are built first because refresh() uses their widgets. The changed callback is
// assigned before load() so that any change load reports redraws the view. WA_DeleteOnClose means
// an accepted close deletes the view.
frmPVWalkWiz::frmPVWalkWiz(MailingWizardHost host, QWidget *owner)
    // A dialog window, so the window manager keeps it above the main window.
    : QWidget(owner, Qt::Dialog)
    , m_wizard(std::move(host))
{
    setObjectName(QLatin1String(FormNames::PVWalkWiz));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(MailingWizardController::Caption);
    Forms::load(this);
    auto *outer = new QVBoxLayout(this);
    auto *main = new QWidget;
    main->setObjectName(QStringLiteral("picMainWindow"));
    main->setAutoFillBackground(true);
    main->setStyleSheet(QStringLiteral("#picMainWindow { background: white; } QLabel, QRadioButton, QCheckBox "
                                       "{ font-family: Arial; }"));
    auto *mainLayout = new QHBoxLayout(main);
    auto *decoration = new QLabel;
    decoration->setObjectName(QStringLiteral("imgDecoration"));
    decoration->setFixedWidth(140);
    decoration->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1c3f8c, "
                                             "stop:1 #7fa6e0);"));
    mainLayout->addWidget(decoration);
    m_pages = new QStackedWidget;
    // The controller numbers its pages from 1, so page n sits at stack index n-1, which matches
    // refresh's currentPage() - 1.
    for (int page = 1; page <= MailingWizardController::PageCount; ++page) {
        QWidget *built = buildPage(page);
        built->setObjectName(QStringLiteral("picPage_%1").arg(page - 1));
        m_pages->addWidget(built);
    }
    mainLayout->addWidget(m_pages, 1);
    outer->addWidget(main, 1);
    auto *buttons = new QHBoxLayout;
    const QString captions[5] = {QStringLiteral("&Help"), QStringLiteral("E&xit"), QStringLiteral("&Back"),
                                 QStringLiteral("&Next"), QStringLiteral("&Finish")};
    // Each button's index is the value HandleWizardButton receives, so this order must match the
    // controller's Exit, Back, Next and Finish constants. Exit goes through close() so that
    // closeEvent's queryClose check decides.
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QPushButton(captions[i]);
        m_buttons[i]->setObjectName(QStringLiteral("cmdWizard_%1").arg(i));
        connect(m_buttons[i], &QPushButton::clicked, this, trapped(QStringLiteral("cmdWizard_Click"), [this, i] {
                    if (i == MailingWizardController::Exit)
                        close();
                    else
                        m_wizard.HandleWizardButton(i);
                }));
        buttons->addWidget(m_buttons[i]);
        // The stretch after index 1 keeps Help and Exit on the left and Back, Next and Finish on
        // the right.
        if (i == 1)
            buttons->addStretch();
    }
    outer->addLayout(buttons);
    resize(525, 308);
    m_wizard.changed = [this] { refresh(); };
    m_wizard.load();
    setConsoleEnabled(false);
    refresh();
}

frmPVWalkWiz::~frmPVWalkWiz()
{
    // The callback is cleared so that the controller no longer holds a route back into this view
    // once destruction begins.
    m_wizard.changed = nullptr;
}

// The created widgets are handed back through the reference-to-pointer parameters so the caller
// keeps them in its members. Row 3 holds the picker and the view button, row 4 holds the read-only
// description, and the stretch in row 5 keeps everything at the top.
QWidget *frmPVWalkWiz::choicePage(const QString &question, QRadioButton *&first, const char *firstName,
                                  const QString &firstText, QRadioButton *&second, const char *secondName,
                                  const QString &secondText, QComboBox *&picker, const char *pickerName,
                                  QLineEdit *&description, const char *boxName, QPushButton *&view,
                                  const char *viewName, const QString &viewText)
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(text(question), 0, 0, 1, 3);
    first = new QRadioButton(firstText);
    first->setObjectName(QLatin1String(firstName));
    second = new QRadioButton(secondText);
    second->setObjectName(QLatin1String(secondName));
    layout->addWidget(first, 1, 0, 1, 3);
    layout->addWidget(second, 2, 0, 1, 3);
    picker = new QComboBox;
    picker->setObjectName(QLatin1String(pickerName));
    layout->addWidget(picker, 3, 0, 1, 2);
    view = new QPushButton(viewText);
    view->setObjectName(QLatin1String(viewName));
    layout->addWidget(view, 3, 2);
    description = box(boxName, true);
    layout->addWidget(description, 4, 0, 1, 3);
    layout->setRowStretch(5, 1);
    return page;
}

// The index picks one of the three name and description slots: page 5 uses 2, page 7 uses 1 and
// page 9 uses 0. refresh() writes the same return name and description into all three slots.
QWidget *frmPVWalkWiz::confirmPage(const QString &caption, int index)
{
    auto *page = new QWidget;
    auto *layout = new QGridLayout(page);
    layout->addWidget(text(caption), 0, 0, 1, 2);
    m_returnName[index] = box(QStringLiteral("Text1_%1").arg(index).toLatin1().constData(), true);
    m_returnDescription[index] = box(QStringLiteral("Text2_%1").arg(index).toLatin1().constData(), true);
    layout->addWidget(text(QStringLiteral("Name:")), 1, 0);
    layout->addWidget(m_returnName[index], 1, 1);
    layout->addWidget(text(QStringLiteral("Description:")), 2, 0);
    layout->addWidget(m_returnDescription[index], 2, 1);
    layout->addWidget(text(QStringLiteral("Press Next to Continue.")), 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    return page;
}

// Numbers 1 to 9 build those pages, and any other number builds the closing page. Every page must
// be built before the first refresh() because refresh() dereferences all of their members.
QWidget *frmPVWalkWiz::buildPage(int number)
{
    MailingWizardController &w = m_wizard;
    // A control's handler: it does nothing while the view sets the control
    // itself, and a failure of the stores it reaches is told.
    auto guarded = [this](const char *control, auto apply) {
        return trapped(QLatin1String(control), [this, apply](auto value) {
            // refresh() checks radios and fills fields itself, which emits toggled and similar
            // signals. Without this test, those writes would be fed straight back into the
            // controller.
            if (!m_refreshing)
                apply(value);
        });
    };
    switch (number) {
    case 1: {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(text(QStringLiteral(
            "This wizard will walk you through creating a Plenvox mailing.  It will help you select or create: ")));
        for (const char *item : {"A Plenvox Group", "A Mailing List", "A Message", "Mail Delivery Options"})
            layout->addWidget(text(QStringLiteral("      ") + QLatin1String(item)));
        layout->addWidget(text(QStringLiteral("Press Next to Begin.")));
        layout->addStretch();
        return page;
    }
    case 2: {
        auto *page = new QWidget;
        auto *layout = new QGridLayout(page);
        m_usePV = new QRadioButton(QStringLiteral("&Use an Existing Plenvox Group"));
        m_usePV->setObjectName(QStringLiteral("optSSUsePV"));
        m_createPV = new QRadioButton(QStringLiteral("&Create a New Plenvox Group"));
        m_createPV->setObjectName(QStringLiteral("optSSCreateNewPV"));
        layout->addWidget(m_usePV, 0, 0, 1, 2);
        layout->addWidget(m_createPV, 1, 0, 1, 2);
        layout->addWidget(text(QStringLiteral("Group Name:")), 2, 0);
        m_newName = box("txtPVNewName", false);
        m_groups = new QComboBox;
        m_groups->setObjectName(QStringLiteral("cmbPlenvox"));
        // Index 0 is the new-name edit and index 1 is the group picker. Fixing the height to the
        // edit's hint stops the row from changing size when the two are swapped.
        auto *nameStack = new QStackedWidget;
        nameStack->addWidget(m_newName);
        nameStack->addWidget(m_groups);
        nameStack->setFixedHeight(m_newName->sizeHint().height());
        layout->addWidget(nameStack, 2, 1);
        layout->addWidget(text(QStringLiteral("Description:")), 3, 0);
        m_groupDescription = box("txtPVDescription", false);
        layout->addWidget(m_groupDescription, 3, 1);
        layout->addWidget(text(QStringLiteral("Plenvox Groups are headings assigned to mailings.  You can use "
                                              "multiple lists and messages with any group.")),
                          4, 0, 1, 2);
        layout->setRowStretch(5, 1);
        // These controls are filtered so that eventFilter can report the picker being opened,
        // select a field's whole text on focus, and check the new name when it loses focus.
        for (QWidget *watched : {static_cast<QWidget *>(m_newName), static_cast<QWidget *>(m_groupDescription),
                                 static_cast<QWidget *>(m_groups)})
            watched->installEventFilter(this);
        // Only m_usePV is connected. Its toggle to off, when the create option is checked, reports
        // the other choice as well.
        connect(m_usePV, &QRadioButton::toggled, this, guarded("optSSUsePV_Click", [&w, nameStack](bool on) {
                    nameStack->setCurrentIndex(on ? 1 : 0);
                    w.setUseExistingGroup(on);
                }));
        connect(m_newName, &QLineEdit::textEdited, this,
                guarded("txtPVNewName_Change", [&w](const QString &t) { w.setNewGroupName(t); }));
        connect(m_groupDescription, &QLineEdit::textEdited, this,
                guarded("txtPVDescription_Change", [&w](const QString &t) { w.setGroupDescription(t); }));
        connect(m_groups, &QComboBox::textActivated, this,
                guarded("cmbPlenvox_Click", [&w](const QString &t) { w.setGroupPicked(t); }));
        focusFieldOnChoice(m_usePV, m_groups);
        focusFieldOnChoice(m_createPV, m_newName);
        // refresh() blocks the toggled handler above, so this slot is what brings the name stack
        // back in line with the controller. It runs only when setWindowTitle actually changes the
        // title.
        connect(this, &QWidget::windowTitleChanged, nameStack,
                [this, nameStack] { nameStack->setCurrentIndex(m_wizard.useExistingGroup() ? 1 : 0); });
        return page;
    }
    case 3: {
        QWidget *page =
            choicePage(QStringLiteral("How do you want to get your mailing list?"), m_selectList, "optSSSelectList",
                       QStringLiteral("&Select an existing mailing list"), m_createList, "optSSCreateNewList",
                       QStringLiteral("&Create a new mailing list"), m_lists, "cmbAddrList", m_listDescription,
                       "txtListDesc", m_viewList, "cmdSSOpenList", QStringLiteral("&View"));
        focusFieldOnChoice(m_selectList, m_lists);
        // As on page 2, only one radio of the pair is connected, and its off toggle covers the
        // other choice.
        connect(m_createList, &QRadioButton::toggled, this,
                guarded("optSSCreateNewList_Click", [&w](bool on) { w.setNewList(on); }));
        connect(m_lists, &QComboBox::textActivated, this,
                guarded("cmbAddrList_Click", [&w](const QString &t) { w.setListPicked(t); }));
        connect(m_viewList, &QPushButton::clicked, this,
                trapped(QStringLiteral("cmdSSOpenList_Click"), [&w] { w.cmdSSOpenList_Click(); }));
        return page;
    }
    case 4: {
        auto *page = new QWidget;
        auto *layout = new QGridLayout(page);
        const QString labels[3] = {QStringLiteral("Import from a &contact database"),
                                   QStringLiteral("Import from a &mailbox file"),
                                   QStringLiteral("Create a b&lank list")};
        for (int i = 0; i < 3; ++i) {
            // The three entries follow the three import choices, and i is the value
            // cmdSelect_Click receives.
            static const char *const icons[3] = {"x-office-address-book", "mail-message", "document-new"};
            auto *select = new QPushButton(QIcon::fromTheme(QLatin1String(icons[i])), QString());
            select->setIconSize(QSize(28, 28));
            select->setObjectName(QStringLiteral("cmdSelect_%1").arg(i));
            select->setFixedSize(40, 40);
            auto *label = new QPushButton(labels[i]);
            label->setObjectName(QStringLiteral("lblSelect_%1").arg(i));
            label->setFlat(true);
            label->setStyleSheet(QStringLiteral("QPushButton { text-align: left; font-family: Arial; border: none; }"
                                                " QPushButton:hover { color: #0000C0; }"));
            // The icon button and the flat label beside it share this one handler, so clicking
            // either one makes the same choice.
            const auto selectList = trapped(QStringLiteral("cmdSelect_Click"), [&w, i] { w.cmdSelect_Click(i); });
            connect(select, &QPushButton::clicked, this, selectList);
            connect(label, &QPushButton::clicked, this, selectList);
            layout->addWidget(select, i, 0);
            layout->addWidget(label, i, 1);
        }
        layout->setRowStretch(3, 1);
        return page;
    }
    case 5:
        return confirmPage(QStringLiteral("Your Mailing List has been successfully created.  For this mailing, "
                                          "Plenvox will use the List:"),
                           2);
    case 6: {
        QWidget *page = choicePage(QStringLiteral("How do you want to get your message?"), m_newMessage,
                                   "optSSNewMsg", QStringLiteral("&Create a new message"), m_existingMessage,
                                   "optSSExistingMsg", QStringLiteral("&Use an existing message"), m_messages,
                                   "cmbMessageName", m_messageDescription, "txtMsgDesc", m_viewMessage,
                                   "cmdSSOpenMsg", QStringLiteral("View / &Edit"));
        focusFieldOnChoice(m_existingMessage, m_messages);
        connect(m_newMessage, &QRadioButton::toggled, this,
                guarded("optSSNewMsg_Click", [&w](bool on) { w.setNewMessage(on); }));
        connect(m_messages, &QComboBox::textActivated, this,
                guarded("cmbMessageName_Click", [&w](const QString &t) { w.setMessagePicked(t); }));
        connect(m_viewMessage, &QPushButton::clicked, this,
                trapped(QStringLiteral("cmdSSOpenMsg_Click"), [&w] { w.cmdSSOpenMsg_Click(); }));
        return page;
    }
    case 7:
        return confirmPage(QStringLiteral("Your Message has been created and named.   For this mailing, Plenvox "
                                          "will use the Message:"),
                           1);
    case 8: {
        QWidget *page = choicePage(
            QStringLiteral("How do you want to specify your delivery options?"), m_newOptions, "optSSCreateMailing",
            QStringLiteral("&Create New Delivery Options"), m_existingOptions, "optSSExistingOptions",
            QStringLiteral("&Use existing Delivery Options"), m_options, "cmbMailingOpts", m_optionsDescription,
            "txtDeliveryOptionsDescription", m_viewOptions, "cmdSSExistingEmailOptions", QStringLiteral("View / &Edit"));
        focusFieldOnChoice(m_existingOptions, m_options);
        connect(m_newOptions, &QRadioButton::toggled, this,
                guarded("optSSCreateMailing_Click", [&w](bool on) { w.setNewDeliveryOptions(on); }));
        connect(m_options, &QComboBox::textActivated, this,
                guarded("cmbMailingOpts_Click", [&w](const QString &t) { w.setDeliveryOptionsPicked(t); }));
        connect(
            m_viewOptions, &QPushButton::clicked, this,
            trapped(QStringLiteral("cmdSSExistingEmailOptions_Click"), [&w] { w.cmdSSExistingEmailOptions_Click(); }));
        return page;
    }
    case 9:
        return confirmPage(QStringLiteral("Your Mail Delivery Options have been recorded.  For this mailing, "
                                          "Plenvox will use the Mail Delivery Options:"),
                           0);
    // The closing page, which is also used for any number outside 1 to 9.
    default: {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        m_showConsole = new QCheckBox(QStringLiteral("&Show the Plenvox Central window"));
        m_showConsole->setObjectName(QStringLiteral("chkSSShowPVC"));
        layout->addWidget(text(QStringLiteral("Your mailing will appear in the Plenvox Central Mailings display.")));
        layout->addWidget(m_showConsole);
        layout->addWidget(text(QStringLiteral("You can send this mailing now, or later from Plenvox Central.")));
        m_sendNow = new QRadioButton(QStringLiteral("Send no&w"));
        m_sendNow->setObjectName(QStringLiteral("optSSSendNow"));
        m_sendLater = new QRadioButton(QStringLiteral("Send from Plenvox Central &later"));
        m_sendLater->setObjectName(QStringLiteral("optSSSendLater"));
        layout->addWidget(m_sendNow);
        layout->addWidget(m_sendLater);
        layout->addStretch();
        // Only m_sendNow is connected. Checking m_sendLater unchecks it, which reports sendNow as
        // false.
        connect(m_showConsole, &QCheckBox::toggled, this,
                guarded("chkSSShowPVC_Click", [&w](bool on) { w.setShowConsole(on); }));
        connect(m_sendNow, &QRadioButton::toggled, this,
                guarded("optSSSendNow_Click", [&w](bool on) { w.setSendNow(on); }));
        return page;
    }
    }
}

void frmPVWalkWiz::refresh()
{
    const MailingWizardController &w = m_wizard;
    // The flag stays set across every write below so that no control handler acts on values the
    // view is setting itself.
    m_refreshing = true;
    setWindowTitle(w.caption());
    m_pages->setCurrentIndex(w.currentPage() - 1);
    (w.useExistingGroup() ? m_usePV : m_createPV)->setChecked(true);
    setText(m_newName, w.newGroupName());
    setText(m_groupDescription, w.groupDescription());
    setItems(m_groups, w.groups(), w.groupPicked());
    (w.newList() ? m_createList : m_selectList)->setChecked(true);
    setItems(m_lists, w.lists(), w.listPicked());
    setText(m_listDescription, w.listDescription());
    (w.newMessage() ? m_newMessage : m_existingMessage)->setChecked(true);
    setItems(m_messages, w.messages(), w.messagePicked());
    setText(m_messageDescription, w.messageDescription());
    (w.newDeliveryOptions() ? m_newOptions : m_existingOptions)->setChecked(true);
    setItems(m_options, w.deliveryOptions(), w.deliveryOptionsPicked());
    setText(m_optionsDescription, w.deliveryOptionsDescription());
    for (QWidget *existing : {static_cast<QWidget *>(m_lists), static_cast<QWidget *>(m_listDescription),
                              static_cast<QWidget *>(m_viewList)})
        existing->setEnabled(!w.newList());
    for (QWidget *existing : {static_cast<QWidget *>(m_messages), static_cast<QWidget *>(m_messageDescription),
                              static_cast<QWidget *>(m_viewMessage)})
        existing->setEnabled(!w.newMessage());
    for (QWidget *existing : {static_cast<QWidget *>(m_options), static_cast<QWidget *>(m_optionsDescription),
                              static_cast<QWidget *>(m_viewOptions)})
        existing->setEnabled(!w.newDeliveryOptions());
    for (int i = 0; i < 3; ++i) {
        setText(m_returnName[i], w.returnName());
        setText(m_returnDescription[i], w.returnDescription());
    }
    m_showConsole->setChecked(w.showConsole());
    (w.sendNow() ? m_sendNow : m_sendLater)->setChecked(true);
    m_buttons[MailingWizardController::Back]->setEnabled(w.backEnabled());
    m_buttons[MailingWizardController::Next]->setEnabled(w.nextEnabled());
    m_buttons[MailingWizardController::Finish]->setEnabled(w.finishEnabled());
    // Exactly one button is the default: Finish when it is enabled, otherwise Next.
    for (QPushButton *button : m_buttons)
        button->setDefault(button == defaultButton());
    m_refreshing = false;
    // Runs after the flag is cleared, so moving the focus is not mistaken for a refresh write.
    focusNewPage();
}

QPushButton *frmPVWalkWiz::defaultButton() const
{
    return m_buttons[m_wizard.finishEnabled() ? MailingWizardController::Finish : MailingWizardController::Next];
}

// The focus moves only while the view is shown and only on a page it has not yet focused. A
// refresh after each keystroke on the same page therefore leaves the user's focus where it is.
void frmPVWalkWiz::focusNewPage()
{
    if (!isVisible() || m_focusedPage == m_wizard.currentPage())
        return;
    m_focusedPage = m_wizard.currentPage();
    focusFirstField(m_pages->currentWidget(), defaultButton());
}

// As in the other wizards: Enter presses the focused button, or else the
// default one (Next or Finish); Escape is Exit.
void frmPVWalkWiz::keyPressEvent(QKeyEvent *event)
{
    // Any modifier other than the keypad one sends the key to the base class, so for example
    // Ctrl+Enter is not taken as Next. Keypad Enter carries KeypadModifier and is still handled
    // here.
    if (event->modifiers() & ~Qt::KeypadModifier)
        return QWidget::keyPressEvent(event);
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto *button = qobject_cast<QPushButton *>(focusWidget());
        if (!button)
            button = defaultButton();
        // A disabled default, such as Next on the last page, is not clicked.
        if (button->isEnabled())
            button->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_buttons[MailingWizardController::Exit]->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Disabling touches only visible consoles, whereas enabling touches every console, so each console
// ends up enabled once the wizard goes.
void frmPVWalkWiz::setConsoleEnabled(bool enabled)
{
    // A visible console waits behind the wizard; it is enabled again when
    // the wizard goes.
    for (QWidget *console : Forms::named(QString::fromLatin1(FormNames::Console)))
        if (console->isVisible() || enabled)
            console->setEnabled(enabled);
}

void frmPVWalkWiz::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_wizard.activate();
    // Resetting to 0 makes focusNewPage treat the current page as new.
    m_focusedPage = 0; // shown again: the focus starts afresh
    focusNewPage();
}

bool frmPVWalkWiz::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the press before the combo handles it, so the controller is told before the
    // list drops down.
    if (watched == m_groups && event->type() == QEvent::MouseButtonPress)
        m_wizard.groupsDroppedDown();
    if (auto *edit = qobject_cast<QLineEdit *>(watched); edit && event->type() == QEvent::FocusIn)
        selectWholeTextOnFocus(edit, *static_cast<QFocusEvent *>(event));
    // Only a move to another control checks the name, not another window taking the focus.
    if (watched == m_newName && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason && !m_wizard.leaveGroupName())
        QTimer::singleShot(0, m_newName, [this] { m_newName->setFocus(); });
    // No event is consumed, so the controls still receive everything they are sent.
    return QWidget::eventFilter(watched, event);
}

void frmPVWalkWiz::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Each time the wizard becomes active, it asks the main window for this form's menus.
    // closeEvent resets them with an empty name.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        if (auto *frame = qobject_cast<mdiMain *>(parentWidget()))
            frame->setupActiveMenus(QLatin1String(FormNames::PVWalkWiz));
}

void frmPVWalkWiz::closeEvent(QCloseEvent *event)
{
    // When the controller refuses the close, the window stays open and nothing below runs.
    if (!m_wizard.queryClose()) {
        event->ignore();
        return;
    }
    // Beside the main window, it is closed by the end as its close box
    // closes it: the end names it, once, as it goes.
    if (terminationRequested() && isVisible())
        nameWindowClosedForTheEnd(QLatin1String(FormNames::PVWalkWiz), windowTitle());
    // The controller is unloaded before the console is re-enabled and the main window takes the
    // focus back.
    m_wizard.unload();
    setConsoleEnabled(true);
    if (auto *frame = qobject_cast<mdiMain *>(parentWidget())) {
        frame->activateWindow();
        frame->setupActiveMenus(QString());
    }
    event->accept();
}

MailingWizardWindows::MailingWizardWindows(mdiMain &window, MailingWizardLent lent)
    : m_window(window)
    , m_lent(std::move(lent))
{}

// createList and viewList start waiting for the list windows only after the lent routine returns.
// The close routine does nothing when no view exists.
MailingWizardHost MailingWizardWindows::viewHost()
{
    // The lent routines are read at each call, so a routine swapped after
    // the wizard loads is the one that runs.
    return {.lent = {.createList =
                         [this](int how) {
                             const QString answer = m_lent.createList(how);
                             waitForListWindows();
                             return answer;
                         },
                     .viewList =
                         [this](const QString &list) {
                             const QString answer = m_lent.viewList(list);
                             waitForListWindows();
                             return answer;
                         },
                     .newMessage = [this] { m_lent.newMessage(); },
                     .openMessage = [this](const QString &message,
                                           const QString &list) { m_lent.openMessage(message, list); },
                     .newDeliveryOptions = [this] { m_lent.newDeliveryOptions(); },
                     .editDeliveryOptions = [this](const QString &name) { m_lent.editDeliveryOptions(name); },
                     .showConsole = [this](bool activate) { m_lent.showConsole(activate); }},
            .hide = [this] { HidePVWalkWiz(); },
            .show = [this](bool modal) { showAgain(modal); },
            .close =
                [this] {
                    if (m_view)
                        m_view->close();
                }};
}

// The view is created only once. It is centred horizontally and placed at 85% of the centred
// vertical offset. For example, on a 1920x1080 screen at the origin, a 525x308 view goes to x=697
// and y=int(772*0.85/2)=328, a little above the centre line of y=386.
void MailingWizardWindows::show()
{
    if (!m_view) {
        m_view = new frmPVWalkWiz(viewHost(), &m_window);
        const QRect screen = m_window.screen()->availableGeometry();
        m_view->move(screen.x() + (screen.width() - m_view->width()) / 2,
                     screen.y() + int((screen.height() - m_view->height()) * 0.85 / 2));
    }
    showAgain(false);
}

void MailingWizardWindows::showAgain(bool modal)
{
    if (!m_view)
        return;
    // Modality is changed only while the view is hidden, since Qt applies a window's modality when
    // the window is shown.
    if (m_view->isHidden())
        m_view->setWindowModality(modal ? Qt::WindowModal : Qt::NonModal);
    m_view->show();
    m_view->raise();
    m_view->activateWindow();
}

void MailingWizardWindows::HidePVWalkWiz()
{
    // The main window is activated first so that it takes the focus the wizard gives up.
    m_window.activateWindow();
    if (m_view)
        m_view->hide();
}

void MailingWizardWindows::ReturnValueGoNextPage(const QString &name, const QString &description, int page)
{
    // With no view open, the values are dropped.
    if (m_view)
        m_view->controller().ReturnValueGoNextPage(name, description, page);
}

void MailingWizardWindows::messageWindowShown(bool shown)
{
    if (shown)
        showAgain(false);
    else
        HidePVWalkWiz();
}

// The window being destroyed is excluded so it does not count as still open. Each window is
// watched, and the last one to go deactivates the list tools and shows the wizard if it is hidden.
// With two windows A and B, A closing finds B and does nothing, and then B closing finds none. If
// no window carries the button, nothing is watched.
void MailingWizardWindows::waitForListWindows()
{
    // The wizard comes back when the last list window that carries the
    // "Save && Return" button is gone, whatever order they close in; the
    // list tools it lent for them go with it.
    const auto returnWindows = [](const QObject *closing) {
        QList<QWidget *> windows;
        for (QWidget *window : Forms::named(QString::fromLatin1(FormNames::List)))
            if (auto *button = window->findChild<QWidget *>(QStringLiteral("cmdWizReturn"));
                window != closing && button && button->isVisibleTo(window))
                windows.append(window);
        return windows;
    };
    for (QWidget *window : returnWindows(nullptr))
        QObject::connect(window, &QObject::destroyed, &m_window, [this, returnWindows](QObject *closing) {
            if (!returnWindows(closing).isEmpty())
                return;
            DeactivateListTools(m_window.tools());
            if (m_view && m_view->isHidden())
                showAgain(false);
        });
}

void registerMailingWizard(MailingWizardWindows &wizard, mdiMain &window)
{
    // The lambda holds the wizard by reference, so the wizard must outlive the window's command
    // table.
    window.commands().setCommand(QStringLiteral("id_PVWiz"), [&wizard] { wizard.show(); });
}
