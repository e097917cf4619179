#include "messages/frmmessageedit.h"

#include "messages/frmmessagefindreplace.h"
#include "messages/messagedesk.h"
#include "messages/greetingmanager.h"
#include "messages/messagepreview.h"
#include "messages/spellcheck.h"

#include "editor/ctlquillpad.h"
#include "platform/ui/firstfield.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "shell/mainwindowsettings.h"
#include "shell/mdimain.h"
#include "shell/programstate.h"
#include "shell/settingsfile.h"
#include "shell/statusbar.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <limits>

namespace {

// Twips to pixels, at 15 twips to the pixel.
int px(int twips)
{
    return twips / 15;
}

QRect twipsRect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

constexpr int kMinWidth = 9975;
// Our fonts are wider than the original's: the boxes and choosers sit a
// little further right than their design places, so no label is cut.
constexpr int kBoxLeft = 2130;
constexpr int kBoxWidth = 3390;
constexpr int kChooserLeft = 8100;
constexpr int kChooserWidth = 1780;
constexpr int kRightMargin = 60;
constexpr int kEditorTop = 1980;
constexpr int kButtonRow = 405;
constexpr int kMinHeight = 5595;

// Each further window opens this far down and right of the one before.
constexpr int kStagger = 24;

void colourDisplay(QLabel *label, bool active, bool enabled)
{
    label->setEnabled(enabled);
    label->setBackgroundRole(active ? QPalette::ToolTipBase : QPalette::Button);
}

} // namespace

frmMessageEdit::frmMessageEdit(MessageDesk &desk)
    : DocumentWindow(QLatin1String(FormNames::Message))
    , m_desk(desk)
{
    buildControls();
    Forms::setTag(this, QStringLiteral("False"));
    setWindowIcon(desk.frame().windowIcon());
    if (programState().mailingWizardOpen && desk.showWizard)
        desk.showWizard(false);
    m_key = desk.frame().messageWindows().add(this);
    // A normal window is never smaller than its boxes and its editor need;
    // arranging the windows keeps to it too.
    setMinimumSize(QSize(px(kMinWidth), px(kMinHeight)).expandedTo(minimumSizeHint()));
    connect(this, &DocumentWindow::unloaded, this, &frmMessageEdit::leave);
}

frmMessageEdit::~frmMessageEdit() = default;

void frmMessageEdit::buildEditorPanes()
{
    // Keys typed meanwhile wait for the window, which has no focus yet.
    constexpr auto holdingInput = QEventLoop::ExcludeUserInputEvents;
    m_quillpad->setMessageType(2);
    m_quillpad->setMessageView(1);
    QCoreApplication::processEvents(holdingInput);
    m_quillpad->setMessageView(0);
    QCoreApplication::processEvents(holdingInput);
    m_quillpad->setMessageType(0);
    QCoreApplication::processEvents(holdingInput);
}

