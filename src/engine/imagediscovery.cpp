#include "engine/imagediscovery.h"

#include <QSet>

namespace {

void collectAttribute(const QString &html, const QString &openMarker, const QString &closeMarker,
                      const QString &attribute, QStringList &found)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype open = html.indexOf(openMarker, from, Qt::CaseInsensitive);
        if (open < 0)
            return;
        const qsizetype close = html.indexOf(closeMarker, open, Qt::CaseInsensitive);
        if (close < 0)
            return;
        const QVector<AttributePair> pairs = ParseTagAttributes(html.mid(open, close + closeMarker.size() - open));
        const int index = FindAttribute(attribute, pairs);
        if (index >= 0 && !pairs.at(index).second.contains(QStringLiteral("http://"), Qt::CaseInsensitive))
            found.append(pairs.at(index).second);
        from = close;
    }
}

} // namespace

QStringList GetImages(const QString &html, const QString &closeMarker, const QString &openMarker)
{
    QStringList found;
    collectAttribute(html, openMarker, closeMarker, QStringLiteral("src"), found);
    collectAttribute(html, QStringLiteral("<Table"), closeMarker, QStringLiteral("background"), found);
    return found;
}

QVector<AttributePair> ParseTagAttributes(const QString &tagText)
{
    QVector<AttributePair> pairs;
    QString tag = tagText.trimmed();
    tag.chop(1);
    if (!std::any_of(tag.cbegin(), tag.cend(), [](QChar c) { return c.isSpace(); }))
        return pairs;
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
        pairs.append({name, tag.mid(eq + 1, right - eq - 1).trimmed()});
    }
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
    for (const ImageRef &image : images) {
        if (!image.reference.isEmpty())
            html.replace(image.reference, QStringLiteral("cid:") + image.contentId, Qt::CaseInsensitive);
    }
    return html;
}
