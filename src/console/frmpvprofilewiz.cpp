/*
 * A seven-step modal wizard for creating or editing a set of delivery options, drawn over a
 * ProfileWizardController that holds the values and the rules. Every page is built once into a
 * stacked widget. Each control's handler writes into the controller's edit() values and then calls
 * afterChange, which redraws every control from the controller through refresh. The m_refreshing
 * flag stops handlers from writing back while refresh is setting the controls. The five buttons go
 * through button(), which hands the index to HandleWizardButton and then either ends the dialog or
 * redraws and moves the focus. ProfileWizardWindows makes and loads a fresh controller for each
 * opening and runs the dialog modally over it.
 */
#include "console/frmpvprofilewiz.h"

#include "platform/ui/firstfield.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/ui/wizardframe.h"
#include "shell/programstate.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStackedWidget>
#include <QFocusEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int TwipsPerPixel = 15;

QLabel *label(const QString &text, QWidget *parent, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// A label whose Alt-letter moves to the field it names.
QLabel *buddyLabel(const QString &text, QWidget *field, QWidget *parent, const char *name = nullptr)
{
    QLabel *l = label(text, parent, name);
    l->setBuddy(field);
    return l;
}

void setTextIfChanged(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

// Text boxes select their whole text when they take the focus.
class SelectAllOnFocus : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto *box = qobject_cast<QLineEdit *>(watched))
                selectWholeTextOnFocus(box, *static_cast<QFocusEvent *>(event));
        return false;
    }
};

} // namespace

frmPVProfileWiz::frmPVProfileWiz(ProfileWizardController &wizard, QWidget *parent)
    : QDialog(parent)
    , m_wizard(wizard)
{
    setObjectName(QLatin1String(FormNames::PVProfileWiz));
    // The size is given in twips and divided by 15, so the minimum comes to 525 by 308 pixels
    // (7875/15 and 4620/15).
    setMinimumSize(7875 / TwipsPerPixel, 4620 / TwipsPerPixel);
    auto *layout = new QVBoxLayout(this);
    m_caption = label(QStringLiteral("Create or Modify a Set of Delivery Options"), this, "lblCaption");
    QFont heading(QStringLiteral("Arial"));
    heading.setPointSizeF(heading.pointSizeF() * 1.3);
    heading.setBold(true);
    m_caption->setFont(heading);
    layout->addWidget(m_caption);

    auto *body = new QHBoxLayout;
    auto *decoration = new QLabel(this);
    decoration->setObjectName(QStringLiteral("imgDecoration"));
    decoration->setPixmap(QIcon::fromTheme(QStringLiteral("mail-send")).pixmap(64, 64));
    decoration->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    body->addWidget(decoration);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("picMainWindow"));
    // Pages are numbered from 1, so page n sits at stack index n-1; refresh relies on this when it
    // shows currentPage() - 1.
    for (int page = 1; page <= ProfileWizardController::PageCount; ++page)
        m_pages->addWidget(buildPage(page));
    body->addWidget(m_pages, 1);
    layout->addLayout(body, 1);

    auto *row = new QHBoxLayout;
    // Each button's index doubles as the controller's button number (for example
    // m_buttons[ProfileWizardController::Finish]), so this order must match that numbering.
    const char *captions[] = {"&Help", "E&xit", "&Back", "&Next", "&Finish"};
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QPushButton(QLatin1String(captions[i]), this);
        m_buttons[i]->setObjectName(QStringLiteral("cmdWizard_%1").arg(i));
        // With auto-default off, Enter presses only the button that refresh makes the default,
        // which is Next or Finish.
        m_buttons[i]->setAutoDefault(false);
        connect(m_buttons[i], &QPushButton::clicked, this,
                trapped(QStringLiteral("cmdWizard_Click"), [this, i] { button(i); }));
        row->addWidget(m_buttons[i]);
        // The stretch after Exit (index 1) keeps Help and Exit on the left and pushes Back, Next
        // and Finish to the right.
        if (i == 1)
            row->addStretch(1);
    }
    layout->addLayout(row);

    // This runs after every page is built, so findChildren (which searches all descendants)
    // reaches each page's text boxes. Boxes created later would not get the filter.
    auto *selectAll = new SelectAllOnFocus(this);
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->installEventFilter(selectAll);
    // The name box is watched for losing the focus; see eventFilter.
    m_name->installEventFilter(this);
    // The controls are filled from the controller before the first show, and again in showEvent.
    refresh();
}

