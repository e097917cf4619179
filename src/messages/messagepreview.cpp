/*
 * Previews a stored message as each recipient of one list would get it. load cuts the subject,
 * plain and HTML texts into merge segments once, and reads every address row.
 * PreviewCurrentAddress then merges those segments with the current row into the window's display
 * fields; the Next and Previous buttons move the current row. Any VbError is reported. An error
 * while showing an address also sets m_failed, and PreviewMessage then never runs the window.
 */
#include "messages/messagepreview.h"

#include "common/errorlog.h"
#include "common/stringfunctions.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "common/stores/messagestore.h"
#include "engine/mimeassembly.h"
#include "engine/wordwrap.h"
#include "messages/frmmessagepreview.h"
#include "messages/mdlmergefields.h"
#include "platform/db/jeterrors.h"
#include "platform/db/recordset.h"
#include "platform/ui/forms.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"
#include "shell/programstate.h"

#include <QFileInfo>

namespace {

const QString kNoList = QStringLiteral("<no list>");

QString crLf(QString text)
{
    // Collapses existing CR LF first so they are not doubled: "a\r\nb\nc" becomes "a\nb\nc", then
    // "a\r\nb\r\nc". A lone CR is left as it is.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

MergeSegments cut(const QString &text, const QStringList &columns)
{
    // Merge tags that match none of the list's columns are collected here and dropped.
    QStringList unmatched;
    return BuildMessageArray(text, columns, MergeMarkers(), unmatched);
}

// Wraps the plain text exactly as a mailing wraps its plain-text part: in
// the frame the part has inside the message.
QString wrappedAsSent(const QString &plain, int width)
{
    const QString head = QStringLiteral("Content-Type: text/plain\r\n\r\n");
    const QString tail = QStringLiteral("\r\n\r\n\r\n--") + MimeBoundary::Alternative;
    // Wraps the text inside a header and a trailing boundary; both are then cut off by their
    // lengths, so they must come out of the wrap unchanged.
    QString framed = head + plain + tail;
    WrapTextPart(framed, SendType::Both, width, false);
    return framed.mid(head.size(), framed.size() - head.size() - tail.size());
}

void tellError(const QString &text, const QString &location, const VbError &error, const QString &separator)
{
    MsgBox(text + QStringLiteral("\r\n") + QString::number(error.number()) + separator + error.description(),
           vbExclamation | vbOKOnly);
    LogError(location, error);
}

} // namespace

bool MessagePreviewController::open(const QString &messageName, const QString &caption, const QString &listName)
{
    // The placeholder entry counts as no list, the same as an empty name.
    if (listName.isEmpty() || listName == kNoList) {
        MsgBox(QStringLiteral("Please choose a valid list."), vbInformation | vbOKOnly);
        return false;
    }
    this->caption = QStringLiteral("Preview Message: ") + caption;
    try {
        const std::optional<QString> listPath = ListRegistryStore().listPath(listName);
        // A name with no registry row is raised, then caught below and reported as an
        // initialization error.
        if (!listPath)
            raiseError(JetErr::NoCurrentRecord, QStringLiteral("No current record."));
        const QString listFile = ListFolder() + *listPath;
        if (!QFileInfo(listFile).isFile()) {
            MsgBox(QStringLiteral("The addresslist '") + listName + QStringLiteral("' could not be found.\r\n") +
                       QStringLiteral("You need a valid list in order to use the preview function."),
                   vbInformation | vbOKOnly);
            return false;
        }
        // load replaces m_rows each time, so an empty list is seen right after it.
        load(messageName, listFile);
        if (m_rows.isEmpty()) {
            MsgBox(QStringLiteral("There are no Address to preview this message with."), vbInformation | vbOKOnly);
            return false;
        }
    } catch (const VbError &caught) {
        tellError(QStringLiteral("An error has occured while initializing the preview messages screen."),
                  QStringLiteral("PreviewMessage in frmMessagePreview"), caught, QStringLiteral(" - "));
        return false;
    }
    m_current = 0;
    // The first address fails the same way any later one does, and then open returns false.
    PreviewCurrentAddress();
    return !m_failed;
}

void MessagePreviewController::load(const QString &messageName, const QString &listFile)
{
    const std::optional<DbRow> row = MessageStore().find(messageName);
    if (!row)
        raiseError(JetErr::NoCurrentRecord, QStringLiteral("No current record."));
    const FieldRecord message = recordOf(*row);
    Database list = Database::open(listFile);
    // The ordering by EAddress gives the address order that Next and Previous step through.
    Recordset rs = list.openRecordset(QStringLiteral("SELECT * FROM [AddressList] ORDER BY [EAddress]"));
    const QStringList columns = rs.fieldNames();
    m_rows.clear();
    for (; !rs.eof(); rs.moveNext()) {
        FieldRecord record;
        // Each row keeps every column under its name, so a merge tag can find its value by column.
        for (int i = 0; i < columns.size(); ++i)
            record.append(columns.at(i), rs.value(i));
        m_rows.append(record);
    }
    m_settings = InitGreetingManager(message);
    m_subject = cut(GetFieldText(message, QStringLiteral("Subject")), columns);
    // The subject is a header line, where a merged value loses its line breaks.
    for (MergeSegment &segment : m_subject)
        segment.context = MergeContext::Header;
    // The engine sends lines ended by CR LF; the window keeps LF.
    m_text = cut(crLf(GetFieldText(message, QStringLiteral("MessageText"))), columns);
    const QString html = crLf(GetFieldText(message, QStringLiteral("HTMLText")));
    m_html = cut(html, columns);
    // Marks the whole HTML text as HTML context for the merge.
    MarkHtmlSegments(m_html, 0, html.size());
    m_settings.htmlGreeting = crLf(m_settings.htmlGreeting);
    m_wrapWidth = programState().settings.WordWrapSize;
    const int sendType = NullToLong(message.value(QStringLiteral("SendType")));
    // SendType 1 shows only the HTML tab and 2 enables both tabs. Any other value, for example 0,
    // enables only the plain tab, which is then shown.
    plainTabEnabled = sendType != 1;
    htmlTabEnabled = sendType == 1 || sendType == 2;
    shownTab = sendType == 1 ? HtmlTab : PlainTab;
}

void MessagePreviewController::PreviewCurrentAddress()
{
    try {
        const FieldRecord &recipient = m_rows.at(m_current);
        // Address type 0 gives every recipient the same group address; any other type builds the
        // To text from the row.
        txtTo = m_settings.addressType != 0 ? BuildGreetingText(recipient, m_settings, false)
                                            : m_settings.groupAddress;
        QString greeting;
        // A personal greeting wins over a group greeting; with neither, the greeting stays empty
        // and nothing is inserted.
        if (HasPersonalGreeting(m_settings))
            greeting = BuildGreetingText(recipient, m_settings, true);
        else if (HasGroupGreeting(m_settings))
            greeting = m_settings.groupGreeting + QStringLiteral("\r\n");
        txtSubject = MergeMessage(m_subject, recipient);
        QString plain = MergeMessage(m_text, recipient);
        // The greeting goes in before wrapping, so it is wrapped along with the text.
        InsertTextGreeting(plain, greeting, true);
        rtfPlain = wrappedAsSent(plain, m_wrapWidth);
        QString html = MergeMessage(m_html, recipient);
        InsertAfterBodyTag(html, ParseHTMLGreeting(m_settings, greeting));
        htmlDocument = html;
        lblCount = QString::number(m_current + 1) + QStringLiteral(" of ") + QString::number(m_rows.size());
        // With 3 rows: at row 0 only Next is on, at row 1 both are on, at row 2 only Previous is
        // on.
        cmdPreviousEnabled = m_current > 0;
        cmdNextEnabled = m_current < m_rows.size() - 1;
    } catch (const VbError &caught) {
        addressNotShown(caught);
    }
}

void MessagePreviewController::addressNotShown(const VbError &error)
{
    m_failed = true;
    tellError(QStringLiteral("An error has occured while displaying the current message."),
              QStringLiteral("PreviewCurrentAddress in frmMessagePreview"), error, QStringLiteral(" - "));
}

void MessagePreviewController::cmdNext_Click()
{
    // The guards keep m_current inside m_rows, as m_rows.at requires.
    if (m_current >= m_rows.size() - 1)
        return;
    ++m_current;
    PreviewCurrentAddress();
}

void MessagePreviewController::cmdPrevious_Click()
{
    if (m_current <= 0)
        return;
    --m_current;
    PreviewCurrentAddress();
}

void PreviewMessage(const QString &messageName, const QString &caption, const QString &listName)
{
    MessagePreviewController preview;
    if (!preview.open(messageName, caption, listName))
        return;
    // The window borrows the controller on this stack frame, so the preview only lives as long as
    // this call. The empty answer tells the caller nothing.
    ShowModalWindow(QLatin1String(FormNames::MessagePreview), preview.caption, [&preview] {
        frmMessagePreview window(preview);
        if (!preview.failed())
            window.exec();
        return PromptAnswer();
    });
}
