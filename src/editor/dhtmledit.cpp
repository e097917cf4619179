#include "editor/dhtmledit.h"

#include "editor/mdlquillpad.h"
#include "editor/viewinput.h"
#include "platform/apppath.h"
#include "platform/timescale.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QQuickWidget>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineScript>

#include <array>
#include <map>
#include <memory>

namespace {

constexpr std::array<int, 7> kPointSizes = {8, 10, 12, 14, 18, 24, 36};
constexpr double kPointsPerPixel = 0.75;

// Long enough for a page busy with a large document on a loaded machine; a
// page that takes longer has stopped answering. Taken through the time scale.
constexpr qint64 kAnswerLimitMs = 30000;
// The clipboard's data follows a copy at once, or not at all.
constexpr qint64 kClipboardLimitMs = 2000;

const QStringList kBlockFormats = {"Normal",    "Formatted", "Heading 1", "Heading 2",     "Heading 3",
                                   "Heading 4", "Heading 5", "Heading 6", "Numbered List", "Bulleted List"};

// The commands the page's own editing commands carry out as they stand.
const std::map<int, QString> kPageCommands = {
    {DECMD_BOLD, "bold"},
    {DECMD_ITALIC, "italic"},
    {DECMD_UNDERLINE, "underline"},
    {DECMD_JUSTIFYLEFT, "justifyLeft"},
    {DECMD_JUSTIFYCENTER, "justifyCenter"},
    {DECMD_JUSTIFYRIGHT, "justifyRight"},
    {DECMD_INDENT, "indent"},
    {DECMD_OUTDENT, "outdent"},
    {DECMD_DELETE, "delete"},
};

// Table edits, which the page has no command for.
const std::map<int, QString> kTableEdits = {
    {DECMD_INSERTROW, "insertRow"},      {DECMD_INSERTCOL, "insertColumn"}, {DECMD_DELETEROWS, "deleteRows"},
    {DECMD_DELETECOLS, "deleteColumns"}, {DECMD_MERGECELLS, "mergeCells"},
};

int enabledIf(bool on)
{
    return on ? DECMDF_ENABLED : DECMDF_DISABLED;
}

// 0: none of the selection has the format, 1: all of it, 2: some of it.
int formatStatus(int presence)
{
    switch (presence) {
    case 1:
        return DECMDF_LATCHED;
    case 2:
        return DECMDF_NINCHED;
    default:
        return DECMDF_ENABLED;
    }
}

// Latched when every block has the value, ninched when only some have it.
int blocksStatus(const QStringList &values, const QString &wanted)
{
    const qsizetype count = values.count(wanted);
    if (count == 0)
        return DECMDF_ENABLED;
    return count == values.size() ? DECMDF_LATCHED : DECMDF_NINCHED;
}

QString alignmentOf(int command)
{
    switch (command) {
    case DECMD_JUSTIFYCENTER:
        return QStringLiteral("center");
    case DECMD_JUSTIFYRIGHT:
        return QStringLiteral("right");
    default:
        return QStringLiteral("left");
    }
}

QString blockFormatName(const QString &tag)
{
    if (tag == QLatin1String("OL"))
        return QStringLiteral("Numbered List");
    if (tag == QLatin1String("UL"))
        return QStringLiteral("Bulleted List");
    if (tag == QLatin1String("PRE"))
        return QStringLiteral("Formatted");
    if (tag.size() == 2 && tag[0] == QLatin1Char('H') && tag[1] >= QLatin1Char('1') && tag[1] <= QLatin1Char('6'))
        return QStringLiteral("Heading ") + tag[1];
    return QStringLiteral("Normal");
}

// The tag a block format other than a list is written with.
QString blockTag(const QString &name)
{
    if (name.startsWith(QLatin1String("Heading ")))
        return QLatin1Char('h') + name.mid(8);
    return name == QLatin1String("Formatted") ? QStringLiteral("pre") : QStringLiteral("p");
}

QString jsonArguments(const QVariantList &args)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(args)).toJson(QJsonDocument::Compact));
}

// The script that runs one of the editing world's calls or reads.
QString script(const QString &kind, const QString &name, const QVariantList &args = {})
{
    return QStringLiteral("quill.") + kind + QStringLiteral("(\"") + name + QStringLiteral("\", ") +
           jsonArguments(args) + QLatin1Char(')');
}

