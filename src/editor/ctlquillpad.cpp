/*
 * Builds the message editor control and switches which of its three panes shows. The constructor
 * creates the panes, the top band and the toolbar, wires the HTML editor's signals, and then runs
 * Initialize. Three shorts, mnMessageType, mnMessageView and mnHTMLEditView, decide the pane
 * through CurrentVisibleView, and ShowCurrentView hides and shows the frames to match. WYSIWYG
 * accessors return nothing, and writes are dropped, until mbDocumentComplete is set on the first
 * DocumentComplete. Handler work runs through trap, so a VbError becomes a message box rather than
 * escaping.
 */
#include "editor/ctlquillpad.h"

#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

namespace {

// Minimum size in twips, turned into pixels by integer division: 5000 / 15 = 333 wide and 3135 /
// 15 = 209 high.
constexpr int kMinWidthTwips = 5000;
constexpr int kMinHeightTwips = 3135;
constexpr int kTwipsPerPixel = 15;

// Context-menu captions; the 20 entries line up index by index with kMenuCommands in the toolbar
// file, and the blank entries sit where that table holds 0.
const QStringList kMenuStrings = {
    "Undo",       "Redo",          "", "Add Row",        "Add Column",   "", "Merge Cells", "",
    "Delete Row", "Delete Column", "", "Bring To Front", "Send To Back", "", "Cut",         "Copy",
    "Paste",      "Delete",        "", "Select All"};

// Wraps child in a zero-margin widget so it can be hidden and shown as one unit; a null child
// gives an empty frame.
QWidget *frame(const QString &name, QWidget *child)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    return w;
}

// Turns the -2 "left out" marker into an empty optional; e.g. Find("x") with its defaults passes
// three empty optionals.
std::optional<int> present(int argument)
{
    return argument == -2 ? std::nullopt : std::optional<int>(argument);
}

} // namespace

