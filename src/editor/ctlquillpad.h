#pragma once

#include "editor/dhtmledit.h"
#include "editor/quilltextbox.h"

#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class frmSelectImage;
class VbError;

// Which pane the control shows.
enum enVisibleView : int {
    v_Text = 0,
    v_HTML = 1,
    v_Source = 2,
};

// The message editor control: a plain-text pane, a WYSIWYG HTML pane and an
// HTML source pane, chosen by the message type, the view and the HTML edit
// view. The WYSIWYG copy and the source copy of the HTML are kept apart
// until the toolbar's view toggle brings them into step.
class ctlQuillpad : public QWidget
{
    Q_OBJECT

  public:
    explicit ctlQuillpad(QWidget *parent = nullptr);

    // The WYSIWYG document's text without markup.
    QString GetPlainText();
    void HTML_Cut();
    void HTML_Copy();
    void HTML_Paste();
    void HTML_SelectAll();
    void HTML_Delete();
    // The WYSIWYG document; empty, and writes ignored, until it has loaded once.
    QString HTML_Content() const;
    void setHTML_Content(const QString &sContent);
    // The WYSIWYG document as its pane holds it, read without asking the
    // page (DHTMLEdit::heldDocumentHTML); none until it has loaded once.
    std::optional<QString> HTML_HeldContent() const;
    // Whether that document shows nothing: no text, no picture.
    bool HTML_HeldBlank() const { return HTMLEditor->heldDocumentBlank(); }
    // The selected text of the WYSIWYG pane; writing replaces it as plain text.
    QString HTML_Selected();
    void setHTML_Selected(const QString &sText);
    // The WYSIWYG pane's find (through the prompt seam); always empty.
    QVariant HTML_Find();

    QString PlainText_Text() const { return rtfPlainText->Text(); }
    void setPlainText_Text(const QString &sText) { rtfPlainText->setText(sText); }
    QString PlainText_Selection() const { return rtfPlainText->SelText(); }
    void setPlainText_Selection(const QString &sText) { rtfPlainText->setSelText(sText); }
    int PlainText_SelStart() const { return rtfPlainText->SelStart(); }
    void setPlainText_SelStart(int nStart) { rtfPlainText->setSelStart(nStart); }
    int PlainText_SelLength() const { return rtfPlainText->SelLength(); }
    void setPlainText_SelLength(int nLength) { rtfPlainText->setSelLength(nLength); }
    bool PlainText_HideSelection() const { return rtfPlainText->HideSelection(); }
    void setPlainText_HideSelection(bool bHide) { rtfPlainText->setHideSelection(bHide); }

    // Finds in the visible text box; -2 marks an argument left out. Returns
    // the match's position, -1 when none, 0 while the WYSIWYG pane shows.
    int Find(const QString &sFind, int nStart = -2, int nFinish = -2, int nOptions = -2);
    void PlainText_LoadFile(const QString &sFileName) { rtfPlainText->LoadFile(sFileName); }
    void PlainText_SaveFile(const QString &sFileName) { rtfPlainText->SaveFile(sFileName); }

    QString SourceText_Text() const { return rtfSource->Text(); }
    void setSourceText_Text(const QString &sText) { rtfSource->setText(sText); }
    QString SourceText_Selection() const { return rtfSource->SelText(); }
    void setSourceText_Selection(const QString &sText) { rtfSource->setSelText(sText); }
    int SourceText_SelStart() const { return rtfSource->SelStart(); }
    void setSourceText_SelStart(int nStart) { rtfSource->setSelStart(nStart); }
    int SourceText_SelLength() const { return rtfSource->SelLength(); }
    void setSourceText_SelLength(int nLength) { rtfSource->setSelLength(nLength); }
    bool SourceText_HideSelection() const { return rtfSource->HideSelection(); }
    void setSourceText_HideSelection(bool bHide) { rtfSource->setHideSelection(bHide); }
    // The source box's find with every argument given (an empty options value counts as 0).
    int SourceText_Find(const QString &sFind, int nStart, int nFinish, const QVariant &nOptions);
    void SourceText_LoadFile(const QString &sFileName) { rtfSource->LoadFile(sFileName); }
    void SourceText_SaveFile(const QString &sFileName) { rtfSource->SaveFile(sFileName); }

