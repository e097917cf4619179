#include "editor/mdlquillpad.h"

#include "editor/dhtmledit.h"

#include <QRegularExpression>

namespace {

QString hexByte(qint64 value)
{
    return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Splits an attribute text at blanks that stand outside quotes, so a quoted
// value may hold blanks and "=".
QStringList attributePieces(const QString &text)
{
    QStringList pieces;
    QString current;
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c.isSpace()) {
            if (!current.isEmpty())
                pieces.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

// Joins "name", "=", "value" pieces written with blanks around the "=".
QStringList nameValuePairs(const QStringList &pieces)
{
    QStringList pairs;
    for (const QString &piece : pieces) {
        const bool continues =
            !pairs.isEmpty() && (pairs.last().endsWith(QLatin1Char('=')) || piece.startsWith(QLatin1Char('=')));
        if (continues)
            pairs.last() += piece;
        else
            pairs.append(piece);
    }
    return pairs;
}

} // namespace

QString ColorToHTML(qint64 colour)
{
    // Numbers outside the colour range keep only their colour bytes.
    colour &= 0xFFFFFF;
    const qint64 red = colour % 256;
    colour = (colour - red) / 256;
    const qint64 green = colour % 256;
    const qint64 blue = (colour - green) / 256;
    return QLatin1Char('#') + hexByte(red) + hexByte(green) + hexByte(blue);
}

qint64 colourNumber(const QColor &colour)
{
    return colour.red() + colour.green() * 256 + qint64(colour.blue()) * 65536;
}

QList<udtTagAttribute> SplitTagAttributes(const QString &tag)
{
    const int blank = tag.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {udtTagAttribute{}};
    int end = tag.indexOf(QLatin1Char('>'), blank);
    if (end < 0)
        end = tag.size();
    QList<udtTagAttribute> attributes;
    for (const QString &pair : nameValuePairs(attributePieces(tag.mid(blank, end - blank)))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0)
            attributes.append({pair.trimmed(), QString()});
        else
            attributes.append({pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed()});
    }
    return attributes;
}

int FindTagAttribute(const QString &name, const QList<udtTagAttribute> &attributes)
{
    for (int i = 0; i < attributes.size(); ++i)
        if (attributes[i].Name.contains(name, Qt::CaseInsensitive))
            return i;
    return -1;
}

QString BodyWithBgColor(const QString &html, qint64 colour)
{
    const QString c = ColorToHTML(colour);
    const int start = html.indexOf(QLatin1String("<BODY"), 0, Qt::CaseInsensitive);
    if (start < 0)
        return {};
    const int end = html.indexOf(QLatin1Char('>'), start);
    if (end < 0)
        return {};
    const QList<udtTagAttribute> attributes = SplitTagAttributes(html.mid(start, end - start + 1));
    const int i = FindTagAttribute(QStringLiteral("bgcolor"), attributes);
    QString tag = QStringLiteral("<BODY ");
    for (int n = 0; n < attributes.size(); ++n) {
        if (n == i)
            tag += attributes[n].Name + QLatin1Char('=') + c + QLatin1Char(' ');
        else if (!attributes[n].Name.isEmpty())
            tag += attributes[n].Name + QLatin1Char('=') + attributes[n].Value + QLatin1Char(' ');
    }
    tag += i < 0 ? QStringLiteral(" bgcolor=") + c + QLatin1Char('>') : QStringLiteral(">");
    return html.left(start) + tag + html.mid(end + 1);
}

bool SetBodyBgColor(DHTMLEdit &editor, qint64 colour)
{
    const QString html = BodyWithBgColor(editor.DocumentHTML(), colour);
    if (html.isNull())
        return false;
    editor.setDocumentHTML(html);
    return true;
}

QString ReplaceString(const QString &text, const QString &find, const QString &replacement)
{
    if (find.isEmpty())
        return text;
    QString result;
    qsizetype from = 0;
    while (text.size() - from >= find.size()) {
        const qsizetype at = text.indexOf(find, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + find.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

QString AttributeValue(const QString &value)
{
    return QLatin1Char('"') + value.toHtmlEscaped() + QLatin1Char('"');
}

QString ImageTag(const QString &imageName, const QString &alternateText, const QString &alignment)
{
    QString tag = QStringLiteral("<IMG src=") + AttributeValue(imageName);
    if (!alternateText.isEmpty())
        tag += QStringLiteral(" alt=") + AttributeValue(alternateText);
    if (alignment.compare(QLatin1String("bottom"), Qt::CaseInsensitive) != 0)
        tag += QStringLiteral(" align=") + AttributeValue(alignment);
    return tag + QLatin1Char('>');
}

QString EscapeMergeTags(const QString &html)
{
    if (!html.contains(QLatin1String("<<")))
        return html;
    // Comments and raw-text blocks are matched whole, so no tag inside them is taken.
    static const QRegularExpression pattern(
        QStringLiteral("<!--.*?-->|<(script|style)\\b.*?</\\1\\s*>|<<([^<>]+)>>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QString escaped;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &found : pattern.globalMatch(html)) {
        if (found.capturedStart(2) < 0)
            continue;
        escaped += QStringView(html).mid(from, found.capturedStart() - from);
        escaped += QStringLiteral("&lt;&lt;") + found.captured(2) + QStringLiteral("&gt;&gt;");
        from = found.capturedEnd();
    }
    return escaped + QStringView(html).mid(from);
}