void frmMessageEdit::buildControls()
{
    m_picMain = new QWidget;
    m_picMain->setObjectName(QStringLiteral("picMain"));
    // The controls follow the panel's own size, which the frame sets after
    // the window's.
    m_picMain->installEventFilter(this);
    setWidget(m_picMain);

    m_picSideBar = new QWidget(m_picMain);
    m_picSideBar->setObjectName(QStringLiteral("picSideBar"));
    m_picSideBar->setAutoFillBackground(true);
    m_picSideBar->setBackgroundRole(QPalette::Dark);
    struct SideButton
    {
        const char *name, *icon, *tip;
        int top;
        void (frmMessageEdit::*member)();
    };
    const SideButton sideButtons[] = {
        {"cmdGreetingMgr", "user-identity", "Add a message salutation or address.", 60,
         &frmMessageEdit::ShowMessageGreetingManager},
        {"cmdAttachFile", "mail-attachment", "Add file attachment to mail message.", 735,
         &frmMessageEdit::AttachFileToMessage},
        {"cmdSpellCheck", "tools-check-spelling", "Check the spelling in your message", 1410,
         &frmMessageEdit::SpellCheckMailMessage},
        {"cmdPreview", "document-preview", "Preview how the message will look to your recipients", 2070,
         &frmMessageEdit::MessagePreview},
    };
    for (const SideButton &spec : sideButtons) {
        auto *button = new QToolButton(m_picSideBar);
        button->setObjectName(QLatin1String(spec.name));
        button->setIcon(QIcon::fromTheme(QLatin1String(spec.icon)));
        button->setIconSize(QSize(24, 24));
        button->setToolTip(QLatin1String(spec.tip));
        button->setGeometry(twipsRect(45, spec.top, 540, 525));
        connect(button, &QToolButton::clicked, this, spec.member);
    }

    // The Alt-letters keep clear of the main window's menus, which share
    // the window's keys.
    const char *labels[] = {"Fr&om:", "To:", "&Subject:", "Atta&chments:", "Greeting:"};
    const int labelTops[] = {225, 592, 959, 1326, 1695};
    const int labelWidths[] = {600, 225, 600, 1050, 660};
    QLabel *boxLabels[5] = {};
    for (int i = 0; i < 5; ++i) {
        auto *label = new QLabel(QLatin1String(labels[i]), m_picMain);
        label->setObjectName(QStringLiteral("lblDesc"));
        label->setGeometry(twipsRect(870, labelTops[i], labelWidths[i] + 400, 255));
        boxLabels[i] = label;
    }
    auto box = [this](const char *name, const char *tip, int top, int maxLength) {
        auto *edit = new QLineEdit(m_picMain);
        edit->setObjectName(QLatin1String(name));
        edit->setToolTip(QLatin1String(tip));
        edit->setMaxLength(maxLength);
        edit->setGeometry(twipsRect(kBoxLeft, top, kBoxWidth, 285));
        edit->installEventFilter(this);
        return edit;
    };
    auto display = [this](const char *name, const char *tip, int top) {
        auto *label = new QLabel(m_picMain);
        label->setObjectName(QLatin1String(name));
        label->setToolTip(QLatin1String(tip));
        // What the user typed and the merge tags show as they are, never as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(true);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setGeometry(twipsRect(kBoxLeft, top, kBoxWidth, 285));
        return label;
    };
    m_txtFrom =
        box("txtFrom", "Enter the Name of the person or company this message is from **No Email Addresses**", 150, 255);
    m_lblToAddressDisplay =
        display("lblToAddressDisplay", "Message \"To:\" address, modifiable from the Greeting Manager.", 513);
    m_txSubject = box("txSubject", "Subject of mail message.", 876, 255);
    // The attachment list is written by the program and holds any number of files.
    m_txAttachFile = box("txAttachFile", "File attachment for mail message.", 1239, std::numeric_limits<int>::max());
    m_txAttachFile->setReadOnly(true);
    m_lblGreetingDisplay =
        display("lblGreetingDisplay", "Message greeting, if any, modifiable from the Greeting Manager.", 1605);
    boxLabels[0]->setBuddy(m_txtFrom);
    boxLabels[2]->setBuddy(m_txSubject);
    boxLabels[3]->setBuddy(m_txAttachFile);

    const char *chooserLabels[] = {"&Use fields from this list:", "Select fiel&d:", "&Insert field into the:"};
    const int chooserTops[] = {225, 592, 959};
    const int chooserWidths[] = {2100, 1410, 1920};
    QLabel *chooserLabelWidgets[3] = {};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QLatin1String(chooserLabels[i]), m_picMain);
        label->setObjectName(QStringLiteral("lblDesc"));
        label->setGeometry(twipsRect(5640, chooserTops[i], chooserWidths[i] + 500, 255));
        m_rightColumn.append({label, label->x()});
        chooserLabelWidgets[i] = label;
    }
    auto chooser = [this](const char *name, const char *tip, int top) {
        auto *combo = new QComboBox(m_picMain);
        combo->setObjectName(QLatin1String(name));
        combo->setToolTip(QLatin1String(tip));
        combo->setGeometry(twipsRect(kChooserLeft, top, kChooserWidth, 345));
        m_rightColumn.append({combo, combo->x()});
        return combo;
    };
    m_cboMergeFieldDB =
        chooser("cboMergeFieldDB",
                "Select a mailing list that will provide values for Mail Merge or the Greeting Manager.", 120);
    m_cboMergeFields = chooser("cboMergeFields", "Select a mailing list field to use in Mail Merge.", 480);
    m_cmbPickInsert = chooser("cmbPickInsert", "Select the location for the merge field.", 840);
    m_cmbPickInsert->addItems(MessageWindowController::insertPlaces());
    chooserLabelWidgets[0]->setBuddy(m_cboMergeFieldDB);
    chooserLabelWidgets[1]->setBuddy(m_cboMergeFields);
    chooserLabelWidgets[2]->setBuddy(m_cmbPickInsert);
    auto *insert = new QPushButton(QStringLiteral("Inse&rt Field"), m_picMain);
    insert->setObjectName(QStringLiteral("cmdInsertMergeField"));
    insert->setToolTip(QStringLiteral(
        "Use Mail Merge.  Insert the mailing list field into this message at the current cursor location."));
    insert->setGeometry(twipsRect(kChooserLeft, 1200, 1410, 315));
    m_rightColumn.append({insert, insert->x()});
    m_boxes = {m_txtFrom, m_lblToAddressDisplay, m_txSubject, m_txAttachFile, m_lblGreetingDisplay};

    m_quillpad = new ctlQuillpad(m_picMain);
    m_quillpad->setObjectName(QStringLiteral("Quillpad"));
    connect(m_quillpad, &ctlQuillpad::statusText, this,
            [this](const QString &text) { m_desk.frame().staMain()->setPanelText(1, text); });
    // The editor keeps a height of its own: the panel stays high enough for
    // it to end above the Help and Close buttons.
    m_picMain->setMinimumHeight(px(kEditorTop + kButtonRow) + m_quillpad->minimumHeight());
    // The editor's panes make focus widgets of their own as they load: any
    // focus inside the control counts as the message body.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_quillpad->isAncestorOf(now))
            m_controller->focusEntered(MessageWindowController::MessageBody);
    });

    m_cmdExit = new QPushButton(QStringLiteral("Close"), m_picMain);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->resize(px(990), px(315));
    m_cmdPVHelp = new QPushButton(QStringLiteral("Help"), m_picMain);
    m_cmdPVHelp->setObjectName(QStringLiteral("cmdPVHelp"));
    m_cmdPVHelp->resize(px(990), px(315));
    setTabOrder(m_txtFrom, m_txSubject);
    setTabOrder(m_txSubject, m_txAttachFile);
    // Tab goes as the window reads: Help at the left, then Close.
    setTabOrder(m_cmdPVHelp, m_cmdExit);

    m_controller = new MessageWindowController(
        *m_quillpad,
        MessageWindowLinks{.saveQuestion = [this](bool reopen) { return m_desk.OpenSaveDelete(0, reopen, this); },
                           .messageChanged =
                               [this](const QString &name) {
                                   if (m_desk.messageChanged)
                                       m_desk.messageChanged(name);
                               }},
        this);
    connect(m_controller, &MessageWindowController::changed, this, &frmMessageEdit::refresh);
    connect(m_controller, &MessageWindowController::focusRequested, this, &frmMessageEdit::setFocusTo);
    connect(m_controller, &MessageWindowController::discardRequested, this, &frmMessageEdit::discard,
            Qt::QueuedConnection);

    connect(m_txtFrom, &QLineEdit::textEdited, this, [this] { pullTextBoxes(); });
    connect(m_txSubject, &QLineEdit::textEdited, this, [this] { pullTextBoxes(); });
    connect(m_txtFrom, &QLineEdit::selectionChanged, this, [this] { pullTextBoxes(); });
    connect(m_txSubject, &QLineEdit::selectionChanged, this, [this] { pullTextBoxes(); });
    connect(m_txtFrom, &QLineEdit::cursorPositionChanged, this, [this] { pullTextBoxes(); });
    connect(m_txSubject, &QLineEdit::cursorPositionChanged, this, [this] { pullTextBoxes(); });
    connect(m_cboMergeFieldDB, &QComboBox::activated, this,
            [this] { m_controller->chooseMergeList(m_cboMergeFieldDB->currentText()); });
    connect(m_cboMergeFields, &QComboBox::activated, this,
            [this] { m_controller->setMergeField(m_cboMergeFields->currentText()); });
    connect(m_cmbPickInsert, &QComboBox::activated, this, [this](int index) { m_controller->setInsertPlace(index); });
    connect(insert, &QPushButton::clicked, m_controller, &MessageWindowController::InsertMergeFieldIntoMessage);
    connect(m_cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(m_cmdPVHelp, &QPushButton::clicked, this, [this] { ShowHelp(QStringLiteral("95"), this); });
    m_cboMergeFieldDB->installEventFilter(this);
    refresh();
}

