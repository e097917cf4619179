#include "messages/messagewindowcontroller.h"

#include "messages/mdlmergefields.h"
#include "messages/greetingmanager.h"

#include "common/addressfield.h"
#include "common/errorlog.h"
#include "common/generalprocedures.h"
#include "common/lastendwords.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "editor/ctlquillpad.h"
#include "editor/mdlquillpad.h"
#include "engine/mergefields.h"
#include "platform/conversions.h"
#include "platform/db/database.h"
#include "platform/db/jeterrors.h"
#include "platform/terminationsignal.h"
#include "platform/textcodec.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/programstate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

const QString kWindow = QStringLiteral(" in frmMessageEdit");

QString where(const char *procedure)
{
    return QLatin1String(procedure) + kWindow;
}

// A yes/no answer of the message store; a store that fails is logged and
// answers no.
template <typename Query> bool storeSays(const char *procedure, Query query)
{
    try {
        MessageStore store;
        return query(store);
    } catch (const VbError &error) {
        LogError(where(procedure), error);
        return false;
    }
}

// The window's error box: the text, a line break, the number, two blanks and
// the description.
void tellFailure(const QString &text, const VbError &error)
{
    MsgBox(text + QLatin1Char('\n') + QString::number(error.number()) + QStringLiteral("  ") + error.description());
}

VbError asVbError(const std::exception &error)
{
    if (const auto *vb = dynamic_cast<const VbError *>(&error))
        return *vb;
    return VbError(JetErr::ReservedError, QString::fromLocal8Bit(error.what()));
}

// The loop runs while a message loads, its editor's page answering; the
// user's keys and clicks wait until it has loaded and then go where the
// window's focus is, instead of to whatever held it meanwhile.
constexpr auto kHoldingInput = QEventLoop::ExcludeUserInputEvents;

void letEventsRun()
{
    QCoreApplication::processEvents(kHoldingInput);
}

// The editor takes and gives its WYSIWYG document only once its pane has
// loaded the first, empty one, which its HTML then shows.
std::optional<QString> loadedDocument(const ctlQuillpad &editor)
{
    const QString html = editor.HTML_Content();
    return html.isEmpty() ? std::nullopt : std::optional(html);
}

bool editorReady(const ctlQuillpad &editor)
{
    return loadedDocument(editor).has_value();
}

constexpr qint64 kEditorLoadLimitMs = 15000;

QString senderAddressPlace()
{
    return QStringLiteral(
        "The sender's address is set in step 3 of the delivery-options wizard (File > Open > Open Delivery Options).");
}

const QString kSaveFailed = QStringLiteral("An error occured saving the current message in the Message Editor.");

} // namespace

void TextBoxState::replaceSelection(const QString &replacement)
{
    const int start = qBound(0, selStart, int(text.size()));
    const int length = qBound(0, selLength, int(text.size()) - start);
    text.replace(start, length, replacement);
    selStart = start + int(replacement.size());
    selLength = 0;
}

void TextBoxState::selectAll()
{
    selStart = 0;
    selLength = int(text.size());
}

QString appendAttachment(const QString &list, const QString &path)
{
    if (list.isEmpty())
        return path + QLatin1Char(';');
    return list + QLatin1Char(' ') + path + QLatin1Char(';');
}

QList<AttachmentSpan> attachmentSpans(const QString &list)
{
    QList<AttachmentSpan> spans;
    int start = 0;
    while (start < list.size()) {
        int end = int(list.indexOf(QLatin1Char(';'), start));
        if (end < 0)
            end = int(list.size());
        const QString path = list.mid(start, end - start).trimmed();
        if (!path.isEmpty())
            spans.append({path, start, end});
        start = end + 1;
    }
    return spans;
}

QStringList MessageWindowController::insertPlaces()
{
    return {QStringLiteral("From Field"), QStringLiteral("Subject Field"), QStringLiteral("Message Body")};
}

MessageWindowController::MessageWindowController(ctlQuillpad &editor, MessageWindowLinks links, QObject *parent)
    : QObject(parent)
    , m_editor(editor)
    , m_links(std::move(links))
{
    m_listItems = {noList()};
    m_chosenList = noList();
}

