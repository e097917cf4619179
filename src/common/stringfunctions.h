#pragma once

#include <QString>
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
QStringView trimBlanks(QStringView text);

// As text.indexOf(needle, from, Qt::CaseInsensitive), but quicker where it
// runs for every message: the places of the needle's first character in
// either case are found by Qt's vectorised search for one character, and
// only there is the rest compared.
qsizetype indexOfNoCase(QStringView text, QStringView needle, qsizetype from = 0);

// The string utilities; stateless, so every member is static.
class StringFunctionsObject
{
  public:
    // Every occurrence of srch, left to right without overlap, replaced by
    // rp. An empty srch leaves the text as it is.
    static QString replaceString(const QString &txt, const QString &srch, const QString &rp);
    // One final line end (CR LF, CR or LF) removed.
    static QString szTrimCRLF(const QString &szString);
    // True when the text converts to a 32-bit integer (blanks and a fraction allowed).
    static bool isLong(const QString &strTemp);
};
