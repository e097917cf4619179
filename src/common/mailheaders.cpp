#include "common/mailheaders.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cctype>

namespace {

bool isFoldBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A line of a header: a field ("Name:", the name in printable ASCII), a
// line folded under one, or an mbox's From line left in it.
bool isHeaderLine(QStringView line)
{
    if (isFoldBlank(line.front()) || line.startsWith(u"From "))
        return true;
    for (const QChar c : line) {
        if (c == QLatin1Char(':'))
            return true;
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return false;
}

QStringView lineAt(const QString &text, qsizetype from, qsizetype &next)
{
    const qsizetype lf = text.indexOf(QLatin1Char('\n'), from);
    next = lf < 0 ? text.size() : lf + 1;
    qsizetype end = lf < 0 ? text.size() : lf;
    if (end > from && text.at(end - 1) == QLatin1Char('\r'))
        --end;
    return QStringView(text).mid(from, end - from);
}

// The value after "name:" (blanks allowed before the colon), or nothing.
std::optional<QStringView> fieldValue(QStringView line, const QString &name)
{
    if (!line.startsWith(name, Qt::CaseInsensitive))
        return std::nullopt;
    qsizetype at = name.size();
    while (at < line.size() && isFoldBlank(line.at(at)))
        ++at;
    if (at >= line.size() || line.at(at) != QLatin1Char(':'))
        return std::nullopt;
    return line.mid(at + 1);
}

QByteArray qDecoded(const QByteArray &text, bool &ok)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '_') {
            out += ' ';
        } else if (c == '=') {
            // Exactly two hex digits: a sign or a blank is no digit.
            if (i + 2 >= text.size() || !isxdigit(uchar(text.at(i + 1))) || !isxdigit(uchar(text.at(i + 2)))) {
                ok = false;
                return {};
            }
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    ok = true;
    return out;
}

// The text of one encoded word, or nothing when it cannot be read.
std::optional<QString> decodedWord(const QString &charset, QChar encoding, const QString &encoded)
{
    // A language may follow the character set: "utf-8*en".
    const QString name = charset.section(QLatin1Char('*'), 0, 0);
    QStringDecoder decoder(name.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QByteArray bytes;
    if (encoding.toUpper() == QLatin1Char('B')) {
        const auto result = QByteArray::fromBase64Encoding(encoded.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return std::nullopt;
        bytes = result.decoded;
    } else {
        bool ok = false;
        bytes = qDecoded(encoded.toLatin1(), ok);
        if (!ok)
            return std::nullopt;
    }
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    // An encoded word stands in a one-line value: a line break it carries
    // would start a new header line or split a subject.
    static const QRegularExpression LineBreak(QStringLiteral("\\r\\n|[\\r\\n]"));
    return text.replace(LineBreak, QStringLiteral(" "));
}

} // namespace

HeaderEnd headerEnd(QStringView message)
{
    for (qsizetype from = 0; from < message.size();) {
        const qsizetype lf = message.indexOf(QLatin1Char('\n'), from);
        const qsizetype next = lf < 0 ? message.size() : lf + 1;
        QStringView line = message.sliced(from, (lf < 0 ? next : lf) - from);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            return {from, next};
        if (!isHeaderLine(line))
            return {from, from};
        from = next;
    }
    return {message.size(), message.size()};
}

QString headerBlock(const QString &message)
{
    return message.left(headerEnd(message).header);
}

QString bodyOf(const QString &message)
{
    return message.mid(headerEnd(message).body);
}

std::optional<QString> headerField(const QString &text, const QString &name)
{
    qsizetype next = 0;
    for (qsizetype from = 0; from < text.size(); from = next) {
        const std::optional<QStringView> value = fieldValue(lineAt(text, from, next), name);
        if (!value)
            continue;
        QString joined = value->toString();
        while (next < text.size() && isFoldBlank(text.at(next)))
            joined += lineAt(text, next, next);
        return joined.trimmed();
    }
    return std::nullopt;
}

QStringList headerLines(const QString &header)
{
    QStringList lines;
    qsizetype next = 0;
    for (qsizetype from = 0; from < header.size(); from = next) {
        const QStringView line = lineAt(header, from, next);
        if (line.isEmpty())
            continue;
        if (isFoldBlank(line.front()) && !lines.isEmpty())
            lines.last() += QLatin1Char(' ') + line.trimmed().toString();
        else
            lines << line.toString();
    }
    return lines;
}

namespace {

// An RFC 2047 encoded word: its charset, its encoding and its text.
const QRegularExpression &encodedWord()
{
    static const QRegularExpression Word(QStringLiteral("=\\?([^?\\s]+)\\?([BbQq])\\?([^?\\s]*)\\?="));
    return Word;
}

} // namespace

bool holdsEncodedWord(const QString &text)
{
    return encodedWord().match(text).hasMatch();
}

QString decodeEncodedWords(const QString &text)
{
    // Every encoded word starts so: most values hold none.
    if (!text.contains(QLatin1String("=?")))
        return text;
    const QRegularExpression &Word = encodedWord();
    QString out;
    qsizetype done = 0;
    bool lastWasDecoded = false;
    for (QRegularExpressionMatchIterator it = Word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString between = text.mid(done, m.capturedStart() - done);
        const std::optional<QString> word = decodedWord(m.captured(1), m.captured(2).at(0), m.captured(3));
        if (!(word && lastWasDecoded && between.trimmed().isEmpty()))
            out += between;
        out += word ? *word : m.captured();
        lastWasDecoded = word.has_value();
        done = m.capturedEnd();
    }
    return out + text.mid(done);
}

QByteArray quotedPrintableDecoded(const QByteArray &body)
{
    QByteArray out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        const char c = body.at(i);
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break; blanks may stand before the line end.
        qsizetype end = i + 1;
        while (end < body.size() && (body.at(end) == ' ' || body.at(end) == '\t'))
            ++end;
        if (end < body.size() && body.at(end) == '\r')
            ++end;
        if (end == body.size() || body.at(end) == '\n') {
            i = end;
            continue;
        }
        if (i + 2 < body.size() && isxdigit(uchar(body.at(i + 1))) && isxdigit(uchar(body.at(i + 2)))) {
            out += char(body.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// The pattern of a parameter of that name, made once per thread: a message
// is read part by part, each asking for its boundary and character set.
const QRegularExpression &parameterPattern(const QString &name)
{
    thread_local QHash<QString, QRegularExpression> patterns;
    auto it = patterns.constFind(name);
    if (it == patterns.cend())
        it = patterns.insert(name, QRegularExpression(QStringLiteral(";\\s*") + QRegularExpression::escape(name) +
                                                          QStringLiteral("\\s*=\\s*(?:\"([^\"]*)\"|([^;\\s]*))"),
                                                      QRegularExpression::CaseInsensitiveOption));
    return *it;
}

} // namespace

QString headerParameter(const QString &value, const QString &name)
{
    const QRegularExpressionMatch m = parameterPattern(name).match(value);
    if (!m.hasMatch())
        return {};
    return m.capturedStart(1) >= 0 ? m.captured(1) : m.captured(2);
}

QString headerToken(const QString &value)
{
    static const QRegularExpression Comment(QStringLiteral("\\([^)]*\\)"));
    QString token = value.section(QLatin1Char(';'), 0, 0);
    if (token.contains(QLatin1Char('(')))
        token.remove(Comment);
    return token.trimmed().toLower();
}
