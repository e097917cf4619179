// The toolbar of the HTML panes, its two lists, the context menu of the
// WYSIWYG pane, and the commands they run.
#include "editor/ctlquillpad.h"

#include "editor/frmaddtable.h"
#include "editor/frmloadtemplate.h"
#include "editor/frmselectimage.h"
#include "editor/mdlquillpad.h"
#include "platform/textcodec.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QToolBar>

#include <functional>
#include <utility>

namespace {

// Marker that OpenDocument replaces with the template directory in every loaded file.
constexpr auto kTemplateDirPlaceholder = ";;*pvTemplateDir*;;";
// Font-size list; the size number used with the editor is list index + 1, e.g. "14" at index 3 is
// size 4.
const QStringList kFontSizes = {"8", "10", "12", "14", "18", "24", "36"};

// A list that reports being dropped down.
class DropComboBox : public QComboBox
{
  public:
    // Run before the popup opens, so the dropped flag is set before the user's pick emits
    // currentIndexChanged.
    std::function<void()> onDropDown;
    void showPopup() override
    {
        if (onDropDown)
            onDropDown();
        QComboBox::showPopup();
    }
};

// One toolbar action; index is its slot from 1 to 31 and check makes it a toggle.
struct ToolButton
{
    int index;
    const char *key;
    const char *label; // shown when the icon theme has no picture
    const char *icon;
    const char *tooltip;
    bool check;
};

// Must stay in ascending index order with one entry per slot that is neither a separator nor a
// list: 31 - 9 - 2 = 20 entries, since buildToolbar steps through it with a bare pointer.
const ToolButton kButtons[] = {
    {1, "tb_Open", "Open", "document-open", "Open an HTML document", false},
    {5, "tb_Forecolor", "Color", "format-text-color", "Set the foreground color", false},
    {6, "tb_BackColor", "Back", "format-fill-color", "Set the background color", false},
    {8, "tb_Fonts", "Font", "preferences-desktop-font", "Select a font", false},
    {11, "tb_Bold", "B", "format-text-bold", "Bold", true},
    {12, "tb_Itallic", "I", "format-text-italic", "Italic", true},
    {13, "tb_Underline", "U", "format-text-underline", "Underline", true},
    {15, "tb_Left", "Left", "format-justify-left", "Left Justify", true},
    {16, "tb_Center", "Center", "format-justify-center", "Center Justify", true},
    {17, "tb_Right", "Right", "format-justify-right", "Right Justify", true},
    {19, "tb_OrderedList", "1.", "format-list-ordered", "Make an ordered list", true},
    {20, "tb_BulletList", "*", "format-list-unordered", "Make a bulletized list", true},
    {22, "tb_Indent", ">>", "format-indent-more", "Move the text ahead", false},
    {23, "tb_Outdent", "<<", "format-indent-less", "Move the text back", false},
    {25, "tb_HR", "HR", "insert-horizontal-rule", "Insert a Horizontal Rule", false},
    {26, "tb_HyperLink", "Link", "insert-link", "Insert a hyperlink", false},
    {27, "tb_Image", "Image", "insert-image", "Insert an image", false},
    {28, "tb_Table", "Table", "insert-table", "Insert a table", false},
    {30, "tb_BrowseMode", "Browse", "document-preview", "Switches between edit and browse mode", true},
    {31, "tb_View", "Source", "text-html", "Switch back and forth between source and Wysiwyg Views", false},
};

// Slots that hold separators; their m_buttons entries stay null.
const int kSeparators[] = {2, 4, 7, 10, 14, 18, 21, 24, 29};

// The commands whose status decides each context-menu item's state.
const int kMenuCommands[20] = {
    DECMD_UNDO,       DECMD_REDO,       0, DECMD_INSERTROW,      DECMD_INSERTCOL,    0, DECMD_MERGECELLS, 0,
    DECMD_DELETEROWS, DECMD_DELETECOLS, 0, DECMD_BRING_TO_FRONT, DECMD_SEND_TO_BACK, 0, DECMD_CUT,        DECMD_COPY,
    DECMD_PASTE,      DECMD_DELETE,     0, DECMD_SELECTALL};

} // namespace

