#include "common/generalprocedures.h"

#include "common/addressfield.h"
#include "common/stringfunctions.h"
#include "platform/db/mailboxkeyfunction.h"
#include "platform/db/storedtext.h"

#include <QStringTokenizer>
#include <QUrl>

#include <algorithm>
#include <cstring>

// Every import and list edit checks each address, so the check walks the
// text in place, without copies.
namespace {

// Calls take on each code point of the text; false when take refuses one or
// the text holds a surrogate without its pair.
template <typename Take> bool everyCodePoint(QStringView text, Take take)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            return false;
        }
        if (!take(c))
            return false;
    }
    return true;
}

bool isControlCharacter(char32_t c)
{
    if (c < 0x80)
        return c < 0x20 || c == 0x7F;
    return QChar::category(c) == QChar::Other_Control;
}

bool isAddressLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

} // namespace

// RFC 5322 atext: letters and digits of any script and these symbols; the
// dot separates atoms, and an "@" has always been let through.
bool isLocalPartCharacter(char32_t c)
{
    static constexpr char Specials[] = "!#$%&'*+-/=?^_`{|}~.@";
    if (isAddressLetter(c))
        return true;
    return c < 0x80 && c != 0 && std::strchr(Specials, char(c)) != nullptr;
}

namespace {

// An unquoted local part: no empty atom at either end or between dots, no
// "@" at either end ("a@@b.cc"), no "@." or ".@".
bool isDotAtomLocalPart(QStringView local)
{
    if (local.isEmpty() || local.front() == QLatin1Char('@') || local.back() == QLatin1Char('@') ||
        local.front() == QLatin1Char('.') || local.back() == QLatin1Char('.'))
        return false;
    QChar previous;
    for (const QChar c : local) {
        if ((c == QLatin1Char('.') && (previous == QLatin1Char('.') || previous == QLatin1Char('@'))) ||
            (c == QLatin1Char('@') && previous == QLatin1Char('.')))
            return false;
        previous = c;
    }
    return everyCodePoint(local, isLocalPartCharacter);
}

// The index of the double quote that closes the quoted string opening the
// text, or -1; a backslash takes the character after it as it is.
qsizetype closingQuote(QStringView text)
{
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\'))
            ++i;
        else if (text.at(i) == QLatin1Char('"'))
            return i;
    }
    return -1;
}

// RFC 5321 quoted string content: any character but a control, with double
// quotes and backslashes escaped by a backslash.
bool isQuotedContent(QStringView content)
{
    bool escaped = false;
    return !content.isEmpty() && everyCodePoint(content, [&](char32_t c) {
        if (isControlCharacter(c))
            return false;
        if (escaped) {
            escaped = false;
            return true;
        }
        escaped = c == '\\';
        return c != '"';
    }) && !escaped;
}

// RFC 3492 Punycode, decoding only: what a label's "xn--" prefix is
// followed by. Empty when the text is no Punycode or decodes to no more than
// ASCII, which an encoded label never holds.
QString decodePunycode(QStringView text)
{
    constexpr char32_t Base = 36, TMin = 1, TMax = 26, Skew = 38, Damp = 700;
    // A label holds at most 63 characters, so no step goes beyond every code
    // point times 64: a larger one is a damaged text, not an overflow.
    constexpr char32_t MaxCode = 0x10FFFF, MaxDelta = MaxCode * 64;
    const auto adapt = [](char32_t delta, char32_t points, bool first) {
        delta = first ? delta / Damp : delta / 2;
        delta += delta / points;
        char32_t k = 0;
        for (; delta > ((Base - TMin) * TMax) / 2; k += Base)
            delta /= Base - TMin;
        return k + (Base - TMin + 1) * delta / (delta + Skew);
    };
    const auto digit = [](QChar c) -> char32_t {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0' + 26;
        if (u >= 'a' && u <= 'z')
            return u - 'a';
        if (u >= 'A' && u <= 'Z')
            return u - 'A';
        return Base;
    };
    const qsizetype delimiter = std::max<qsizetype>(text.lastIndexOf(QLatin1Char('-')), 0);
    std::u32string out;
    for (const QChar c : text.first(delimiter))
        out += char32_t(c.unicode());
    char32_t n = 0x80, i = 0, bias = 72;
    bool encoded = false;
    for (qsizetype pos = delimiter > 0 ? delimiter + 1 : 0; pos < text.size();) {
        const char32_t oldI = i;
        char32_t w = 1;
        for (char32_t k = Base;; k += Base) {
            if (pos >= text.size())
                return {};
            const char32_t d = digit(text.at(pos++));
            if (d >= Base || d > (MaxDelta - i) / w)
                return {};
            i += d * w;
            const char32_t t = k <= bias ? TMin : (k >= bias + TMax ? TMax : k - bias);
            if (d < t)
                break;
            w *= Base - t;
            if (w > MaxDelta)
                return {};
        }
        const auto points = char32_t(out.size() + 1);
        bias = adapt(i - oldI, points, oldI == 0);
        n += i / points;
        i %= points;
        if (n > MaxCode || QChar::isSurrogate(n) || n < 0x80)
            return {};
        out.insert(out.begin() + i, n);
        ++i;
        encoded = true;
    }
    return encoded ? QString::fromUcs4(out.data(), qsizetype(out.size())) : QString();
}

