#include "listdb/listrules.h"

#include <QHash>
#include <QRegularExpression>
#include <vector>

#include <algorithm>

const QStringList &StandardColumnNames()
{
    static const QStringList names = {
        QStringLiteral("EAddress"), QStringLiteral("FirstName"), QStringLiteral("LastName"), QStringLiteral("Title"),
        QStringLiteral("Sent"),     QStringLiteral("Keyword1"),  QStringLiteral("Keyword2"), QStringLiteral("Date")};
    return names;
}

bool IsSystemColumn(const QString &column)
{
    return StandardColumnNames().contains(column, Qt::CaseInsensitive);
}

namespace {

// Names made unique without regard to case, in the order they come: the name
// itself when no name taken so far has it in any letter case, else the name
// with the first free number ("Phone_2", "Phone_3"). Each name remembers the
// numbers it has used, so a line of any number of names, repeated or not,
// takes time in proportion to them. The names taken stay in the list they
// are put in; only their places in it are held, in a table of open
// addressing, so that millions of them cost a few bytes each.
class UniqueNames
{
  public:
    // `names` is the list the names taken are put in.
    explicit UniqueNames(const QStringList &names, qsizetype expected)
        : m_names(names)
        , m_places(tableSizeFor(expected), Free)
    {}

    // `name`, or `name` numbered, as no name taken has it.
    QString unique(const QString &name)
    {
        const QString key = name.toCaseFolded();
        if (!taken(key))
            return name;
        int &number = m_nextNumber[key];
        for (number = std::max(number, 2);; ++number) {
            const QString suffix = QStringLiteral("_%1").arg(number);
            if (!taken(key + suffix))
                return name + suffix;
        }
    }

    // Takes the name that now stands at `index` of the list.
    void take(qsizetype index)
    {
        if (2 * (m_count + 1) > qsizetype(m_places.size()))
            grow();
        m_places[placeOf(m_names.at(index).toCaseFolded())] = qint32(index);
        ++m_count;
    }

  private:
    static constexpr qint32 Free = -1;

    static size_t tableSizeFor(qsizetype names)
    {
        size_t size = 16;
        while (size < size_t(names) * 2)
            size *= 2;
        return size;
    }

    // The place a case-folded name has in the table, or the free place
    // where it would go.
    size_t placeOf(const QString &key) const
    {
        const size_t mask = m_places.size() - 1;
        for (size_t at = qHash(key) & mask;; at = (at + 1) & mask) {
            const qint32 index = m_places[at];
            if (index == Free || m_names.at(index).toCaseFolded() == key)
                return at;
        }
    }
    bool taken(const QString &key) const { return m_places[placeOf(key)] != Free; }

    void grow()
    {
        std::vector<qint32> places(m_places.size() * 2, Free);
        std::swap(places, m_places);
        for (const qint32 index : places) {
            if (index != Free)
                m_places[placeOf(m_names.at(index).toCaseFolded())] = index;
        }
    }

    const QStringList &m_names;
    std::vector<qint32> m_places; // indexes into m_names, or Free
    qsizetype m_count = 0;
    QHash<QString, int> m_nextNumber; // per case-folded name: the first number not tried
};

// A square bracket would end a bracketed name in a criterion: it is made
// round; a control character becomes a blank.
QChar fitCharacter(QChar c)
{
    if (c == QLatin1Char('['))
        return QLatin1Char('(');
    if (c == QLatin1Char(']'))
        return QLatin1Char(')');
    return c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
}

// A name without such characters is shared, not copied.
QString fitName(const QString &name)
{
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return fitCharacter(c) == c; }))
        return name;
    QString fit = name;
    for (QChar &c : fit)
        c = fitCharacter(c);
    return fit;
}

} // namespace

QStringList ImportColumnNames(const QStringList &names, const std::function<void(qint64 names)> &walked)
{
    constexpr qsizetype WalkedEvery = 4096;
    // The names as they come, shared: the list is copied only once a name
    // is changed.
    QStringList fit = names;
    UniqueNames unique(fit, names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (walked && i % WalkedEvery == WalkedEvery - 1)
            walked(names.size());
        QString name = fitName(names.at(i)).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(i + 1);
        name = unique.unique(name);
        if (name != fit.at(i))
            fit[i] = name;
        unique.take(i);
    }
    return fit;
}

namespace {

QString findStandardFieldName(const QString &name)
{
    for (const QString &standard : StandardColumnNames()) {
        if (standard.compare(name, Qt::CaseInsensitive) == 0)
            return standard;
    }
    return {};
}

// Slot order of the mapped fields: EAddress, FirstName, LastName, Title.
QString mappedStandardColumn(const QString &name, const ImportFieldNames &fields)
{
    const QString mapped[] = {fields.email, fields.firstName, fields.lastName, fields.title};
    for (int i = 0; i < 4; ++i) {
        if (mapped[i].compare(name, Qt::CaseInsensitive) == 0)
            return StandardColumnNames().at(i);
    }
    return {};
}

// Whether a source column bearing a standard name needs a column of its own:
// a key column another source column fills, Keyword1 (which the import
// writes a row's unusable address into when it sets the row apart), or a
// standard name in another letter case.
bool columnNameTaken(const QString &name, const ImportFieldNames &fields)
{
    if (name == QLatin1String("EAddress"))
        return !fields.email.isEmpty();
    if (name == QLatin1String("FirstName"))
        return !fields.firstName.isEmpty();
    if (name == QLatin1String("LastName"))
        return !fields.lastName.isEmpty();
    if (name == QLatin1String("Title"))
        return !fields.title.isEmpty();
    if (name == QLatin1String("Keyword1"))
        return true;
    return !StandardColumnNames().contains(name); // Sent, Keyword2, Date as spelled may fill
}

} // namespace