bool MessageWindowController::RecordSetDataPresent() const
{
    if (!m_initialized || m_rowDeleted || m_messageName.isEmpty())
        return false;
    return storeSays("RecordSetDataPresent", [this](MessageStore &store) { return store.contains(m_messageName); });
}

void MessageWindowController::failAndClose(const QString &location, const QString &boxText)
{
    try {
        throw;
    } catch (const std::exception &caught) {
        const VbError error = asVbError(caught);
        LogError(location, error);
        tellFailure(boxText, error);
    }
    m_discard = true;
    emit discardRequested();
}

void MessageWindowController::initialize()
{
    m_initialized = true;
    m_rowDeleted = false;
    // The system database must be there; a missing one ends the window.
    try {
        OpenSystemDatabase();
    } catch (...) {
        m_initialized = false;
        failAndClose(where("SetMessageRecordSets"),
                     QStringLiteral("An error occured opening the databases in the message editor."));
        return;
    }
    try {
        UpdateMailingListMenu();
    } catch (const VbError &error) {
        LogError(where("InitializeQuillpad"), error);
    }
}

bool MessageWindowController::readyToLoad()
{
    m_discard = false;
    if (!m_initialized)
        initialize();
    return !m_discard;
}

bool MessageWindowController::CreateNewMessage()
{
    try {
        if (!readyToLoad())
            return false;
        ProgramState &state = programState();
        if (state.untitledMessageCounter == std::numeric_limits<qint16>::max())
            raiseError(VbErr::Overflow, QStringLiteral("Overflow"));
        const qint16 number = ++state.untitledMessageCounter;
        const QDateTime now = QDateTime::currentDateTime();
        const QString name = MessageStore::temporaryPrefix() + formatShortDate(now.date()) +
                             formatLongTime(now.time()) + QString::number(number);
        MessageStore().add({{QStringLiteral("MessageName")}, {name}});
        m_new = true;
        m_messageName = name;
        GreetingManagerController::SetGreetingManagerDefaultValues(name);
        m_caption = QStringLiteral("Untitled Message ") + QString::number(number);
        m_editor.setMessageType(2);
        refreshFromRow();
        if (m_discard)
            return false;
        emit focusRequested(QStringLiteral("txSubject"));
        if (state.mailingWizardOpen) {
            chooseMergeList(state.currentList);
            m_editor.setPlainText_Text(QStringLiteral("[Enter the text of your new message here.]"));
            txSubject.text = QStringLiteral("[Enter the subject of your new message here.]");
            txSubject.selectAll();
        }
    } catch (...) {
        failAndClose(where("CreateNewMesage"),
                     QStringLiteral("An error occured creating a new message in the Message Editor."));
        return false;
    }
    emit changed();
    return true;
}

bool MessageWindowController::OpenMessage(const QString &strMsgName, const QString &strListName)
{
    try {
        if (!readyToLoad())
            return false;
        MessageStore store;
        if (!store.contains(strMsgName))
            raiseError(JetErr::NoCurrentRecord, QStringLiteral("No current record."));
        m_messageName = strMsgName;
        if (!strListName.isEmpty())
            store.setMailingList(strMsgName, strListName);
        m_new = false;
        m_caption = strMsgName;
        refreshFromRow();
    } catch (...) {
        failAndClose(where("OpenMessage"), QStringLiteral("An error occured opening a message in the Message Editor."));
        return false;
    }
    emit changed();
    return !m_discard;
}

void MessageWindowController::refreshFromRow()
{
    try {
        ReadMessageTextFromDB();
        greetingManager().InitGreetingManagerEditorInfo(*this);
        greetingManager().UpdateGreetingManagerState();
        colourDisplays();
        if (!m_rowDeleted)
            SetMergeFieldDatabaseIfPossible();
    } catch (...) {
        failAndClose(QStringLiteral("UpdateQuillpad in frmQuillpad"),
                     QStringLiteral("Error Updating the message editor."));
    }
}