// A label that fits DNS: at most 63 octets in its ASCII form, and an "xn--"
// label the encoding of the letters it stands for.
bool isDnsLabel(QStringView label)
{
    static constexpr int MaxLabelOctets = 63;
    if (!QtPrivate::isAscii(label))
        return !QUrl::toAce(label.toString()).isEmpty();
    if (label.size() > MaxLabelOctets)
        return false;
    if (!label.startsWith(QLatin1String("xn--"), Qt::CaseInsensitive))
        return true;
    const QString letters = decodePunycode(label.mid(4));
    return !letters.isEmpty() && QUrl::toAce(letters) == label.toString().toLower();
}

// Host labels of letters and digits of any script and inner hyphens, at
// least two of them; the last label not a number.
bool isDomainName(QStringView domain)
{
    QStringView label;
    int labels = 0;
    for (const QStringView part : qTokenize(domain, u'.')) {
        label = part;
        ++labels;
        if (label.isEmpty() || label.front() == QLatin1Char('-') || label.back() == QLatin1Char('-'))
            return false;
        if (!everyCodePoint(label, [](char32_t c) { return isAddressLetter(c) || c == '-'; }) || !isDnsLabel(label))
            return false;
    }
    bool number = false;
    [[maybe_unused]] const qlonglong value = label.toLongLong(&number);
    return labels >= 2 && !number;
}

bool isDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool isHexDigit(QChar c)
{
    return isDigit(c) || (c.unicode() >= 'a' && c.unicode() <= 'f') || (c.unicode() >= 'A' && c.unicode() <= 'F');
}

bool isIPv4Address(QStringView text)
{
    int parts = 0;
    for (const QStringView part : qTokenize(text, u'.')) {
        if (++parts > 4 || part.isEmpty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), isDigit) ||
            part.toInt() > 255)
            return false;
    }
    return parts == 4;
}

// Eight groups of up to four hex digits, "::" standing for one run of zero
// groups, the last two groups possibly written as an IPv4 address.
bool isIPv6Address(QStringView text)
{
    QString hex = text.toString();
    const qsizetype lastColon = hex.lastIndexOf(QLatin1Char(':'));
    if (lastColon >= 0 && hex.indexOf(QLatin1Char('.'), lastColon) >= 0) {
        if (!isIPv4Address(QStringView(hex).mid(lastColon + 1)))
            return false;
        hex.replace(lastColon + 1, hex.size(), QStringLiteral("0:0"));
    }
    const qsizetype gap = hex.indexOf(QLatin1String("::"));
    if (gap >= 0 && hex.indexOf(QLatin1String("::"), gap + 1) >= 0)
        return false;
    const QStringView whole(hex);
    int groups = 0;
    for (const QStringView side : {gap < 0 ? whole : whole.left(gap), gap < 0 ? QStringView() : whole.mid(gap + 2)}) {
        if (side.isEmpty())
            continue;
        for (const QStringView group : qTokenize(side, u':')) {
            if (group.isEmpty() || group.size() > 4 || !std::all_of(group.begin(), group.end(), isHexDigit))
                return false;
            ++groups;
        }
    }
    return gap < 0 ? groups == 8 : groups < 8;
}

// RFC 5321 address literal: "[192.0.2.1]" or "[IPv6:2001:db8::1]".
bool isAddressLiteral(QStringView domain)
{
    if (!domain.startsWith(QLatin1Char('[')) || !domain.endsWith(QLatin1Char(']')))
        return false;
    const QStringView inside = domain.mid(1, domain.size() - 2);
    if (inside.startsWith(QLatin1String("IPv6:"), Qt::CaseInsensitive))
        return isIPv6Address(inside.mid(5));
    return isIPv4Address(inside);
}

bool isDomain(QStringView domain)
{
    return isAddressLiteral(domain) || isDomainName(domain);
}

// RFC 5321 gives a local part, quotes included, at most 64 characters (a
// pair of surrogates is one).
bool fitsLocalPartLength(QStringView local)
{
    static constexpr qsizetype MaxLocalPart = 64;
    return local.size() - std::count_if(local.begin(), local.end(), [](QChar c) { return c.isLowSurrogate(); }) <=
           MaxLocalPart;
}

} // namespace