bool clipboardHasContent()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && (data->hasText() || data->hasHtml() || data->hasImage());
}

// The first family of a CSS font-family list, without its quotes.
QString firstFamily(const QString &families)
{
    QString family = families.section(QLatin1Char(','), 0, 0).trimmed();
    if (family.size() > 1 && (family.startsWith(QLatin1Char('"')) || family.startsWith(QLatin1Char('\''))))
        family = family.mid(1, family.size() - 2);
    return family;
}

} // namespace

int htmlSizeToPoints(int htmlSize)
{
    return kPointSizes[std::clamp(htmlSize, 1, 7) - 1];
}

int pointsToHtmlSize(qreal points)
{
    int best = 1;
    for (int i = 0; i < int(kPointSizes.size()); ++i)
        if (std::abs(kPointSizes[i] - points) < std::abs(kPointSizes[best - 1] - points))
            best = i + 1;
    return best;
}

// A pane draws its page through a Qt Quick widget: one such widget, never
// shown, gives the window the surface the panes need.
void prepareWindowForEditingPanes(QWidget &window)
{
    auto *surface = new QQuickWidget(&window);
    surface->setObjectName(QStringLiteral("editingPaneSurface"));
    surface->hide();
}

DHTMLEdit::DHTMLEdit(QWidget *parent)
    : QWebEngineView(parent)
{
    WindowCommandKeys::install(this);
    PlainTabFocus::install(this);
    m_keysAfterTab = KeysAfterTab::install(this, [this] { return m_pageOpen && editable(); });
    openPage();
}

// Every document is written into this one page, so relative pictures are
// found where the senders find them whatever the document's size.
void DHTMLEdit::openPage()
{
    auto *editingPage = new EditingPage(this);
    auto *bridge = new EditingBridge(editingPage);
    auto *channel = new QWebChannel(editingPage);
    channel->registerObject(QStringLiteral("bridge"), bridge);
    editingPage->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    connect(bridge, &EditingBridge::reported, this, &DHTMLEdit::takeFacts);
    connect(bridge, &EditingBridge::tabbedOut, this, &DHTMLEdit::leaveByTab);
    connect(bridge, &EditingBridge::tabbedWithin, m_keysAfterTab, &KeysAfterTab::tabDone);
    connect(bridge, &EditingBridge::typingRefused, this, &DHTMLEdit::typingRefused);
    connect(bridge, &EditingBridge::documentTold, this, &DHTMLEdit::holdDocument);
    connect(editingPage, &QWebEnginePage::loadFinished, this, &DHTMLEdit::pageOpened);
    connect(editingPage, &QWebEnginePage::renderProcessTerminated, this, &DHTMLEdit::pageLost, Qt::QueuedConnection);
    setPage(editingPage);
    editingPage->setHtml(QString(), QUrl::fromLocalFile(messagePictureFolder()));
}

// The window's next (or previous) control that Tab reaches, past the view
// and the page's own widgets inside it.
void DHTMLEdit::leaveByTab(bool backward)
{
    QWidget *control = this;
    do {
        control = backward ? control->previousInFocusChain() : control->nextInFocusChain();
        if (control != this && !isAncestorOf(control) && control->isVisible() && control->isEnabled() &&
            (control->focusPolicy() & Qt::TabFocus) && !control->focusProxy()) {
            control->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            break;
        }
    } while (control != this);
    m_keysAfterTab->tabDone();
}

// The page's process has ended (it crashed or was killed), and its document
// with it. Calls waiting for it fail at once; a new page opens with an empty
// document, as at the start. (A page whose process ended does not take the
// pane's script again, so the page itself is replaced.)
void DHTMLEdit::pageLost()
{
    ++m_pagesLost;
    m_pageOpen = false;
    m_keysAfterTab->tabDone();
    m_state = {};
    m_facts.clear();
    m_pendingDocument = QString();
    m_held = {};
    page()->deleteLater();
    openPage();
}

void DHTMLEdit::pageOpened()
{
    if (m_pageOpen)
        return;
    m_pageOpen = true;
    // A document written before the page was open loads now, outside the
    // page's own signal.
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                ensureLoaded();
            } catch (const VbError &e) {
                MsgBox(e.description(), vbOKOnly + vbCritical, {}, this);
            }
        },
        Qt::QueuedConnection);
}

