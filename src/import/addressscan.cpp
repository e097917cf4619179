#include "import/addressscan.h"

#include "common/generalprocedures.h"
#include "common/mailheaders.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace {

constexpr std::array<bool, 128> delimiterTable()
{
    std::array<bool, 128> table{};
    for (const char c : {' ', ',', '<', '[', '(',  '"', ':',  ';',  '\\', '>', ']',
                         ')', '?', '{', '}', '\'', '=', '\t', '\n', '\r', '\0'})
        table[size_t(c)] = true;
    return table;
}

constexpr std::array<bool, 128> Delimiters = delimiterTable();

// Scanning back over a local part, every character RFC 5322 allows in one
// (atext) belongs to the address, the apostrophe of o'brien as much as the
// "?", "=", "{" and "}" that end an address's domain.
bool endsLocalPart(QChar c)
{
    return isAddressDelimiter(c) && !isLocalPartCharacter(c.unicode());
}

// Scanning forward over a domain, an "&" ends it as well: the next
// parameter of a link's query (?email=ann@x.com&list=7) begins there.
bool endsDomain(QChar c)
{
    return isAddressDelimiter(c) || c == QLatin1Char('&');
}

// An address given as a parameter of a link's query (?email=ann@x.com,
// &to=ann@x.com) starts after the "=": the index where it starts, or start.
qsizetype afterQueryParameter(const QString &text, qsizetype start, qsizetype at)
{
    static const QRegularExpression Parameter(QStringLiteral("[?&][A-Za-z0-9_.-]*="));
    const qsizetype from = std::max<qsizetype>(0, start - 1);
    qsizetype cut = start;
    for (QRegularExpressionMatchIterator it = Parameter.globalMatch(QStringView(text).mid(from, at - from));
         it.hasNext();)
        cut = from + it.next().capturedEnd();
    return std::max(cut, start);
}

// A sentence or a dash goes on after an address: its full stop, exclamation
// mark or hyphen is not the domain's, which never ends with one.
bool isTextAfterAddress(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('-');
}

bool endsWithFileExtension(const QString &domain)
{
    static const QRegularExpression PictureOrPage(QStringLiteral("\\.(?:png|jpe?g|gif|svg|webp|css|js)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    return PictureOrPage.match(domain).hasMatch();
}

// The character an entity (without "&" and ";") stands for.
QString entityText(const QString &entity)
{
    static const QHash<QString, QString> Named = {
        {QStringLiteral("amp"), QStringLiteral("&")},    {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},     {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},   {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("commat"), QStringLiteral("@")}, {QStringLiteral("period"), QStringLiteral(".")}};
    if (!entity.startsWith(QLatin1Char('#')))
        return Named.value(entity.toLower(), QStringLiteral(" "));
    const bool hex = entity.size() > 1 && entity.at(1).toLower() == QLatin1Char('x');
    bool ok = false;
    const uint code = entity.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code > 0x10FFFF)
        return QStringLiteral(" ");
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
}

// The text with what each match of the pattern captured as "value"
// percent-decoded.
QString percentDecoded(const QString &text, const QRegularExpression &pattern)
{
    static const QString Value = QStringLiteral("value");
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(done, m.capturedStart(Value) - done) + QUrl::fromPercentEncoding(m.captured(Value).toUtf8());
        done = m.capturedEnd(Value);
    }
    return out + text.mid(done);
}

// Mailto links and the values of a link's query parameters that hold an
// escaped "@" (?email=ann%40x.com), decoded.
QString decodedLinks(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    static const QRegularExpression Mailto(QStringLiteral("(?<value>mailto:[^\\s\"'<>]*%[0-9A-Fa-f]{2}[^\\s\"'<>]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ParameterValue(
        QStringLiteral("[?&][A-Za-z0-9_.-]*=(?<value>[^\\s\"'<>&#]*%40[^\\s\"'<>&#]*)"));
    return percentDecoded(percentDecoded(text, Mailto), ParameterValue);
}

} // namespace

bool isAddressDelimiter(QChar c)
{
    return c.unicode() < Delimiters.size() && Delimiters[c.unicode()];
}

AddressBounds locateAddress(const QString &text, qsizetype from)
{
    AddressBounds b;
    if (from < 0 || from >= text.size() - 1)
        return b;
    const qsizetype at = text.indexOf(QLatin1Char('@'), from);
    if (at < 0 || at == from)
        return b;
    b.at = at;
    b.kind = AddressBounds::Adjacent;
    b.start = from;
    for (qsizetype i = at - 1; i >= from; --i) {
        const QChar c = text.at(i);
        if (endsLocalPart(c)) {
            b.start = i + 1;
            b.afterAngle = c == QLatin1Char('<');
            break;
        }
    }
    if (const qsizetype cut = afterQueryParameter(text, b.start, at); cut != b.start) {
        b.start = cut;
        b.afterAngle = false;
    }
    if (b.start == at)
        return b;
    b.end = text.size() - 1;
    for (qsizetype j = at + 1; j < text.size(); ++j) {
        if (endsDomain(text.at(j))) {
            b.end = j - 1;
            break;
        }
    }
    b.delimiterAfter = b.end + 1;
    while (b.end > at && isTextAfterAddress(text.at(b.end)))
        --b.end;
    if (b.end == at)
        return b;
    // An address between apostrophes ('ann@x.com') is quoted by them.
    if (text.at(b.start) == QLatin1Char('\'') && b.delimiterAfter < text.size() &&
        text.at(b.delimiterAfter) == QLatin1Char('\'') && b.start + 1 < at) {
        ++b.start;
        b.closingQuote = b.delimiterAfter;
    }
    b.kind = AddressBounds::Found;
    return b;
}

