#pragma once

#include "common/stores/messagestore.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ctlQuillpad;

// A text box's text and selection as the window's rules see them.
struct TextBoxState
{
    QString text;
    int selStart = 0;
    int selLength = 0;

    // Puts text in place of the selection and leaves the caret after it.
    void replaceSelection(const QString &replacement);
    void selectAll();
};

// What a message window asks of the rest of the program.
struct MessageWindowLinks
{
    // The open/delete/save-as chooser in save mode for this window's message:
    // 0 Save, 1 Don't Save, 2 Cancel, 3 Ok.
    std::function<int(bool reopen)> saveQuestion;
    // A message was saved, renamed or deleted (the mailings console follows).
    std::function<void(const QString &messageName)> messageChanged;
};

// The rules of the message window frmMessageEdit, callable without a click:
// the window's row of table Message (a new message's under a temporary name
// until it is named), the From, Subject and attachment boxes, the To and
// greeting displays, the list and field choosers with the merge-field
// insertion, and the close question. The editor control holds the texts.
// The widget frmMessageEdit is a view over it.
class MessageWindowController : public QObject
{
    Q_OBJECT

  public:
    // Locations of a merge field, as cmbPickInsert lists them.
    enum InsertPlace { FromField = 0, SubjectField = 1, MessageBody = 2 };
    static QStringList insertPlaces();
    static QString noList() { return QStringLiteral("<no list>"); }

    MessageWindowController(ctlQuillpad &editor, MessageWindowLinks links, QObject *parent = nullptr);

    ctlQuillpad &Quillpad() const { return m_editor; }

    // The window's identity: its tag ("True" for a new message not named
    // yet), caption, and the name of its row (rsMsg's current row).
    QString tag() const { return m_new ? QStringLiteral("True") : QStringLiteral("False"); }
    bool isNewMessage() const { return m_new; }
    QString caption() const { return m_caption; }
    QString messageName() const { return m_messageName; }
    // Whether the window's row is there (RecordSetDataPresent on rsMsg).
    bool RecordSetDataPresent() const;

    // Gives the window a new message / a stored one. False when the step
    // failed: the failure was told and the window is to close unsaved.
    bool CreateNewMessage();
    bool OpenMessage(const QString &strMsgName, const QString &strListName);

    // The close question: whether the window may close now. A new message
    // with nothing in it is deleted; a From box holding an address is
    // refused as leaving it refuses it, and the window stays; another new
    // message goes through the chooser; a named one is written into its row
    // (a refused write asks whether to close all the same). When the system
    // ends the program nobody is asked: a new message is kept under a name
    // of its own, and the error log says so.
    bool QueryUnload();
    // The session is ending: a new message that holds something is kept
    // under a name of its own, a named one written into its row, as the
    // close keeps them when the system ends the program; reason says why.
    void keepTypedWork(const QString &reason);
    // The window is going: closes the message (nothing more is written).
    void CloseMessage();
    // Save of the window's message: the chooser for a new message, a write
    // for a named one.
    void SaveMessage(bool bReOpen);
    // Save under another name through the chooser.
    void saveMeAs();
    // Save of a named message in place; a refused write is told. Whether
    // the row now holds what the window shows.
    bool saveInPlace();
    void DeleteMessageBeforeUnload();

    // The window into its row and back. Writing: false when the window has
    // no row name, the row is gone, the editor has not loaded or the
    // database refused (logged); a From text that holds an address is not
    // written, whatever writes the row: the row keeps its sender's name, and
    // the error log names the text. Reading waits for the editor to load and
    // raises when it never does.
    bool WriteMessageTextToDB();
    void ReadMessageTextFromDB();

    // A chooser's Save named the message: the window now holds the named
    // message newName and its row has been written.
    void becomeNamed(const QString &newName);
    // Whether the window is inside its close question.
    bool closing() const { return m_inQueryUnload; }

    // The boxes and displays.
    TextBoxState txtFrom;
    TextBoxState txSubject;
    QString txAttachFile() const { return m_attachments; }
    QString lblToAddressDisplay() const { return m_toDisplay; }
    QString lblGreetingDisplay() const { return m_greetingDisplay; }
    bool toDisplayActive() const { return m_toActive; }
    bool greetingDisplayActive() const { return m_greetingActive; }
    bool toDisplayEnabled() const { return m_toEnabled; }
    bool greetingDisplayEnabled() const { return m_greetingEnabled; }
    void SetGreetingMgrField(const QString &text);
    void SetToAddressField(const QString &text);
    void EnableGreetingMgrField();
    void DisableGreetingMgrField();
    bool GreetingManagerIsEnabled() const;

