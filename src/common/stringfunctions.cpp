/*
 * Text helpers for field values and strings. They cover Null-tolerant conversions, trimming of
 * blanks only, replacement and line-end removal. A case-insensitive search compares the rest of
 * the needle only where its first character stands.
 */
#include "common/stringfunctions.h"

#include "platform/conversions.h"
#include "platform/vberror.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Only the space counts, so tabs, CR and LF survive trimming.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ');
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
    // With no "/" lastIndexOf gives -1, so mid(0) returns the whole text; a trailing "/" gives the
    // empty text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString trimBlanks(const QString &text)
{
    return trimBlanks(QStringView(text)).toString();
}

QStringView trimBlanks(QStringView text)
{
    // Two indices close in from both ends: "  ab " gives start 2 and end 4, so "ab". An all-blank
    // text ends with start equal to end, an empty view.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString StringFunctionsObject::replaceString(const QString &txt, const QString &srch, const QString &rp)
{
    // Without this guard the loop would never end: an empty needle is found again at from, and
    // from would not advance.
    if (srch.isEmpty())
        return txt;
    QString result;
    qsizetype from = 0;
    // The search resumes after each match, so matches never overlap: "aaa" with srch "aa" gives rp
    // followed by "a".
    for (qsizetype at = txt.indexOf(srch); at >= 0; at = txt.indexOf(srch, from)) {
        result += QStringView(txt).mid(from, at - from);
        result += rp;
        from = at + srch.size();
    }
    result += QStringView(txt).mid(from);
    return result;
}

QString StringFunctionsObject::szTrimCRLF(const QString &szString)
{
    // CR LF is tested first so that both characters go. Only one line end is removed: "x\n\n"
    // becomes "x\n".
    if (szString.endsWith(kCrLf))
        return szString.left(szString.size() - 2);
    if (szString.endsWith(QLatin1Char('\r')) || szString.endsWith(QLatin1Char('\n')))
        return szString.left(szString.size() - 1);
    return szString;
}

bool StringFunctionsObject::isLong(const QString &strTemp)
{
    try {
        // The converted value is thrown away; only whether CLng raises matters.
        CLng(strTemp);
        return true;
    } catch (const VbError &) {
        return false;
    }
}

namespace {

char16_t asciiLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

// Whether text begins with needle regardless of case, as Qt compares: pairs
// of ASCII characters are compared here, which rules out most places at the
// second character; from the first other character on Qt compares.
bool startsWithNoCase(QStringView text, QStringView needle)
{
    if (text.size() < needle.size())
        return false;
    for (qsizetype i = 0; i < needle.size(); ++i) {
        const char16_t t = text[i].unicode();
        const char16_t n = needle[i].unicode();
        // From the first character beyond ASCII, the rest is left to Qt's case-insensitive
        // startsWith, which does the folding outside ASCII.
        if (t >= 0x80 || n >= 0x80)
            return text.sliced(i).startsWith(needle.sliced(i), Qt::CaseInsensitive);
        if (asciiLower(t) != asciiLower(n))
            return false;
    }
    return true;
}

} // namespace

qsizetype indexOfNoCase(QStringView text, QStringView needle, qsizetype from)
{
    // An empty needle, a negative from and a first character beyond ASCII all go straight to Qt's
    // search.
    const QChar first = needle.isEmpty() ? QChar() : needle.front();
    // Beyond ASCII, case folding may match a character of another kind.
    if (needle.isEmpty() || first.unicode() >= 0x80 || from < 0)
        return text.indexOf(needle, from, Qt::CaseInsensitive);
    const QChar lower = first.toLower();
    const QChar upper = first.toUpper();
    // One cursor per case of the first character. When both cases are the same character, as for a
    // digit, only the lower cursor is searched.
    qsizetype nextLower = text.indexOf(lower, from);
    qsizetype nextUpper = lower == upper ? -1 : text.indexOf(upper, from);
    while (nextLower >= 0 || nextUpper >= 0) {
        // The nearer candidate is tried first, so the first place that matches is the leftmost
        // match.
        const bool takeLower = nextUpper < 0 || (nextLower >= 0 && nextLower < nextUpper);
        const qsizetype at = takeLower ? nextLower : nextUpper;
        if (startsWithNoCase(text.sliced(at), needle))
            return at;
        // Only the cursor just tried moves on, to its next occurrence after at.
        if (takeLower)
            nextLower = text.indexOf(lower, at + 1);
        else
            nextUpper = text.indexOf(upper, at + 1);
    }
    // No place of the first character matched the whole needle.
    return -1;
}