void MessageWindowController::colourDisplays()
{
    m_greetingActive = GreetingManagerIsEnabled();
    m_toActive = !m_toDisplay.isEmpty();
}

std::optional<MessageWindowText> MessageWindowController::content(PageReading reading) const
{
    const std::optional<QString> page =
        reading == PageReading::AsHeld ? m_editor.HTML_HeldContent() : loadedDocument(m_editor);
    if (!page)
        return std::nullopt;
    // The HTML part comes from the copy the editor edits the HTML in, its
    // merge tags stored alike from either.
    const QString html = m_editor.HTMLEditView() == 0 ? *page : EscapeMergeTags(m_editor.SourceText_Text());
    return MessageWindowText{.subject = txSubject.text,
                             .greetingDisplay = m_toDisplay,
                             .attachments = m_attachments,
                             .messageText = m_editor.PlainText_Text(),
                             .htmlText = html,
                             .sendType = m_editor.MessageType(),
                             .from = txtFrom.text};
}

bool MessageWindowController::WriteMessageTextToDB()
{
    const bool written = writeToRow(PageReading::FromThePage);
    nameFromLeftOut(QString());
    return written;
}

// Every write of the row comes here, an end's that asks nobody among them:
// a From text that the box refuses is never stored, and the row keeps the
// sender's name it holds.
bool MessageWindowController::writeToRow(PageReading reading)
{
    m_fromLeftOut.clear();
    if (m_messageName.isEmpty() || m_rowDeleted)
        return false;
    std::optional<MessageWindowText> text = content(reading);
    return text && storeSays("WriteMessageTextToDB", [&](MessageStore &store) {
               if (holdsAddress(text->from)) {
                   m_fromKept = store.senderName(m_messageName);
                   if (m_fromKept != text->from)
                       m_fromLeftOut = text->from;
                   text->from = m_fromKept;
               }
               return store.writeContent(m_messageName, *text);
           });
}

// The From text the last write left out is named in the error log, by the
// message's name as it is now, once for each end (an end keeps the typed
// work, then closes the window); the program's end tells the next start
// too, once, as nobody is there to read its log. The window still shows the
// text.
void MessageWindowController::nameFromLeftOut(const QString &reason)
{
    if (m_fromLeftOut.isEmpty())
        return;
    const QString kept = m_fromKept.isEmpty() ? QStringLiteral("no sender's name")
                                              : QStringLiteral("its sender's name '") + m_fromKept + QLatin1Char('\'');
    const QString word = (reason.isEmpty() ? QString() : reason + QLatin1Char(' ')) + QStringLiteral("The message '") +
                         m_caption + QStringLiteral("' had the From text '") + m_fromLeftOut +
                         QStringLiteral("', which holds an e-mail address: it is not kept, and the message keeps ") +
                         kept + QStringLiteral(". ") + senderAddressPlace();
    if (std::exchange(m_fromNamed, word) != word)
        LogError(where("WriteMessageTextToDB"), 0, word);
    if (terminationRequested() && std::exchange(m_fromToldTheNextStart, m_fromLeftOut) != m_fromLeftOut)
        leaveWordForTheNextStart(word);
}

void MessageWindowController::ReadMessageTextFromDB()
{
    letEventsRun();
    m_rowRead = false;
    if (m_messageName.isEmpty())
        return;
    // Filling an editor that cannot show the HTML yet would lose it at the
    // next write: the window gives up (and writes nothing) instead.
    if (!waitUntil([this] { return editorReady(m_editor); }, kEditorLoadLimitMs, kHoldingInput))
        raiseError(JetErr::ReservedError, QStringLiteral("The message editor did not load."));
    try {
        const std::optional<MessageWindowText> row = MessageStore().readContent(m_messageName);
        letEventsRun();
        if (!row)
            return;

        m_editor.setPlainText_Text(row->messageText);
        txSubject = {row->subject};
        m_toDisplay = row->greetingDisplay;
        m_attachments = row->attachments;
        m_editor.setMessageType(row->sendType);
        m_editor.setHTML_Content(row->htmlText);
        // The source pane shows the same HTML until the user edits one copy.
        m_editor.setSourceText_Text(row->htmlText);
        txtFrom = {row->from};
        m_rowRead = true;
    } catch (const VbError &error) {
        LogError(where("ReadMessageTextFromDB"), error);
    }
    emit changed();
}

