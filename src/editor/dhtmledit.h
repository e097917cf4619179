#pragma once

#include "editor/editingpage.h"

#include <QList>
#include <QMetaType>
#include <QStringList>
#include <QVariant>
#include <QWebEngineView>

#include <functional>
#include <optional>

class QMenu;

// The editing commands of the WYSIWYG pane, with the numbers hosts know them by.
enum DECMD : int {
    DECMD_BOLD = 5000,
    DECMD_COPY = 5002,
    DECMD_CUT = 5003,
    DECMD_DELETE = 5004,
    DECMD_DELETECOLS = 5006,
    DECMD_DELETEROWS = 5007,
    DECMD_FINDTEXT = 5008,
    DECMD_FONT = 5009,
    DECMD_GETBLOCKFMT = 5011,
    DECMD_GETBLOCKFMTNAMES = 5012,
    DECMD_GETFONTSIZE = 5014,
    DECMD_HYPERLINK = 5016,
    DECMD_IMAGE = 5017,
    DECMD_INDENT = 5018,
    DECMD_INSERTCOL = 5020,
    DECMD_INSERTROW = 5021,
    DECMD_INSERTTABLE = 5022,
    DECMD_ITALIC = 5023,
    DECMD_JUSTIFYCENTER = 5024,
    DECMD_JUSTIFYLEFT = 5025,
    DECMD_JUSTIFYRIGHT = 5026,
    DECMD_MERGECELLS = 5029,
    DECMD_ORDERLIST = 5030,
    DECMD_OUTDENT = 5031,
    DECMD_PASTE = 5032,
    DECMD_REDO = 5033,
    DECMD_SELECTALL = 5035,
    DECMD_SEND_TO_BACK = 5040,
    DECMD_BRING_TO_FRONT = 5041,
    DECMD_SETBLOCKFMT = 5043,
    DECMD_SETFONTSIZE = 5045,
    DECMD_SETFORECOLOR = 5046,
    DECMD_UNDERLINE = 5048,
    DECMD_UNDO = 5049,
    DECMD_UNORDERLIST = 5051,
};

// Command status as QueryStatus answers it.
enum DECMDF : int {
    DECMDF_NOTSUPPORTED = 0,
    DECMDF_DISABLED = 1,
    DECMDF_ENABLED = 3,
    DECMDF_LATCHED = 7,
    DECMDF_NINCHED = 11, // a selection of mixed formats
};

enum OLECMDEXECOPT : int {
    OLECMDEXECOPT_DODEFAULT = 0,
    OLECMDEXECOPT_PROMPTUSER = 1,
};

struct DEInsertTableParam
{
    int NumRows = 0;
    int NumCols = 0;
    QString TableAttrs;
    QString CellAttrs;
};
Q_DECLARE_METATYPE(DEInsertTableParam)

// The font sizes of HTML (1 to 7) as point sizes, both ways.
int htmlSizeToPoints(int htmlSize);
int pointsToHtmlSize(qreal points);

// Makes a top-level window that will hold editing panes ready for them
// before it is first shown: its native window takes the kind of surface
// their pages are drawn on. Otherwise the first pane to come in makes Qt
// replace the window's native window with one of that kind, and the keys
// typed meanwhile go to the old one.
void prepareWindowForEditingPanes(QWidget &window);

// The WYSIWYG pane: a browser engine with the message's page in design mode,
// so the document keeps its markup as written (style blocks, classes,
// comments, tables). It speaks what the control expects of an HTML editing
// control: the document's HTML in and out, the selection's type and text,
// commands with their status, the document-complete event and a context menu
// whose items the host sets.
//
// The page answers asynchronously; the pane keeps what the page last reported
// about its selection and answers status questions from that at once. Calls
// that read or change the document wait for the page's answer (a bounded
// wait that holds back the user's clicks and keys), and report a page that
// does not answer as an error.
class KeysAfterTab;

class DHTMLEdit : public QWebEngineView
{
    Q_OBJECT

  public:
    explicit DHTMLEdit(QWidget *parent = nullptr);

