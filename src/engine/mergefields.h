#pragma once

#include "engine/fieldrecord.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A merge field found in a text: 1-based position of its opening marker's
// first character and of its closing marker's last character, and the
// column name written between the markers.
struct MergeTagPos
{
    qsizetype start = 0;
    qsizetype end = 0;
    QString name;
};

// Where a merged value lands, which decides what it may carry: a header line
// takes no line break, a quoted display name no bare quote either, and an
// HTML part no markup (list data is outside input).
enum class MergeContext { Body, Header, QuotedHeader, Html };

// One piece of a text cut at its merge fields: the literal text, then the
// value of fieldName (empty for the tail, or when the text holds no field).
struct MergeSegment
{
    QString text;
    QString fieldName;
    MergeContext context = MergeContext::Body;
    qsizetype fieldAt = -1; // 0-based index of the field's tag in the text cut
};
using MergeSegments = QVector<MergeSegment>;

// The merge markers of plain text, subject and headers, and their HTML forms.
struct MergeMarkers
{
    QString open1 = QStringLiteral("<<");
    QString close1 = QStringLiteral(">>");
    QString open2 = QStringLiteral("&lt;&lt;");
    QString close2 = QStringLiteral("&gt;&gt;");
};

QString MakeMergeTag(const QString &name);

// True when name is one of the list's columns (compared without regard to
// case, blanks included). The list manager gives no columns for a list
// without rows, so every tag of such a list is invalid.
bool FieldExistsInList(const QString &name, const QStringList &listColumns);

// The merge fields of text whose names are list columns, sorted by start.
// invalid receives "<<name>>" for every other candidate, in the order found,
// followed by one empty entry.
QVector<MergeTagPos> GetFieldPosArray(const QString &text, const QStringList &listColumns, const MergeMarkers &markers,
                                      QStringList &invalid);

void SortMessagePosList(QVector<MergeTagPos> &positions);

MergeSegments BuildMessageArray(const QString &text, const QStringList &listColumns, const MergeMarkers &markers,
                                QStringList &invalid);

// Marks the segments that lie in the header of a message (before its first
// blank line), and those inside a quoted display name of a From line.
void MarkHeaderSegments(MergeSegments &segments);

// Marks the fields whose tags begin at from or later and before to (0-based
// indexes into the text the segments were cut from) as lying in HTML.
void MarkHtmlSegments(MergeSegments &segments, qsizetype from, qsizetype to);

// True when some segment names a field.
bool HasMergeFields(const MergeSegments &segments);

// The segments joined with the recipient's values: a Null value adds
// nothing; an empty record (the address is not in the list) gives the empty
// text. Values merged into header lines lose their line breaks, values merged
// into HTML have &, <, > and " escaped.
QString MergeMessage(const MergeSegments &segments, const FieldRecord &recipient);