bool DHTMLEdit::waitForPage(const std::function<bool()> &done, qint64 limitMs)
{
    const QPointer<DHTMLEdit> self(this);
    ++m_waiting;
    const bool answered = waitUntil(done, scaledInterval(limitMs), QEventLoop::ExcludeUserInputEvents);
    if (!self)
        raiseError(VbErr::AutomationError, QStringLiteral("The editing pane was closed while it worked."),
                   QStringLiteral("DHTMLEdit"));
    --m_waiting;
    return answered;
}

void DHTMLEdit::waitForAnswer(const std::function<bool()> &done)
{
    if (!waitForPage(done, kAnswerLimitMs))
        raiseError(VbErr::AutomationError, QStringLiteral("The editing pane did not answer."),
                   QStringLiteral("DHTMLEdit"));
}

QVariant DHTMLEdit::answer(const QString &script)
{
    auto reply = std::make_shared<std::optional<QVariant>>();
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [reply](const QVariant &v) { *reply = v; });
    const int lost = m_pagesLost;
    waitForAnswer([&] { return reply->has_value() || m_pagesLost != lost; });
    const QVariantMap map = reply->value_or(QVariant()).toMap();
    // Every call answers an object; nothing means the page failed to run it.
    if (map.isEmpty())
        raiseError(VbErr::AutomationError,
                   m_pagesLost != lost ? QStringLiteral("The editing pane stopped working; its document is lost.")
                                       : QStringLiteral("The editing pane could not carry out the command."),
                   QStringLiteral("DHTMLEdit"));
    takeFacts(map.value(QStringLiteral("state")).toMap());
    notifyHost();
    return map.value(QStringLiteral("result"));
}

// The page opens once; after that, a document set meanwhile is written first.
void DHTMLEdit::ensureLoaded()
{
    if (!m_pageOpen) {
        waitForAnswer([this] { return m_pageOpen; });
        notifyHost();
    }
    if (!m_pendingDocument)
        return;
    const QString html = *std::exchange(m_pendingDocument, std::nullopt);
    answer(QStringLiteral("quill.load(...") + jsonArguments({html, editable()}) + QLatin1Char(')'));
    // The page lays the document out and puts the caret at its start before
    // it takes the next call; the state then comes without a wait.
    const QPointer<DHTMLEdit> self(this);
    page()->runJavaScript(script(QStringLiteral("call"), QStringLiteral("settle")), QWebEngineScript::ApplicationWorld,
                          [self](const QVariant &reply) {
                              // A page deleted with the pane answers nothing,
                              // while the pane is already half gone.
                              if (reply.isValid() && self)
                                  self->takeFacts(reply.toMap().value(QStringLiteral("state")).toMap());
                          });
    // The document counts as loaded once the loop has run, as with the
    // editing control: callers wait for DocumentComplete.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_documentLoaded = true;
            m_displayChanged = true;
            notifyHost();
        },
        Qt::QueuedConnection);
}

QVariant DHTMLEdit::call(const QString &name, const QVariantList &args)
{
    ensureLoaded();
    return answer(script(QStringLiteral("call"), name, args));
}

QVariant DHTMLEdit::read(const QString &name, const QVariantList &args)
{
    ensureLoaded();
    return answer(script(QStringLiteral("read"), name, args));
}

QVariant DHTMLEdit::runScript(const QString &body)
{
    ensureLoaded();
    return answer(QStringLiteral("quill.evaluate(function () {\n") + body + QStringLiteral("\n})"));
}

void DHTMLEdit::takeFacts(const QVariantMap &facts)
{
    const EditingState state = EditingState::fromFacts(facts);
    if (state.sequence <= m_state.sequence)
        return; // a report older than the one taken already
    m_state = state;
    QVariantMap unnumbered = facts;
    unnumbered.remove(QStringLiteral("sequence"));
    if (unnumbered == m_facts)
        return;
    m_facts = unnumbered;
    m_displayChanged = true;
    notifyHost();
}

// The host hears of loads and changes between calls to the page, never from
// inside a wait for one: its handlers are not entered again meanwhile.
void DHTMLEdit::notifyHost()
{
    if (m_waiting > 0)
        return;
    if (std::exchange(m_documentLoaded, false))
        emit DocumentComplete();
    if (std::exchange(m_displayChanged, false))
        emit DisplayChanged();
}