void ctlQuillpad::buildToolbar()
{
    Toolbar1 = new QToolBar;
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(16, 16));
    auto *paraFormat = new DropComboBox;
    paraFormat->setObjectName(QStringLiteral("cmbParaFormat"));
    paraFormat->setPlaceholderText(QStringLiteral("Paragraph Formatting"));
    // 1380 / 15 = 92 pixels; the size list below gets 690 / 15 = 46.
    paraFormat->setMinimumWidth(1380 / 15);
    paraFormat->onDropDown = [this] { mbParaFormatDropped = true; };
    cmbParaFormat = paraFormat;
    auto *fontSize = new DropComboBox;
    fontSize->setObjectName(QStringLiteral("cmbFontSize"));
    fontSize->setPlaceholderText(QStringLiteral("Font Size"));
    fontSize->setMinimumWidth(690 / 15);
    fontSize->onDropDown = [this] { mbFontSizeDropped = true; };
    cmbFontSize = fontSize;
    connect(cmbParaFormat, &QComboBox::currentIndexChanged, this, &ctlQuillpad::cmbParaFormat_Click);
    connect(cmbFontSize, &QComboBox::currentIndexChanged, this, &ctlQuillpad::cmbFontSize_Click);

    auto *justify = new QActionGroup(this);
    // At most one of the three justify buttons is checked, and all may be unchecked.
    justify->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const auto *button = std::begin(kButtons);
    for (int index = 1; index <= 31; ++index) {
        // A slot is a separator, a list (3 for paragraph format, 9 for font size) or the next
        // kButtons entry.
        if (std::find(std::begin(kSeparators), std::end(kSeparators), index) != std::end(kSeparators)) {
            Toolbar1->addSeparator();
        } else if (index == 3 || index == 9) {
            // The lists' wrapping actions are stored too, so enableFormattingButtons enables and
            // disables them with the buttons.
            m_buttons[index] = Toolbar1->addWidget(index == 3 ? cmbParaFormat : cmbFontSize);
        } else {
            QAction *action =
                Toolbar1->addAction(QIcon::fromTheme(QLatin1String(button->icon)), QLatin1String(button->label));
            action->setObjectName(QLatin1String(button->key));
            action->setToolTip(QLatin1String(button->tooltip));
            action->setCheckable(button->check);
            if (index >= 15 && index <= 17)
                justify->addAction(action);
            connect(action, &QAction::triggered, this, [this, index] { Toolbar1_ButtonClick(index); });
            m_buttons[index] = action;
            ++button;
        }
    }
}

// Out-of-range indexes and separator slots give null.
QAction *ctlQuillpad::toolbarButton(int index) const
{
    return index >= 1 && index <= 31 ? m_buttons[index] : nullptr;
}

void ctlQuillpad::Toolbar1_ButtonClick(int index)
{
    // A VbError from the button skips the focus step and reports the button index with the error
    // text.
    trap(
        [this, index] {
            runButton(index);
            if (HTMLEditor->isVisible())
                HTMLEditor->setFocus();
        },
        [index](const VbError &e) { return QStringLiteral("Error in: %1\n   %2").arg(index).arg(e.description()); });
}

