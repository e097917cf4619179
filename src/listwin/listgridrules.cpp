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

QList<QStringList> pastedCells(const QString &text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (lines.endsWith(QLatin1Char('\n')))
        lines.chop(1);
    QList<QStringList> rows;
    for (const QString &line : lines.split(QLatin1Char('\n')))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

// One line whose later cells are empty is one value with blanks after it,
// as a cell copied with a tab comes.
bool isPastedBlock(const QString &text)
{
    const QList<QStringList> rows = pastedCells(text);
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
        return shift == GridKey::CtrlDown ? std::optional(GridCell{rows, 0}) : std::nullopt;
    case GridKey::Home:
        return shift == GridKey::CtrlDown ? std::optional(GridCell{0, 0}) : std::nullopt;
    default:
        return std::nullopt;
    }
}
