#pragma once

#include <QColor>
#include <QList>
#include <QString>

class DHTMLEdit;

// One attribute of an HTML tag, as read from the tag's text.
struct udtTagAttribute
{
    QString Name;
    QString Value;
};

// A colour number as colour dialogs give it (red in the lowest byte) as an
// HTML colour text "#RRGGBB".
QString ColorToHTML(qint64 colour);

// The attributes of the tag whose text is given, as name=value pairs.
QList<udtTagAttribute> SplitTagAttributes(const QString &tag);

// Index of the first attribute whose name contains name (any case), or -1.
int FindTagAttribute(const QString &name, const QList<udtTagAttribute> &attributes);

// The colour number of a colour (red in the lowest byte).
qint64 colourNumber(const QColor &colour);

// The html with the background colour set on its BODY tag; a null text
// when it has no BODY tag.
QString BodyWithBgColor(const QString &html, qint64 colour);

// Sets the background colour on the BODY tag of the editor's document;
// false when the document has no BODY tag.
bool SetBodyBgColor(DHTMLEdit &editor, qint64 colour);

// Replaces every occurrence of find (exact case) in text.
QString ReplaceString(const QString &text, const QString &find, const QString &replacement);

// A value as attribute text: in double quotes, with &, <, > and " escaped, so
// whatever the user typed stays inside the attribute.
QString AttributeValue(const QString &value);

// The HTML with each merge tag written with bare angle brackets ("<<Name>>")
// in its escaped form ("&lt;&lt;Name&gt;&gt;"), which reads as the same
// text; read as written, "<Name>" would be taken for a tag. Comments and
// style and script blocks, where nothing is read as a tag, stay as they are.
QString EscapeMergeTags(const QString &html);

// The IMG tag the Select Image dialog's entries give: src, then alt when
// given, then align unless it is "bottom".
QString ImageTag(const QString &imageName, const QString &alternateText, const QString &alignment);
