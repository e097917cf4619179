/*
 * Keeps the state of a four-row condition builder and turns it into stored criteria text. open
 * reads the offered field names, either from the wizard's list or from table AddressList of a list
 * file, and initialise resets rows and joins once per opening. Each setter changes one row or join
 * and then calls rebuild. rebuild asks condition for each enabled row; condition uses
 * formattedValue, and formattedValue asks fieldType for the column type in the open list database.
 * rebuild writes m_criteria only when the first row gives a condition. takeSqlViewText and
 * acceptsTypedCriteria handle text edited directly, and sqlMarks finds the spans the SQL view
 * highlights.
 */
#include "listwin/criteriabuilder.h"

#include "platform/db/criteria.h"
#include "platform/db/jeterrors.h"
#include "platform/db/tabledef.h"
#include "platform/ui/prompt.h"
#include "platform/vberror.h"

#include <algorithm>

namespace {

// One space, used as the separator inside the built text and as the blank join item at index 0.
const QString Blank = QStringLiteral(" ");

bool isWholeNumberType(int type)
{
    return type == dbByte || type == dbInteger || type == dbLong || type == 16;
}

bool isDecimalType(int type)
{
    return type == dbCurrency || type == dbSingle || type == dbDouble || type == 20 || type == 21;
}

} // namespace

bool CriteriaBuilder::open(const QString &tblName, bool wiz, const QString &fName, const QString &strInitSQL,
                           const QStringList &wizardFields)
{
    // All state is reset before branching, so a builder that is opened again keeps nothing from
    // the previous list.
    m_table = tblName;
    m_startText = strInitSQL;
    m_criteria = strInitSQL;
    // Cleared so that the next initialise resets the rows for the new field list.
    m_initialised = false;
    m_fieldsLocked = false;
    m_fields.clear();
    m_listDb = Database();
    // In wizard mode no database is opened, so fieldType returns -1 and every value is quoted as
    // text.
    if (wiz) {
        m_fields = wizardFields;
        return true;
    }
    if (fName.isEmpty())
        return true;
    try {
        m_listDb = Database::open(fName);
        // The names always come from AddressList, while fieldType later looks up types in m_table.
        for (const ColumnDef &column : m_listDb.tableDef(QStringLiteral("AddressList")).columns)
            m_fields << column.name;
    } catch (const VbError &e) {
        // Only a missing file gets a message; any other read error returns false silently.
        if (e.number() == JetErr::FileNotFound)
            MsgBox(QStringLiteral("Unable to find the mailing list file."));
        // Closed again so that fieldType treats the list as unreadable.
        m_listDb = Database();
        // The caller keeps the criteria in force rather than an empty filter.
        return false;
    }
    return true;
}

void CriteriaBuilder::initialise()
{
    if (m_initialised)
        return;
    m_initialised = true;
    m_joins.fill(0);
    for (Row &row : m_rows)
        row = Row{m_fields.isEmpty() ? -1 : 0, 0, QString()};
}

QStringList CriteriaBuilder::operators(int row)
{
    // A row's op is an index into this list, so the order must stay fixed. condition trims the
    // sign before comparing with "=", so the last row's two-blank form still gives Is Null.
    return {row == Rows - 1 ? QStringLiteral("  =") : QStringLiteral(" ="),
            QStringLiteral("<>"),
            QStringLiteral("<"),
            QStringLiteral("<="),
            QStringLiteral(">"),
            QStringLiteral(">="),
            QStringLiteral("Like")};
}

QStringList CriteriaBuilder::joinItems()
{
    return {Blank, QStringLiteral("AND"), QStringLiteral("OR")};
}

void CriteriaBuilder::setField(int row, int index)
{
    // Refused once takeSqlViewText has locked the fields, and for an index outside the field list.
    if (m_fieldsLocked || index < 0 || index >= m_fields.size())
        return;
    m_rows[row].field = index;
    rebuild();
}

void CriteriaBuilder::setOperator(int row, int index)
{
    // Kept inside the list: index 9 becomes 6 (Like) and -2 becomes 0.
    m_rows[row].op = std::clamp(index, 0, int(operators(row).size()) - 1);
    rebuild();
}

void CriteriaBuilder::setValue(int row, const QString &text)
{
    m_rows[row].value = text;
    rebuild();
}

