#include "editor/dhtmledit.h"

#include "editor/mdlquillpad.h"
#include "platform/ui/prompt.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <array>
#include <functional>

namespace {

constexpr std::array<int, 7> kPointSizes = {8, 10, 12, 14, 18, 24, 36};
constexpr int kDefaultHtmlSize = 3;

const QStringList kBlockFormats = {"Normal",    "Formatted", "Heading 1", "Heading 2",     "Heading 3",
                                   "Heading 4", "Heading 5", "Heading 6", "Numbered List", "Bulleted List"};

bool isNumbered(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha ||
           style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman ||
           style == QTextListFormat::ListUpperRoman;
}

// The blocks the cursor's selection touches (the caret's block without one).
QList<QTextBlock> selectedBlocks(const QTextCursor &cursor)
{
    QList<QTextBlock> blocks;
    const QTextDocument *doc = cursor.document();
    QTextBlock block = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    while (block.isValid()) {
        blocks.append(block);
        if (block == last)
            break;
        block = block.next();
    }
    return blocks;
}

// The character formats of the selected text (the caret's format without a selection).
QList<QTextCharFormat> selectedCharFormats(const QTextCursor &cursor)
{
    if (!cursor.hasSelection())
        return {cursor.charFormat()};
    QList<QTextCharFormat> formats;
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (const QTextBlock &block : selectedBlocks(cursor)) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.position() < end && fragment.position() + fragment.length() > start)
                formats.append(fragment.charFormat());
        }
    }
    if (formats.isEmpty())
        formats.append(cursor.charFormat());
    return formats;
}

// Latched when every item has the property, ninched when only some have it.
template <typename T> int triState(const QList<T> &items, const std::function<bool(const T &)> &has)
{
    int count = 0;
    for (const T &item : items)
        count += has(item) ? 1 : 0;
    if (count == 0)
        return DECMDF_ENABLED;
    return count == items.size() ? DECMDF_LATCHED : DECMDF_NINCHED;
}

std::function<bool(const QTextCharFormat &)> charFlag(int command)
{
    switch (command) {
    case DECMD_BOLD:
        return [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::Bold; };
    case DECMD_ITALIC:
        return [](const QTextCharFormat &f) { return f.fontItalic(); };
    default:
        return [](const QTextCharFormat &f) { return f.fontUnderline(); };
    }
}