// Indexes with no case, separators and the two lists among them, do nothing.
void ctlQuillpad::runButton(int index)
{
    switch (index) {
    case 1:
        OpenDocument();
        break;
    case 5:
        SetForegroundColor();
        break;
    case 6:
        SetBackgroundColor();
        break;
    case 8:
        ChooseFont();
        break;
    case 11:
        runFormatCommand(DECMD_BOLD, QStringLiteral("Current selection cannot be made bold"));
        break;
    case 12:
        runFormatCommand(DECMD_ITALIC, QStringLiteral("Current selection cannot be made italic"));
        break;
    case 13:
        runFormatCommand(DECMD_UNDERLINE, QStringLiteral("Current selection cannot be underlined"));
        break;
    case 15:
        runFormatCommand(DECMD_JUSTIFYLEFT, QStringLiteral("Current selection cannot be Left-justified"));
        break;
    case 16:
        runFormatCommand(DECMD_JUSTIFYCENTER, QStringLiteral("Current selection cannot be Center-justified"));
        break;
    case 17:
        runFormatCommand(DECMD_JUSTIFYRIGHT, QStringLiteral("Current selection cannot be Right-justified"));
        break;
    case 19:
        runFormatCommand(DECMD_ORDERLIST, QStringLiteral("Current selection cannot be made into an Ordered List"));
        break;
    case 20:
        runFormatCommand(DECMD_UNORDERLIST, QStringLiteral("Current selection cannot be made into an Unordered List"));
        break;
    case 22:
        runFormatCommand(DECMD_INDENT, QStringLiteral("Current selection cannot be Indented"));
        break;
    case 23:
        runFormatCommand(DECMD_OUTDENT, QStringLiteral("Current selection cannot be Unindented"));
        break;
    case 25:
        InsertHorizontalRule();
        break;
    case 26:
        InsertHyperlink();
        break;
    case 27:
        ShowImageDialog();
        break;
    case 28:
        InsertTable();
        break;
    case 30:
        flipBrowseMode();
        break;
    case 31:
        toggleView();
        break;
    default:
        break;
    }
}

void ctlQuillpad::runFormatCommand(int command, const QString &refusal)
{
    // Only a disabled status refuses; any other status runs the command.
    if (HTMLEditor->QueryStatus(command) == DECMDF_DISABLED)
        MsgBox(refusal, vbOKOnly, {}, this);
    else
        HTMLEditor->ExecCommand(command);
}

void ctlQuillpad::ChooseFont()
{
    // Unlike runFormatCommand, a status that is neither disabled nor enabled is reported instead
    // of run.
    switch (HTMLEditor->QueryStatus(DECMD_FONT)) {
    case DECMDF_DISABLED:
        MsgBox(QStringLiteral("Cannot change font of current selection"), vbOKOnly, {}, this);
        break;
    case DECMDF_ENABLED:
        HTMLEditor->ExecCommand(DECMD_FONT);
        break;
    default:
        MsgBox(QStringLiteral("unexpected return value from QueryStatus"), vbOKOnly, {}, this);
        break;
    }
}

void ctlQuillpad::SetForegroundColor()
{
    // Starts at black; cancelling the dialog changes nothing.
    const std::optional<QColor> colour = ColourDialog(Qt::black, this);
    if (colour)
        HTMLEditor->ExecCommand(DECMD_SETFORECOLOR, OLECMDEXECOPT_DODEFAULT, colourNumber(*colour));
}

void ctlQuillpad::SetBackgroundColor()
{
    const std::optional<QColor> colour = ColourDialog(Qt::white, this);
    if (!colour)
        return;
    // The body colour is set through SetBodyBgColor, and a false result is reported.
    if (!SetBodyBgColor(*HTMLEditor, colourNumber(*colour)))
        MsgBox(QStringLiteral("Unable to set the background color"), vbOKOnly + vbCritical, QStringLiteral("Error"),
               this);
}

void ctlQuillpad::InsertHorizontalRule()
{
    HTMLEditor->collapseSelection();
    HTMLEditor->pasteHTML(QStringLiteral("<HR>"));
}

void ctlQuillpad::InsertHyperlink()
{
    HTMLEditor->ExecCommand(DECMD_HYPERLINK, OLECMDEXECOPT_PROMPTUSER);
}