bool MessageWindowController::holdsNothing(PageReading reading)
{
    // The page is read (through the loop) only when nothing else holds text.
    if (!txSubject.text.isEmpty() || !txtFrom.text.isEmpty() || !m_attachments.isEmpty() ||
        !m_editor.PlainText_Text().isEmpty() || !m_editor.SourceText_Text().trimmed().isEmpty())
        return false;
    if (reading == PageReading::AsHeld)
        return m_editor.HTML_HeldBlank();
    return m_editor.GetPlainText().trimmed().isEmpty() &&
           !m_editor.HTML_Content().contains(QLatin1String("<img"), Qt::CaseInsensitive);
}

bool MessageWindowController::QueryUnload()
{
    if (m_discard || !m_initialized || m_rowDeleted)
        return true;
    m_inQueryUnload = true;
    bool mayClose = true;
    try {
        if (m_new && holdsNothing(PageReading::FromThePage)) {
            DeleteMessageBeforeUnload();
        } else if (terminationRequested()) {
            keepForTheNextStart(terminationReason(), PageReading::FromThePage);
        } else if ((m_new || m_rowRead) && txtFrom_LostFocus()) {
            // Closed with the focus still in the From box (its close box, a
            // key): the box is checked as leaving it would check it.
            mayClose = false;
        } else if (m_new) {
            SaveMessage(false);
            mayClose = m_saveResult != 2;
        } else if (m_rowRead && !WriteMessageTextToDB()) {
            mayClose = MsgBox(QStringLiteral("The message '") + m_caption +
                                  QStringLiteral("' could not be saved.\nClose it all the same and lose the "
                                                 "changes?"),
                              vbYesNo + vbExclamation + vbDefaultButton2) == vbYes;
        }
    } catch (const VbError &error) {
        LogError(where("Form_QueryUnLoad"), error);
        tellFailure(QStringLiteral("An error occured while trying to close the Message Editor."), error);
    }
    m_inQueryUnload = false;
    return mayClose;
}

// The program ends for the system, or the session may end: nobody may be
// there to answer the close question, also one already open, and what the
// window holds stays for the next start. A named
// message is written into its row; a new one, whose temporary name no list
// shows, is stored under a name of its own. The error log says where it is,
// or what could not be written. Everything is read as the window holds it,
// without letting the loop run: a display that has gone ends the program at
// the loop's next turn, or is ending it already.
void MessageWindowController::keepTypedWork(const QString &reason)
{
    if (m_discard || !m_initialized || m_rowDeleted)
        return;
    // An empty new message is not kept: its close deletes its row, and a
    // start after a lost display removes it.
    if (m_new && holdsNothing(PageReading::AsHeld))
        return;
    keepForTheNextStart(reason, PageReading::AsHeld);
}

void MessageWindowController::keepForTheNextStart(const QString &reason, PageReading reading)
{
    keepTheWindowsText(reason, reading);
    nameFromLeftOut(reason);
}

void MessageWindowController::keepTheWindowsText(const QString &reason, PageReading reading)
{
    const QString said = reason + QStringLiteral(" The message '") + m_caption + QStringLiteral("' ");
    if (!m_new) {
        if (m_rowRead && !writeToRow(reading))
            LogError(where("Form_QueryUnLoad"), 0, said + QStringLiteral("could not be saved."));
        return;
    }
    const bool stored = storeSays("Form_QueryUnLoad", [&](MessageStore &store) {
        const QString name = keptWorkName(m_caption, [&](const QString &n) { return store.contains(n); });
        if (!writeToRow(reading) || !store.rename(m_messageName, name, reason))
            return false;
        becomeNamed(name);
        return true;
    });
    if (!stored) {
        LogError(where("Form_QueryUnLoad"), 0, said + QStringLiteral("had not been saved and could not be kept."));
        return;
    }
    LogError(where("Form_QueryUnLoad"), 0,
             said + QStringLiteral("had not been saved: it is kept as the message '") + m_messageName +
                 QStringLiteral("' (File > Open Message)."));
    if (m_links.messageChanged)
        m_links.messageChanged(m_messageName);
}