FieldMap BuildFieldMap(const QStringList &sourceColumns, const ImportFieldNames &fields)
{
    FieldMap map;
    UniqueNames unique(map.targets, sourceColumns.size());
    for (const QString &source : sourceColumns) {
        QString target = mappedStandardColumn(source, fields);
        if (target.isEmpty()) {
            const QString standard = findStandardFieldName(source);
            if (standard.isEmpty())
                target = source;
            else
                target = columnNameTaken(source, fields) ? QLatin1Char('_') + source : standard;
        }
        map.targets << unique.unique(target);
        unique.take(map.targets.size() - 1);
        map.sources << source;
    }
    for (const QString &standard : StandardColumnNames()) {
        if (!map.targets.contains(standard)) {
            map.targets << standard;
            map.sources << QString();
        }
    }
    return map;
}

QStringList FieldMap::extraColumns() const
{
    QStringList extra;
    for (const QString &target : targets) {
        if (!target.isEmpty() && !IsSystemColumn(target))
            extra << target;
    }
    return extra;
}

QString FieldMap::targetOf(const QString &source) const
{
    const qsizetype i = sources.indexOf(source);
    return i < 0 ? QString() : targets.at(i);
}

namespace {

struct Bracketed
{
    qsizetype open;  // index of "["
    qsizetype close; // index of "]"
};

// The bracketed names of a criterion outside its quoted literals; nothing
// when a bracket is left open.
bool bracketedNames(const QString &text, QList<Bracketed> &names)
{
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return false;
            names.append({i, close});
            i = close;
        }
    }
    return true;
}

QString columnReference(const QString &column)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(column).hasMatch() ? column : QLatin1Char('[') + column + QLatin1Char(']');
}

} // namespace

bool TranslateWizardFilter(QString &criterion, const FieldMap &map)
{
    QList<Bracketed> names;
    if (!bracketedNames(criterion, names) || names.size() % 2 != 0)
        return false;
    QString out;
    qsizetype at = 0;
    for (qsizetype i = 0; i < names.size(); i += 2) {
        const Bracketed table = names.at(i);
        const Bracketed column = names.at(i + 1);
        const QString source = criterion.mid(column.open + 1, column.close - column.open - 1);
        const QString target = map.targetOf(source);
        out += criterion.mid(at, table.open - at) + QStringLiteral("AddressList");
        out += criterion.mid(table.close + 1, column.open - table.close - 1);
        out += columnReference(target.isEmpty() ? source : target) + QLatin1Char(' ');
        // The blank the builder writes after the name gives way to ours.
        at = qMin(column.close + 2, criterion.size());
    }
    criterion = out + criterion.mid(at);
    return true;
}

QStringList BuildUnionColumnList(const QStringList &a, const QStringList &b)
{
    QStringList columns;
    for (const QString &name : a) {
        if (!name.contains(QLatin1String("MSys")))
            columns << name;
    }
    for (const QString &name : b) {
        if (!name.contains(QLatin1String("MSys")) && !a.contains(name) && !columns.contains(name, Qt::CaseInsensitive))
            columns << name;
    }
    return columns;
}

QString StripExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.left(dot);
}

QString BaseFileName(const QString &path)
{
    const QString kept = StripExtension(path);
    if (kept.isEmpty())
        return {};
    return kept.mid(kept.lastIndexOf(QLatin1Char('/')) + 1);
}

QString JoinFieldList(const QStringList &names)
{
    static const QRegularExpression needsBrackets(QStringLiteral("[,\\[\\]]"));
    QString list;
    for (const QString &name : names) {
        if (name.isEmpty() || name.contains(needsBrackets))
            list += QLatin1Char('[') + QString(name).replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
        else
            list += name;
        list += QLatin1Char(',');
    }
    return list;
}

QStringList SplitFieldList(const QString &list)
{
    QStringList fields;
    QString piece;
    bool bracketed = false;
    bool pieceStarted = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QChar c = list.at(i);
        if (bracketed) {
            if (c != QLatin1Char(']'))
                piece += c;
            else if (i + 1 < list.size() && list.at(i + 1) == QLatin1Char(']'))
                piece += list.at(++i);
            else
                bracketed = false;
        } else if (c == QLatin1Char('[') && !pieceStarted) {
            bracketed = true;
            pieceStarted = true;
        } else if (c == QLatin1Char(',')) {
            fields << piece;
            piece.clear();
            pieceStarted = false;
        } else {
            piece += c;
            pieceStarted = true;
        }
    }
    fields << piece;
    return fields;
}