void ctlQuillpad::InsertTable()
{
    // A cancelled dialog leaves the document untouched; otherwise the filled rows, columns and
    // attributes travel in param.
    DEInsertTableParam param;
    if (!frmAddTable::instance().AddHTMLTable(param.NumRows, param.NumCols, param.TableAttrs, param.CellAttrs))
        return;
    HTMLEditor->ExecCommand(DECMD_INSERTTABLE, OLECMDEXECOPT_PROMPTUSER, QVariant::fromValue(param));
}

void ctlQuillpad::ShowImageDialog()
{
    frmSelectImage dialog(this);
    // Points at a stack object only for the length of this call, and is set back to null before
    // return so mfrmSelectImage_InsertImage cannot reach a destroyed dialog.
    mfrmSelectImage = &dialog;
    connect(&dialog, &frmSelectImage::InsertImage, this, &ctlQuillpad::mfrmSelectImage_InsertImage);
    bool shown = false;
    // ShowModalWindow may answer without running the lambda; shown tells the two cases apart.
    const PromptAnswer answer = ShowModalWindow(dialog.objectName(), dialog.windowTitle(), [&dialog, &shown] {
        shown = true;
        PromptAnswer a;
        a.button = dialog.exec() == QDialog::Accepted ? vbOK : vbCancel;
        a.text = dialog.ImageName();
        return a;
    });
    // A script answering for the window names the picture; OK then runs as a click would.
    if (!shown && answer.accepted() && !answer.text.isEmpty()) {
        dialog.txtImageFile->setText(answer.text);
        dialog.cmdOk_Click();
    }
    mfrmSelectImage = nullptr;
}

// With no dialog open nothing is pasted, yet bOk is still set to true.
void ctlQuillpad::mfrmSelectImage_InsertImage(bool &bOk)
{
    if (mfrmSelectImage)
        HTMLEditor->pasteHTML(
            ImageTag(mfrmSelectImage->ImageName(), mfrmSelectImage->AlternateText(), mfrmSelectImage->Alignment()));
    bOk = true;
}

const QString ctlQuillpad::BrowseModeStatus =
    QStringLiteral("The HTML pane is in browse mode and takes no typing. To edit, click Browse on its toolbar again.");

// The Browse button stays pressed while the pane shows the browse look.
void ctlQuillpad::flipBrowseMode()
{
    // Both display options flip together; the button's checked state is then read from isReadOnly
    // after the flip.
    HTMLEditor->setShowDetails(!HTMLEditor->ShowDetails());
    HTMLEditor->setShowBorders(!HTMLEditor->ShowBorders());
    m_buttons[30]->setChecked(HTMLEditor->isReadOnly());
    // Leaving browse mode takes back the status text set by HTMLEditor_TypingRefused.
    if (!HTMLEditor->isReadOnly())
        emit statusText(QString());
}

void ctlQuillpad::HTMLEditor_TypingRefused()
{
    Beep();
    emit statusText(BrowseModeStatus);
}

void ctlQuillpad::OpenDocument()
{
    // An empty or blank path means the user cancelled.
    const QString path = frmLoadTemplate::LoadFile(this);
    if (path.trimmed().isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        MsgBox(QStringLiteral("File '") + path + QStringLiteral("' not found."), vbOKOnly + vbExclamation, {}, this);
        return;
    }
    QFile file(path);
    // The raised VbError ends the load; from the toolbar it is caught by Toolbar1_ButtonClick's
    // trap.
    if (!file.open(QIODevice::ReadOnly))
        raiseError(VbErr::PermissionDenied, QStringLiteral("Permission denied"), QStringLiteral("OpenDocument"));
    const QString text = decodeExternalText(file.readAll());
    HTMLEditor->setDocumentHTML(
        ReplaceString(text, QLatin1String(kTemplateDirPlaceholder), frmLoadTemplate::templateDir()));
}

