#include "engine/headertext.h"

#include "common/stringfunctions.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The quoted display name of a From or To line: prefix, name, rest.
const QRegularExpression &displayNameLine()
{
    static const QRegularExpression re(QString::fromLatin1(R"re(^((?:From|To): )"((?:[^"\\]|\\.)*)"(.*)$)re"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    return re;
}

QString unescapeQuoted(const QString &name)
{
    QString plain;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == QLatin1Char('\\') && i + 1 < name.size())
            ++i;
        plain += name.at(i);
    }
    return plain;
}

QString encodeHeaderLine(const QString &line)
{
    const QRegularExpressionMatch m = displayNameLine().match(line);
    if (m.hasMatch() && isAscii(m.captured(3)))
        return m.captured(1) + encodedWords(unescapeQuoted(m.captured(2))) + m.captured(3);
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return encodedWords(line);
    const qsizetype valueStart =
        line.size() > colon + 1 && line.at(colon + 1) == QLatin1Char(' ') ? colon + 2 : colon + 1;
    return line.left(valueStart) + encodedWords(line.mid(valueStart));
}

// A header line longer than FoldWidth is folded at its blanks (the width RFC
// 5322 recommends); one that would still pass the 998 characters it allows
// goes in encoded words, which split anywhere.
constexpr qsizetype FoldWidth = 78;
constexpr qsizetype MaxLineLength = 998;

QString foldedAtBlanks(const QString &line)
{
    QString folded;
    qsizetype start = 0; // where the current line begins; a continuation line begins with its blank
    // The first line keeps its field name and the value's first word.
    qsizetype minCut = line.indexOf(QLatin1Char(':')) + 2;
    while (line.size() - start > FoldWidth) {
        qsizetype cut = line.lastIndexOf(QLatin1Char(' '), start + FoldWidth);
        if (cut < minCut)
            cut = line.indexOf(QLatin1Char(' '), minCut); // a word longer than the width ends its line
        if (cut < 0)
            break;
        folded += line.mid(start, cut - start) + kCrLf;
        start = cut;
        minCut = start + 1;
    }
    return folded + line.mid(start);
}

// Lines end at CR LF. Their line feeds are looked for one character at a
// time, which Qt's search does in vector steps; a search for the two
// characters together walks the text one by one.
bool hasLineLongerThan(QStringView text, qsizetype length)
{
    qsizetype start = 0;
    for (qsizetype feed = text.indexOf(u'\n'); feed >= 0; feed = text.indexOf(u'\n', feed + 1)) {
        if (feed == 0 || text[feed - 1] != u'\r')
            continue; // a lone LF ends no line
        if (feed - 1 - start > length)
            return true;
        start = feed + 1;
    }
    return text.size() - start > length;
}

QString transportHeaderLine(const QString &line)
{
    if (!isAscii(line))
        return encodeHeaderLine(line);
    if (line.size() <= FoldWidth)
        return line;
    const QString folded = foldedAtBlanks(line);
    return hasLineLongerThan(folded, MaxLineLength) ? encodeHeaderLine(line) : folded;
}

// True when no header line needs encoding or folding, without cutting the
// header into lines: the usual case.
bool headerSendableAsIs(QStringView header)
{
    return isAscii(header) && !hasLineLongerThan(header, FoldWidth);
}

QString transportHeader(const QString &header)
{
    QStringList lines = header.split(kCrLf);
    for (QString &line : lines)
        line = transportHeaderLine(line);
    return lines.join(kCrLf);
}

// Content that goes out as it stands: ASCII in lines a relay passes on
// unchanged (RFC 5322 allows 998 octets a line).
bool sendableAsIs(QStringView content)
{
    return isAscii(content) && !hasLineLongerThan(content, MaxLineLength);
}

// The content of the first text part of this subtype is declared utf-8 and
// made quoted-printable unless it can go as it stands.
void encodeTextPart(QString &message, const QString &subtype)
{
    const QString typeLine = QStringLiteral("Content-Type: text/") + subtype;
    const qsizetype typeAt = indexOfNoCase(message, QString(typeLine + kCrLf + kCrLf));
    if (typeAt < 0)
        return;
    const qsizetype contentStart = typeAt + typeLine.size() + 4;
    qsizetype contentEnd = message.indexOf(QStringLiteral("\r\n--QVX"), contentStart);
    if (contentEnd < 0)
        contentEnd = message.size();
    const QString content = message.mid(contentStart, contentEnd - contentStart);
    if (sendableAsIs(content))
        return;
    const QString encoded = QString::fromLatin1(quotedPrintable(content.toUtf8()));
    message.replace(contentStart, contentEnd - contentStart, encoded);
    message.replace(typeAt, typeLine.size(),
                    typeLine + QStringLiteral("; charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable"));
}

// Writes the quoted-printable form of one line (without its line break) at
// out and returns the end of what it wrote; a soft break comes first where a
// character or escape would take the line past 76 characters.
char *appendQuotedPrintableLine(char *out, QByteArrayView line)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    qsizetype lineLength = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
        const qsizetype size = literal ? 1 : 3;
        if (lineLength + size > 75) {
            *out++ = '=';
            *out++ = '\r';
            *out++ = '\n';
            lineLength = 0;
        }
        if (literal) {
            *out++ = char(c);
        } else {
            *out++ = '=';
            *out++ = hex[c >> 4];
            *out++ = hex[c & 0xF];
        }
        lineLength += size;
    }
    return out;
}

} // namespace

