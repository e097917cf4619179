#include "import/addressscan.h"

#include "common/generalprocedures.h"
#include "common/mailheaders.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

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

// A blank, punctuation mark or symbol beyond ASCII: text written in other
// scripts puts an address right after a full-width colon or between
// full-width brackets, and no address holds one.
bool isOtherScriptsBreak(QChar c)
{
    return c.unicode() > 0x7F && (c.isSpace() || c.isPunct() || c.isSymbol());
}

// Scripts written without blanks between words (Chinese, Japanese, Korean,
// Thai and their like): where text in one meets ASCII, an address written
// in that text begins or ends.
bool isUnspacedScript(QChar c)
{
    switch (c.script()) {
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
    case QChar::Script_Hangul:
    case QChar::Script_Bopomofo:
    case QChar::Script_Thai:
    case QChar::Script_Lao:
    case QChar::Script_Khmer:
    case QChar::Script_Myanmar:
        return true;
    default:
        return false;
    }
}

bool isScriptBreak(QChar before, QChar after)
{
    const bool asciiBefore = before.unicode() < 0x80;
    if (asciiBefore == (after.unicode() < 0x80))
        return false;
    return isUnspacedScript(asciiBefore ? after : before);
}

// Scanning back over a local part, every character RFC 5322 allows in one
// (atext) belongs to the address, the apostrophe of o'brien as much as the
// "?", "=", "{" and "}" that end an address's domain.
bool endsLocalPart(QChar c)
{
    return (isAddressDelimiter(c) && !isLocalPartCharacter(c.unicode())) || isOtherScriptsBreak(c);
}

// Scanning forward over a domain, an "&" ends it as well: the next
// parameter of a link's query (?email=ann@x.com&list=7) begins there.
bool endsDomain(QChar c)
{
    return isAddressDelimiter(c) || c == QLatin1Char('&') || isOtherScriptsBreak(c);
}

// An address given as a parameter of a link's query (?email=ann@x.com,
// &to=ann@x.com) starts after the "=": the index where it starts, or start.
qsizetype afterQueryParameter(const QString &text, qsizetype start, qsizetype at)
{
    static const QRegularExpression Parameter(QStringLiteral("[?&][A-Za-z0-9_.-]*="));
    const qsizetype from = std::max<qsizetype>(0, start - 1);
    const QStringView before = QStringView(text).mid(from, at - from);
    // Every parameter ends so: most addresses stand after none.
    if (!before.contains(QLatin1Char('=')))
        return start;
    qsizetype cut = start;
    for (QRegularExpressionMatchIterator it = Parameter.globalMatch(before); it.hasNext();)
        cut = from + it.next().capturedEnd();
    return std::max(cut, start);
}

// The words that name the value after them in key=value text: the mail
// attribute of a directory's names (LDIF's "dn: cn=Ann Lee,mail=ann@x.test"),
// a settings or log line's "user=", "login=", "email=", "from=", "to=". No
// mail reader takes such a word for part of the mailbox.
bool isAddressKey(QStringView word)
{
    static constexpr QLatin1StringView Keys[] = {
        QLatin1StringView("mail"),         QLatin1StringView("email"),    QLatin1StringView("e-mail"),
        QLatin1StringView("e_mail"),       QLatin1StringView("mailbox"),  QLatin1StringView("mailaddress"),
        QLatin1StringView("emailaddress"), QLatin1StringView("address"),  QLatin1StringView("addr"),
        QLatin1StringView("user"),         QLatin1StringView("username"), QLatin1StringView("user_name"),
        QLatin1StringView("userid"),       QLatin1StringView("uid"),      QLatin1StringView("login"),
        QLatin1StringView("from"),         QLatin1StringView("to"),       QLatin1StringView("cc"),
        QLatin1StringView("bcc"),          QLatin1StringView("sender"),   QLatin1StringView("recipient"),
        QLatin1StringView("rcpt"),         QLatin1StringView("reply-to"), QLatin1StringView("rfc822mailbox"),
    };
    return std::any_of(std::begin(Keys), std::end(Keys),
                       [word](QLatin1StringView key) { return word.compare(key, Qt::CaseInsensitive) == 0; });
}