void ctlQuillpad::HTMLEditor_DocumentComplete()
{
    // Runs once: later DocumentComplete signals leave the lists and the user's choices alone.
    if (mbDocumentComplete)
        return;
    setUpdatesEnabled(false);
    // While the lists are refilled their index changes run the click handlers; this flag keeps
    // those handlers from moving focus, and the dropped flags, still false, keep them from running
    // commands.
    const QScopedValueRollback following(m_listsFollowPage, true);
    cmbParaFormat->clear();
    cmbParaFormat->addItems(HTMLEditor->ExecCommand(DECMD_GETBLOCKFMTNAMES).toStringList());
    cmbParaFormat->setCurrentIndex(0);
    cmbFontSize->clear();
    cmbFontSize->addItems(kFontSizes);
    // Index 1 selects "10", that is size 2.
    cmbFontSize->setCurrentIndex(1);
    // Set last, so the content accessors open up only after the lists are filled.
    mbDocumentComplete = true;
    setUpdatesEnabled(true);
}

void ctlQuillpad::cmbFontSize_Click()
{
    trap(
        [this] {
            // Taken before the command runs: one that fails must not leave the
            // list dropped, or the next sync from the page would apply a size.
            if (std::exchange(mbFontSizeDropped, false) &&
                HTMLEditor->QueryStatus(DECMD_SETFONTSIZE) == DECMDF_ENABLED)
                HTMLEditor->ExecCommand(DECMD_SETFONTSIZE, OLECMDEXECOPT_DODEFAULT, cmbFontSize->currentIndex() + 1);
            focusPaneAfterListClick();
        },
        [](const VbError &) { return QStringLiteral("In cmbFontSize"); });
}

void ctlQuillpad::cmbParaFormat_Click()
{
    const QString text = cmbParaFormat->currentText();
    // clear() and a sync with no format leave index -1 and empty text, which ends here.
    if (text.isEmpty())
        return;
    trap(
        [this, &text] {
            // Taken before the command runs, as for the size list.
            if (std::exchange(mbParaFormatDropped, false) &&
                HTMLEditor->QueryStatus(DECMD_SETBLOCKFMT) == DECMDF_ENABLED)
                HTMLEditor->ExecCommand(DECMD_SETBLOCKFMT, OLECMDEXECOPT_DODEFAULT, text);
            focusPaneAfterListClick();
        },
        [](const VbError &e) {
            return QStringLiteral("In cmbParaFormat_Click\n%1%2").arg(e.number()).arg(e.description());
        });
}

// The user's choice in a list gives the keys back to the pane. A selection
// made to follow the page leaves them where they are: the page reports its
// state when it pleases (a document loaded, a caret set), and the user may
// be typing in the subject meanwhile.
void ctlQuillpad::focusPaneAfterListClick()
{
    if (!m_listsFollowPage && HTMLEditor->isVisible())
        HTMLEditor->setFocus();
}

void ctlQuillpad::HTMLEditor_DisplayChanged()
{
    {
        // The flag is restored on leaving this block, before syncButtons.
        const QScopedValueRollback following(m_listsFollowPage, true);
        syncParaFormat();
        syncFontSize();
    }
    syncButtons();
}

void ctlQuillpad::syncParaFormat()
{
    // A disabled block format greys the list and leaves its selection as it was.
    if (HTMLEditor->QueryStatus(DECMD_SETBLOCKFMT) == DECMDF_DISABLED) {
        cmbParaFormat->setEnabled(false);
        return;
    }
    cmbParaFormat->setEnabled(true);
    const QString format = HTMLEditor->ExecCommand(DECMD_GETBLOCKFMT).toString();
    if (format.isEmpty()) {
        // An empty format clears the selection; a name not in the list leaves the current one.
        cmbParaFormat->setCurrentIndex(-1);
        return;
    }
    const int found = cmbParaFormat->findText(format, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found >= 0)
        cmbParaFormat->setCurrentIndex(found);
}