// A null field leaves the box unbound, as the sent-flag box is; that box wires its own handler.
// textEdited fires only on user edits and not on setText, so refresh's writes never come back
// through here. The const_cast lets the member pointer be used for writing into edit().
QLineEdit *frmPVProfileWiz::lineEdit(const char *name, int limit, const QString ProfileFormValues::*field)
{
    auto *box = new QLineEdit(this);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(limit);
    if (field) {
        auto target = const_cast<QString ProfileFormValues::*>(field);
        connect(box, &QLineEdit::textEdited, this, [this, target](const QString &text) {
            m_wizard.edit().*target = text;
            afterChange();
        });
    }
    return box;
}

QLineEdit *frmPVProfileWiz::digitsEdit(const char *name, int limit, QString ProfileFormValues::*field)
{
    QLineEdit *box = lineEdit(name, limit, field);
    // The pattern accepts only digits and also accepts an empty box, so a page's check can still
    // catch a missing number.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), box));
    // Boxes for more than three digits get a wider field (110 pixels); shorter ones get 60.
    box->setMaximumWidth(limit > 3 ? 110 : 60);
    return box;
}

QSpinBox *frmPVProfileWiz::stepBox(const char *name, int min, int max, int step, QString ProfileFormValues::*field)
{
    auto *box = new QSpinBox(this);
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    box->setSingleStep(step);
    box->setMaximumWidth(110);
    // Typing and stepping both reach the set; an emptied box stays empty so
    // the page's check can ask for a number.
    connect(box, &QSpinBox::textChanged, this, [this, field](const QString &text) {
        if (m_refreshing)
            return;
        m_wizard.edit().*field = text;
        afterChange();
    });
    return box;
}

