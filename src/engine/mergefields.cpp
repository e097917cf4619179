/*
 * Cuts a message text into literal pieces and merge fields, then joins the pieces with each
 * recipient's values. GetFieldPosArray finds the valid tags in both marker styles and sorts them.
 * BuildMessageArray turns those positions into segments. MarkHeaderSegments and MarkHtmlSegments
 * then set each segment's context, which MergeMessage reads to choose how a value is escaped, so
 * marking must happen after building and before merging.
 */
#include "engine/mergefields.h"

#include "engine/headertext.h"

#include <algorithm>

QString MakeMergeTag(const QString &name)
{
    return QStringLiteral("<<") + name + QStringLiteral(">>");
}

bool FieldExistsInList(const QString &name, const QStringList &listColumns)
{
    return std::any_of(listColumns.cbegin(), listColumns.cend(),
                       [&](const QString &column) { return column.compare(name, Qt::CaseInsensitive) == 0; });
}

namespace {

void findTags(const QString &text, const QString &open, const QString &close, const QStringList &listColumns,
              QVector<MergeTagPos> &positions, QStringList &invalid)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype openAt = text.indexOf(open, from, Qt::CaseInsensitive);
        if (openAt < 0)
            return;
        // The close is searched for only after the whole open marker, so "<<>>" gives an empty
        // name rather than reusing the opening characters.
        const qsizetype closeAt = text.indexOf(close, openAt + open.size(), Qt::CaseInsensitive);
        if (closeAt < 0)
            return;
        // For example, in "Hi <<Name>>!" the open is at 3 and the close at 9, so the name is the 4
        // characters from index 5: "Name".
        const QString name = text.mid(openAt + open.size(), closeAt - openAt - open.size());
        if (FieldExistsInList(name, listColumns)) {
            // Positions are 1-based. In that example start is 4 and end is 11, which is the
            // 0-based index just past the closing marker.
            positions.append({openAt + 1, closeAt + close.size(), name});
        } else {
            // invalid always ends in one empty entry: each rejected tag overwrites it, and then a
            // new empty entry is appended.
            invalid.last() = MakeMergeTag(name);
            invalid.append(QString());
        }
        // Go on after the opening marker, so a tag inside a rejected
        // candidate is still found.
        from = openAt + 1;
    }
}

} // namespace

QVector<MergeTagPos> GetFieldPosArray(const QString &text, const QStringList &listColumns, const MergeMarkers &markers,
                                      QStringList &invalid)
{
    QVector<MergeTagPos> positions;
    // Seeded with the single empty entry that findTags overwrites.
    invalid = QStringList{QString()};
    findTags(text, markers.open1, markers.close1, listColumns, positions, invalid);
    findTags(text, markers.open2, markers.close2, listColumns, positions, invalid);
    // Each pass finds its tags in order, but the HTML-marker pass runs second, so the combined
    // list has to be sorted by start.
    SortMessagePosList(positions);
    return positions;
}

void SortMessagePosList(QVector<MergeTagPos> &positions)
{
    std::stable_sort(positions.begin(), positions.end(),
                     [](const MergeTagPos &a, const MergeTagPos &b) { return a.start < b.start; });
}

MergeSegments BuildMessageArray(const QString &text, const QStringList &listColumns, const MergeMarkers &markers,
                                QStringList &invalid)
{
    const QVector<MergeTagPos> positions = GetFieldPosArray(text, listColumns, markers, invalid);
    MergeSegments segments;
    segments.reserve(positions.size() + 1);
    qsizetype from = 0; // 0-based index of the first character after the previous field
    for (const MergeTagPos &pos : positions) {
        // pos.start - 1 is the tag's 0-based index. For "Hi <<Name>>!" the piece is "Hi " and
        // fieldAt is 3; from then becomes 11, which leaves "!" for the tail.
        segments.append({text.mid(from, pos.start - 1 - from), pos.name, MergeContext::Body, pos.start - 1});
        from = pos.end;
    }
    // The tail carries no field, so a text without tags yields a single segment whose fieldName is
    // empty.
    segments.append({text.mid(from), QString()});
    return segments;
}

void MarkHeaderSegments(MergeSegments &segments)
{
    static const QString blankLine = QStringLiteral("\r\n\r\n");
    QString currentLine; // the header line the next value lands in, so far
    for (MergeSegment &segment : segments) {
        // Once a segment's literal text holds the blank line, its field and every later one lie in
        // the body, so marking stops and those segments keep Body.
        const qsizetype headerEnd = segment.text.indexOf(blankLine);
        if (headerEnd >= 0)
            return;
        const qsizetype lineStart = segment.text.lastIndexOf(QStringLiteral("\r\n"));
        // A segment without a line break continues the previous line. Only literal text is counted
        // here, not the values merged between segments.
        currentLine = lineStart >= 0 ? segment.text.mid(lineStart + 2) : currentLine + segment.text;
        segment.context = isInQuotedDisplayName(currentLine) ? MergeContext::QuotedHeader : MergeContext::Header;
    }
}

void MarkHtmlSegments(MergeSegments &segments, qsizetype from, qsizetype to)
{
    for (MergeSegment &segment : segments) {
        if (!segment.fieldName.isEmpty() && segment.fieldAt >= from && segment.fieldAt < to)
            segment.context = MergeContext::Html;
    }
}

bool HasMergeFields(const MergeSegments &segments)
{
    // Checking the first segment is enough: the tail is the only segment without a field and
    // always comes last, so if any field exists, the first segment carries one.
    return !segments.isEmpty() && !segments.first().fieldName.isEmpty();
}

QString MergeMessage(const MergeSegments &segments, const FieldRecord &recipient)
{
    if (recipient.isEmpty())
        return {};
    qsizetype length = 0;
    // 16 characters per segment are reserved as room for each merged value; a longer value makes
    // the string grow.
    for (const MergeSegment &segment : segments)
        length += segment.text.size() + 16;
    QString merged;
    merged.reserve(length);
    for (const MergeSegment &segment : segments) {
        merged += segment.text;
        if (segment.fieldName.isEmpty())
            continue;
        const QVariant value = recipient.value(segment.fieldName);
        // A Null value leaves nothing where the tag stood, while the literal text before it has
        // already been added.
        if (value.isNull())
            continue;
        switch (segment.context) {
        case MergeContext::Body:
            merged += value.toString();
            break;
        case MergeContext::Header:
            merged += headerSafe(value.toString());
            break;
        case MergeContext::QuotedHeader:
            merged += quotedHeaderSafe(value.toString());
            break;
        case MergeContext::Html:
            merged += value.toString().toHtmlEscaped();
            break;
        }
    }
    return merged;
}
