#include "common/mimeparts.h"

#include "common/mailheaders.h"
#include "platform/textcodec.h"

#include <QStringView>

#include <utility>

QString bodyView(const QString &message)
{
    const qsizetype emptyLine = headerBlock(message).size();
    if (emptyLine >= message.size())
        return {};
    const qsizetype after = emptyLine + (message.at(emptyLine) == QLatin1Char('\r') ? 2 : 1);
    return QString::fromRawData(message.constData() + after, message.size() - after);
}

QString lineText(const QString &bytes)
{
    return decodeUtf8OrWindows1252(bytes.toLatin1());
}

QString contentType(const QString &header)
{
    return headerField(header, QStringLiteral("Content-Type")).value_or(QStringLiteral("text/plain"));
}

QStringList multipartBodies(const QString &body, const QString &boundary)
{
    const QString delimiter = QStringLiteral("--") + boundary;
    QStringList parts;
    QString current;
    bool inPart = false;
    const QStringList lines = body.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(delimiter)) {
            if (inPart)
                parts << current;
            current.clear();
            inPart = line.mid(delimiter.size()).trimmed() != QLatin1String("--");
            if (!inPart)
                break;
            continue;
        }
        if (inPart)
            current += line + QStringLiteral("\r\n");
    }
    return parts;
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

// A line of a header: a field ("Name:", the name in printable ASCII), a
// line folded under one, or an mbox's From line left in it.
bool isHeaderLine(QStringView line)
{
    if (line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t') || line.startsWith(u"From "))
        return true;
    for (const QChar c : line) {
        if (c == QLatin1Char(':'))
            return true;
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    }
    return false;
}

// Where an entity's header ends and where its body begins.
struct HeaderEnd
{
    qsizetype header = 0;
    qsizetype body = 0;
};

HeaderEnd headerEnd(const QString &entity)
{
    for (qsizetype from = 0; from < entity.size();) {
        const qsizetype lf = entity.indexOf(QLatin1Char('\n'), from);
        const qsizetype next = lf < 0 ? entity.size() : lf + 1;
        QStringView line = QStringView(entity).sliced(from, next - from);
        while (!line.isEmpty() && (line.back() == QLatin1Char('\n') || line.back() == QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            return {from, next};
        if (!isHeaderLine(line))
            return {from, from};
        from = next;
    }
    return {entity.size(), entity.size()};
}

void walk(const QString &entity, int depth, QList<MimePart> &parts)
{
    const HeaderEnd end = headerEnd(entity);
    const QString header = entity.left(end.header);
    const QString type = contentType(header);
    MimePart part{headerToken(type), lineText(header), entity.mid(end.body), {}};
    const bool multipartType = part.type.startsWith(QLatin1String("multipart/"));
    const QString boundary = multipartType ? headerParameter(type, QStringLiteral("boundary")) : QString();
    const bool multipart = multipartType && !boundary.isEmpty();
    if (depth >= MaxPartDepth || !(multipart || isMessagePart(part))) {
        parts << part;
        return;
    }
    const QString body = std::exchange(part.body, QString());
    parts << part;
    if (!multipart) {
        walk(body, depth + 1, parts);
        return;
    }
    for (const QString &inner : multipartBodies(body, boundary))
        walk(inner, depth + 1, parts);
}

} // namespace

QList<MimePart> walkedParts(const QString &message)
{
    QList<MimePart> parts;
    walk(message, 0, parts);
    return parts;
}