void MessageWindowController::CloseMessage()
{
    // Everything was written by the close question; a window that failed,
    // lost its row or never read it completely writes nothing.
    m_initialized = false;
}

void MessageWindowController::SaveMessage(bool bReOpen)
{
    if (m_new) {
        m_saveResult = m_links.saveQuestion ? m_links.saveQuestion(bReOpen) : 2;
        return;
    }
    saveInPlace();
}

void MessageWindowController::saveMeAs()
{
    if (!m_new && !saveInPlace())
        return;
    if (m_links.saveQuestion)
        m_links.saveQuestion(true);
}

bool MessageWindowController::saveInPlace()
{
    if (!m_rowRead && !m_new)
        return false;
    if (WriteMessageTextToDB()) {
        if (m_links.messageChanged)
            m_links.messageChanged(m_messageName);
        return true;
    }
    MsgBox(kSaveFailed + QStringLiteral("\nThe database did not store the message '") + m_caption +
               QStringLiteral("'; its text is still in the window."),
           vbExclamation);
    return false;
}

void MessageWindowController::becomeNamed(const QString &newName)
{
    m_new = false;
    m_messageName = newName;
    m_caption = newName;
    m_rowRead = true;
    emit changed();
}

void MessageWindowController::DeleteMessageBeforeUnload()
{
    try {
        if (!m_messageName.isEmpty()) {
            MessageStore().remove(m_messageName);
            if (m_links.messageChanged)
                m_links.messageChanged(m_messageName);
        }
    } catch (const VbError &error) {
        LogError(where("DeleteMessageBeforeUnload"), error);
        return;
    }
    m_rowDeleted = true;
}

// --- displays ---

void MessageWindowController::SetGreetingMgrField(const QString &text)
{
    m_greetingDisplay = text;
    emit changed();
}

void MessageWindowController::SetToAddressField(const QString &text)
{
    m_toDisplay = text;
    emit changed();
}

void MessageWindowController::EnableGreetingMgrField()
{
    m_greetingEnabled = m_greetingActive = true;
    emit changed();
}

void MessageWindowController::DisableGreetingMgrField()
{
    m_greetingEnabled = m_greetingActive = false;
    emit changed();
}

bool MessageWindowController::GreetingManagerIsEnabled() const
{
    if (!m_initialized || m_messageName.isEmpty())
        return false;
    return storeSays("GreetingManagerIsEnabled",
                     [this](MessageStore &store) { return store.usesGreetingManager(m_messageName); });
}

// --- lists and merge fields ---

void MessageWindowController::setMergeField(const QString &field)
{
    m_chosenField = field;
    emit changed();
}

void MessageWindowController::setInsertPlace(int place)
{
    m_insertPlace = qBound(0, place, 2);
    emit changed();
}

void MessageWindowController::UpdateMailingListMenu()
{
    m_listItems = QStringList{noList()} + ListRegistryStore().listNames();
    emit changed();
}

bool MessageWindowController::ListUsedInMailMergeForOpenMessage(const QString &strListName) const
{
    return strListName != noList() && m_initialized && m_chosenList == strListName;
}

void MessageWindowController::SetMergeFieldDatabaseIfPossible()
{
    QString target;
    try {
        target = MessageStore().mailingList(m_messageName);
    } catch (const VbError &error) {
        LogError(where("SetMergeFieldDatabaseIfPossible"), error);
    }
    UpdateMailingListMenu();
    chooseMergeList(!target.isEmpty() && m_listItems.mid(1).contains(target) ? target : noList());
}