void CriteriaBuilder::setJoin(int join, int index)
{
    m_joins[join] = std::clamp(index, 0, 2);
    // Example: setJoin(0, 0) zeroes joins 1 and 2, so rowEnabled is false for rows 2 to 4.
    if (index == 0) // a blank join turns off every row and join after it
        for (int later = join + 1; later < Joins; ++later)
            m_joins[later] = 0;
    rebuild();
}

int CriteriaBuilder::fieldType(const QString &name) const
{
    // Returns -1 when no database is open, when the name is not in m_table, or when reading the
    // table fails; the comparison ignores letter case.
    if (!m_listDb.isOpen())
        return -1;
    try {
        for (const ColumnDef &column : m_listDb.tableDef(m_table).columns)
            if (column.name.compare(name, Qt::CaseInsensitive) == 0)
                return column.type;
    } catch (const VbError &) {
        // no type: the value is written as text
    }
    return -1;
}

// Example: "-1a2.3.4" with dec gives "-12.34" and returns true. In "a-5" the minus does not begin
// the text, so the result is "5". In "--5" only the first minus is kept.
bool CriteriaBuilder::MakeTextBoxNumeric(QString &text, bool dec)
{
    QString kept;
    bool pointKept = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('-') && kept.isEmpty() && text.startsWith(c)) {
            kept += c; // the sign of a negative number
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            kept += c;
        } else if (dec && c == QLatin1Char('.') && !pointKept) {
            kept += c;
            pointKept = true;
        }
    }
    // Characters are only ever removed, so a shorter result means something went.
    const bool removed = kept.size() != text.size();
    text = kept;
    return removed;
}