QWidget *frmPVProfileWiz::buildPage(int page)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("picPage_%1").arg(page - 1));
    auto *grid = new QGridLayout(panel);
    // A control's handler: nothing while the view sets the control itself,
    // and a failure of the stores it reaches is told.
    const auto link = [this](auto *control, auto signal, auto apply) {
        connect(control, signal, this, trapped(control->objectName(), [this, apply](auto value) {
                    if (m_refreshing)
                        return;
                    apply(value);
                    afterChange();
                }));
    };
    switch (page) {
    case 1:
        grid->addWidget(label(m_wizard.introduction(), panel, "lblIntroduction"), 0, 0);
        break;
    case 2:
        m_nameLabel = label({}, panel, "lblDesc_1");
        grid->addWidget(m_nameLabel, 0, 0);
        m_name = lineEdit("txtPVProfile", 100, &ProfileFormValues::txtPVProfile);
        grid->addWidget(m_name, 1, 0);
        m_existingName = label({}, panel, "lblExistingMDOName");
        grid->addWidget(m_existingName, 2, 0);
        grid->addWidget(label(QStringLiteral("Optional: You can include a short description."), panel), 3, 0);
        m_description = new QPlainTextEdit(panel);
        m_description->setObjectName(QStringLiteral("txtMEDescription"));
        // Unlike the other fields, the description does not call afterChange, so typing in it
        // redraws nothing else. textChanged also fires on setPlainText, hence the m_refreshing
        // check.
        connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
            if (m_refreshing)
                return;
            m_wizard.edit().txtMEDescription = m_description->toPlainText();
        });
        grid->addWidget(m_description, 4, 0);
        break;
    case 3:
        grid->addWidget(label(QStringLiteral("Please enter the email address of the sender: (e.g. someone@example.com)"),
                              panel),
                        0, 0, 1, 2);
        m_from = lineEdit("txtFromField", 50, &ProfileFormValues::txtFromField);
        grid->addWidget(m_from, 1, 0, 1, 2);
        grid->addWidget(label(QStringLiteral("Fill in these optional addresses if you wish to use them."), panel), 2,
                        0, 1, 2);
        m_replyTo = lineEdit("txtReplyTo", 50, &ProfileFormValues::txtReplyTo);
        m_errorsTo = lineEdit("txtErrorsTo", 50, &ProfileFormValues::txtErrorsTo);
        m_xurl = lineEdit("txtXURL", 200, &ProfileFormValues::txtXURL);
        grid->addWidget(label(QStringLiteral("Reply To:"), panel), 3, 0);
        grid->addWidget(m_replyTo, 3, 1);
        grid->addWidget(label(QStringLiteral("Errors To:"), panel), 4, 0);
        grid->addWidget(m_errorsTo, 4, 1);
        grid->addWidget(label(QStringLiteral("X-URL:"), panel), 5, 0);
        grid->addWidget(m_xurl, 5, 1);
        grid->setRowStretch(6, 1);
        break;
    case 4:
        m_everyone = new QRadioButton(QStringLiteral("Send to &everyone on the list"), panel);
        m_everyone->setObjectName(QStringLiteral("optSendEveryone"));
        m_filtered = new QRadioButton(QStringLiteral("Send to the list using the following fil&ter"), panel);
        m_filtered->setObjectName(QStringLiteral("optSendFiltered"));
        // Only the Filtered button is linked. When Everyone is picked, the exclusive pair unchecks
        // Filtered, and toggled(false) reaches setSendFiltered.
        link(m_filtered, &QRadioButton::toggled, [this](bool on) { m_wizard.setSendFiltered(on); });
        m_filter = new QPushButton(QStringLiteral("&Specify Filter.."), panel);
        m_filter->setObjectName(QStringLiteral("cmdSSApplyFilter"));
        // refresh follows unconditionally, because specifying a filter can change what the page's
        // controls enable.
        connect(m_filter, &QPushButton::clicked, this, trapped(QStringLiteral("cmdSSApplyFilter_Click"), [this] {
                    m_wizard.specifyFilter();
                    refresh();
                }));
        m_list = new QComboBox(panel);
        m_list->setObjectName(QStringLiteral("cmbAddrList"));
        // clear and addItems in refresh also emit currentTextChanged; the link ignores those while
        // m_refreshing is set.
        link(m_list, &QComboBox::currentTextChanged, [this](const QString &list) { m_wizard.setListName(list); });
        m_fixedList = label({}, panel, "lblCurAddrList");
        grid->addWidget(m_everyone, 0, 0, 1, 2);
        grid->addWidget(m_filtered, 1, 0, 1, 2);
        grid->addWidget(m_filter, 2, 0);
        grid->addWidget(buddyLabel(QStringLiteral("... using data fields from this mailing &list"), m_list, panel), 3,
                        0, 1, 2);
        grid->addWidget(m_list, 4, 0, 1, 2);
        grid->addWidget(m_fixedList, 5, 0, 1, 2);
        grid->addWidget(label(QStringLiteral("You can also use this condition with other mailing lists, as long as "
                                             "they contain all the data fields used by this condition."),
                              panel),
                        6, 0, 1, 2);
        grid->setRowStretch(7, 1);
        break;
    case 5:
        m_sentFlagCheck = new QCheckBox(
            QStringLiteral("&Use the following text to mark the sent flag when a message is sent"), panel);
        m_sentFlagCheck->setObjectName(QStringLiteral("chkSentFlag"));
        link(m_sentFlagCheck, &QCheckBox::toggled, [this](bool on) { m_wizard.edit().chkSentFlag = on; });
        // The sent-flag text has no bound field. It goes through setSentFlag instead of a plain
        // write.
        m_sentFlag = lineEdit("txtSentFlag", 50);
        m_sentFlag->setToolTip(QStringLiteral("Supply text to use as a 'sent' marker "));
        connect(m_sentFlag, &QLineEdit::textEdited, this, [this](const QString &text) {
            m_wizard.setSentFlag(text);
            afterChange();
        });
        m_toAll = new QRadioButton(QStringLiteral("Send to &all addresses on the list"), panel);
        m_toAll->setObjectName(QStringLiteral("optBlockSendToAll"));
        m_toN = new QRadioButton(QStringLiteral("Send to the fi&rst"), panel);
        m_toN->setObjectName(QStringLiteral("optBlockSendToN"));
        // As with Filtered, picking All unchecks To-N, and setBlockSendToN receives false.
        link(m_toN, &QRadioButton::toggled, [this](bool on) { m_wizard.setBlockSendToN(on); });
        // Twelve digits at most for the block count, so the box takes the wider width.
        m_blockNumber = digitsEdit("txtBlockSendNumber", 12, &ProfileFormValues::txtBlockSendNumber);
        m_blockNumber->setToolTip(QStringLiteral("Number of unsent addresses to process at this time"));
        focusFieldOnChoice(m_toN, m_blockNumber);
        m_notFlagged = new QCheckBox(QStringLiteral("which are n&ot marked as 'sent' with this text:"), panel);
        m_notFlagged->setObjectName(QStringLiteral("chkWhoAreNotFlagged"));
        link(m_notFlagged, &QCheckBox::toggled, [this](bool on) { m_wizard.edit().chkWhoAreNotFlagged = on; });
        m_flagToCheck = lineEdit("txtSentFlagToCheck", 50, &ProfileFormValues::txtSentFlagToCheck);
        grid->addWidget(m_sentFlagCheck, 0, 0, 1, 3);
        grid->addWidget(m_sentFlag, 1, 0, 1, 3);
        grid->addWidget(m_toAll, 2, 0, 1, 3);
        grid->addWidget(m_toN, 3, 0);
        grid->addWidget(m_blockNumber, 3, 1);
        grid->addWidget(label(QStringLiteral("addresses on the list"), panel), 3, 2);
        grid->addWidget(m_notFlagged, 4, 0, 1, 3);
        grid->addWidget(m_flagToCheck, 5, 0, 1, 3);
        grid->setRowStretch(6, 1);
        break;
    case 6:
        grid->addWidget(label(QStringLiteral("You can send mail in blocks at regular time intervals to prevent "
                                             "overloading your Internet Service Provider's Mail (SMTP) Server."),
                              panel, "Label21"),
                        0, 0, 1, 4);
        m_timedBlocks = new QCheckBox(QStringLiteral("Send in b&locks of"), panel);
        m_timedBlocks->setObjectName(QStringLiteral("chkSSTimedBlocks"));
        link(m_timedBlocks, &QCheckBox::toggled, [this](bool on) { m_wizard.setTimedBlocks(on); });
        // Any block from one message up is typed as it stands; the arrows step by 25.
        m_blockSize = stepBox("txtTimedBlockSize", 1, 5000, 25, &ProfileFormValues::txtTimedBlockSize);
        // Five digits hold every pause a set can store (up to 32767 minutes).
        m_timeIncr = digitsEdit("txtTimeIncr", 5, &ProfileFormValues::txtTimeIncr);
        m_insertDelay = new QCheckBox(QStringLiteral("Insert a &delay of"), panel);
        m_insertDelay->setObjectName(QStringLiteral("chkSSInsertDelay"));
        link(m_insertDelay, &QCheckBox::toggled, [this](bool on) { m_wizard.setInsertDelay(on); });
        m_msgDelay = stepBox("txtMsgDelay", 0, 100, 1, &ProfileFormValues::txtMsgDelay);
        m_noDelays = new QCheckBox(QStringLiteral("Send with no &time delays "), panel);
        m_noDelays->setObjectName(QStringLiteral("optTimedBlockAll"));
        link(m_noDelays, &QCheckBox::toggled, [this](bool on) { m_wizard.setTimedBlockAll(on); });
        grid->addWidget(m_timedBlocks, 1, 0);
        grid->addWidget(m_blockSize, 1, 1);
        grid->addWidget(label(QStringLiteral("then wait"), panel), 1, 2);
        grid->addWidget(m_timeIncr, 1, 3);
        grid->addWidget(label(QStringLiteral("minute"), panel), 1, 4);
        grid->addWidget(m_insertDelay, 2, 0);
        grid->addWidget(m_msgDelay, 2, 1);
        grid->addWidget(label(QStringLiteral("tenths of a second between each  message"), panel), 2, 2, 1, 3);
        grid->addWidget(m_noDelays, 3, 0, 1, 5);
        grid->setRowStretch(4, 1);
        break;
    case 7:
        m_server = lineEdit("txtSMTPServer", 200, &ProfileFormValues::txtSMTPServer);
        grid->addWidget(buddyLabel(QStringLiteral("If you are using a different mail server than the program default "
                                                  "(Tools | Options on the main menu), enter the new &server name "
                                                  "here (e.g. mail.example.com).  If the server name is left blank, "
                                                  "Plenvox will use the default server."),
                                   m_server, panel, "Label19"),
                        0, 0);
        grid->addWidget(m_server, 1, 0);
        grid->setRowStretch(2, 1);
        break;
    default:
        break;
    }
    if (page == 1 || page == 2)
        grid->setRowStretch(page == 1 ? 1 : 5, page == 1 ? 1 : 0);
    return panel;
}