void MessageWindowController::chooseMergeList(const QString &listName)
{
    m_chosenList = listName.isEmpty() ? noList() : listName;
    m_fieldItems.clear();
    m_chosenField.clear();
    if (m_chosenList != noList())
        OpenMailingListForMessage();
    if (!m_messageName.isEmpty() && !m_rowDeleted) {
        try {
            MessageStore().setMailingList(m_messageName, m_chosenList == noList() ? QString() : m_chosenList);
        } catch (const VbError &error) {
            LogError(where("cboMergeFieldDB_Click"), error);
        }
    }
    emit changed();
}

void MessageWindowController::OpenMailingListForMessage()
{
    QString fullPath;
    try {
        const std::optional<QString> path = ListRegistryStore().listPath(m_chosenList);
        if (!path) {
            // A name no row has gives no path, never another row's.
            MsgBox(QStringLiteral("Error finding MailingList Pathname in Database."));
            return;
        }
        if (path->isEmpty())
            return;
        fullPath = ListFolder() + *path;
        if (!QFileInfo::exists(fullPath))
            raiseError(JetErr::FileNotFound, QStringLiteral("Could not find file '") + fullPath + QStringLiteral("'."));
        Database list = Database::open(fullPath);
        const QStringList tables = list.tableNames();
        if (tables.isEmpty())
            raiseError(JetErr::TableNotFound, QStringLiteral("The list holds no table."));
        QStringList names;
        LoadMergeFieldNames(list.openTable(tables.first()), names, true);
        m_fieldItems = names;
    } catch (const VbError &error) {
        LogError(where("OpenMailingListForMessage"), error);
        m_fieldItems.clear();
        MsgBox(QStringLiteral("An invalid mailing list is being used in the Mail Merge for this message.\n\nThe file "
                              "for the '") +
                   m_chosenList + QStringLiteral("' list was not found at '") + fullPath +
                   QStringLiteral("'.  \n\nIf using Mail Merge, please either recreate this list or select another "
                                  "list for this message."),
               vbExclamation);
        emit focusRequested(QStringLiteral("cboMergeFieldDB"));
    }
}

void MessageWindowController::InsertMergeFieldIntoMessage()
{
    try {
        if (m_editor.CurrentVisibleView() == v_Source) {
            MsgBox(QStringLiteral("You cannot insert a merge field into the source view window, please go to the "
                                  "WYSIWYG window to perform this operation."));
            return;
        }
        if (m_chosenField.isEmpty()) {
            MsgBox(QStringLiteral("A field can not be inserted until both a mailing list and a field are Selected."),
                   vbInformation);
            return;
        }
        const QString tag = MakeMergeTag(m_chosenField);
        if (m_insertPlace == SubjectField) {
            txSubject.replaceSelection(tag);
            emit focusRequested(QStringLiteral("txSubject"));
        } else if (m_insertPlace == FromField) {
            txtFrom.replaceSelection(tag);
            emit focusRequested(QStringLiteral("txtFrom"));
        } else {
            if (m_editor.CurrentVisibleView() == v_HTML)
                m_editor.setHTML_Selected(tag);
            else
                m_editor.setPlainText_Selection(tag);
            emit focusRequested(QStringLiteral("Quillpad"));
        }
        emit changed();
    } catch (const VbError &error) {
        LogError(where("InsertMergeFieldIntoMessage"), error);
        tellFailure(QStringLiteral("An error occured inserting a merge field into the current message in the Message "
                                   "Editor."),
                    error);
    }
}

void MessageWindowController::AttachFileToMessage()
{
    try {
        if (!RecordSetDataPresent()) {
            MsgBox(QStringLiteral("Cannot attach a file.  Please create or open a message first."));
            return;
        }
        const QString path =
            OpenFileDialog(QStringLiteral("Select file to attach"), QStringLiteral("All Files (*.*)|*.*"));
        if (path.isEmpty())
            return;
        // The list is cut at ";", so a path holding one would fall apart.
        if (path.contains(QLatin1Char(';'))) {
            MsgBox(QStringLiteral("The file '") + path +
                       QStringLiteral("' cannot be attached: its name holds a \";\", which separates the "
                                      "attachments.  Please rename the file or choose another."),
                   vbExclamation);
            return;
        }
        MessageStore store;
        const QString list = appendAttachment(store.attachments(m_messageName), path);
        if (!store.setAttachments(m_messageName, list))
            raiseError(JetErr::RecordDeleted, QStringLiteral("Record is deleted."));
        m_attachments = list;
        emit changed();
    } catch (const VbError &error) {
        LogError(where("AttachFileToMessage"), error);
        tellFailure(QStringLiteral("An error occured attaching a file to the message in the Message Editor."), error);
    }
}

