#include "engine/imagediscovery.h"

#include "platform/apppath.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// An attribute of a tag: its name, its value as written (quotes kept) and
// where the value begins in the text the tag was read from.
struct AttributeSpan
{
    QString name;
    QString value;
    qsizetype at = 0;
};

// A start tag as HTML reads it: its name in lower case and its attributes,
// each name once (a repeated one is passed over, as HTML does).
struct TagSpan
{
    QString name;
    QVector<AttributeSpan> attributes;
    qsizetype end = 0; // just after its ">", or the text's end
};

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// The blanks of HTML: space, tab, line feed, form feed and carriage return.
bool isHtmlBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\f') ||
           c == QLatin1Char('\r');
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

qsizetype skipBlanks(const QString &html, qsizetype at)
{
    while (at < html.size() && isHtmlBlank(html.at(at)))
        ++at;
    return at;
}

// Where a name that starts at "at" ends: at a blank, "/", ">" or, for an
// attribute name, "=" (one that opens it belongs to it).
qsizetype nameEnd(const QString &html, qsizetype at, bool attribute)
{
    qsizetype end = at + (attribute ? 1 : 0);
    while (end < html.size()) {
        const QChar c = html.at(end);
        if (isHtmlBlank(c) || c == QLatin1Char('/') || c == QLatin1Char('>') || (attribute && c == QLatin1Char('=')))
            break;
        ++end;
    }
    return end;
}

// Where the value that starts at "from" ends, as HTML reads it: a value
// opened by a double or a single quote runs through the matching quote,
// any other up to the next blank or ">".
qsizetype valueEnd(const QString &html, qsizetype from)
{
    if (from < html.size() && isQuote(html.at(from))) {
        const qsizetype close = html.indexOf(html.at(from), from + 1);
        return close < 0 ? html.size() : close + 1;
    }
    qsizetype end = from;
    while (end < html.size() && !isHtmlBlank(html.at(end)) && html.at(end) != QLatin1Char('>'))
        ++end;
    return end;
}

// Reads the tag whose name starts at "at" (just after its "<"): a ">" or a
// blank inside a quoted value belongs to the value, and an attribute may
// follow a quoted value without a blank.
TagSpan readTag(const QString &html, qsizetype at)
{
    TagSpan tag;
    qsizetype i = nameEnd(html, at, false);
    tag.name = html.mid(at, i - at).toLower();
    while (true) {
        while (i < html.size() && (isHtmlBlank(html.at(i)) || html.at(i) == QLatin1Char('/')))
            ++i;
        if (i >= html.size() || html.at(i) == QLatin1Char('>'))
            break;
        const qsizetype nameAt = i;
        i = nameEnd(html, i, true);
        AttributeSpan attribute{html.mid(nameAt, i - nameAt).toLower(), QString(), i};
        const qsizetype equals = skipBlanks(html, i);
        if (equals < html.size() && html.at(equals) == QLatin1Char('=')) {
            const qsizetype valueAt = skipBlanks(html, equals + 1);
            i = valueEnd(html, valueAt);
            attribute.value = html.mid(valueAt, i - valueAt);
            attribute.at = valueAt;
        }
        const bool repeated = std::any_of(tag.attributes.cbegin(), tag.attributes.cend(),
                                          [&](const AttributeSpan &seen) { return seen.name == attribute.name; });
        if (!repeated)
            tag.attributes.append(attribute);
    }
    tag.end = std::min(i + 1, html.size());
    return tag;
}

// Where the markup that opens at "open" (a "<") ends: a comment at its
// "-->", a declaration, a processing instruction or an end tag at its ">".
qsizetype markupEnd(const QString &html, qsizetype open)
{
    if (html.mid(open, 4) == QLatin1String("<!--")) {
        const qsizetype close = html.indexOf(QLatin1String("-->"), open + 4);
        return close < 0 ? html.size() : close + 3;
    }
    if (open + 1 < html.size() && html.at(open + 1) == QLatin1Char('/') && open + 2 < html.size() &&
        isAsciiLetter(html.at(open + 2)))
        return readTag(html, open + 2).end;
    const qsizetype close = html.indexOf(QLatin1Char('>'), open + 1);
    return close < 0 ? html.size() : close + 1;
}