// Order matters here: the layout must exist before buildTopBand, which adds to layout(), and
// buildToolbar must run before picHTML wraps Toolbar1.
ctlQuillpad::ctlQuillpad(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Quillpad"));
    setMinimumSize(kMinWidthTwips / kTwipsPerPixel, kMinHeightTwips / kTwipsPerPixel);
    HTMLEditor = new DHTMLEdit;
    HTMLEditor->setObjectName(QStringLiteral("HTMLEditor"));
    rtfPlainText = new QuillTextBox;
    rtfPlainText->setObjectName(QStringLiteral("rtfPlainText"));
    rtfSource = new QuillTextBox;
    rtfSource->setObjectName(QStringLiteral("rtfSource"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    buildTopBand();
    buildToolbar();
    picText = frame(QStringLiteral("picText"), rtfPlainText);
    picHTMLEdit = frame(QStringLiteral("picHTMLEdit"), HTMLEditor);
    picSourceEdit = frame(QStringLiteral("picSourceEdit"), rtfSource);
    // picHTML stacks the toolbar, then the WYSIWYG frame, then the source frame; the Show*View
    // methods hide one of the two lower frames.
    picHTML = frame(QStringLiteral("picHTML"), Toolbar1);
    picHTML->layout()->addWidget(picHTMLEdit);
    picHTML->layout()->addWidget(picSourceEdit);
    layout->addWidget(picText, 1);
    layout->addWidget(picHTML, 1);

    connect(HTMLEditor, &DHTMLEdit::DocumentComplete, this, &ctlQuillpad::HTMLEditor_DocumentComplete);
    connect(HTMLEditor, &DHTMLEdit::DisplayChanged, this, &ctlQuillpad::HTMLEditor_DisplayChanged);
    connect(HTMLEditor, &DHTMLEdit::ShowContextMenu, this, &ctlQuillpad::HTMLEditor_ShowContextMenu);
    connect(HTMLEditor, &DHTMLEdit::ContextMenuAction, this, &ctlQuillpad::HTMLEditor_ContextMenuAction);
    connect(HTMLEditor, &DHTMLEdit::typingRefused, this, &ctlQuillpad::HTMLEditor_TypingRefused);
    // Runs after the connects, so anything Initialize triggers in the editor already reaches the
    // handlers.
    Initialize();
}

// The combos are filled before their signals are connected, so the index change from addItems does
// not run the click handlers.
void ctlQuillpad::buildTopBand()
{
    lblDesc[0] = new QLabel(QStringLiteral("Send this message &as:"));
    lblDesc[0]->setObjectName(QStringLiteral("lblDesc_0"));
    lblDesc[1] = new QLabel(QStringLiteral("&View:"));
    lblDesc[1]->setObjectName(QStringLiteral("lblDesc_1"));
    ddMessageType = new QComboBox;
    ddMessageType->setObjectName(QStringLiteral("ddMessageType"));
    ddMessageType->addItems({"Plain Text", "HTML", "Both"});
    ddView = new QComboBox;
    ddView->setObjectName(QStringLiteral("ddView"));
    ddView->addItems({"Text", "HTML"});
    lblDesc[0]->setBuddy(ddMessageType);
    lblDesc[1]->setBuddy(ddView);
    auto *band = new QHBoxLayout;
    band->setContentsMargins(0, 2, 0, 2);
    band->addWidget(lblDesc[0]);
    band->addWidget(ddMessageType);
    band->addSpacing(12);
    band->addWidget(lblDesc[1]);
    band->addWidget(ddView);
    band->addStretch();
    // Relies on the constructor having installed a QVBoxLayout on this widget.
    static_cast<QVBoxLayout *>(layout())->addLayout(band);
    connect(ddMessageType, &QComboBox::currentIndexChanged, this, &ctlQuillpad::ddMessageType_Click);
    connect(ddView, &QComboBox::currentIndexChanged, this, &ctlQuillpad::ddView_Click);
}

// Only VbError is caught; the work stops at the throw, and the message function builds the box's
// text from that error.
void ctlQuillpad::trap(const std::function<void()> &work, const std::function<QString(const VbError &)> &message)
{
    try {
        work();
    } catch (const VbError &e) {
        MsgBox(message(e), vbOKOnly, {}, this);
    }
}

// Each step goes on after a failure of the one before, with a message.
void ctlQuillpad::Initialize()
{
    const auto step = [this](const std::function<void()> &run) {
        trap(run, [](const VbError &e) {
            return QStringLiteral("In Initialize...Resuming\n%1 %2").arg(e.number()).arg(e.description());
        });
    };
    // Repaints stay off while the steps run and come back on even when a step fails.
    setUpdatesEnabled(false);
    step([this] {
        msMenuStrings = kMenuStrings;
        // One state per menu string, all 0, so the two lists keep the same length that
        // HTMLEditor_ShowContextMenu relies on.
        mnMenuStates = QList<int>(kMenuStrings.size(), 0);
    });
    step([this] { HTMLEditor->SetContextMenu(msMenuStrings, mnMenuStates); });
    step([this] {
        HTMLEditor->setShowDetails(true);
        HTMLEditor->setShowBorders(true);
    });
    step([this] { HTMLEditor->setDocumentHTML(QString()); });
    step([this] {
        mnMessageType = 0;
        // The combos already sit at index 0, so these calls emit no change; ddMessageType_Click is
        // therefore called directly to set the view label's visibility and show the pane.
        ddMessageType->setCurrentIndex(0);
        mnMessageView = 0;
        ddView->setCurrentIndex(0);
        mnHTMLEditView = 0;
        ddMessageType_Click();
    });
    setUpdatesEnabled(true);
}

// On a failure the message is shown and an empty string is returned.
QString ctlQuillpad::GetPlainText()
{
    QString text;
    trap([this, &text] { text = HTMLEditor->bodyInnerText(); },
         [](const VbError &e) {
             return QStringLiteral("In GetPlain Text\n%1 -- %2").arg(e.number()).arg(e.description());
         });
    return text;
}

void ctlQuillpad::HTML_Cut()
{
    HTMLEditor->ExecCommand(DECMD_CUT);
}

void ctlQuillpad::HTML_Copy()
{
    HTMLEditor->ExecCommand(DECMD_COPY);
}

void ctlQuillpad::HTML_Paste()
{
    HTMLEditor->ExecCommand(DECMD_PASTE);
}

void ctlQuillpad::HTML_SelectAll()
{
    HTMLEditor->ExecCommand(DECMD_SELECTALL);
}

void ctlQuillpad::HTML_Delete()
{
    HTMLEditor->ExecCommand(DECMD_DELETE);
}

// mbDocumentComplete is set in HTMLEditor_DocumentComplete, so before the first load this yields
// an empty string.
QString ctlQuillpad::HTML_Content() const
{
    return mbDocumentComplete ? HTMLEditor->DocumentHTML() : QString();
}

std::optional<QString> ctlQuillpad::HTML_HeldContent() const
{
    if (!mbDocumentComplete)
        return std::nullopt;
    return HTMLEditor->heldDocumentHTML();
}

void ctlQuillpad::setHTML_Content(const QString &sContent)
{
    if (mbDocumentComplete)
        HTMLEditor->setDocumentHTML(sContent);
}

// Only a "None" or "Text" selection gives its text; any other type, such as a selected element,
// gives an empty string.
QString ctlQuillpad::HTML_Selected()
{
    if (!mbDocumentComplete)
        return {};
    const QString type = HTMLEditor->selectionType();
    if (type == QLatin1String("None") || type == QLatin1String("Text"))
        return HTMLEditor->selectionText();
    return {};
}

void ctlQuillpad::setHTML_Selected(const QString &sText)
{
    if (!mbDocumentComplete)
        return;
    const QString type = HTMLEditor->selectionType();
    if (type == QLatin1String("None") || type == QLatin1String("Text"))
        HTMLEditor->setSelectionText(sText);
}

// Shows a message instead of running find when the command's status is anything other than
// enabled.
QVariant ctlQuillpad::HTML_Find()
{
    if (HTMLEditor->QueryStatus(DECMD_FINDTEXT) == DECMDF_ENABLED)
        HTMLEditor->ExecCommand(DECMD_FINDTEXT, OLECMDEXECOPT_PROMPTUSER);
    else
        MsgBox(QStringLiteral("Unable to invoke find at this time."), vbOKOnly, QStringLiteral("Find Unavailable"),
               this);
    return {};
}

// The switch covers every enVisibleView value, so target is set whenever the WYSIWYG pane is not
// showing.
int ctlQuillpad::Find(const QString &sFind, int nStart, int nFinish, int nOptions)
{
    QuillTextBox *target = nullptr;
    switch (CurrentVisibleView()) {
    case v_Text:
        target = rtfPlainText;
        break;
    case v_Source:
        target = rtfSource;
        break;
    case v_HTML:
        return 0;
    }
    return target->Find(sFind, present(nStart), present(nFinish), present(nOptions));
}

int ctlQuillpad::SourceText_Find(const QString &sFind, int nStart, int nFinish, const QVariant &nOptions)
{
    // An empty or non-numeric nOptions converts to 0.
    return rtfSource->Find(sFind, nStart, nFinish, nOptions.toInt());
}

void ctlQuillpad::setMessageType(short nIndex)
{
    if (nIndex < 0 || nIndex > 2)
        return;
    // When the index changes, the combo's signal already runs ddMessageType_Click; the next two
    // lines also cover a value equal to the current index.
    ddMessageType->setCurrentIndex(nIndex);
    mnMessageType = nIndex;
    ShowCurrentView();
}

void ctlQuillpad::setMessageView(short nIndex)
{
    if (nIndex < 0 || nIndex > 1)
        return;
    ddView->setCurrentIndex(nIndex);
    mnMessageView = nIndex;
    ShowCurrentView();
}

// No combo stands for this value, so only the member changes and the pane is reshown.
void ctlQuillpad::setHTMLEditView(short nIndex)
{
    if (nIndex < 0 || nIndex > 1)
        return;
    mnHTMLEditView = nIndex;
    ShowCurrentView();
}

// Type 0 always shows text; type 2 with view 0 shows text; otherwise the edit view picks: e.g.
// type 1 with edit view 1 gives v_Source.
enVisibleView ctlQuillpad::CurrentVisibleView() const
{
    if (mnMessageType == 0 || (mnMessageType == 2 && mnMessageView == 0))
        return v_Text;
    return mnHTMLEditView == 0 ? v_HTML : v_Source;
}

void ctlQuillpad::ddMessageType_Click()
{
    mnMessageType = short(ddMessageType->currentIndex());
    lblDesc[1]->setVisible(mnMessageType == 2);
    ddView->setVisible(mnMessageType == 2);
    ShowCurrentView();
}

void ctlQuillpad::ddView_Click()
{
    // Repaints are held while the frames swap, so the user does not see both panes at once.
    setUpdatesEnabled(false);
    mnMessageView = short(ddView->currentIndex());
    ShowCurrentView();
    setUpdatesEnabled(true);
}

void ctlQuillpad::ShowCurrentView()
{
    switch (CurrentVisibleView()) {
    case v_Text:
        ShowTextView();
        break;
    case v_HTML:
        ShowHTMLView();
        break;
    case v_Source:
        ShowSourceView();
        break;
    }
}

void ctlQuillpad::ShowTextView()
{
    // Only the outer HTML frame is hidden; the inner frames keep their shown or hidden state for
    // the next HTML view.
    picHTML->hide();
    picText->show();
}

void ctlQuillpad::ShowHTMLView()
{
    picText->hide();
    picSourceEdit->hide();
    picHTML->show();
    picHTMLEdit->show();
    enableFormattingButtons(true);
}

void ctlQuillpad::ShowSourceView()
{
    picText->hide();
    picHTMLEdit->hide();
    picHTML->show();
    picSourceEdit->show();
    enableFormattingButtons(false);
}

void ctlQuillpad::enableFormattingButtons(bool enabled)
{
    // Stops at 30, so button 31, the view toggle, stays usable in the source view; separator slots
    // are null and skipped.
    for (int index = 1; index <= 30; ++index)
        if (m_buttons[index])
            m_buttons[index]->setEnabled(enabled);
}

QWidget *ctlQuillpad::visiblePane() const
{
    switch (CurrentVisibleView()) {
    case v_HTML:
        return HTMLEditor;
    case v_Source:
        return rtfSource;
    default:
        return rtfPlainText;
    }
}

void ctlQuillpad::focusVisiblePane()
{
    visiblePane()->setFocus(Qt::OtherFocusReason);
}

// Brings the hidden HTML copy into step with the visible one, then shows the
// other. The source coming back is one step of the design view's undo
// history: what was done before the switch can still be undone.
void ctlQuillpad::toggleView()
{
    // Going to source, the WYSIWYG HTML is copied in before the source frame shows; coming back,
    // the source is copied into the WYSIWYG pane after it shows again.
    const bool toSource = mnHTMLEditView == 0;
    if (toSource)
        rtfSource->setText(HTMLEditor->DocumentHTML());
    mnHTMLEditView = toSource ? 1 : 0;
    ShowCurrentView();
    if (!toSource)
        HTMLEditor->replaceDocumentHTML(rtfSource->Text());
    focusVisiblePane();
}