void ctlQuillpad::syncFontSize()
{
    // Follows the size rule: size n selects index n - 1, e.g. 3 selects "12"; a size over 7 leaves
    // the list unchanged, and 0 clears it.
    if (HTMLEditor->QueryStatus(DECMD_GETFONTSIZE) == DECMDF_DISABLED) {
        cmbFontSize->setEnabled(false);
        return;
    }
    cmbFontSize->setEnabled(true);
    const QVariant size = HTMLEditor->ExecCommand(DECMD_GETFONTSIZE);
    if (!size.isValid())
        cmbFontSize->setCurrentIndex(-1); // mixed sizes
    else if (size.toInt() <= cmbFontSize->count())
        cmbFontSize->setCurrentIndex(size.toInt() - 1);
}

void ctlQuillpad::syncButtons()
{
    const std::pair<int, int> pressed[] = {{11, DECMD_BOLD},        {12, DECMD_ITALIC},        {13, DECMD_UNDERLINE},
                                           {15, DECMD_JUSTIFYLEFT}, {16, DECMD_JUSTIFYCENTER}, {17, DECMD_JUSTIFYRIGHT},
                                           {19, DECMD_ORDERLIST},   {20, DECMD_UNORDERLIST}};
    for (const auto &[index, command] : pressed) {
        // Only an enabled status shows the button up; any other status besides disabled shows it
        // pressed.
        const int status = HTMLEditor->QueryStatus(command);
        QAction *button = m_buttons[index];
        if (status == DECMDF_DISABLED) {
            button->setEnabled(false);
            continue;
        }
        button->setEnabled(true);
        button->setChecked(status != DECMDF_ENABLED);
    }
    const std::pair<int, int> enabledOnly[] = {
        {22, DECMD_INDENT}, {23, DECMD_OUTDENT}, {27, DECMD_IMAGE}, {28, DECMD_INSERTTABLE}};
    for (const auto &[index, command] : enabledOnly)
        m_buttons[index]->setEnabled(HTMLEditor->QueryStatus(command) == DECMDF_ENABLED);
    // The hyperlink button stays enabled whatever the editor reports.
    m_buttons[26]->setEnabled(true);
}

void ctlQuillpad::HTMLEditor_ShowContextMenu()
{
    // Disabled commands get state 2 and all others 0, including the slots whose command is 0; the
    // loop bound comes from Initialize's list of 20.
    for (int i = 0; i < mnMenuStates.size(); ++i)
        mnMenuStates[i] = kMenuCommands[i] && HTMLEditor->QueryStatus(kMenuCommands[i]) == DECMDF_DISABLED ? 2 : 0;
    HTMLEditor->SetContextMenu(msMenuStrings, mnMenuStates);
}

void ctlQuillpad::HTMLEditor_ContextMenuAction(int index)
{
    trap([this, index] { runMenuAction(index); },
         [](const VbError &) { return QStringLiteral("In HTMLEditor_ContextMenuAction"); });
}

void ctlQuillpad::runMenuAction(int index)
{
    // Clipboard and select-all items go through the control's own wrappers, copy through
    // copySelection; other indexes run their kMenuCommands entry, and 0 entries or indexes outside
    // 0 to 19 do nothing.
    switch (index) {
    case 14:
        HTML_Cut();
        break;
    case 15:
        copySelection();
        break;
    case 16:
        HTML_Paste();
        break;
    case 17:
        HTML_Delete();
        break;
    case 19:
        HTML_SelectAll();
        break;
    default:
        if (index >= 0 && index < 20 && kMenuCommands[index])
            HTMLEditor->ExecCommand(kMenuCommands[index]);
        break;
    }
}

// Copies a text selection only when it holds text; a selected element always.
void ctlQuillpad::copySelection()
{
    const QString type = HTMLEditor->selectionType();
    if (type == QLatin1String("Control") ||
        ((type == QLatin1String("None") || type == QLatin1String("Text")) && !HTML_Selected().isEmpty()))
        HTML_Copy();
}
