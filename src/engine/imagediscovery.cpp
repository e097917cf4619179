#include "engine/imagediscovery.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// An attribute of a tag: its name, its value as written (quotes kept) and
// where the value begins in the tag's text.
struct AttributeSpan
{
    QString name;
    QString value;
    qsizetype at = 0;
};

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Where the value that starts at "from" ends, as HTML reads it: a value
// opened by a double or a single quote runs through the matching quote,
// any other up to the next blank.
qsizetype valueEnd(const QString &tag, qsizetype from)
{
    if (from >= tag.size())
        return from;
    if (isQuote(tag.at(from))) {
        const qsizetype close = tag.indexOf(tag.at(from), from + 1);
        return close < 0 ? tag.size() : close + 1;
    }
    qsizetype end = from;
    while (end < tag.size() && !tag.at(end).isSpace())
        ++end;
    return end;
}

QVector<AttributeSpan> attributeSpans(const QString &tagText)
{
    QVector<AttributeSpan> spans;
    qsizetype offset = 0; // blanks before the tag
    while (offset < tagText.size() && tagText.at(offset).isSpace())
        ++offset;
    QString tag = tagText.trimmed();
    tag.chop(1);
    if (!std::any_of(tag.cbegin(), tag.cend(), [](QChar c) { return c.isSpace(); }))
        return spans;
    // A value is passed over whole: an "=" or a blank inside it belongs to it.
    for (qsizetype eq = tag.indexOf(QLatin1Char('=')); eq >= 0; eq = tag.indexOf(QLatin1Char('='), eq)) {
        qsizetype left = eq - 1;
        while (left >= 0 && tag.at(left).isSpace())
            --left;
        while (left >= 0 && !tag.at(left).isSpace())
            --left;
        const QString name = tag.mid(left + 1, eq - left - 1).trimmed();

        qsizetype valueAt = eq + 1;
        while (valueAt < tag.size() && tag.at(valueAt).isSpace())
            ++valueAt;
        const qsizetype end = valueEnd(tag, valueAt);
        spans.append({name, tag.mid(valueAt, end - valueAt), offset + valueAt});
        eq = end;
    }
    return spans;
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

// The picture attribute of each tag opened by openMarker, then the
// background of each "<Table" tag: its value as written and its index in
// the HTML.
struct PictureAttribute
{
    QString value;
    qsizetype at = 0;
};

void collectAttribute(const QString &html, const QString &openMarker, const QString &closeMarker,
                      const QString &attribute, QVector<PictureAttribute> &found)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype open = html.indexOf(openMarker, from, Qt::CaseInsensitive);
        if (open < 0)
            return;
        const qsizetype close = html.indexOf(closeMarker, open, Qt::CaseInsensitive);
        if (close < 0)
            return;
        const QVector<AttributeSpan> spans = attributeSpans(html.mid(open, close + closeMarker.size() - open));
        const auto named = std::find_if(spans.cbegin(), spans.cend(), [&](const AttributeSpan &span) {
            return span.name.contains(attribute, Qt::CaseInsensitive);
        });
        if (named != spans.cend())
            found.append({named->value, open + named->at});
        from = close;
    }
}

QVector<PictureAttribute> pictureAttributes(const QString &html, const QString &closeMarker,
                                            const QString &openMarker)
{
    QVector<PictureAttribute> found;
    collectAttribute(html, openMarker, closeMarker, QStringLiteral("src"), found);
    collectAttribute(html, QStringLiteral("<Table"), closeMarker, QStringLiteral("background"), found);
    return found;
}

} // namespace

QString PictureFilePath(const QString &reference)
{
    QString value = reference.trimmed();
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return decodeCharacterReferences(value).trimmed();
}

bool IsWebAddress(const QString &reference)
{
    const QString value = PictureFilePath(reference);
    if (value.startsWith(QStringLiteral("//")))
        return true;
    // RFC 3986: a letter, then letters, digits, "+", "-" or ".", then the
    // colon. One letter alone is a drive ("C:\pictures\logo.gif").
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    if (colon < 2)
        return false;
    const auto schemeCharacter = [](QChar c) {
        return c.unicode() < 0x80 && (c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') ||
                                      c == QLatin1Char('.'));
    };
    return value.at(0).unicode() < 0x80 && value.at(0).isLetter() &&
           std::all_of(value.cbegin(), value.cbegin() + colon, schemeCharacter);
}

QStringList GetImages(const QString &html, const QString &closeMarker, const QString &openMarker)
{
    QStringList found;
    for (const PictureAttribute &picture : pictureAttributes(html, closeMarker, openMarker)) {
        if (!IsWebAddress(picture.value))
            found.append(picture.value);
    }
    return found;
}

QStringList GetImageFiles(const QString &html)
{
    QStringList files = GetImages(html, QStringLiteral(">"), QStringLiteral("<IMG"));
    for (QString &file : files)
        file = PictureFilePath(file);
    return GetUniqueEntries(files);
}

QVector<AttributePair> ParseTagAttributes(const QString &tagText)
{
    QVector<AttributePair> pairs;
    for (const AttributeSpan &span : attributeSpans(tagText))
        pairs.append({span.name, span.value});
    return pairs;
}

int FindAttribute(const QString &name, const QVector<AttributePair> &pairs)
{
    for (int i = 0; i < pairs.size(); ++i) {
        if (pairs.at(i).first.contains(name, Qt::CaseInsensitive))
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
    QVector<PictureAttribute> pictures = pictureAttributes(html, QStringLiteral(">"), QStringLiteral("<IMG"));
    // From the end, so the places found before stay where they are.
    std::sort(pictures.begin(), pictures.end(),
              [](const PictureAttribute &a, const PictureAttribute &b) { return a.at > b.at; });
    for (const PictureAttribute &picture : std::as_const(pictures)) {
        const QString path = PictureFilePath(picture.value);
        const auto image = std::find_if(images.cbegin(), images.cend(), [&](const ImageRef &candidate) {
            return !candidate.reference.isEmpty() && candidate.reference == path;
        });
        if (image != images.cend())
            html.replace(picture.at, picture.value.size(), QStringLiteral("cid:") + image->contentId);
    }
    return html;
}
