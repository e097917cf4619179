#include "common/stringfunctions.h"

#include "platform/conversions.h"
#include "platform/vberror.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
}

QString lineEndsForTag(const QString &tagName)
{
    static const QStringList paragraphTags = {"P", "/H1", "/H2", "/H3", "/H4", "/H5", "DL"};
    if (paragraphTags.contains(tagName))
        return kCrLf + kCrLf;
    if (tagName == QLatin1String("BR"))
        return kCrLf;
    if (tagName == QLatin1String("HR"))
        return kCrLf + QString(50, QLatin1Char('-')) + kCrLf;
    return {};
}

// The highest character code from 255 down that the text does not hold.
QChar unusedMarker(const QString &text)
{
    for (int code = 255; code >= 1; --code)
        if (!text.contains(QChar(code)))
            return QChar(code);
    return QChar(0);
}

} // namespace

QString NullToString(const QVariant &value)
{
    return value.isNull() ? QString() : CStr(value);
}

qint32 NullToLong(const QVariant &value)
{
    return value.isNull() ? 0 : CLng(value);
}

QString FileNameFromPath(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString StringFunctionsObject::supertrim(const QString &szString)
{
    QString s = szString;
    for (QChar &c : s)
        if (c == QLatin1Char('\t') || c == QChar(0) || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return trimBlanks(s);
}

QString StringFunctionsObject::replaceString(const QString &txt, const QString &srch, const QString &rp)
{
    if (srch.isEmpty())
        return txt;
    QString result;
    qsizetype from = 0;
    for (qsizetype at = txt.indexOf(srch); at >= 0; at = txt.indexOf(srch, from)) {
        result += QStringView(txt).mid(from, at - from);
        result += rp;
        from = at + srch.size();
    }
    result += QStringView(txt).mid(from);
    return result;
}

QString StringFunctionsObject::szLFToCRLF(const QString &szData)
{
    if (szData.endsWith(kCrLf))
        return szData;
    if (szData.endsWith(QLatin1Char('\n')))
        return szData.left(szData.size() - 1) + kCrLf;
    if (szData.endsWith(QLatin1Char('\r')))
        return szData + QLatin1Char('\n');
    return szData + kCrLf;
}

QString StringFunctionsObject::szParseString(const QString &szString, const QString &szDelimiter, int nSegmentNumber)
{
    QString rest = szString;
    for (int i = 1; i < nSegmentNumber; ++i) {
        const qsizetype at = rest.indexOf(szDelimiter);
        if (at < 0)
            return {};
        // A delimiter of several characters leaves its tail at the start of the next field.
        rest = rest.mid(at + 1);
    }
    const qsizetype end = rest.indexOf(szDelimiter);
    return end < 0 ? rest : rest.left(end);
}

QString StringFunctionsObject::szStripHTML(const QString &szString)
{
    QString gathered;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype open = szString.indexOf(QLatin1Char('<'), pos);
        if (open < 0)
            break;
        const qsizetype close = szString.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        gathered += QStringView(szString).mid(pos, open - pos);
        const QString tag = szString.mid(open + 1, close - open - 1).toUpper();
        gathered += lineEndsForTag(tag.section(QLatin1Char(' '), 0, 0));
        pos = close + 1;
    }
    const QChar marker = unusedMarker(gathered);
    gathered.remove(QLatin1Char('\r'));
    gathered.replace(QLatin1Char('\n'), marker);
    QStringList pieces = gathered.split(marker);
    for (qsizetype i = 1; i < pieces.size(); ++i)
        pieces[i] = trimBlanks(pieces[i]);
    return pieces.join(kCrLf);
}

QString StringFunctionsObject::szTrimCRLF(const QString &szString)
{
    if (szString.endsWith(kCrLf))
        return szString.left(szString.size() - 2);
    if (szString.endsWith(QLatin1Char('\r')) || szString.endsWith(QLatin1Char('\n')))
        return szString.left(szString.size() - 1);
    return szString;
}

void StringFunctionsObject::ParseToArray(const QString &MyStr, const QString &delim, QStringList &a)
{
    if (delim.isEmpty())
        return;
    qsizetype start = 0;
    for (qsizetype at = MyStr.indexOf(delim); at >= 0; at = MyStr.indexOf(delim, start)) {
        a.append(MyStr.mid(start, at - start));
        start = at + 1;
    }
}

bool StringFunctionsObject::isLong(const QString &strTemp)
{
    try {
        CLng(strTemp);
        return true;
    } catch (const VbError &) {
        return false;
    }
}

QString StringFunctionsObject::fixDoubleQuotesInString(const QString &sToFix)
{
    QString s = sToFix;
    return s.replace(QLatin1Char('"'), QLatin1String("\"\""));
}