// Where the address starts once a key at its start ("mail=", "user=") is
// left out, when a found address follows it; else start. Only the local
// part is looked through, and the rest checked once, so a line of many
// addresses is read in time linear in its size.
qsizetype afterAddressKey(const QString &text, qsizetype start, qsizetype at, qsizetype end)
{
    const qsizetype equals = QStringView(text).sliced(start, at - start).indexOf(QLatin1Char('='));
    if (equals < 0 || !isAddressKey(QStringView(text).sliced(start, equals)))
        return start;
    const qsizetype rest = start + equals + 1;
    return isFoundAddress(text.mid(rest, end - rest + 1)) ? rest : start;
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
QString entityText(QStringView entity)
{
    struct Named
    {
        QLatin1StringView name;
        char16_t character;
    };
    static constexpr Named Names[] = {{QLatin1StringView("amp"), u'&'},    {QLatin1StringView("lt"), u'<'},
                                      {QLatin1StringView("gt"), u'>'},     {QLatin1StringView("quot"), u'"'},
                                      {QLatin1StringView("apos"), u'\''},  {QLatin1StringView("nbsp"), u' '},
                                      {QLatin1StringView("commat"), u'@'}, {QLatin1StringView("period"), u'.'}};
    if (!entity.startsWith(QLatin1Char('#'))) {
        for (const Named &named : Names)
            if (entity.compare(named.name, Qt::CaseInsensitive) == 0)
                return QString(QChar(named.character));
        return QStringLiteral(" ");
    }
    const bool hex = entity.size() > 1 && entity.at(1).toLower() == QLatin1Char('x');
    bool ok = false;
    const uint code = entity.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code > 0x10FFFF)
        return QStringLiteral(" ");
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    const char16_t lower = c.unicode() | 0x20;
    return isAsciiDigit(c) || (lower >= u'a' && lower <= u'f');
}

bool isAsciiLetter(QChar c)
{
    const char16_t lower = c.unicode() | 0x20;
    return lower >= u'a' && lower <= u'z';
}

// Past the last character of the run that starts at `from` and whose
// characters pass the test.
template <typename Test> qsizetype runEnd(QStringView text, qsizetype from, Test inRun)
{
    while (from < text.size() && inRun(text.at(from)))
        ++from;
    return from;
}