// Where the text of an element whose content is no markup (a script, a
// style, ...) ends: at its end tag, or the text's end.
qsizetype rawTextEnd(const QString &html, const TagSpan &tag)
{
    static const QStringList RawTextElements{QStringLiteral("script"), QStringLiteral("style"),
                                             QStringLiteral("textarea"), QStringLiteral("title"),
                                             QStringLiteral("xmp")};
    if (!RawTextElements.contains(tag.name))
        return tag.end;
    const qsizetype close = html.indexOf(QLatin1String("</") + tag.name, tag.end, Qt::CaseInsensitive);
    return close < 0 ? html.size() : close;
}

// Calls take on each start tag of the HTML, in order; comments, other markup
// and the text of scripts and styles are passed over, and a "<" that opens
// none is text.
template <typename Take> void forEachStartTag(const QString &html, Take take)
{
    for (qsizetype open = html.indexOf(QLatin1Char('<')); open >= 0 && open + 1 < html.size();) {
        const QChar next = html.at(open + 1);
        qsizetype after = open + 1;
        if (isAsciiLetter(next)) {
            const TagSpan tag = readTag(html, open + 1);
            take(tag);
            after = rawTextEnd(html, tag);
        } else if (next == QLatin1Char('!') || next == QLatin1Char('?') || next == QLatin1Char('/')) {
            after = markupEnd(html, open);
        }
        open = html.indexOf(QLatin1Char('<'), after);
    }
}

const AttributeSpan *attributeNamed(const TagSpan &tag, const QString &name)
{
    const auto found = std::find_if(tag.attributes.cbegin(), tag.attributes.cend(),
                                    [&](const AttributeSpan &attribute) { return attribute.name == name; });
    return found == tag.attributes.cend() ? nullptr : &*found;
}

// The character a reference such as "&amp;", "&#39;" or "&#x23;" stands
// for; empty when it is none.
QString characterReference(QStringView entity)
{
    // Names are matched with case, as HTML matches them.
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("AMP"), QStringLiteral("&")},
        {QStringLiteral("quot"), QStringLiteral("\"")}, {QStringLiteral("QUOT"), QStringLiteral("\"")},
        {QStringLiteral("lt"), QStringLiteral("<")},    {QStringLiteral("LT"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("GT"), QStringLiteral(">")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QString(QChar(0xA0))}};
    if (!entity.startsWith(QLatin1Char('#')))
        return named.value(entity.toString());
    const bool hex = entity.size() > 1 && (entity.at(1) == QLatin1Char('x') || entity.at(1) == QLatin1Char('X'));
    bool number = false;
    const uint code = entity.mid(hex ? 2 : 1).toUInt(&number, hex ? 16 : 10);
    if (!number || code == 0 || code > 0x10FFFF || QChar::isSurrogate(code))
        return {};
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
}

QString decodeCharacterReferences(const QString &text)
{
    QString decoded;
    qsizetype from = 0;
    for (qsizetype amp = text.indexOf(QLatin1Char('&')); amp >= 0; amp = text.indexOf(QLatin1Char('&'), from)) {
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), amp + 1);
        const QString character =
            semicolon < 0 || semicolon - amp > 10 ? QString() : characterReference(QStringView(text).mid(amp + 1, semicolon - amp - 1));
        decoded += QStringView(text).mid(from, amp - from);
        if (character.isEmpty()) {
            decoded += QLatin1Char('&');
            from = amp + 1;
        } else {
            decoded += character;
            from = semicolon + 1;
        }
    }
    return decoded + QStringView(text).mid(from);
}

// A picture reference of the HTML: its value as written and its index.
struct PictureAttribute
{
    QString value;
    qsizetype at = 0;
};