void frmPVProfileWiz::refresh()
{
    // While this flag is set, control handlers return early, so redrawing never writes back into
    // the controller or starts another refresh.
    m_refreshing = true;
    const ProfileWizardController &w = m_wizard;
    const ProfileFormValues &v = w.values();
    setWindowTitle(w.caption());
    m_pages->setCurrentIndex(w.currentPage() - 1);
    m_nameLabel->setText(w.nameLabel());
    m_name->setVisible(w.nameBoxShown());
    m_name->setEnabled(w.nameBoxEnabled());
    m_existingName->setVisible(!w.nameBoxShown());
    m_existingName->setText(w.existingName());
    // Text is replaced only when it differs, so the cursor and selection in the box being typed in
    // are kept.
    setTextIfChanged(m_name, v.txtPVProfile);
    if (m_description->toPlainText() != v.txtMEDescription)
        m_description->setPlainText(v.txtMEDescription);
    setTextIfChanged(m_from, v.txtFromField);
    setTextIfChanged(m_replyTo, v.txtReplyTo);
    setTextIfChanged(m_errorsTo, v.txtErrorsTo);
    setTextIfChanged(m_xurl, v.txtXURL);
    (v.optSendFiltered ? m_filtered : m_everyone)->setChecked(true);
    m_filter->setEnabled(w.filterControlsEnabled());
    // The combo's items are replaced whenever their count differs from the controller's list. The
    // current text is set on every refresh.
    if (m_list->count() != w.listNames().size()) {
        m_list->clear();
        m_list->addItems(w.listNames());
    }
    m_list->setCurrentText(w.listName());
    m_list->setVisible(!w.listFixed());
    m_list->setEnabled(w.filterControlsEnabled() && !w.listFixed());
    m_fixedList->setVisible(w.listFixed());
    m_fixedList->setEnabled(w.filterControlsEnabled());
    m_fixedList->setText(w.fixedListName());
    m_sentFlagCheck->setChecked(v.chkSentFlag);
    setTextIfChanged(m_sentFlag, v.txtSentFlag);
    (v.optBlockSendToN ? m_toN : m_toAll)->setChecked(true);
    setTextIfChanged(m_blockNumber, v.txtBlockSendNumber);
    m_notFlagged->setChecked(v.chkWhoAreNotFlagged);
    setTextIfChanged(m_flagToCheck, v.txtSentFlagToCheck);
    // The block count, the not-flagged box and its text are enabled or disabled together by one
    // controller rule.
    for (QWidget *unsent : {static_cast<QWidget *>(m_blockNumber), static_cast<QWidget *>(m_notFlagged),
                            static_cast<QWidget *>(m_flagToCheck)})
        unsent->setEnabled(w.unsentControlsEnabled());
    m_timedBlocks->setChecked(v.chkSSTimedBlocks);
    // showNumber may write a clamped value back into the set (see below).
    showNumber(m_blockSize, &ProfileFormValues::txtTimedBlockSize);
    setTextIfChanged(m_timeIncr, v.txtTimeIncr);
    m_insertDelay->setChecked(v.chkSSInsertDelay);
    showNumber(m_msgDelay, &ProfileFormValues::txtMsgDelay);
    m_noDelays->setChecked(w.timedBlockAll());
    setTextIfChanged(m_server, v.txtSMTPServer);
    m_buttons[ProfileWizardController::Back]->setEnabled(w.backEnabled());
    m_buttons[ProfileWizardController::Next]->setEnabled(w.nextEnabled());
    m_buttons[ProfileWizardController::Finish]->setEnabled(w.finishEnabled());
    // On the last page Finish becomes the default button, and Next elsewhere, so Enter advances or
    // finishes.
    const bool last = w.currentPage() == ProfileWizardController::PageCount;
    m_buttons[ProfileWizardController::Finish]->setDefault(last);
    m_buttons[ProfileWizardController::Next]->setDefault(!last);
    m_refreshing = false;
}

