/*
 * Checks an address typed into a list's grid, splits pasted text into rows and cells, and works
 * out where navigation keys move the current cell, all without a widget. pastedCells walks the
 * text once: readCell takes each cell, and quotedCell unquotes a cell that starts with a quote.
 * Any row whose quoting fails is noted in unclosedQuotes.
 */
#include "listwin/listgridrules.h"

#include "common/generalprocedures.h"
#include "listdb/listdatabase.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

void refuseBlankAddress()
{
    MsgBox(QStringLiteral("The EAddress field cannot be left blank.\r\n\r\nIf you're editing an existing "
                          "record,\r\nthe old address will be restored;\r\nIf your're entering a new "
                          "record,\r\nplease enter a valid email address."));
}

// A blank cleaned address is refused before the list file is opened. An error while opening or
// searching the list shows its description and also refuses the edit, so the caller writes only an
// address that comes back.
std::optional<QString> checkAddressEdit(const QString &listPath, const QString &newValue)
{
    const QString address = mailboxAddress(newValue);
    if (address.isEmpty()) {
        refuseBlankAddress();
        return std::nullopt;
    }
    try {
        Database list = Database::open(listPath);
        if (ListEngine::HoldsMailbox(list, address)) {
            MsgBox(QStringLiteral("This email address already exists in your address\r\nlist: \"") + address +
                       QStringLiteral("\"\r\nIf you were editing a new row in the list, The old\r\nvalue will be "
                                      "substituted in it's place.  If you were\r\nadding a new row then the action "
                                      "has been\r\ncanceled."),
                   vbOKOnly | vbExclamation);
            return std::nullopt;
        }
    } catch (const VbError &e) {
        MsgBox(e.description(), vbOKOnly | vbExclamation);
        return std::nullopt;
    }
    return address;
}

namespace {

bool endsCell(const QString &text, qsizetype at)
{
    return at == text.size() || text.at(at) == QLatin1Char('\t') || text.at(at) == QLatin1Char('\n') ||
           text.at(at) == QLatin1Char('\r');
}

// The length of the line end at `at`: CR LF, LF or CR; 0 where none is.
qsizetype lineEndAt(const QString &text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    if (text.at(at) == QLatin1Char('\n'))
        return 1;
    if (text.at(at) != QLatin1Char('\r'))
        return 0;
    return at + 1 < text.size() && text.at(at + 1) == QLatin1Char('\n') ? 2 : 1;
}

// A quoted cell from its opening quote at `from`: its value and the place
// after its closing quote, or nothing when the quote is never closed.
std::optional<std::pair<QString, qsizetype>> quotedCell(const QString &text, qsizetype from)
{
    // Example: for "a""b" followed by a tab and c, the quote at 2 is doubled, so one quote is kept
    // and the search resumes at 4. The quote at 5 closes the cell, giving the value a"b and the
    // place 6, the tab.
    QString value;
    for (qsizetype at = from + 1;;) {
        const qsizetype quote = text.indexOf(QLatin1Char('"'), at);
        if (quote < 0)
            return std::nullopt;
        value += QStringView(text).mid(at, quote - at);
        if (quote + 1 < text.size() && text.at(quote + 1) == QLatin1Char('"')) {
            value += QLatin1Char('"');
            at = quote + 2;
        } else {
            return std::pair(value, quote + 1);
        }
    }
}

// The cell of `cells`' next row that starts at `at`, which moves past it.
// A quote closed inside a cell that goes on after it ("Bo" <bo@x.org>) is
// the cell's own text; one closed only beyond the cell's tab or line end is
// as unclosed as one never closed.
QString readCell(const QString &text, qsizetype &at, PastedCells &cells)
{
    const qsizetype start = at;
    while (!endsCell(text, at))
        ++at;
    if (start < text.size() && text.at(start) == QLatin1Char('"')) {
        const auto quoted = quotedCell(text, start);
        if (quoted && endsCell(text, quoted->second)) {
            at = quoted->second;
            return quoted->first;
        }
        const int row = int(cells.rows.size());
        if ((!quoted || quoted->second > at) && (cells.unclosedQuotes.isEmpty() || cells.unclosedQuotes.last() != row))
            cells.unclosedQuotes << row;
    }
    return text.mid(start, at - start);
}

} // namespace

PastedCells pastedCells(const QString &text)
{
    PastedCells cells;
    QStringList row;
    qsizetype at = 0;
    while (true) {
        row << readCell(text, at, cells);
        if (at < text.size() && text.at(at) == QLatin1Char('\t')) {
            ++at;
            continue;
        }
        cells.rows << row;
        row.clear();
        at += lineEndAt(text, at);
        // Every pass appends a row before it can return, so rows is never empty: an empty text
        // gives one row holding one empty cell. After a trailing line end, at reaches the end and
        // no further row starts.
        if (at >= text.size())
            return cells;
    }
}

bool PastedCells::isBlock() const
{
    // rows.first() always exists. Example: a, tab, tab gives the row a, blank, blank; its later
    // cells join to nothing, so it is no block.
    return rows.size() > 1 || !rows.first().mid(1).join(QString()).isEmpty();
}

std::optional<GridCell> gridKeyMove(int keyCode, int shift, GridCell current, int rows, int columns, int topRow)
{
    const int lastColumn = columns - 1;
    switch (keyCode) {
    case GridKey::Enter:
        return current.column >= 0 ? std::optional(GridCell{current.row + 1, current.column}) : std::nullopt;
    case GridKey::Tab:
        if (current.column < 0)
            return std::nullopt;
        // Example with 3 columns: Tab from {4, 2} wraps to {5, 0}. Shift+Tab from {4, 0} gives {3,
        // 2}, or nothing when row 4 is topRow. Any other shift state, Ctrl included, moves
        // nothing.
        if (shift == 0)
            return current.column < lastColumn ? GridCell{current.row, current.column + 1}
                                               : GridCell{current.row + 1, 0};
        if (shift == GridKey::ShiftDown) {
            if (current.column >= 1)
                return GridCell{current.row, current.column - 1};
            if (current.row > topRow)
                return GridCell{current.row - 1, lastColumn};
        }
        return std::nullopt;
    case GridKey::End:
        // Ctrl must be the only modifier here, so Ctrl+Shift+End and Ctrl+Shift+Home answer
        // nothing.
        return shift == GridKey::CtrlDown ? std::optional(GridCell{rows, 0}) : std::nullopt;
    case GridKey::Home:
        return shift == GridKey::CtrlDown ? std::optional(GridCell{0, 0}) : std::nullopt;
    default:
        return std::nullopt;
    }
}