// The index of the ";" that ends an entity whose "&" stands at `amp`
// (&#38; &#x26; &amp;), or -1.
qsizetype entityEnd(QStringView text, qsizetype amp)
{
    const qsizetype afterAmp = amp + 1;
    const bool numeric = afterAmp < text.size() && text.at(afterAmp) == QLatin1Char('#');
    const bool hex = numeric && afterAmp + 1 < text.size() && (text.at(afterAmp + 1).unicode() | 0x20) == u'x';
    const qsizetype from = afterAmp + (hex ? 2 : numeric ? 1 : 0);
    const qsizetype end = hex       ? runEnd(text, from, isHexDigit)
                          : numeric ? runEnd(text, from, isAsciiDigit)
                                    : runEnd(text, from, isAsciiLetter);
    return end > from && end < text.size() && text.at(end) == QLatin1Char(';') ? end : -1;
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
        if (endsLocalPart(c) || isScriptBreak(c, text.at(i + 1))) {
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
        if (endsDomain(text.at(j)) || isScriptBreak(text.at(j - 1), text.at(j))) {
            b.end = j - 1;
            break;
        }
    }
    b.delimiterAfter = b.end + 1;
    while (b.end > at && isTextAfterAddress(text.at(b.end)))
        --b.end;
    if (b.end == at)
        return b;
    if (const qsizetype cut = afterAddressKey(text, b.start, at, b.end); cut != b.start) {
        b.start = cut;
        b.afterAngle = false;
    }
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

bool isMessageIdField(const QString &line)
{
    QStringView name(line);
    if (name.startsWith(u"Resent-", Qt::CaseInsensitive))
        name = name.sliced(7);
    for (const QStringView field : {u"Message-ID", u"References", u"In-Reply-To", u"Content-ID"}) {
        if (!name.startsWith(field, Qt::CaseInsensitive))
            continue;
        const QStringView rest = name.sliced(field.size());
        const qsizetype colon =
            runEnd(rest, 0, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
        return colon < rest.size() && rest.at(colon) == QLatin1Char(':');
    }
    return false;
}

bool isReceivedField(const QString &line)
{
    static const QRegularExpression Received(QStringLiteral("^Received[ \\t]*:"),
                                             QRegularExpression::CaseInsensitiveOption);
    return line.startsWith(QLatin1Char('R'), Qt::CaseInsensitive) && Received.match(line).hasMatch();
}

QString withoutReceivedIds(const QString &line)
{
    static const QRegularExpression Id(QStringLiteral("(?<![\\w.-])id[ \\t]+<?[^\\s;<>]+>?"),
                                       QRegularExpression::CaseInsensitiveOption);
    return QString(line).remove(Id);
}

bool isContentIdLink(const QString &text, qsizetype start)
{
    return start >= 4 && QStringView(text).sliced(start - 4, 4).compare(u"cid:", Qt::CaseInsensitive) == 0;
}

QStringList addressListPieces(const QString &text)
{
    QStringList pieces;
    qsizetype start = text.isEmpty() ? -1 : 0;
    // The next "@" is looked for again only once a piece passed it, so that
    // a text of many commas is cut in time linear in its size.
    qsizetype at = text.indexOf(QLatin1Char('@'));
    while (start >= 0) {
        const qsizetype comma = text.indexOf(QLatin1Char(','), start);
        if (at >= 0 && at < start)
            at = text.indexOf(QLatin1Char('@'), start);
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
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    for (; amp >= 0; amp = text.indexOf(QLatin1Char('&'), amp + 1)) {
        const qsizetype end = entityEnd(text, amp);
        if (end < 0)
            continue;
        out += QStringView(text).sliced(done, amp - done);
        out += entityText(QStringView(text).sliced(amp + 1, end - amp - 1));
        done = end + 1;
        amp = end;
    }
    return out += QStringView(text).sliced(done);
}

namespace {

// The blanks that fold into one: ASCII white space.
bool isFoldedBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

// A character of markup as names are compared, case-blind: an ASCII letter
// in lower case, the Kelvin sign and the long s as the k and s they fold
// to, any other character as it is.
char16_t foldedLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u + (u'a' - u'A');
    if (u == 0x212A)
        return u'k';
    if (u == 0x017F)
        return u's';
    return u;
}

bool startsName(QChar c)
{
    const char16_t folded = foldedLetter(c);
    return folded >= u'a' && folded <= u'z';
}

bool isNameCharacter(QChar c)
{
    return startsName(c) || isAsciiDigit(c);
}

// A character that goes on a word where a script's or style's name ends.
bool isWordCharacter(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('_');
}

// Whether the name (in lower case) is spelt at `at`, in any case.
bool spells(QStringView html, qsizetype at, QLatin1StringView name)
{
    if (html.size() - at < name.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (foldedLetter(html.at(at + i)) != char16_t(name.at(i).unicode()))
            return false;
    return true;
}

// Markup that begins with a "<": a comment, the opening of a script or style
// (whose text up to its closing tag is no reader's), or a tag.
struct Markup
{
    enum Kind { Comment, Script, Style, Tag };
    Kind kind = Tag;
    qsizetype start = 0;
    qsizetype end = 0; // past the tag, or past the opening "<!--", "<script", "<style"
    bool closing = false;
    QStringView name;
};

std::optional<Markup> markupAt(QStringView html, qsizetype at)
{
    if (html.sliced(at).startsWith(u"<!--"))
        return Markup{Markup::Comment, at, at + 4};
    for (const auto &[kind, name] : {std::pair(Markup::Script, QLatin1StringView("script")),
                                     std::pair(Markup::Style, QLatin1StringView("style"))}) {
        const qsizetype end = at + 1 + name.size();
        if (spells(html, at + 1, name) && (end == html.size() || !isWordCharacter(html.at(end))))
            return Markup{kind, at, end};
    }
    const bool closing = at + 1 < html.size() && html.at(at + 1) == QLatin1Char('/');
    const qsizetype nameStart = at + (closing ? 2 : 1);
    if (nameStart >= html.size() || !startsName(html.at(nameStart)))
        return std::nullopt;
    const qsizetype nameEnd = runEnd(html, nameStart, isNameCharacter);
    for (qsizetype i = nameEnd; i < html.size(); ++i) {
        if (html.at(i) == QLatin1Char('>'))
            return Markup{Markup::Tag, at, i + 1, closing, html.sliced(nameStart, nameEnd - nameStart)};
        if (html.at(i) == QLatin1Char('<'))
            return std::nullopt;
    }
    return std::nullopt;
}

// The first markup at or after `from`, or none.
std::optional<Markup> nextMarkup(QStringView html, qsizetype from)
{
    for (qsizetype at = html.indexOf(QLatin1Char('<'), from); at >= 0; at = html.indexOf(QLatin1Char('<'), at + 1))
        if (const std::optional<Markup> markup = markupAt(html, at))
            return markup;
    return std::nullopt;
}

// Where a comment or a script's or style's text that begins at `from` ends
// (past its closing mark): one never closed runs to the end of the text, as
// a browser reads it, so no part of the text is searched twice.
qsizetype rawTextEnd(QStringView html, qsizetype from, Markup::Kind kind)
{
    if (kind == Markup::Comment) {
        const qsizetype close = html.indexOf(u"-->", from);
        return close < 0 ? html.size() : close + 3;
    }
    const QLatin1StringView name(kind == Markup::Script ? "script" : "style");
    for (qsizetype close = html.indexOf(u"</", from); close >= 0; close = html.indexOf(u"</", close + 1)) {
        if (!spells(html, close + 2, name))
            continue;
        const qsizetype end = runEnd(html, close + 2 + name.size(), isFoldedBlank);
        if (end < html.size() && html.at(end) == QLatin1Char('>'))
            return end + 1;
    }
    return html.size();
}

// Whether the tag's name is the known one (in lower case), in any case.
bool named(QStringView name, QLatin1StringView known)
{
    return name.size() == known.size() && spells(name, 0, known);
}

// What a tag puts into the text: a line break where it ends a line of text,
// a blank for a table cell (or a line break where the cell closes), else
// nothing.
std::optional<QChar> tagBreak(QStringView name, bool closing, TableCells cells)
{
    static constexpr QLatin1StringView LineEnders[] = {
        QLatin1StringView("br"), QLatin1StringView("p"),   QLatin1StringView("div"),       QLatin1StringView("tr"),
        QLatin1StringView("li"), QLatin1StringView("pre"), QLatin1StringView("hr"),        QLatin1StringView("table"),
        QLatin1StringView("h1"), QLatin1StringView("h2"),  QLatin1StringView("h3"),        QLatin1StringView("h4"),
        QLatin1StringView("h5"), QLatin1StringView("h6"),  QLatin1StringView("blockquote")};
    if (std::any_of(std::begin(LineEnders), std::end(LineEnders),
                    [name](QLatin1StringView ender) { return named(name, ender); }))
        return QLatin1Char('\n');
    if (named(name, QLatin1StringView("td")) || named(name, QLatin1StringView("th")))
        return cells == TableCells::Blank ? std::optional<QChar>(QLatin1Char(' '))
               : closing                  ? std::optional<QChar>(QLatin1Char('\n'))
                                          : std::nullopt;
    return std::nullopt;
}

// The source text appended with each run of blanks as one blank.
void appendFolded(QString &text, QStringView source)
{
    for (qsizetype i = 0; i < source.size();) {
        const qsizetype wordEnd = runEnd(source, i, [](QChar c) { return !isFoldedBlank(c); });
        text += source.sliced(i, wordEnd - i);
        if (wordEnd == source.size())
            break;
        text += QLatin1Char(' ');
        i = runEnd(source, wordEnd, isFoldedBlank);
    }
}

} // namespace

QString htmlText(const QString &html, TableCells cells)
{
    QString text;
    text.reserve(html.size());
    bool preformatted = false;
    qsizetype done = 0;
    const auto addSource = [&](qsizetype to) {
        const QStringView piece = QStringView(html).sliced(done, to - done);
        if (preformatted)
            text += piece;
        else
            appendFolded(text, piece);
    };
    for (std::optional<Markup> m = nextMarkup(html, 0); m; m = nextMarkup(html, done)) {
        addSource(m->start);
        if (m->kind != Markup::Tag) {
            done = rawTextEnd(html, m->end, m->kind);
            continue;
        }
        done = m->end;
        if (named(m->name, QLatin1StringView("pre")))
            preformatted = !m->closing;
        if (const std::optional<QChar> mark = tagBreak(m->name, m->closing, cells))
            text += *mark;
    }
    addSource(html.size());
    return decodeHtmlEntities(text);
}

QString scannableText(const QString &line)
{
    const QString decoded = decodedLinks(decodeHtmlEntities(line));
    return decoded.contains(QLatin1String("=?")) ? decodeEncodedWords(decoded) : decoded;
}
