#include "common/mimeparts.h"

#include "common/mailheaders.h"
#include "platform/textcodec.h"

#include <QStringView>

QString lineText(const QString &bytes)
{
    return decodeUtf8OrWindows1252(bytes.toLatin1());
}

QString contentType(const QString &header)
{
    return headerField(header, QStringLiteral("Content-Type")).value_or(QStringLiteral("text/plain"));
}

bool isMessagePart(const MimePart &part)
{
    return part.type == QLatin1String("message/rfc822") || part.type == QLatin1String("message/global");
}

QString transferEncoding(const MimePart &part)
{
    return headerToken(headerField(part.header, QStringLiteral("Content-Transfer-Encoding")).value_or(QString()));
}

QByteArray transferDecoded(const MimePart &part)
{
    const QString encoding = transferEncoding(part);
    if (encoding == QLatin1String("base64"))
        return QByteArray::fromBase64(part.body.toLatin1());
    if (encoding == QLatin1String("quoted-printable"))
        return quotedPrintableDecoded(part.body.toLatin1());
    return part.body.toLatin1();
}

std::optional<QStringDecoder> declaredDecoder(const MimePart &part)
{
    if (!part.type.startsWith(QLatin1String("text/")))
        return std::nullopt;
    QByteArray charset =
        headerParameter(contentType(part.header), QStringLiteral("charset")).trimmed().toLower().toLatin1();
    static const QList<QByteArray> ReadByTheLineRule = {
        "",       "us-ascii",     "ascii",  "utf-8",     "utf8",         "iso-8859-1", "iso_8859-1",
        "latin1", "windows-1252", "cp1252", "x-unknown", "unknown-8bit", "8bit"};
    if (ReadByTheLineRule.contains(charset))
        return std::nullopt;
    if (charset == "gb2312" || charset == "gb_2312-80" || charset == "x-gbk" || charset == "chinese")
        charset = "gbk";
    else if (charset == "euc-kr" || charset == "ks_c_5601-1987" || charset == "ks_c_5601")
        charset = "windows-949";
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    return std::optional<QStringDecoder>(std::move(decoder));
}

QString decodedBody(const MimePart &part)
{
    const QByteArray bytes = transferDecoded(part);
    if (std::optional<QStringDecoder> declared = declaredDecoder(part))
        return declared->decode(bytes);
    return decodeUtf8OrWindows1252(bytes);
}

namespace {

// A piece of `text` that is no copy of it.
QString viewOf(const QString &text, qsizetype from, qsizetype to)
{
    return QString::fromRawData(text.constData() + from, to - from);
}

// What a line (its line end taken off) is to a multipart body whose
// boundary lines begin with `delimiter` ("--" and the boundary).
enum class BoundaryLine { None, Next, Last };

BoundaryLine boundaryLine(QStringView line, QStringView delimiter)
{
    if (!line.startsWith(delimiter))
        return BoundaryLine::None;
    QStringView rest = line.sliced(delimiter.size());
    const bool last = rest.startsWith(u"--");
    for (const QChar c : rest.sliced(last ? 2 : 0))
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return BoundaryLine::None;
    return last ? BoundaryLine::Last : BoundaryLine::Next;
}

// Where a part that runs up to a boundary line at `end` ends: the line end
// before the boundary line is the boundary's.
qsizetype beforeLineEnd(const QString &body, qsizetype from, qsizetype end)
{
    if (end > from && body.at(end - 1) == QLatin1Char('\n'))
        --end;
    if (end > from && body.at(end - 1) == QLatin1Char('\r'))
        --end;
    return end;
}

// The parts of a multipart body (see walkedParts), as views into it.
QList<QString> multipartBodies(const QString &body, const QString &boundary)
{
    const QString delimiter = QStringLiteral("--") + boundary;
    QList<QString> parts;
    bool opened = false;  // a boundary line has opened a part
    qsizetype start = -1; // where the open part's first line starts
    for (qsizetype from = 0; from < body.size();) {
        const qsizetype lf = body.indexOf(QLatin1Char('\n'), from);
        const qsizetype next = lf < 0 ? body.size() : lf + 1;
        QStringView line = QStringView(body).sliced(from, (lf < 0 ? next : lf) - from);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const BoundaryLine kind = boundaryLine(line, delimiter);
        if (kind == BoundaryLine::None) {
            if (opened && start < 0)
                start = from;
        } else if (opened && start >= 0) {
            parts << viewOf(body, start, beforeLineEnd(body, start, from));
            start = -1;
            if (kind == BoundaryLine::Last)
                return parts;
        } else if (!opened) {
            // A last boundary line before any other opens no part.
            if (kind == BoundaryLine::Last)
                return parts;
            opened = true;
        }
        from = next;
    }
    if (opened)
        parts << (start < 0 ? QString() : viewOf(body, start, beforeLineEnd(body, start, body.size())));
    return parts;
}

// The type of an entity: its declared one, a type that is not
// "main/sub" read as "text/plain", or `undeclared`.
QString entityType(const QString &header, const QString &undeclared)
{
    const std::optional<QString> declared = headerField(header, QStringLiteral("Content-Type"));
    if (!declared)
        return undeclared;
    const QString type = headerToken(*declared);
    return type.count(QLatin1Char('/')) == 1 ? type : QStringLiteral("text/plain");
}

void walk(const QString &entity, int depth, const QString &undeclared, QList<MimePart> &parts)
{
    const HeaderEnd end = headerEnd(entity);
    const QString header = entity.left(end.header);
    MimePart part{entityType(header, undeclared), lineText(header), viewOf(entity, end.body, entity.size()), {}, depth};
    parts << part;
    if (depth >= MaxPartDepth)
        return;
    if (isMessagePart(part)) {
        walk(part.body, depth + 1, QStringLiteral("text/plain"), parts);
        return;
    }
    if (!part.type.startsWith(QLatin1String("multipart/")))
        return;
    const QString boundary = headerParameter(contentType(header), QStringLiteral("boundary"));
    if (boundary.isEmpty())
        return;
    const QString inner = part.type == QLatin1String("multipart/digest") ? QStringLiteral("message/rfc822")
                                                                         : QStringLiteral("text/plain");
    for (const QString &body : multipartBodies(part.body, boundary))
        walk(body, depth + 1, inner, parts);
}

} // namespace

QList<MimePart> walkedParts(const QString &message)
{
    QList<MimePart> parts;
    walk(message, 0, QStringLiteral("text/plain"), parts);
    return parts;
}

qsizetype partEnd(const QList<MimePart> &parts, qsizetype at)
{
    qsizetype end = at + 1;
    while (end < parts.size() && parts.at(end).depth > parts.at(at).depth)
        ++end;
    return end;
}