Qt::Alignment alignmentOf(int command)
{
    switch (command) {
    case DECMD_JUSTIFYCENTER:
        return Qt::AlignHCenter;
    case DECMD_JUSTIFYRIGHT:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

Qt::Alignment horizontalAlignment(const QTextBlock &block)
{
    Qt::Alignment a = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    return a & ~Qt::AlignAbsolute;
}

// Drops what only this editor writes, and the body's default style, so the
// HTML read back is plain HTML; keeps the user's background colour.
QString normaliseHtml(QString html, const QTextDocument &doc)
{
    static const QRegularExpression doctype(QStringLiteral("<!DOCTYPE[^>]*>\\s*"));
    static const QRegularExpression qtMeta(QStringLiteral("<meta name=\"qrichtext\"[^>]*>"));
    static const QRegularExpression qtStyle(QStringLiteral("<style type=\"text/css\">.*?</style>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bodyTag(QStringLiteral("<body[^>]*>"));
    static const QRegularExpression privateDefaults(
        QStringLiteral(" ?(-qt-block-indent:0;|text-indent:0px;|-qt-paragraph-type:empty;)"));
    static const QRegularExpression emptyStyle(QStringLiteral(" style=\"\\s*\""));
    html.remove(doctype).remove(qtMeta).remove(qtStyle).remove(privateDefaults).remove(emptyStyle);
    const QBrush background = doc.rootFrame()->frameFormat().background();
    const QString body = background.style() == Qt::NoBrush
                             ? QStringLiteral("<body>")
                             : QStringLiteral("<body bgcolor=\"%1\">").arg(background.color().name().toUpper());
    return html.replace(bodyTag, body);
}

// A table's attribute text with the blanks around "=" closed up, so the
// HTML reader takes every attribute.
QString tightAttributes(const QString &attributes)
{
    QString text;
    for (const udtTagAttribute &a : SplitTagAttributes(QStringLiteral("<t ") + attributes + QLatin1Char('>'))) {
        if (!a.Name.isEmpty())
            text += QLatin1Char(' ') + a.Name + (a.Value.isEmpty() ? QString() : QLatin1Char('=') + a.Value);
    }
    return text;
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

DHTMLEdit::DHTMLEdit(QWidget *parent)
    : QTextEdit(parent)
{
    QFont font = document()->defaultFont();
    font.setPointSize(htmlSizeToPoints(kDefaultHtmlSize));
    document()->setDefaultFont(font);
    connect(this, &QTextEdit::cursorPositionChanged, this, &DHTMLEdit::reportDisplayChange);
    connect(this, &QTextEdit::selectionChanged, this, &DHTMLEdit::reportDisplayChange);
}

QString DHTMLEdit::DocumentHTML() const
{
    return normaliseHtml(document()->toHtml(), *document());
}

void DHTMLEdit::setDocumentHTML(const QString &html)
{
    m_loading = true;
    setHtml(html);
    convertFontSizes();
    document()->clearUndoRedoStacks();
    m_loading = false;
    // The document counts as loaded only once the loop has run, as with a
    // browser-based editor: callers wait for DocumentComplete.
    QMetaObject::invokeMethod(
        this,
        [this] {
            emit DocumentComplete();
            emit DisplayChanged();
        },
        Qt::QueuedConnection);
}

// The display is reported once a load is over, not on each step of it.
void DHTMLEdit::reportDisplayChange()
{
    if (!m_loading)
        emit DisplayChanged();
}

// HTML font sizes (1 to 7) arrive as size steps; the editor works in points.
void DHTMLEdit::convertFontSizes()
{
    QTextCursor cursor(document());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (!format.hasProperty(QTextFormat::FontSizeAdjustment))
                continue;
            const int points = htmlSizeToPoints(kDefaultHtmlSize + format.intProperty(QTextFormat::FontSizeAdjustment));
            format.clearProperty(QTextFormat::FontSizeAdjustment);
            format.setFontPointSize(points);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
}

// Pictures and other embedded objects have no text.
QString DHTMLEdit::bodyInnerText() const
{
    return document()->toPlainText().remove(QChar::ObjectReplacementCharacter);
}

bool DHTMLEdit::controlSelected() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return false;
    if (cursor.selectionEnd() - cursor.selectionStart() == 1) {
        QTextCursor probe(document());
        probe.setPosition(cursor.selectionEnd());
        if (probe.charFormat().isImageFormat())
            return true;
    }
    // A cell selection that holds every cell selects the table itself.
    if (cursor.hasComplexSelection()) {
        const QTextTable *table = cursor.currentTable();
        int firstRow, rows, firstCol, cols;
        cursor.selectedTableCells(&firstRow, &rows, &firstCol, &cols);
        return table && rows == table->rows() && cols == table->columns();
    }
    return false;
}

QString DHTMLEdit::selectionType() const
{
    if (!textCursor().hasSelection())
        return QStringLiteral("None");
    return controlSelected() ? QStringLiteral("Control") : QStringLiteral("Text");
}

QString DHTMLEdit::selectionText() const
{
    QString text = textCursor().selectedText().remove(QChar::ObjectReplacementCharacter);
    return text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
}

void DHTMLEdit::setSelectionText(const QString &text)
{
    textCursor().insertText(text);
}

void DHTMLEdit::pasteHTML(const QString &html)
{
    QTextCursor cursor = textCursor();
    cursor.insertHtml(html);
    setTextCursor(cursor);
}

void DHTMLEdit::collapseSelection()
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(cursor.selectionStart());
    setTextCursor(cursor);
}

bool DHTMLEdit::editable() const
{
    return !isReadOnly();
}

int DHTMLEdit::QueryStatus(int command) const
{
    const QTextCursor cursor = textCursor();
    const bool edit = editable();
    const bool text = edit && !controlSelected();
    const auto enabledIf = [](bool on) { return on ? DECMDF_ENABLED : DECMDF_DISABLED; };
    switch (command) {
    case DECMD_BOLD:
    case DECMD_ITALIC:
    case DECMD_UNDERLINE:
        if (!text)
            return DECMDF_DISABLED;
        return triState<QTextCharFormat>(selectedCharFormats(cursor), charFlag(command));
    case DECMD_JUSTIFYLEFT:
    case DECMD_JUSTIFYCENTER:
    case DECMD_JUSTIFYRIGHT: {
        if (!text)
            return DECMDF_DISABLED;
        const Qt::Alignment wanted = alignmentOf(command);
        return triState<QTextBlock>(selectedBlocks(cursor),
                                    [wanted](const QTextBlock &b) { return horizontalAlignment(b) == wanted; });
    }
    case DECMD_ORDERLIST:
    case DECMD_UNORDERLIST: {
        if (!text)
            return DECMDF_DISABLED;
        const bool numbered = command == DECMD_ORDERLIST;
        return triState<QTextBlock>(selectedBlocks(cursor), [numbered](const QTextBlock &b) {
            return b.textList() && isNumbered(b.textList()->format().style()) == numbered;
        });
    }
    case DECMD_INDENT:
        return enabledIf(text);
    case DECMD_OUTDENT: {
        bool indented = false;
        for (const QTextBlock &b : selectedBlocks(cursor))
            indented = indented || b.textList() || b.blockFormat().indent() > 0;
        return enabledIf(text && indented);
    }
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
        return enabledIf(cursor.hasSelection());
    case DECMD_CUT:
    case DECMD_DELETE:
        return enabledIf(edit && cursor.hasSelection());
    case DECMD_PASTE:
        return enabledIf(edit && canPaste());
    case DECMD_UNDO:
        return enabledIf(edit && document()->isUndoAvailable());
    case DECMD_REDO:
        return enabledIf(edit && document()->isRedoAvailable());
    case DECMD_INSERTROW:
    case DECMD_INSERTCOL:
    case DECMD_DELETEROWS:
    case DECMD_DELETECOLS:
        return enabledIf(edit && cursor.currentTable());
    case DECMD_MERGECELLS:
        return enabledIf(edit && cursor.hasComplexSelection());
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
        return blockFormatNames();
    if (QueryStatus(command) == DECMDF_DISABLED || QueryStatus(command) == DECMDF_NOTSUPPORTED)
        return {};
    switch (command) {
    case DECMD_BOLD:
    case DECMD_ITALIC:
    case DECMD_UNDERLINE:
        toggleCharFlag(command);
        break;
    case DECMD_JUSTIFYLEFT:
    case DECMD_JUSTIFYCENTER:
    case DECMD_JUSTIFYRIGHT:
        setAlignment(alignmentOf(command));
        break;
    case DECMD_ORDERLIST:
    case DECMD_UNORDERLIST:
        toggleList(command);
        break;
    case DECMD_INDENT:
        indent(1);
        break;
    case DECMD_OUTDENT:
        indent(-1);
        break;
    case DECMD_FONT:
        chooseFont();
        break;
    case DECMD_GETFONTSIZE:
        return currentFontSize();
    case DECMD_SETFONTSIZE: {
        QTextCharFormat format;
        format.setFontPointSize(htmlSizeToPoints(value.toInt()));
        applyCharFormat(format);
        break;
    }
    case DECMD_SETFORECOLOR: {
        QTextCharFormat format;
        format.setForeground(colourFromNumber(value.toLongLong()));
        applyCharFormat(format);
        break;
    }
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
            textCursor().insertImage(value.toString());
        break;
    case DECMD_INSERTTABLE:
        insertTable(value.value<DEInsertTableParam>());
        break;
    case DECMD_INSERTROW:
    case DECMD_INSERTCOL:
    case DECMD_DELETEROWS:
    case DECMD_DELETECOLS:
    case DECMD_MERGECELLS:
        editTable(command);
        break;
    case DECMD_FINDTEXT:
        findText();
        break;
    case DECMD_COPY:
        copy();
        break;
    case DECMD_CUT:
        cut();
        break;
    case DECMD_PASTE:
        paste();
        break;
    case DECMD_DELETE:
        textCursor().removeSelectedText();
        break;
    case DECMD_SELECTALL:
        selectAll();
        break;
    case DECMD_UNDO:
        undo();
        break;
    case DECMD_REDO:
        redo();
        break;
    default:
        break;
    }
    return {};
}

void DHTMLEdit::applyCharFormat(const QTextCharFormat &format)
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    else
        mergeCurrentCharFormat(format);
    emit DisplayChanged();
}

void DHTMLEdit::toggleCharFlag(int command)
{
    const bool on = QueryStatus(command) != DECMDF_LATCHED;
    QTextCharFormat format;
    if (command == DECMD_BOLD)
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (command == DECMD_ITALIC)
        format.setFontItalic(on);
    else
        format.setFontUnderline(on);
    applyCharFormat(format);
}

void DHTMLEdit::setAlignment(Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    textCursor().mergeBlockFormat(format);
    emit DisplayChanged();
}

void DHTMLEdit::toggleList(int command)
{
    QTextCursor cursor = textCursor();
    const QList<QTextBlock> blocks = selectedBlocks(cursor);
    cursor.beginEditBlock();
    if (QueryStatus(command) == DECMDF_LATCHED) {
        for (const QTextBlock &block : blocks) {
            if (QTextList *list = block.textList())
                list->remove(block);
            QTextCursor c(block);
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(0);
            c.setBlockFormat(format);
        }
    } else {
        const auto style = command == DECMD_ORDERLIST ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
        QTextList *list = nullptr;
        for (const QTextBlock &block : blocks) {
            if (block.textList())
                block.textList()->remove(block);
            if (list) {
                list->add(block);
            } else {
                QTextCursor c(block);
                list = c.createList(style);
            }
        }
    }
    cursor.endEditBlock();
    emit DisplayChanged();
}

void DHTMLEdit::indent(int step)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    for (const QTextBlock &block : selectedBlocks(cursor)) {
        QTextCursor c(block);
        if (QTextList *list = block.textList()) {
            QTextListFormat format = list->format();
            if (format.indent() + step < 1) {
                list->remove(block);
                QTextBlockFormat plain = block.blockFormat();
                plain.setIndent(0);
                c.setBlockFormat(plain);
            } else {
                format.setIndent(format.indent() + step);
                list->setFormat(format);
            }
        } else {
            QTextBlockFormat format = block.blockFormat();
            format.setIndent(std::max(0, format.indent() + step));
            c.setBlockFormat(format);
        }
    }
    cursor.endEditBlock();
    emit DisplayChanged();
}

QVariant DHTMLEdit::currentFontSize() const
{
    const QList<QTextCharFormat> formats = selectedCharFormats(textCursor());
    const auto sizeOf = [this](const QTextCharFormat &f) {
        const qreal points = f.fontPointSize() > 0 ? f.fontPointSize() : document()->defaultFont().pointSizeF();
        return pointsToHtmlSize(points);
    };
    const int first = sizeOf(formats.first());
    for (const QTextCharFormat &f : formats)
        if (sizeOf(f) != first)
            return {}; // mixed sizes
    return first;
}

QStringList DHTMLEdit::blockFormatNames() const
{
    return kBlockFormats;
}

QString DHTMLEdit::blockFormatName(const QTextBlock &block) const
{
    if (const QTextList *list = block.textList())
        return isNumbered(list->format().style()) ? QStringLiteral("Numbered List") : QStringLiteral("Bulleted List");
    const int level = block.blockFormat().headingLevel();
    if (level > 0)
        return QStringLiteral("Heading %1").arg(level);
    if (block.blockFormat().nonBreakableLines())
        return QStringLiteral("Formatted");
    return QStringLiteral("Normal");
}

QString DHTMLEdit::currentBlockFormat() const
{
    const QList<QTextBlock> blocks = selectedBlocks(textCursor());
    const QString first = blockFormatName(blocks.first());
    for (const QTextBlock &b : blocks)
        if (blockFormatName(b) != first)
            return {};
    return first;
}

void DHTMLEdit::setBlockFormat(const QString &name)
{
    if (name == QLatin1String("Numbered List") || name == QLatin1String("Bulleted List")) {
        const int command = name.startsWith(QLatin1Char('N')) ? DECMD_ORDERLIST : DECMD_UNORDERLIST;
        if (QueryStatus(command) != DECMDF_LATCHED)
            toggleList(command);
        return;
    }
    if (!kBlockFormats.contains(name))
        return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    const int level = name.startsWith(QLatin1String("Heading ")) ? name.mid(8).toInt() : 0;
    for (const QTextBlock &block : selectedBlocks(cursor)) {
        QTextCursor c(block);
        if (QTextList *list = block.textList())
            list->remove(block);
        QTextBlockFormat format = block.blockFormat();
        format.setHeadingLevel(level);
        format.setNonBreakableLines(name == QLatin1String("Formatted"));
        format.setIndent(0);
        c.setBlockFormat(format);
        // Headings take the sizes of HTML's headings: level 1 is size 6.
        QTextCharFormat chars;
        chars.setFontPointSize(htmlSizeToPoints(level > 0 ? 7 - level : kDefaultHtmlSize));
        chars.setFontWeight(level > 0 ? QFont::Bold : QFont::Normal);
        chars.setFontFixedPitch(name == QLatin1String("Formatted"));
        chars.setFontFamilies(name == QLatin1String("Formatted") ? QStringList{QStringLiteral("monospace")}
                                                                 : document()->defaultFont().families());
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        c.mergeCharFormat(chars);
    }
    cursor.endEditBlock();
    emit DisplayChanged();
}

void DHTMLEdit::insertTable(const DEInsertTableParam &param)
{
    if (param.NumRows < 1 || param.NumCols < 1)
        return;
    const QString cell = QStringLiteral("<td%1>&nbsp;</td>").arg(tightAttributes(param.CellAttrs));
    const QString row = QStringLiteral("<tr>") + cell.repeated(param.NumCols) + QStringLiteral("</tr>");
    const int start = textCursor().selectionStart();
    pasteHTML(QStringLiteral("<table%1>").arg(tightAttributes(param.TableAttrs)) + row.repeated(param.NumRows) +
              QStringLiteral("</table>"));
    // The caret goes into the new table's first cell.
    QTextCursor cursor(document());
    for (int at = start; at < document()->characterCount(); ++at) {
        cursor.setPosition(at);
        if (QTextTable *table = cursor.currentTable()) {
            setTextCursor(table->cellAt(0, 0).firstCursorPosition());
            break;
        }
    }
}

void DHTMLEdit::editTable(int command)
{
    QTextCursor cursor = textCursor();
    QTextTable *table = cursor.currentTable();
    if (!table)
        return;
    int firstRow = 0, rows = 1, firstCol = 0, cols = 1;
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&firstRow, &rows, &firstCol, &cols);
    } else {
        const QTextTableCell cell = table->cellAt(cursor);
        firstRow = cell.row();
        firstCol = cell.column();
    }
    switch (command) {
    case DECMD_INSERTROW:
        table->insertRows(firstRow + rows, 1);
        break;
    case DECMD_INSERTCOL:
        table->insertColumns(firstCol + cols, 1);
        break;
    case DECMD_DELETEROWS:
        table->removeRows(firstRow, rows);
        break;
    case DECMD_DELETECOLS:
        table->removeColumns(firstCol, cols);
        break;
    case DECMD_MERGECELLS:
        table->mergeCells(cursor);
        break;
    default:
        break;
    }
    emit DisplayChanged();
}