bool IsValidEmailAddress(const QString &address)
{
    if (address.isEmpty() || !everyCodePoint(address, [](char32_t c) { return !isControlCharacter(c); }))
        return false;
    if (address.contains(QLatin1Char('<')) || address.contains(QLatin1Char('>')))
        return false;
    const QStringView text = trimBlanks(QStringView(address));
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype close = closingQuote(text);
        if (close < 0 || close + 1 >= text.size() || text.at(close + 1) != QLatin1Char('@'))
            return false;
        return fitsLocalPartLength(text.left(close + 1)) && isQuotedContent(text.mid(1, close - 1)) &&
               isDomain(text.mid(close + 2));
    }
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    return at >= 1 && fitsLocalPartLength(text.left(at)) && isDotAtomLocalPart(text.left(at)) &&
           isDomain(text.mid(at + 1));
}

QString mailboxAddress(const QString &text)
{
    if (std::optional<FieldMailbox> mailbox = cellMailbox(text))
        return std::move(mailbox->address);
    const QStringView trimmed = QStringView(text).trimmed();
    return trimmed.size() == text.size() ? text : trimmed.toString();
}

QString asciiDomainAddress(const QString &address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QStringView domain = QStringView(address).mid(at + 1);
    if (at < 0 || domain.startsWith(QLatin1Char('[')) ||
        std::all_of(domain.begin(), domain.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return address;
    const QByteArray ace = QUrl::toAce(domain.toString());
    return ace.isEmpty() ? QString() : address.left(at + 1) + QString::fromLatin1(ace);
}

namespace {

// RFC 5321 makes a quoted local part the same mailbox as its plainest
// spelling: the quotes go where the content is a dot-atom ("q.dot" is
// q.dot), and inside them only a double quote and a backslash keep their
// backslash.
QString plainestLocalPart(const QString &address)
{
    const QStringView text(address);
    const qsizetype close = text.startsWith(QLatin1Char('"')) ? closingQuote(text) : -1;
    if (close < 0)
        return address;
    QString content;
    for (qsizetype i = 1; i < close; ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 1 < close)
            ++i;
        content += text.at(i);
    }
    const QString rest = text.mid(close + 1).toString();
    if (!content.contains(QLatin1Char('@')) && isDotAtomLocalPart(content))
        return content + rest;
    content.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + content + QLatin1Char('"') + rest;
}

// Plain ASCII with nothing mailboxKey would take off or read as a quoted
// local part or as the parts of a field (a comma, a semicolon, a group's
// colon): an address of such characters alone is its own key once in
// lower case. Most list addresses are such, which keeps a duplicate search
// over a whole list near a comparison without regard to case.
bool keysAsLowerCase(char16_t c)
{
    return c > u' ' && c < 0x7f && c != u'"' && c != u'<' && c != u'>' && c != u'\\' && c != u'(' && c != u')' &&
           c != u',' && c != u';' && c != u':';
}

bool keysAsLowerCase(QByteArrayView utf8)
{
    return std::all_of(utf8.begin(), utf8.end(), [](char c) { return keysAsLowerCase(char16_t(uchar(c))); });
}

QString foldedCase(const QString &text)
{
    return text.toCaseFolded().normalized(QString::NormalizationForm_C);
}

} // namespace

bool keysAsLowerCase(QStringView address)
{
    return std::all_of(address.begin(), address.end(), [](QChar c) { return keysAsLowerCase(c.unicode()); });
}

QString mailboxKey(const QString &text)
{
    if (keysAsLowerCase(text))
        return text.toLower();
    const std::optional<FieldMailbox> mailbox = cellMailbox(text);
    // A text that is no mailbox keys as its folded self: its domain's
    // ASCII form might read as one, and a key is its own key.
    if (!mailbox)
        return foldedCase(QStringView(text).trimmed().toString());
    const QString address = plainestLocalPart(mailbox->address).normalized(QString::NormalizationForm_C);
    QString ascii = asciiDomainAddress(address);
    // A domain without an ASCII form as written is keyed as its folded form
    // is, which may have one ("-ẞ" has none, its "-ß" has): a key is then
    // its own key.
    const QString folded = foldedCase(address);
    if (ascii.isEmpty())
        ascii = asciiDomainAddress(folded);
    return ascii.isEmpty() ? folded : foldedCase(ascii);
}

void mailboxKeyOfStoredText(QByteArrayView utf8, QByteArray &key)
{
    if (!keysAsLowerCase(utf8)) {
        key = mailboxKey(storedText(utf8)).toUtf8();
        return;
    }
    key.resize(utf8.size());
    std::transform(utf8.begin(), utf8.end(), key.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; });
}

namespace {

// SQL's mailboxkey() on every connection is this key.
const bool mailboxKeyInSql = (setMailboxKeyMaker(mailboxKeyOfStoredText), true);

} // namespace