// Typing and selecting in the two boxes go to the controller.
void frmMessageEdit::pullTextBoxes()
{
    if (m_refreshing)
        return;
    auto pull = [](QLineEdit *edit, TextBoxState &state) {
        state.text = edit->text();
        if (edit->hasSelectedText()) {
            state.selStart = edit->selectionStart();
            state.selLength = int(edit->selectedText().size());
        } else {
            state.selStart = edit->cursorPosition();
            state.selLength = 0;
        }
    };
    pull(m_txtFrom, m_controller->txtFrom);
    pull(m_txSubject, m_controller->txSubject);
}

void frmMessageEdit::refresh()
{
    m_refreshing = true;
    const MessageWindowController &c = *m_controller;
    setWindowTitle(c.caption());
    Forms::setTag(this, c.tag());
    auto push = [](QLineEdit *edit, const TextBoxState &state) {
        if (edit->text() != state.text)
            edit->setText(state.text);
        if (state.selLength > 0)
            edit->setSelection(state.selStart, state.selLength);
        else
            edit->setCursorPosition(state.selStart);
    };
    push(m_txtFrom, c.txtFrom);
    push(m_txSubject, c.txSubject);
    m_txAttachFile->setText(c.txAttachFile());
    m_lblToAddressDisplay->setText(c.lblToAddressDisplay());
    m_lblGreetingDisplay->setText(c.lblGreetingDisplay());
    colourDisplay(m_lblToAddressDisplay, c.toDisplayActive(), c.toDisplayEnabled());
    colourDisplay(m_lblGreetingDisplay, c.greetingDisplayActive(), c.greetingDisplayEnabled());
    m_cboMergeFieldDB->clear();
    m_cboMergeFieldDB->addItems(c.mergeListItems());
    m_cboMergeFieldDB->setCurrentText(c.mergeList());
    m_cboMergeFields->clear();
    m_cboMergeFields->addItems(c.mergeFieldItems());
    m_cboMergeFields->setCurrentIndex(int(c.mergeFieldItems().indexOf(c.mergeField())));
    m_cmbPickInsert->setCurrentIndex(c.insertPlace());
    m_refreshing = false;
}

