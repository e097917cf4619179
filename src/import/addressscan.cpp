#include "import/addressscan.h"

#include "common/mailheaders.h"

#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <array>

namespace {

constexpr std::array<bool, 128> delimiterTable()
{
    std::array<bool, 128> table{};
    for (const char c : {' ', ',', '<', '[', '(',  '"', ':',  ';',  '\\', '>', ']',
                         ')', '?', '{', '}', '\'', '=', '\t', '\n', '\r', '\0'})
        table[size_t(c)] = true;
    return table;
}

constexpr std::array<bool, 128> Delimiters = delimiterTable();

// The character an entity (without "&" and ";") stands for.
QString entityText(const QString &entity)
{
    static const QHash<QString, QString> Named = {
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("commat"), QStringLiteral("@")}, {QStringLiteral("period"), QStringLiteral(".")}};
    if (!entity.startsWith(QLatin1Char('#')))
        return Named.value(entity.toLower(), QStringLiteral(" "));
    const bool hex = entity.size() > 1 && entity.at(1).toLower() == QLatin1Char('x');
    bool ok = false;
    const uint code = entity.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
    if (!ok || code == 0 || code > 0x10FFFF)
        return QStringLiteral(" ");
    const char32_t c = code;
    return QString::fromUcs4(&c, 1);
}

QString decodedMailtoLinks(const QString &text)
{
    if (!text.contains(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return text;
    static const QRegularExpression Mailto(QStringLiteral("mailto:[^\\s\"'<>]*%[0-9A-Fa-f]{2}[^\\s\"'<>]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = Mailto.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(done, m.capturedStart() - done) + QUrl::fromPercentEncoding(m.captured().toUtf8());
        done = m.capturedEnd();
    }
    return out + text.mid(done);
}

} // namespace

bool isAddressDelimiter(QChar c)
{
    return c.unicode() < Delimiters.size() && Delimiters[c.unicode()];
}

AddressBounds locateAddress(const QString &text, qsizetype from)
{
    AddressBounds b;
    if (from < 0 || from >= text.size() - 1)
        return b;
    const qsizetype at = text.indexOf(QLatin1Char('@'), from);
    if (at < 0 || at == from)
        return b;
    b.at = at;
    b.kind = AddressBounds::Adjacent;
    b.start = from;
    for (qsizetype i = at - 1; i >= from; --i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\'') && isAddressDelimiter(c)) {
            b.start = i + 1;
            b.afterAngle = c == QLatin1Char('<');
            break;
        }
    }
    if (b.start == at)
        return b;
    b.end = text.size() - 1;
    for (qsizetype j = at + 1; j < text.size(); ++j) {
        if (isAddressDelimiter(text.at(j))) {
            b.end = j - 1;
            break;
        }
    }
    if (b.end == at)
        return b;
    b.kind = AddressBounds::Found;
    return b;
}

qint32 AddressBounds::nextPosition() const
{
    switch (kind) {
    case NoAddress:
        return 0;
    case Adjacent:
        return qint32(at + 3);
    case Found:
        break;
    }
    return qint32(end + 3);
}

QString decodeHtmlEntities(const QString &text)
{
    static const QRegularExpression Entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z]+);"));
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = Entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(done, m.capturedStart() - done) + entityText(m.captured(1));
        done = m.capturedEnd();
    }
    return out + text.mid(done);
}

QString scannableText(const QString &line)
{
    const QString decoded = decodedMailtoLinks(decodeHtmlEntities(line));
    return decoded.contains(QLatin1String("=?")) ? decodeEncodedWords(decoded) : decoded;
}