void DHTMLEdit::chooseFont()
{
    QFont current = textCursor().charFormat().font();
    if (current.pointSizeF() <= 0)
        current.setPointSizeF(document()->defaultFont().pointSizeF());
    const std::optional<QFont> chosen = FontDialog(current, this);
    if (!chosen)
        return;
    QTextCharFormat format;
    format.setFontFamilies(chosen->families().isEmpty() ? QStringList{chosen->family()} : chosen->families());
    format.setFontPointSize(chosen->pointSizeF());
    format.setFontWeight(chosen->weight());
    format.setFontItalic(chosen->italic());
    format.setFontUnderline(chosen->underline());
    format.setFontStrikeOut(chosen->strikeOut());
    applyCharFormat(format);
}

void DHTMLEdit::insertHyperlink(int option, const QVariant &value)
{
    QTextCursor cursor = textCursor();
    QString url = value.toString();
    if (option == OLECMDEXECOPT_PROMPTUSER) {
        const QString current = cursor.charFormat().anchorHref();
        const std::optional<QString> typed = InputBox(QStringLiteral("URL:"), QStringLiteral("Hyperlink"),
                                                      current.isEmpty() ? QStringLiteral("http://") : current, this);
        if (!typed)
            return;
        url = typed->trimmed();
    }
    if (url.isEmpty())
        return;
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(url);
    format.setFontUnderline(true);
    format.setForeground(QColor(Qt::blue));
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(format);
    } else {
        QTextCharFormat linkText = cursor.charFormat();
        linkText.merge(format);
        cursor.insertText(url, linkText);
    }
    emit DisplayChanged();
}