// A stored number outside the box's range shows brought into it, and the
// set takes what the box shows, so what is stored is what the user saw.
void frmPVProfileWiz::showNumber(QSpinBox *box, QString ProfileFormValues::*field)
{
    // value is a reference into the editable set, so the assignment at the end changes what is
    // stored.
    QString &value = m_wizard.edit().*field;
    // Nothing is done when the box already shows the stored text.
    if (box->text() == value)
        return;
    // An empty stored value leaves the box empty instead of showing a number.
    if (value.isEmpty()) {
        box->clear();
        return;
    }
    // Example: "9000" in the block-size box (range 1 to 5000) becomes 5000, and the set then
    // stores "5000". setValue emits textChanged, but refresh has the flag set, so the stepBox
    // handler ignores it.
    box->setValue(value.toInt());
    value = box->text();
}

void frmPVProfileWiz::afterChange()
{
    // Handlers for user edits call this after writing. A call made while refresh is running is
    // skipped so refresh cannot recurse.
    if (!m_refreshing)
        refresh();
}

void frmPVProfileWiz::focusRequested()
{
    // The request holds a control's object name; an empty name means no control asked for the
    // focus.
    const QString name = m_wizard.focusRequest();
    if (name.isEmpty())
        return;
    // A hidden control (for example the name box when the existing name is shown) is left alone.
    if (auto *target = findChild<QWidget *>(name); target && target->isVisible())
        target->setFocus();
}