    // 0 plain text, 1 HTML, 2 both; out-of-range values are ignored.
    short MessageType() const { return mnMessageType; }
    void setMessageType(short nIndex);
    // With type 2: 0 shows the text, 1 the HTML.
    short MessageView() const { return mnMessageView; }
    void setMessageView(short nIndex);
    // 0 WYSIWYG, 1 source; copies nothing between the two HTML copies.
    short HTMLEditView() const { return mnHTMLEditView; }
    void setHTMLEditView(short nIndex);
    enVisibleView CurrentVisibleView() const;
    // Gives the keyboard to the pane that shows, where its caret stands.
    void focusVisiblePane();

    // Runs toolbar button index (1 to 31) as a click does.
    void Toolbar1_ButtonClick(int index);
    QAction *toolbarButton(int index) const;
    // Loads a template or HTML file into the WYSIWYG pane (toolbar button 1).
    void OpenDocument();

    DHTMLEdit *htmlEditor() const { return HTMLEditor; }
    QuillTextBox *plainTextBox() const { return rtfPlainText; }

    // What the status bar says while the HTML pane refuses typing.
    static const QString BrowseModeStatus;

  signals:
    // What the window's status bar should say about the control; an empty
    // text takes back what it said.
    void statusText(const QString &text);

  private:
    // Runs a handler's work; a failure shows the handler's own message (with
    // an OK button, no title) and ends the work.
    void trap(const std::function<void()> &work, const std::function<QString(const VbError &)> &message);
    void buildTopBand();
    void buildToolbar();
    void Initialize();
    void ShowCurrentView();
    void ShowTextView();
    void ShowHTMLView();
    void ShowSourceView();
    void enableFormattingButtons(bool enabled);
    QWidget *visiblePane() const;
    void toggleView();
    void ddMessageType_Click();
    void ddView_Click();

    void HTMLEditor_DocumentComplete();
    void HTMLEditor_DisplayChanged();
    void HTMLEditor_ShowContextMenu();
    void HTMLEditor_ContextMenuAction(int index);
    void HTMLEditor_TypingRefused();
    void runMenuAction(int index);
    void cmbFontSize_Click();
    void cmbParaFormat_Click();
    void syncParaFormat();
    void syncFontSize();
    void syncButtons();
    void focusPaneAfterListClick();
    void copySelection();

    void runFormatCommand(int command, const QString &refusal);
    void SetForegroundColor();
    void SetBackgroundColor();
    void ChooseFont();
    void InsertHorizontalRule();
    void InsertHyperlink();
    void InsertTable();
    void ShowImageDialog();
    void mfrmSelectImage_InsertImage(bool &bOk);
    void flipBrowseMode();
    void runButton(int index);

    QLabel *lblDesc[2];
    QComboBox *ddMessageType;
    QComboBox *ddView;
    QWidget *picText;
    QWidget *picHTML;
    QWidget *picHTMLEdit;
    QWidget *picSourceEdit;
    QToolBar *Toolbar1;
    QComboBox *cmbParaFormat;
    QComboBox *cmbFontSize;
    DHTMLEdit *HTMLEditor;
    QuillTextBox *rtfPlainText;
    QuillTextBox *rtfSource;
    std::array<QAction *, 32> m_buttons{}; // by button index, 1 to 31

    short mnMessageType = 0;
    short mnMessageView = 0;
    short mnHTMLEditView = 0;
    bool mbDocumentComplete = false;
    bool mbFontSizeDropped = false;
    bool mbParaFormatDropped = false;
    // The lists are being set to follow the page, not by the user.
    bool m_listsFollowPage = false;
    QStringList msMenuStrings;
    QList<int> mnMenuStates;
    frmSelectImage *mfrmSelectImage = nullptr;
};