// The source of each "img" tag, then the background of each "table" tag.
QVector<PictureAttribute> pictureAttributes(const QString &html)
{
    QVector<PictureAttribute> sources;
    QVector<PictureAttribute> backgrounds;
    forEachStartTag(html, [&](const TagSpan &tag) {
        const bool image = tag.name == QLatin1String("img");
        if (!image && tag.name != QLatin1String("table"))
            return;
        if (const AttributeSpan *found = attributeNamed(tag, image ? QStringLiteral("src") : QStringLiteral("background")))
            (image ? sources : backgrounds).append({found->value, found->at});
    });
    return sources + backgrounds;
}

// A value as HTML reads it: its quotes taken off and its character
// references decoded.
QString attributeText(const QString &reference)
{
    QString value = reference.trimmed();
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return decodeCharacterReferences(value).trimmed();
}

} // namespace

QString PictureFilePath(const QString &reference)
{
    return messagePicturePath(attributeText(reference));
}

bool IsWebAddress(const QString &reference)
{
    const QString value = attributeText(reference);
    if (value.startsWith(QStringLiteral("//")))
        return true;
    // RFC 3986: a letter, then letters, digits, "+", "-" or ".", then the
    // colon. One letter alone is a drive ("C:\pictures\logo.gif"); "file:"
    // names a file of this computer.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon < 2 || value.left(colon).compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        return false;
    const auto schemeCharacter = [](QChar c) {
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                                      c == QLatin1Char('.'));
    };
    return value.at(0).unicode() < 0x80 && value.at(0).isLetter() &&
           std::all_of(value.cbegin(), value.cbegin() + colon, schemeCharacter);
}

QStringList GetImages(const QString &html)
{
    QStringList found;
    for (const PictureAttribute &picture : pictureAttributes(html)) {
        if (!IsWebAddress(picture.value))
            found.append(picture.value);
    }
    return found;
}

QStringList GetImageFiles(const QString &html)
{
    QStringList files = GetImages(html);
    for (QString &file : files)
        file = PictureFilePath(file);
    return GetUniqueEntries(files);
}

QVector<AttributePair> ParseTagAttributes(const QString &tagText)
{
    QVector<AttributePair> pairs;
    forEachStartTag(tagText, [&](const TagSpan &tag) {
        if (pairs.isEmpty())
            for (const AttributeSpan &span : tag.attributes)
                pairs.append({span.name, span.value});
    });
    return pairs;
}

int FindAttribute(const QString &name, const QVector<AttributePair> &pairs)
{
    for (int i = 0; i < pairs.size(); ++i) {
        if (pairs.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList GetUniqueEntries(const QStringList &list)
{
    QStringList unique;
    QSet<QString> seen;
    for (const QString &entry : list) {
        if (!entry.isEmpty() && !seen.contains(entry)) {
            seen.insert(entry);
            unique.append(entry);
        }
    }
    return unique;
}

ImageList AssignContentIDs(const QStringList &list, const QString &suffix)
{
    ImageList images;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &entry = list.at(i);
        images.append({entry, entry.isEmpty() ? QString() : QStringLiteral("qvx") + QString::number(i) + suffix});
    }
    return images;
}

QString Path2CID(QString &html, const ImageList &images)
{
    QVector<PictureAttribute> pictures = pictureAttributes(html);
    // From the end, so the places found before stay where they are.
    std::sort(pictures.begin(), pictures.end(),
              [](const PictureAttribute &a, const PictureAttribute &b) { return a.at > b.at; });
    for (const PictureAttribute &picture : std::as_const(pictures)) {
        const QString path = PictureFilePath(picture.value);
        const auto image = std::find_if(images.cbegin(), images.cend(), [&](const ImageRef &candidate) {
            return !candidate.reference.isEmpty() && candidate.reference == path;
        });
        if (image == images.cend())
            continue;
        // The new value has no quotes: a next attribute written straight
        // after the old quoted one, or a "/" closing the tag, is kept apart.
        const qsizetype after = picture.at + picture.value.size();
        const bool joined = after < html.size() && !isHtmlBlank(html.at(after)) && html.at(after) != QLatin1Char('>');
        html.replace(picture.at, picture.value.size(),
                     QStringLiteral("cid:") + image->contentId + (joined ? QStringLiteral(" ") : QString()));
    }
    return html;
}