QString DHTMLEdit::DocumentHTML()
{
    return read(QStringLiteral("html")).toString();
}

void DHTMLEdit::holdDocument(const QString &html, bool blank)
{
    m_held = {html, blank};
}

void DHTMLEdit::setDocumentHTML(const QString &html)
{
    m_pendingDocument = EscapeMergeTags(html);
    // Held as written until the page tells it as loaded; blank only when
    // empty, so a document in between is kept rather than lost.
    m_held = {*m_pendingDocument, html.trimmed().isEmpty()};
    if (m_pageOpen)
        ensureLoaded();
}

void DHTMLEdit::replaceDocumentHTML(const QString &html)
{
    call(QStringLiteral("replaceDocument"), {EscapeMergeTags(html)});
}

QString DHTMLEdit::bodyInnerText()
{
    return read(QStringLiteral("innerText")).toString();
}

void DHTMLEdit::setSelectionText(const QString &text)
{
    call(QStringLiteral("exec"), {QStringLiteral("insertText"), text});
}

void DHTMLEdit::pasteHTML(const QString &html)
{
    call(QStringLiteral("exec"), {QStringLiteral("insertHTML"), html});
}

void DHTMLEdit::collapseSelection()
{
    call(QStringLiteral("collapse"));
}

int DHTMLEdit::QueryStatus(int command) const
{
    const bool edit = editable();
    const bool text = edit && m_state.type != QLatin1String("Control");
    const bool selected = m_state.type != QLatin1String("None");
    switch (command) {
    case DECMD_BOLD:
        return text ? formatStatus(m_state.bold) : DECMDF_DISABLED;
    case DECMD_ITALIC:
        return text ? formatStatus(m_state.italic) : DECMDF_DISABLED;
    case DECMD_UNDERLINE:
        return text ? formatStatus(m_state.underline) : DECMDF_DISABLED;
    case DECMD_JUSTIFYLEFT:
    case DECMD_JUSTIFYCENTER:
    case DECMD_JUSTIFYRIGHT:
        return text ? blocksStatus(m_state.aligns, alignmentOf(command)) : DECMDF_DISABLED;
    case DECMD_ORDERLIST:
    case DECMD_UNORDERLIST: {
        const QString list = command == DECMD_ORDERLIST ? QStringLiteral("OL") : QStringLiteral("UL");
        return text ? blocksStatus(m_state.lists, list) : DECMDF_DISABLED;
    }
    case DECMD_INDENT:
        return enabledIf(text);
    case DECMD_OUTDENT:
        return enabledIf(text && m_state.indented);
    case DECMD_FONT:
    case DECMD_SETFONTSIZE:
    case DECMD_GETFONTSIZE:
    case DECMD_SETFORECOLOR:
    case DECMD_SETBLOCKFMT:
    case DECMD_GETBLOCKFMT:
    case DECMD_HYPERLINK:
    case DECMD_IMAGE:
    case DECMD_INSERTTABLE:
        return enabledIf(text);
    case DECMD_GETBLOCKFMTNAMES:
    case DECMD_SELECTALL:
    case DECMD_FINDTEXT:
        return DECMDF_ENABLED;
    case DECMD_COPY:
        return enabledIf(selected);
    case DECMD_CUT:
    case DECMD_DELETE:
        return enabledIf(edit && selected);
    case DECMD_PASTE:
        return enabledIf(edit && clipboardHasContent());
    case DECMD_UNDO:
        return enabledIf(edit && m_state.canUndo);
    case DECMD_REDO:
        return enabledIf(edit && m_state.canRedo);
    case DECMD_INSERTROW:
    case DECMD_INSERTCOL:
    case DECMD_DELETEROWS:
    case DECMD_DELETECOLS:
        return enabledIf(edit && m_state.cells > 0);
    case DECMD_MERGECELLS:
        return enabledIf(edit && m_state.cells > 1);
    case DECMD_BRING_TO_FRONT:
    case DECMD_SEND_TO_BACK:
        return DECMDF_DISABLED; // no positioned elements here
    default:
        return DECMDF_NOTSUPPORTED;
    }
}