void MessageWindowController::removeAttachmentAt(int position)
{
    const QList<AttachmentSpan> spans = attachmentSpans(m_attachments);
    const auto chosen = std::find_if(spans.begin(), spans.end(), [position](const AttachmentSpan &span) {
        return position >= span.start && position <= span.end;
    });
    if (chosen == spans.end())
        return;
    if (MsgBox(QStringLiteral("Remove the attachment '") + chosen->path + QStringLiteral("' from this message?"),
               vbYesNo | vbQuestion, QStringLiteral("Remove Attachment")) != vbYes)
        return;
    QString list;
    for (const AttachmentSpan &span : spans)
        if (&span != &*chosen)
            list = appendAttachment(list, span.path);
    try {
        if (!MessageStore().setAttachments(m_messageName, list))
            raiseError(JetErr::RecordDeleted, QStringLiteral("Record is deleted."));
        m_attachments = list;
        emit changed();
    } catch (const VbError &error) {
        LogError(where("removeAttachmentAt"), error);
        tellFailure(QStringLiteral("An error occured removing an attachment from the message."), error);
    }
}

void MessageWindowController::InsertFileIntoMessage()
{
    if (!RecordSetDataPresent()) {
        MsgBox(QStringLiteral("Cannot insert text file into a message.  Please create or open a message first."));
        return;
    }
    const QString path = OpenFileDialog(QStringLiteral("Select file to insert"), QStringLiteral("All Files (*.*)|*.*"));
    if (path.isEmpty())
        return;
    const QString cannot = QStringLiteral("Cannot insert the file '") + path + QStringLiteral("' into this message.  ");
    QFile file(path);
    if (!file.exists()) {
        MsgBox(cannot + QStringLiteral("The file could not be found."));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        MsgBox(cannot + QStringLiteral("\nError #75: ") + file.errorString(), vbExclamation);
        emit focusRequested(QStringLiteral("Quillpad"));
        return;
    }
    const QByteArray bytes = file.readAll();
    // A word-processor document is no text: its first zero byte ended the read.
    if (bytes.contains('\0')) {
        MsgBox(QStringLiteral("Plenvox cannot insert this type of file\ninto this message, this could be because you "
                              "are \nusing a document from a word processor."),
               vbExclamation);
        emit focusRequested(QStringLiteral("Quillpad"));
        return;
    }
    const QString text = decodeExternalText(bytes);
    switch (m_editor.CurrentVisibleView()) {
    case v_Text:
        m_editor.setPlainText_Selection(text);
        break;
    case v_HTML:
        m_editor.setHTML_Selected(text);
        break;
    case v_Source:
        m_editor.setSourceText_Selection(text);
        break;
    }
    emit focusRequested(QStringLiteral("Quillpad"));
}

bool MessageWindowController::txtFrom_LostFocus()
{
    // A name written with its address ("Club <club@x.test>") would stand
    // whole as the name of every recipient's From line, beside the address
    // of the delivery options. Once the program ends for the system nobody
    // is there to read the box, as the closing windows take the focus out
    // of it: the end leaves the text out of what it writes instead.
    if (terminationRequested() || !holdsAddress(txtFrom.text))
        return false;
    MsgBox(QStringLiteral("Email Addresses are not allowed in this field.  It is used to indicate a name of a sender, "
                          "(eg. Jane Miller, Miller Garden Supplies)\n\n") +
           senderAddressPlace());
    emit focusRequested(QStringLiteral("txtFrom"));
    return true;
}