    // The whole document; writing it loads a new document, relative
    // pictures found in the program folder, and queues DocumentComplete.
    // Merge tags written with bare angle brackets stay merge tags (they are
    // read back in their escaped form).
    QString DocumentHTML();
    void setDocumentHTML(const QString &html);
    // Puts new markup in place of the document's as one step of the undo
    // history (what came before stays undoable); the caret goes to its start.
    void replaceDocumentHTML(const QString &html);

    // The document as the page last told it (it tells each change), or as
    // last written while the page had not taken it yet, read without asking
    // the page: where the loop may not run, as when the program ends because
    // its display has gone. Calls that read the document ask the page.
    QString heldDocumentHTML() const { return m_held.html; }
    // Whether that document shows nothing: no text, no picture.
    bool heldDocumentBlank() const { return m_held.blank; }

    // The body's text without markup, as the page lays it out.
    QString bodyInnerText();

    // "None", "Text" or "Control" (a selected picture, table or rule).
    QString selectionType() const { return m_state.type; }
    QString selectionText() const { return m_state.text; }
    // Replaces the selection by plain text.
    void setSelectionText(const QString &text);
    // Pastes HTML over the selection.
    void pasteHTML(const QString &html);
    // Collapses the selection to its start.
    void collapseSelection();

    int QueryStatus(int command) const;
    QVariant ExecCommand(int command, int option = OLECMDEXECOPT_DODEFAULT, const QVariant &value = {});

    void SetContextMenu(const QStringList &strings, const QList<int> &states);
    // The menu the pane shows next, built from the items the host set.
    QMenu *createItemMenu(QWidget *parent);

    // The pair of view options: both true gives the editing look, both
    // false the browse look (read only).
    bool ShowDetails() const { return m_showDetails; }
    bool ShowBorders() const { return m_showBorders; }
    void setShowDetails(bool on);
    void setShowBorders(bool on);
    bool isReadOnly() const { return !editable(); }

    // Runs a function body in the pane's own script world beside the
    // document, waits for what it returns and takes the selection's state
    // afterwards: a way for a host or a test to look into the page.
    QVariant runScript(const QString &body);

  signals:
    void DocumentComplete();
    void DisplayChanged();
    void ShowContextMenu();
    void ContextMenuAction(int index);
    // The user typed into the browse look, which took nothing.
    void typingRefused();

  protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

  private:
    bool editable() const { return m_showDetails && m_showBorders; }
    // A call that changes the document or its selection, and one that only reads.
    QVariant call(const QString &name, const QVariantList &args = {});
    QVariant read(const QString &name, const QVariantList &args = {});
    QVariant answer(const QString &script);
    bool waitForPage(const std::function<bool()> &done, qint64 limitMs);
    void waitForAnswer(const std::function<bool()> &done);
    void ensureLoaded();
    void openPage();
    void pageOpened();
    void pageLost();
    void takeFacts(const QVariantMap &facts);
    void holdDocument(const QString &html, bool blank);
    void leaveByTab(bool backward);
    void notifyHost();
    void toClipboard(const QString &command);
    void paste();
    QVariant currentFontSize() const;
    QString currentBlockFormat() const;
    void setBlockFormat(const QString &name);
    void toggleList(int command);
    void insertTable(const DEInsertTableParam &param);
    void chooseFont();
    void insertHyperlink(int option, const QVariant &value);
    void findText();
    void updateEditable();

    EditingState m_state;
    QVariantMap m_facts; // the state as last reported, without its number
    QStringList m_menuStrings;
    QList<int> m_menuStates;
    bool m_showDetails = true;
    bool m_showBorders = true;
    bool m_pageOpen = false;
    KeysAfterTab *m_keysAfterTab = nullptr;
    int m_pagesLost = 0;
    std::optional<QString> m_pendingDocument;
    struct HeldDocument
    {
        QString html;
        bool blank = true;
    } m_held;
    int m_waiting = 0; // calls to the page in progress
    // Events held for the host until no call waits.
    bool m_documentLoaded = false;
    bool m_displayChanged = false;
};