    // The list chooser, the field chooser and the merge-field location.
    QStringList mergeListItems() const { return m_listItems; }
    QString mergeList() const { return m_chosenList; }
    QStringList mergeFieldItems() const { return m_fieldItems; }
    QString mergeField() const { return m_chosenField; }
    void setMergeField(const QString &field);
    int insertPlace() const { return m_insertPlace; }
    void setInsertPlace(int place);
    // Refills the list chooser from the registry (its drop-down).
    void UpdateMailingListMenu();
    // A list chosen (cboMergeFieldDB_Click): opens it, fills the field
    // chooser and stores the choice in the row.
    void chooseMergeList(const QString &listName);
    bool ListUsedInMailMergeForOpenMessage(const QString &strListName) const;
    // The focus entered a box: merge fields go there next.
    void focusEntered(InsertPlace place) { setInsertPlace(place); }

    void InsertMergeFieldIntoMessage();
    void AttachFileToMessage();
    void InsertFileIntoMessage();
    // Delete or Backspace in the attachment box: the attachment at that
    // place of the box's text (where the cursor stands) is removed from the
    // message once the user agrees.
    void removeAttachmentAt(int position);
    // Leaving the From box: a text holding an e-mail address, alone or
    // beside a name, is refused with a message that says where the sender's
    // address is set, unless the program is ending for the system. Whether
    // the box keeps the focus.
    bool txtFrom_LostFocus();

  signals:
    // Something the window shows has changed.
    void changed();
    // The window is to close without any question (a step failed).
    void discardRequested();
    // The control with this name is to take the focus.
    void focusRequested(const QString &controlName);

  private:
    void initialize();
    // Starts loading a message: the databases open at the first load; false
    // when they could not and the window is closing.
    bool readyToLoad();
    void refreshFromRow();
    void SetMergeFieldDatabaseIfPossible();
    void OpenMailingListForMessage();
    void colourDisplays();
    // How the WYSIWYG document is read: from its page, which lets the loop
    // run, or as the editor holds it, where the loop may not run (the
    // program ending for the system, its display perhaps gone).
    enum class PageReading { FromThePage, AsHeld };
    bool holdsNothing(PageReading reading);
    void keepForTheNextStart(const QString &reason, PageReading reading);
    void keepTheWindowsText(const QString &reason, PageReading reading);
    void nameFromLeftOut(const QString &reason);
    void failAndClose(const QString &location, const QString &boxText);
    // None while the editor has not loaded its first document.
    std::optional<MessageWindowText> content(PageReading reading) const;
    bool writeToRow(PageReading reading);

    ctlQuillpad &m_editor;
    MessageWindowLinks m_links;

    bool m_new = false;
    QString m_caption;
    QString m_messageName;
    bool m_initialized = false;
    bool m_rowDeleted = false;
    bool m_rowRead = false;
    bool m_discard = false;
    bool m_inQueryUnload = false;
    int m_saveResult = 0;
    // A From text the box refuses, which the last write left out, and the
    // sender's name the row kept; the last word of it in the error log, and
    // the text last left for the next start.
    QString m_fromLeftOut;
    QString m_fromKept;
    QString m_fromNamed;
    QString m_fromToldTheNextStart;

    QString m_attachments;
    QString m_toDisplay;
    QString m_greetingDisplay;
    bool m_toActive = false;
    bool m_greetingActive = false;
    bool m_toEnabled = true;
    bool m_greetingEnabled = true;

    QStringList m_listItems;
    QString m_chosenList;
    QStringList m_fieldItems;
    QString m_chosenField;
    int m_insertPlace = MessageBody;
};

// The attachment list with one more file: "a; b;" takes " c;".
QString appendAttachment(const QString &list, const QString &path);

// One attachment of a list and where it stands in the list's text, from its
// first character to its ";".
struct AttachmentSpan
{
    QString path;
    int start = 0;
    int end = 0;
};
QList<AttachmentSpan> attachmentSpans(const QString &list);