QString headerSafe(const QString &value)
{
    // Most values hold no line break or control character: they are kept as
    // they are without the two pattern searches.
    const auto control = [](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f); };
    if (std::none_of(value.cbegin(), value.cend(), control))
        return value;
    QString safe = value;
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    // NUL, ESC and the like would reach the server and the reader's screen.
    static const QRegularExpression controls(QStringLiteral("[\\x{0}-\\x{8}\\x{b}-\\x{1f}\\x{7f}-\\x{9f}]"));
    return safe.replace(lineBreaks, QStringLiteral(" ")).remove(controls);
}

QString quotedHeaderSafe(const QString &value)
{
    QString safe = headerSafe(value);
    safe.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    safe.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return safe;
}

bool isInQuotedDisplayName(const QString &line)
{
    const bool from = line.startsWith(QStringLiteral("From: \""), Qt::CaseInsensitive);
    if (!from && !line.startsWith(QStringLiteral("To: \""), Qt::CaseInsensitive))
        return false;
    bool inside = false;
    for (qsizetype i = line.indexOf(QLatin1Char('"')); i < line.size(); ++i) {
        if (line.at(i) == QLatin1Char('\\'))
            ++i;
        else if (line.at(i) == QLatin1Char('"'))
            inside = !inside;
    }
    return inside;
}

bool isAscii(QStringView text)
{
    return QtPrivate::isAscii(text); // Qt's own test is vectorised
}

QString encodedWords(const QString &text)
{
    // At most 45 bytes of UTF-8 per word keep each word within 75 characters.
    QStringList words;
    QByteArray chunk;
    const auto flush = [&] {
        if (!chunk.isEmpty())
            words.append(QStringLiteral("=?utf-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?="));
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    return words.join(QStringLiteral("\r\n "));
}

QByteArray quotedPrintable(const QByteArray &bytes)
{
    // Written through a pointer into one buffer sized for the worst case (an
    // escape for every byte, a soft break every 25 escapes, CR LF for every
    // LF): this runs for every message that needs it.
    QByteArray out(4 * bytes.size() + bytes.size() / 8 + 16, Qt::Uninitialized);
    char *const begin = out.data();
    char *end = begin;
    const QByteArrayView all(bytes);
    for (qsizetype start = 0;;) {
        const qsizetype lineFeed = all.indexOf('\n', start);
        if (lineFeed < 0) {
            end = appendQuotedPrintableLine(end, all.sliced(start));
            break;
        }
        const qsizetype lineEnd = lineFeed > start && all.at(lineFeed - 1) == '\r' ? lineFeed - 1 : lineFeed;
        end = appendQuotedPrintableLine(end, all.sliced(start, lineEnd - start));
        *end++ = '\r';
        *end++ = '\n';
        start = lineFeed + 1;
    }
    out.truncate(end - begin);
    return out;
}

QString encodeForTransport(const QString &message)
{
    const qsizetype headerEnd = message.indexOf(QStringLiteral("\r\n\r\n"));
    const qsizetype headerLength = headerEnd < 0 ? message.size() : headerEnd;
    const QStringView header = QStringView(message).first(headerLength);
    const bool headerAsIs = headerSendableAsIs(header);
    const bool bodyAsIs = sendableAsIs(QStringView(message).mid(headerLength));
    if (bodyAsIs && headerAsIs)
        return message; // the usual case: sent as built, without a copy
    QString encoded =
        (headerAsIs ? header.toString() : transportHeader(header.toString())) + QStringView(message).mid(headerLength);
    if (!bodyAsIs) {
        encodeTextPart(encoded, QStringLiteral("plain"));
        encodeTextPart(encoded, QStringLiteral("html"));
    }
    return encoded;
}