qint32 AddressBounds::nextPosition() const
{
    switch (kind) {
    case NoAddress:
        return 0;
    case Adjacent:
        return qint32(at + 3);
    case Found:
        break;
    }
    return qint32(delimiterAfter + 2);
}

bool isFoundAddress(const QString &candidate)
{
    if (!IsValidEmailAddress(candidate))
        return false;
    const qsizetype at = candidate.lastIndexOf(QLatin1Char('@'));
    const QStringView local = QStringView(candidate).left(at);
    return !local.startsWith(QLatin1Char('.')) && !local.endsWith(QLatin1Char('.')) &&
           !endsWithFileExtension(candidate.mid(at + 1));
}

QStringList addressListPieces(const QString &text)
{
    QStringList pieces;
    qsizetype start = text.isEmpty() ? -1 : 0;
    while (start >= 0) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), start);
        const qsizetype at = text.indexOf(QLatin1Char('@'), start);
        // A comma before the "@" belongs to a display name ("Smith, John"
        // <js@x.com>): the piece runs to the first comma after the "@".
        const qsizetype cut = comma >= 0 && at >= 0 && comma < at ? text.indexOf(QLatin1Char(','), at) : comma;
        pieces << text.mid(start, cut < 0 ? -1 : cut - start);
        start = cut < 0 ? -1 : cut + 1;
    }
    return pieces;
}

QString decodeHtmlEntities(const QString &text)
{
    static const QRegularExpression Entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z]+);"));
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = Entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(done, m.capturedStart() - done) + entityText(m.captured(1));
        done = m.capturedEnd();
    }
    return out + text.mid(done);
}

namespace {

// The text is checked for whole UTF-16 once, at its first match: checked at
// every match, it would be read whole as many times as it holds tags.
constexpr auto AlreadyChecked = QRegularExpression::DontCheckSubjectStringMatchOption;

// Where a comment or a script's or style's text that begins at `from` ends
// (past its closing mark): one never closed runs to the end of the text, as
// a browser reads it, so no part of the text is searched twice.
qsizetype rawTextEnd(const QString &html, qsizetype from, const QString &element)
{
    static const QRegularExpression ScriptEnd(QStringLiteral("</script\\s*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression StyleEnd(QStringLiteral("</style\\s*>"), QRegularExpression::CaseInsensitiveOption);
    if (element.isEmpty()) {
        const qsizetype close = html.indexOf(QLatin1String("-->"), from);
        return close < 0 ? html.size() : close + 3;
    }
    const QRegularExpressionMatch close =
        (element.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0 ? ScriptEnd : StyleEnd)
            .match(html, from, QRegularExpression::NormalMatch, AlreadyChecked);
    return close.hasMatch() ? close.capturedEnd() : html.size();
}

} // namespace

QString htmlText(const QString &html)
{
    static const QRegularExpression Markup(QStringLiteral("<!--|<(script|style)\\b|<(/?)([A-Za-z][A-Za-z0-9]*)[^<>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression Blanks(QStringLiteral("\\s+"));
    static const QStringList Enders =
        QStringLiteral("br p div tr li pre hr table h1 h2 h3 h4 h5 h6 blockquote").split(QLatin1Char(' '));
    static const QSet<QString> LineEnders(Enders.cbegin(), Enders.cend());
    QString text;
    bool preformatted = false;
    qsizetype done = 0;
    const auto addSource = [&](qsizetype to) {
        const QString piece = html.mid(done, to - done);
        text += preformatted ? piece : QString(piece).replace(Blanks, QStringLiteral(" "));
    };
    for (QRegularExpressionMatch m = Markup.match(html); m.hasMatch();
         m = Markup.match(html, done, QRegularExpression::NormalMatch, AlreadyChecked)) {
        addSource(m.capturedStart());
        const QString name = m.captured(3).toLower();
        if (name.isEmpty()) {
            done = rawTextEnd(html, m.capturedEnd(), m.captured(1));
            continue;
        }
        done = m.capturedEnd();
        if (name == QLatin1String("pre"))
            preformatted = m.captured(2).isEmpty();
        if (LineEnders.contains(name))
            text += QLatin1Char('\n');
        else if (name == QLatin1String("td") || name == QLatin1String("th"))
            text += QLatin1Char(' ');
    }
    addSource(html.size());
    return decodeHtmlEntities(text);
}

QString scannableText(const QString &line)
{
    const QString decoded = decodedLinks(decodeHtmlEntities(line));
    return decoded.contains(QLatin1String("=?")) ? decodeEncodedWords(decoded) : decoded;
}