void DHTMLEdit::findText()
{
    const std::optional<QString> what =
        InputBox(QStringLiteral("Find what:"), QStringLiteral("Find"), textCursor().selectedText(), this);
    if (!what || what->isEmpty())
        return;
    QTextCursor found = document()->find(*what, textCursor());
    if (found.isNull())
        found = document()->find(*what, 0);
    if (found.isNull())
        MsgBox(QStringLiteral("Finished searching the document."), vbOKOnly + vbInformation, QStringLiteral("Find"),
               this);
    else
        setTextCursor(found);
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

// A click on a picture selects it, as the whole element, like a browser editor does.
void DHTMLEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    if (textCursor().hasSelection())
        return;
    const QPoint point = event->position().toPoint();
    const int near = cursorForPosition(point).position();
    for (const int position : {near - 1, near}) {
        if (position < 0 || position + 1 >= document()->characterCount())
            continue;
        QTextCursor picture(document());
        picture.setPosition(position);
        picture.setPosition(position + 1, QTextCursor::KeepAnchor);
        if (!picture.charFormat().isImageFormat())
            continue;
        QTextCursor left(document());
        left.setPosition(position);
        const QRect box = cursorRect(left).united(cursorRect(picture));
        if (point.x() >= box.left() && point.x() <= box.right() && point.y() >= box.top() &&
            point.y() <= box.bottom()) {
            setTextCursor(picture);
            return;
        }
    }
}

void DHTMLEdit::setShowDetails(bool on)
{
    m_showDetails = on;
    updateReadOnly();
}

void DHTMLEdit::setShowBorders(bool on)
{
    m_showBorders = on;
    updateReadOnly();
}

void DHTMLEdit::updateReadOnly()
{
    setReadOnly(!(m_showDetails && m_showBorders));
    emit DisplayChanged();
}
