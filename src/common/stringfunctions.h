#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Field values arrive as QVariant; a null QVariant is the database's Null.

// An empty text for Null, else the value's text (fixed en-US forms).
QString NullToString(const QVariant &value);
// 0 for Null, else the value as a 32-bit integer (halves round to even); a
// text that is no number raises "Type mismatch" to the caller.
qint32 NullToLong(const QVariant &value);

// The part of a path after its last "/" (the whole text when it has none).
QString FileNameFromPath(const QString &path);

// Leading and trailing blanks removed (blanks only, as VB's Trim: tabs and
// line ends stay).
QString trimBlanks(const QString &text);

// The string utilities; stateless, so every member is static.
class StringFunctionsObject
{
  public:
    // Tabs, NULs, CRs and LFs become blanks, then blanks are trimmed.
    static QString supertrim(const QString &szString);
    // Every occurrence of srch, left to right without overlap, replaced by
    // rp. An empty srch leaves the text as it is.
    static QString replaceString(const QString &txt, const QString &srch, const QString &rp);
    // The text ending with exactly one CR LF (only the end is touched).
    static QString szLFToCRLF(const QString &szData);
    // Field nSegmentNumber (from 1) of the text cut at szDelimiter.
    static QString szParseString(const QString &szString, const QString &szDelimiter, int nSegmentNumber);
    // Plain text from HTML: paragraph, heading, BR and HR tags become line ends.
    static QString szStripHTML(const QString &szString);
    // One final line end (CR LF, CR or LF) removed.
    static QString szTrimCRLF(const QString &szString);
    // Appends to a each piece of MyStr that ends with delim.
    static void ParseToArray(const QString &MyStr, const QString &delim, QStringList &a);
    // True when the text converts to a 32-bit integer (blanks and a fraction allowed).
    static bool isLong(const QString &strTemp);
    // Every double quote doubled, for a text between double quotes in SQL.
    static QString fixDoubleQuotesInString(const QString &sToFix);
};
