#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

#include <cstddef>
#include <cstdint>

// VB's conversions of a variant value, with the fixed en-US forms that files,
// logs and mail use whatever the user's locale. A null QVariant stands for
// VB's Null: converting it raises "Invalid use of Null" (94), as VB did.

// Text of a value: numbers as VB shows them (15 significant digits for a
// double, 7 for a float, exponent form beyond that), Booleans as "True" and
// "False", dates in the general date form.
QString CStr(const QVariant &value);

// A 32-bit integer: fractions round to the nearest whole number, halves to
// the even one; text may have blanks around it. A text that is no number
// raises "Type mismatch" (13), a value out of range "Overflow" (6).
qint32 CLng(const QVariant &value);
// The same for a 16-bit integer.
qint16 CInt(const QVariant &value);
double CDbl(const QVariant &value);
// Numbers: not 0 is True; texts "True"/"False" (any case) or a number.
bool CBool(const QVariant &value);

// Fixed en-US forms.
QString formatShortDate(const QDate &date);         // 12/5/2026
QString formatMediumDate(const QDate &date);        // 05-Dec-26
QString formatLongTime(const QTime &time);          // 1:05:09 PM
QString formatGeneralDate(const QDateTime &moment); // 12/5/2026 1:05:09 PM; no time part at midnight
QString formatDouble(double value);                 // as CStr shows a double
QString formatSingle(float value);                  // as CStr shows a float (single precision)
// formatGeneralDate's text for a moment after 1970 given as seconds since
// 1970 (UTC) and the local time's offset from UTC, made without allocating,
// as a signal handler must; returns its length.
std::size_t formatGeneralDate(std::int64_t utcSeconds, std::int64_t utcOffset, char (&text)[32]);