void frmPVProfileWiz::button(int index)
{
    // The page is noted before the button runs, so a page change can be detected afterwards.
    const int page = m_wizard.currentPage();
    m_wizard.HandleWizardButton(index);
    if (m_wizard.closed()) {
        // A close through Finish ends the dialog as accepted; a close through any other button
        // ends it as rejected.
        done(index == ProfileWizardController::Finish ? Accepted : Rejected);
        return;
    }
    refresh();
    // Only a move to another step resets the focus. A focus request from the controller then takes
    // precedence.
    if (m_wizard.currentPage() != page)
        focusStep();
    focusRequested();
}

// A step opens on its first field; the last one on Finish.
void frmPVProfileWiz::focusStep()
{
    // The last page is the final step, so Finish takes the focus. Other steps focus their first
    // field, or Next when there is none.
    if (m_wizard.currentPage() == ProfileWizardController::PageCount)
        m_buttons[ProfileWizardController::Finish]->setFocus(Qt::TabFocusReason);
    else
        focusFirstField(m_pages->currentWidget(), m_buttons[ProfileWizardController::Next]);
}

void frmPVProfileWiz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The controller is activated before the first redraw, so the redraw and the opening focus
    // reflect its state.
    m_wizard.activate();
    refresh();
    focusStep();
}