void frmMessageEdit::setFocusTo(const QString &controlName)
{
    if (!isVisible())
        return;
    if (controlName == QLatin1String("Quillpad")) {
        m_quillpad->focusVisiblePane();
        return;
    }
    if (auto *control = m_picMain->findChild<QWidget *>(controlName))
        control->setFocus();
}

bool frmMessageEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_picMain && event->type() == QEvent::Resize) {
        if (!isMinimized())
            placeControls();
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_txtFrom)
            m_controller->focusEntered(MessageWindowController::FromField);
        else if (watched == m_txSubject)
            m_controller->focusEntered(MessageWindowController::SubjectField);
    } else if (event->type() == QEvent::FocusOut && watched == m_txtFrom &&
               static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason) {
        // Only a move inside the program leaves the box; another window
        // taking the focus does not.
        pullTextBoxes();
        if (m_controller->txtFrom_LostFocus())
            QMetaObject::invokeMethod(m_txtFrom, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    } else if (event->type() == QEvent::KeyPress && watched == m_txAttachFile) {
        // The box is read only: its keys move, select and copy, Tab moves on,
        // and Delete or Backspace removes the attachment at the cursor.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            m_controller->removeAttachmentAt(m_txAttachFile->hasSelectedText() ? m_txAttachFile->selectionStart()
                                                                               : m_txAttachFile->cursorPosition());
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == m_cboMergeFieldDB) {
        m_controller->UpdateMailingListMenu();
    }
    return DocumentWindow::eventFilter(watched, event);
}