QString CriteriaBuilder::formattedValue(int row)
{
    Row &r = m_rows[row];
    // The stored value is filtered in place, so value(row) shows the cleaned text afterwards.
    const int type = fieldType(m_fields.value(r.field));
    // Numeric columns are written bare; every other column, including one with no known type, is
    // quoted.
    if (isWholeNumberType(type) || isDecimalType(type)) {
        if (MakeTextBoxNumeric(r.value, isDecimalType(type)))
            Beep();
        // Nothing to compare while the box holds no digit (emptied, or only a
        // sign or point typed so far).
        if (std::none_of(r.value.cbegin(), r.value.cend(), [](QChar c) { return c.isDigit(); }))
            return {};
        // Example: "12x" typed for a whole-number field beeps, stores "12" and returns " 12".
        return Blank + r.value;
    }
    // A quote inside the value is doubled, as the translator reads it.
    QString quoted = r.value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // Example: ab"c becomes  "ab""c" with a leading blank.
    return Blank + QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString CriteriaBuilder::condition(int row)
{
    const Row &r = m_rows[row];
    // An empty result tells rebuild that the row contributes nothing.
    if (r.value.isEmpty() || r.field < 0)
        return {};
    // Example: table Tbl and field Age give "[Tbl].[Age] ".
    const QString head = QLatin1Char('[') + m_table + QStringLiteral("].[") + m_fields.value(r.field) +
                         QStringLiteral("] ");
    const QString op = operators(row).at(r.op);
    if (r.value.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0) {
        // "= NULL" never matches a row; the test for an empty field is Is Null.
        if (op.trimmed() == QLatin1String("="))
            return head + QStringLiteral("Is Null");
        if (op == QLatin1String("<>"))
            return head + QStringLiteral("Is Not Null");
        // Other operators keep a plain NULL operand, for example "[Tbl].[Age] < NULL".
        return head + op + QStringLiteral(" NULL");
    }
    const QString value = formattedValue(row);
    if (value.isEmpty())
        return {};
    // The operator and the value both carry a leading blank: " =" and " 12" give "[Tbl].[Age]  =
    // 12".
    return head + op + Blank + value;
}

void CriteriaBuilder::rebuild()
{
    const QString c1 = condition(0);
    // If the first row is empty, the criteria are left as they were, whether start text or an
    // earlier result.
    if (c1.isEmpty())
        return;
    const QStringList joins = joinItems();
    const QString c2 = m_joins[0] ? condition(1) : QString();
    const QString c3 = m_joins[1] ? condition(2) : QString();
    // Row 4 is used only when row 3 produced a condition, because it is written inside row 3's
    // parentheses.
    const QString c4 = m_joins[2] && !c3.isEmpty() ? condition(3) : QString();
    // Example: c1 AND c2, then OR c3 AND c4, gives "WHERE ((c1 AND c2) OR (c3 AND c4))". With only
    // c1 the result is "WHERE ((c1))".
    QString text = QStringLiteral("WHERE ((") + c1;
    if (!c2.isEmpty())
        text += Blank + joins.at(m_joins[0]) + Blank + c2;
    text += QLatin1Char(')');
    if (!c3.isEmpty()) {
        text += Blank + joins.at(m_joins[1]) + QStringLiteral(" (") + c3;
        if (!c4.isEmpty())
            text += Blank + joins.at(m_joins[2]) + Blank + c4;
        text += QLatin1Char(')');
    }
    m_criteria = text + QLatin1Char(')');
}

void CriteriaBuilder::takeSqlViewText(const QString &text)
{
    if (text.isEmpty())
        return;
    // Text that differs only in letter case is taken as typed and leaves the rows alone.
    if (text.compare(m_criteria, Qt::CaseInsensitive) == 0) {
        m_criteria = text;
        return;
    }
    // Any other text can no longer be shown by the rows, so they are cleared. The fields stay
    // locked until open is called again.
    for (int row = 0; row < Rows; ++row)
        m_rows[row] = Row{m_fields.isEmpty() ? -1 : 0, 0, QString()};
    m_joins.fill(0);
    m_fieldsLocked = true;
    m_criteria = text;
}

bool CriteriaBuilder::acceptsTypedCriteria(const QString &text)
{
    // Blank text is accepted without asking the database.
    if (text.trimmed().isEmpty())
        return true;
    try {
        const QString condition = criterionCondition(text);
        // LIMIT 0 makes the database parse the condition and check its field names without
        // returning rows. When no list is open, only an error raised by criterionCondition refuses
        // the text.
        if (m_listDb.isOpen())
            m_listDb.openRecordset(QStringLiteral("SELECT * FROM [") + m_table + QStringLiteral("] WHERE (") +
                                       condition + QStringLiteral(") LIMIT 0"),
                                   {}, RecordsetOption::Criteria);
        return true;
    } catch (const VbError &e) {
        MsgBox(QStringLiteral("The selection criteria you supplied appears to have an error in it.\r\nIf you used the "
                              "advanced SQL editor to modify or create your criteria,\r\nthere may be a syntax error, "
                              "a reference to an invalid field or an incorrect\r\noperator/operand pair.\r\n\r\n") +
                   e.description(),
               vbExclamation);
        return false;
    }
}

// The first WHERE is marked first. Then every occurrence of each item is marked in the table's
// order, so the marks are not sorted by position.
QList<QPair<int, int>> sqlMarks(const QString &text)
{
    QList<QPair<int, int>> marks;
    const qsizetype where = text.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
    if (where >= 0)
        marks.append({int(where), 5});
    struct Item
    {
        const char *text;
        Qt::CaseSensitivity cs;
        int from;   // first marked character after the found position
        int length; // characters marked
        // Example: in "a <> b" the item " <> " is found at 1 and marked as (2, 3), covering "<> ".
        // The next search starts at 5.
        int resume; // next search from the found position plus this
    };
    static const Item items[] = {
        {"(", Qt::CaseSensitive, 0, 1, 1},        {")", Qt::CaseSensitive, 0, 1, 1},
        {" OR ", Qt::CaseInsensitive, 1, 3, 4},   {" AND", Qt::CaseInsensitive, 1, 4, 5},
        {" = ", Qt::CaseSensitive, 1, 2, 3},      {" <> ", Qt::CaseSensitive, 1, 3, 4},
        {" <= ", Qt::CaseSensitive, 1, 3, 4},     {" >= ", Qt::CaseSensitive, 1, 3, 4},
        {" < ", Qt::CaseSensitive, 1, 2, 3},      {" > ", Qt::CaseSensitive, 1, 2, 3},
        {" LIKE ", Qt::CaseInsensitive, 1, 5, 6}, {" NULL", Qt::CaseInsensitive, 1, 4, 5},
    };
    for (const Item &item : items) {
        for (qsizetype p = text.indexOf(QLatin1String(item.text), 0, item.cs); p >= 0;
             p = text.indexOf(QLatin1String(item.text), p + item.resume, item.cs)) {
            const int start = int(p) + item.from;
            // The length is cut at the end of the text, so a mark never runs past the last
            // character.
            marks.append({start, int(std::min<qsizetype>(item.length, text.size() - start))});
            // The loop stops when the next search would start at or beyond the end of the text.
            if (p + item.resume >= text.size())
                break;
        }
    }
    return marks;
}