void frmPVProfileWiz::closeEvent(QCloseEvent *event)
{
    // The controller may refuse to close; then the event is ignored and the wizard stays open.
    if (m_wizard.queryClose()) {
        m_wizard.ForceUnload();
        event->accept();
    } else {
        event->ignore();
    }
}

void frmPVProfileWiz::reject()
{
    // Escape goes through close, so queryClose is asked here as well. QDialog::reject runs only
    // once the controller reports itself closed.
    close();
    if (m_wizard.closed())
        QDialog::reject();
}

bool frmPVProfileWiz::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_name && event->type() == QEvent::FocusOut) {
        // Checked once the focus has settled, so a click on Exit is seen.
        QTimer::singleShot(0, this, [this] {
            // The dialog may have closed before this deferred call runs.
            if (!isVisible())
                return;
            // The controller is told whether Exit now holds the focus. If it then leaves a focus
            // request, the focus goes back to the name box.
            m_wizard.leaveNameBox(QApplication::focusWidget() == m_buttons[ProfileWizardController::Exit]);
            if (!m_wizard.focusRequest().isEmpty())
                m_name->setFocus();
        });
    }
    return QDialog::eventFilter(watched, event);
}

void frmPVProfileWiz::keyPressEvent(QKeyEvent *event)
{
    // F1 on its own runs Help, as a click on that button would. F1 with modifiers falls through to
    // the dialog.
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        button(ProfileWizardController::Help);
        return;
    }
    QDialog::keyPressEvent(event);
}

void ProfileWizardWindows::run(ProfileWizardController &wizard)
{
    // The program ends as the main window's close box ends it, once this window
    // is gone: from the application's loop, so the settings are written and
    // the locks let go in order.
    wizard.endProgram = [&wizard] {
        // The wizard is captured by reference, and it outlives the window because run's caller
        // owns it.
        wizard.ForceUnload();
        QMetaObject::invokeMethod(
            qApp, [] { QApplication::closeAllWindows(); }, Qt::QueuedConnection);
    };
    // The window lives on the stack; exec blocks until it closes. ShowModalWindow gets an empty
    // PromptAnswer because this window returns no answer.
    frmPVProfileWiz window(wizard, m_parent);
    ShowModalWindow(QLatin1String(FormNames::PVProfileWiz), wizard.caption(), [&window] {
        window.exec();
        return PromptAnswer{};
    });
}

void ProfileWizardWindows::newSet()
{
    ProfileWizardController wizard;
    // NewSet is set before load, so the load already sees the wizard as creating a set.
    wizard.NewSet = true;
    wizard.load();
    wizard.NewProfile();
    run(wizard);
}

bool ProfileWizardWindows::editSet(const QString &name, int page)
{
    ProfileWizardController wizard;
    wizard.load();
    // On a failed load, the controller is unloaded and false is returned without opening the
    // wizard.
    if (!wizard.LoadProfile(name)) {
        wizard.ForceUnload();
        return false;
    }
    // A page of 0 or less keeps the wizard on the page its load left it on.
    if (page > 0)
        wizard.GoToPage(page);
    run(wizard);
    return true;
}

// The start-up check calls NewProfile and then showModal; each opening makes
// its own wizard, so showModal starts the new set.
void ProfileWizardWindows::NewProfile()
{}

void ProfileWizardWindows::showModal()
{
    ProfileWizardController wizard;
    // The default-profile flag is handed to this wizard and then cleared, so it applies to one
    // opening only.
    wizard.gbDefProfile = gbDefProfile;
    gbDefProfile = false;
    wizard.load();
    wizard.NewProfile();
    run(wizard);
}