QVariant DHTMLEdit::ExecCommand(int command, int option, const QVariant &value)
{
    if (command == DECMD_GETBLOCKFMTNAMES)
        return kBlockFormats;
    const int status = QueryStatus(command);
    if (status == DECMDF_DISABLED || status == DECMDF_NOTSUPPORTED)
        return {};
    if (command == DECMD_COPY || command == DECMD_CUT) {
        toClipboard(command == DECMD_COPY ? QStringLiteral("copy") : QStringLiteral("cut"));
        return {};
    }
    if (const auto page = kPageCommands.find(command); page != kPageCommands.end()) {
        call(QStringLiteral("exec"), {page->second});
        return {};
    }
    if (const auto edit = kTableEdits.find(command); edit != kTableEdits.end()) {
        call(QStringLiteral("editTable"), {edit->second});
        return {};
    }
    switch (command) {
    case DECMD_ORDERLIST:
    case DECMD_UNORDERLIST:
        toggleList(command);
        break;
    case DECMD_FONT:
        chooseFont();
        break;
    case DECMD_GETFONTSIZE:
        return currentFontSize();
    case DECMD_SETFONTSIZE:
        call(QStringLiteral("exec"), {QStringLiteral("fontSize"), QString::number(std::clamp(value.toInt(), 1, 7))});
        break;
    case DECMD_SETFORECOLOR:
        call(QStringLiteral("exec"), {QStringLiteral("foreColor"), ColorToHTML(value.toLongLong())});
        break;
    case DECMD_GETBLOCKFMT:
        return currentBlockFormat();
    case DECMD_SETBLOCKFMT:
        setBlockFormat(value.toString());
        break;
    case DECMD_HYPERLINK:
        insertHyperlink(option, value);
        break;
    case DECMD_IMAGE:
        if (!value.toString().isEmpty())
            call(QStringLiteral("exec"), {QStringLiteral("insertImage"), value.toString()});
        break;
    case DECMD_INSERTTABLE:
        insertTable(value.value<DEInsertTableParam>());
        break;
    case DECMD_FINDTEXT:
        findText();
        break;
    case DECMD_PASTE:
        paste();
        break;
    case DECMD_SELECTALL:
        call(QStringLiteral("selectAll"));
        break;
    // The editing world keeps the undo history: the page's own would skip
    // what its commands did not do.
    case DECMD_UNDO:
        call(QStringLiteral("undo"));
        break;
    case DECMD_REDO:
        call(QStringLiteral("redo"));
        break;
    default:
        break;
    }
    return {};
}

// The page hands the clipboard its data on a way of its own, which may come
// after the command's answer: the command is over once the data is there.
void DHTMLEdit::toClipboard(const QString &command)
{
    bool written = false;
    const QMetaObject::Connection watch =
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [&written] { written = true; });
    if (call(QStringLiteral("exec"), {command}).toBool() && !written)
        waitForPage([&written] { return written; }, kClipboardLimitMs);
    disconnect(watch);
}

// HTML goes in as the editing world pastes it: the page's paste command
// would hand it there from inside the command, where no other command runs.
// Text and pictures alone the page pastes itself.
void DHTMLEdit::paste()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasHtml())
        call(QStringLiteral("pasteHtml"), {data->html()});
    else
        call(QStringLiteral("exec"), {QStringLiteral("paste")});
}

// The HTML size of the selected text, or nothing when it holds several.
QVariant DHTMLEdit::currentFontSize() const
{
    QVariant size;
    for (const double pixels : m_state.fontSizes) {
        const int html = pointsToHtmlSize(pixels * kPointsPerPixel);
        if (size.isValid() && size.toInt() != html)
            return {};
        size = html;
    }
    return size;
}

QString DHTMLEdit::currentBlockFormat() const
{
    QString format;
    for (const QString &tag : m_state.blocks) {
        const QString name = blockFormatName(tag);
        if (!format.isEmpty() && name != format)
            return {};
        format = name;
    }
    return format;
}

void DHTMLEdit::toggleList(int command)
{
    call(QStringLiteral("toggleList"), {command == DECMD_ORDERLIST ? QStringLiteral("OL") : QStringLiteral("UL")});
}

