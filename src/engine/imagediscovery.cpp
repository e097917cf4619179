#include "engine/imagediscovery.h"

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
    const qsizetype n = tag.size();
    for (qsizetype eq = tag.indexOf(QLatin1Char('=')); eq >= 0; eq = tag.indexOf(QLatin1Char('='), eq + 1)) {
        qsizetype left = eq - 1;
        while (left >= 0 && tag.at(left).isSpace())
            --left;
        while (left >= 0 && !tag.at(left).isSpace())
            --left;
        const QString name = tag.mid(left + 1, eq - left - 1).trimmed();

        qsizetype right = eq + 1;
        bool inQuotes = false;
        bool seen = false;
        for (; right < n; ++right) {
            const QChar c = tag.at(right);
            if (c == QLatin1Char('"')) {
                inQuotes = !inQuotes;
                seen = true;
            } else if (!c.isSpace()) {
                seen = true;
            } else if (!inQuotes && seen) {
                break;
            }
        }
        qsizetype valueAt = eq + 1;
        while (valueAt < right && tag.at(valueAt).isSpace())
            ++valueAt;
        spans.append({name, tag.mid(eq + 1, right - eq - 1).trimmed(), offset + valueAt});
    }
    return spans;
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

QString unquoted(const QString &value)
{
    const QString trimmed = value.trimmed();
    for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\'')}) {
        if (trimmed.size() >= 2 && trimmed.startsWith(quote) && trimmed.endsWith(quote))
            return trimmed.mid(1, trimmed.size() - 2).trimmed();
    }
    return trimmed;
}

} // namespace

bool IsWebAddress(const QString &reference)
{
    const QString value = unquoted(reference);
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
        const QString path = unquoted(picture.value);
        const auto image = std::find_if(images.cbegin(), images.cend(), [&](const ImageRef &candidate) {
            return !candidate.reference.isEmpty() && unquoted(candidate.reference) == path;
        });
        if (image != images.cend())
            html.replace(picture.at, picture.value.size(), QStringLiteral("cid:") + image->contentId);
    }
    return html;
}