void frmMessageEdit::placeControls()
{
    const int w = m_picMain->width();
    const int h = m_picMain->height();
    m_picSideBar->setGeometry(px(60), px(60), px(690), h - px(120) - px(kButtonRow));
    m_quillpad->setGeometry(px(870), px(kEditorTop), w - px(930), h - px(kEditorTop + 60) - px(kButtonRow));
    // Room beyond the design width goes to the boxes and displays, whose
    // texts run long; the list choosers keep to the right edge.
    const int extra = qMax(0, w - px(kChooserLeft + kChooserWidth + kRightMargin));
    for (QWidget *box : std::as_const(m_boxes))
        box->resize(px(kBoxWidth) + extra, box->height());
    for (const auto &[control, left] : std::as_const(m_rightColumn))
        control->move(left + extra, control->y());
    m_cmdExit->move(w - px(1170), h - px(345));
    m_cmdPVHelp->move(px(180), h - px(345));
}

void frmMessageEdit::takeOpeningPlace(const QSize &area, int others)
{
    if (isMinimized() || isMaximized())
        return;
    QSize size = readMessageWindowSize(settingsFile());
    // A first window uses most of the main window's area.
    if (size.isEmpty())
        size = area * 0.9;
    const int offset = kStagger * (others % 5);
    resize(size.boundedTo(area - QSize(offset, offset)).expandedTo(minimumSize()));
    move(offset, offset);
}

void frmMessageEdit::rememberSize()
{
    if (isMinimized() || isMaximized() || !isVisible())
        return;
    writeMessageWindowSize(settingsFile(), size());
}

bool frmMessageEdit::CreateNewMessage()
{
    return m_controller->CreateNewMessage();
}

// An opened message takes the keyboard in its first field, also while the
// chooser that opened it still holds the activation.
bool frmMessageEdit::OpenMessage(const QString &strMsgName, const QString &strListName)
{
    if (!m_controller->OpenMessage(strMsgName, strListName))
        return false;
    focusFirstField(m_picMain, nullptr);
    return true;
}

bool frmMessageEdit::ListUsedInMailMergeForOpenMessage(const QString &strListName) const
{
    return m_controller->ListUsedInMailMergeForOpenMessage(strListName);
}

// A save by its shortcut or the toolbar, or a preview from the Message
// Tools menu, leaves the focus where it is: the From box is checked as
// leaving it would check it, so an address typed there is never stored as
// the sender's name.
bool frmMessageEdit::fromBoxPasses()
{
    pullTextBoxes();
    return !m_controller->txtFrom_LostFocus();
}

void frmMessageEdit::saveMeAs()
{
    if (fromBoxPasses())
        m_controller->saveMeAs();
}

void frmMessageEdit::saveInPlace()
{
    if (fromBoxPasses())
        m_controller->saveInPlace();
}

void frmMessageEdit::showFindReplace()
{
    frmMessageFindReplace::showFor(*m_quillpad, this);
}

void frmMessageEdit::SpellCheckMailMessage()
{
    ::SpellCheckMailMessage(*m_controller);
}

void frmMessageEdit::MessagePreview()
{
    if (!fromBoxPasses())
        return;
    if (!m_controller->saveInPlace() && !m_controller->isNewMessage())
        return;
    PreviewMessage(m_controller->messageName(), Caption(), m_controller->mergeList());
}

void frmMessageEdit::ShowMessageGreetingManager()
{
    ShowGreetingManager(*m_controller);
}

void frmMessageEdit::AttachFileToMessage()
{
    m_controller->AttachFileToMessage();
}

void frmMessageEdit::InsertFileIntoMessage()
{
    m_controller->InsertFileIntoMessage();
}

bool frmMessageEdit::QueryUnload()
{
    pullTextBoxes();
    return m_controller->QueryUnload();
}

void frmMessageEdit::keepTypedWork(const QString &reason)
{
    pullTextBoxes();
    m_controller->keepTypedWork(reason);
}

// A step failed: the window closes without any question.
void frmMessageEdit::discard()
{
    close();
}

// Leaves the main window's message windows by its own key, once.
void frmMessageEdit::leave()
{
    if (m_left)
        return;
    m_left = true;
    rememberSize();
    m_desk.frame().messageWindows().remove(m_key);
    // Words about this window's editor go with it.
    if (m_desk.frame().staMain()->panelText(1) == ctlQuillpad::BrowseModeStatus)
        m_desk.frame().staMain()->setPanelText(1, QString());
    m_controller->CloseMessage();
    if (programState().mailingWizardOpen && m_desk.showWizard)
        m_desk.showWizard(true);
    m_desk.frame().armRefresh();
}