void DHTMLEdit::setBlockFormat(const QString &name)
{
    if (name == QLatin1String("Numbered List") || name == QLatin1String("Bulleted List")) {
        const int command = name.startsWith(QLatin1Char('N')) ? DECMD_ORDERLIST : DECMD_UNORDERLIST;
        if (QueryStatus(command) != DECMDF_LATCHED)
            toggleList(command);
        return;
    }
    if (kBlockFormats.contains(name))
        call(QStringLiteral("formatBlock"), {blockTag(name)});
}

void DHTMLEdit::insertTable(const DEInsertTableParam &param)
{
    if (param.NumRows < 1 || param.NumCols < 1)
        return;
    const QString cell = QStringLiteral("<td ") + param.CellAttrs + QStringLiteral(">&nbsp;</td>");
    const QString row = QStringLiteral("<tr>") + cell.repeated(param.NumCols) + QStringLiteral("</tr>");
    const QString table = QStringLiteral("<table ") + param.TableAttrs + QLatin1Char('>') +
                          row.repeated(param.NumRows) + QStringLiteral("</table>");
    call(QStringLiteral("insertTable"), {table});
}

void DHTMLEdit::chooseFont()
{
    const QVariantMap now = read(QStringLiteral("font")).toMap();
    QFont current(firstFamily(now.value(QStringLiteral("family")).toString()));
    current.setPointSizeF(now.value(QStringLiteral("size")).toDouble() * kPointsPerPixel);
    current.setBold(now.value(QStringLiteral("bold")).toBool());
    current.setItalic(now.value(QStringLiteral("italic")).toBool());
    current.setUnderline(now.value(QStringLiteral("underline")).toBool());
    current.setStrikeOut(now.value(QStringLiteral("strikeOut")).toBool());
    const std::optional<QFont> chosen = FontDialog(current, this);
    if (!chosen)
        return;
    const QVariantMap font = {
        {QStringLiteral("family"), chosen->family()},
        {QStringLiteral("size"), pointsToHtmlSize(chosen->pointSizeF())},
        {QStringLiteral("bold"), chosen->bold()},
        {QStringLiteral("italic"), chosen->italic()},
        {QStringLiteral("underline"), chosen->underline()},
        {QStringLiteral("strikeThrough"), chosen->strikeOut()},
    };
    call(QStringLiteral("applyFont"), {font});
}

void DHTMLEdit::insertHyperlink(int option, const QVariant &value)
{
    QString url = value.toString();
    if (option == OLECMDEXECOPT_PROMPTUSER) {
        const std::optional<QString> typed =
            InputBox(QStringLiteral("URL:"), QStringLiteral("Hyperlink"),
                     m_state.href.isEmpty() ? QStringLiteral("http://") : m_state.href, this);
        if (!typed)
            return;
        url = typed->trimmed();
    }
    if (!url.isEmpty())
        call(QStringLiteral("link"), {url});
}

void DHTMLEdit::findText()
{
    const std::optional<QString> what =
        InputBox(QStringLiteral("Find what:"), QStringLiteral("Find"), m_state.text, this);
    if (!what || what->isEmpty())
        return;
    if (!call(QStringLiteral("find"), {*what}).toBool())
        MsgBox(QStringLiteral("Finished searching the document."), vbOKOnly + vbInformation, QStringLiteral("Find"),
               this);
}

void DHTMLEdit::SetContextMenu(const QStringList &strings, const QList<int> &states)
{
    m_menuStrings = strings;
    m_menuStates = states;
}

QMenu *DHTMLEdit::createItemMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    for (int i = 0; i < m_menuStrings.size(); ++i) {
        if (m_menuStrings[i].isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(m_menuStrings[i]);
        action->setEnabled(m_menuStates.value(i) != 2); // 2: shown grey
        connect(action, &QAction::triggered, this, [this, i] { emit ContextMenuAction(i); });
    }
    return menu;
}

void DHTMLEdit::contextMenuEvent(QContextMenuEvent *event)
{
    emit ShowContextMenu();
    QMenu *menu = createItemMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void DHTMLEdit::setShowDetails(bool on)
{
    m_showDetails = on;
    updateEditable();
}

void DHTMLEdit::setShowBorders(bool on)
{
    m_showBorders = on;
    updateEditable();
}

// The browse look is the page out of design mode; a page not yet open takes
// the look with its first document.
void DHTMLEdit::updateEditable()
{
    m_displayChanged = true;
    if (m_pageOpen)
        call(QStringLiteral("setEditable"), {editable()});
    notifyHost();
}
