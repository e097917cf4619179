/*
 * Converts variant values as VB does, in fixed en-US forms. CStr picks a text form by the value's
 * type, while CDbl is the numeric core that CLng, CInt and CBool all pass through, with
 * roundToInteger adding half-to-even rounding and range checks. Null and unconvertible values end
 * in raiseError with VB's error numbers. The second formatGeneralDate writes the same date text
 * into a caller's fixed buffer from seconds since 1970, using integer calendar arithmetic alone.
 */
#include "platform/conversions.h"

#include "platform/vberror.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The day VB counts dates from; a date of that day holds a time alone.
const QDate kZeroDate(1899, 12, 30);

// Zeros are chopped only after a decimal point, so "1500" keeps its zeros while "2.500" gives
// "2.5" and "3.000" gives "3".
QString stripTrailingZeros(QString digits)
{
    if (!digits.contains(QLatin1Char('.')))
        return digits;
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.endsWith(QLatin1Char('.')))
        digits.chop(1);
    return digits;
}

// VB's display of a floating-point number with the given significant digits:
// plain digits while the exponent lies in [-4, digits), else "1.5E+20".
QString formatSignificant(double value, int digits)
{
    // Zero has no exponent to read, so it returns "0" at once; infinities and NaN fall to Qt's
    // text.
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    char buffer[64];
    // Printing in E form with digits - 1 decimals rounds to the significant digits first, so the
    // exponent read back already includes any carry: 123456789 at 7 digits gives "1.234568E+08".
    std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, value);
    const QString sci = QString::fromLatin1(buffer);
    const qsizetype e = sci.indexOf(QLatin1Char('E'));
    const int exponent = sci.mid(e + 1).toInt();
    // 0.00001 at 15 digits has exponent -5, so its mantissa "1.00000000000000" is stripped to "1",
    // giving "1E-05".
    if (exponent < -4 || exponent >= digits) {
        const QString mantissa = stripTrailingZeros(sci.left(e));
        const QString sign = exponent < 0 ? QStringLiteral("-") : QStringLiteral("+");
        return mantissa + QLatin1Char('E') + sign +
               QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    }
    // digits - 1 - exponent decimals keep exactly `digits` significant digits: 1234.5 at 7 digits
    // has exponent 3, so 3 decimals, "1234.500", stripped to "1234.5".
    std::snprintf(buffer, sizeof buffer, "%.*f", std::max(0, digits - 1 - exponent), value);
    return stripTrailingZeros(QString::fromLatin1(buffer));
}

[[noreturn]] void typeMismatch()
{
    raiseError(VbErr::TypeMismatch, QStringLiteral("Type mismatch"));
}

void refuseNull(const QVariant &value)
{
    if (value.isNull())
        raiseError(VbErr::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
}

double textToDouble(const QString &text)
{
    bool ok = false;
    // A fixed locale keeps the decimal point "." whatever the user's locale; text it cannot read
    // raises Type mismatch.
    const double d = QLocale(QLocale::English, QLocale::UnitedStates).toDouble(text.trimmed(), &ok);
    if (!ok)
        typeMismatch();
    return d;
}

double dateSerial(const QDateTime &moment)
{
    // Whole days since 30 Dec 1899 plus the time as a fraction of a day: 1 Jan 1900 at 18:00 gives
    // 2 + 0.75 = 2.75.
    const double days = double(kZeroDate.daysTo(moment.date()));
    const double fraction = moment.time().msecsSinceStartOfDay() / 86400000.0;
    return days + fraction;
}

// Rounds half to even and checks the range.
qint64 roundToInteger(double d, qint64 low, qint64 high)
{
    if (!std::isfinite(d))
        raiseError(VbErr::Overflow, QStringLiteral("Overflow"));
    // 2.5 gives 2, 3.5 gives 4.
    const double r = std::nearbyint(d); // the default rounding mode is to nearest, ties to even
    // The check is on the rounded value, so 32767.4 fits CInt but 32767.5 rounds to 32768 and
    // overflows.
    if (r < double(low) || r > double(high))
        raiseError(VbErr::Overflow, QStringLiteral("Overflow"));
    return qint64(r);
}

} // namespace

QString formatShortDate(const QDate &date)
{
    return date.toString(QStringLiteral("M/d/yyyy"));
}

QString formatMediumDate(const QDate &date)
{
    return date.toString(QStringLiteral("dd-MMM-yy"));
}

QString formatLongTime(const QTime &time)
{
    return time.toString(QStringLiteral("h:mm:ss AP"));
}

QString formatGeneralDate(const QDateTime &moment)
{
    // A moment on the zero date holds only a time, so the time alone is shown.
    if (moment.date() == kZeroDate)
        return formatLongTime(moment.time());
    if (moment.time() == QTime(0, 0))
        return formatShortDate(moment.date());
    return formatShortDate(moment.date()) + QLatin1Char(' ') + formatLongTime(moment.time());
}

namespace {

// Writes value in decimal, at least `digits` long, at text[at]; returns the new end.
std::size_t putNumber(char *text, std::size_t at, std::int64_t value, int digits)
{
    char reversed[20];
    int count = 0;
    // Digits come out least significant first, so they are gathered in reverse and then copied;
    // the do-while writes at least one, so 0 gives "0", and 7 with digits 2 gives "07".
    do {
        reversed[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || count < digits);
    while (count > 0)
        text[at++] = reversed[--count];
    return at;
}

} // namespace

std::size_t formatGeneralDate(std::int64_t utcSeconds, std::int64_t utcOffset, char (&text)[32])
{
    const std::int64_t local = utcSeconds + utcOffset;
    // / and % truncate toward zero, so day and second of day come out right only for a local
    // moment at or after 1970.
    const std::int64_t secondOfDay = local % 86400;
    // The civil date of a day number counted from 1970-01-01 (Hinnant's days_to_civil).
    const std::int64_t z = local / 86400 + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Worked through for 0 seconds at offset 0: z 719468, era 4, dayOfEra 135080, yearOfEra 369,
    // dayOfYear 306, shiftedMonth 10, so month 1, day 1, year 1970.
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153; // March is 0
    const std::int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    std::size_t at = putNumber(text, 0, month, 1);
    text[at++] = '/';
    at = putNumber(text, at, day, 1);
    text[at++] = '/';
    at = putNumber(text, at, year, 4);
    if (secondOfDay == 0)
        return at;
    const std::int64_t hour = secondOfDay / 3600;
    text[at++] = ' ';
    // A 12-hour clock: hour 0 gives 12, 12 gives 12, 13 gives 1.
    at = putNumber(text, at, (hour + 11) % 12 + 1, 1);
    text[at++] = ':';
    at = putNumber(text, at, secondOfDay / 60 % 60, 2);
    text[at++] = ':';
    at = putNumber(text, at, secondOfDay % 60, 2);
    text[at++] = ' ';
    text[at++] = hour < 12 ? 'A' : 'P';
    text[at++] = 'M';
    return at;
}

QString formatDouble(double value)
{
    return formatSignificant(value, 15);
}

QString formatSingle(float value)
{
    return formatSignificant(double(value), 7);
}

QString CStr(const QVariant &value)
{
    refuseNull(value);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        return formatDouble(value.toDouble());
    case QMetaType::Float:
        return formatSingle(value.toFloat());
    case QMetaType::QDate:
        return formatShortDate(value.toDate());
    case QMetaType::QTime:
        return formatLongTime(value.toTime());
    case QMetaType::QDateTime:
        return formatGeneralDate(value.toDateTime());
    default:
        // Integers and texts take QVariant's own text.
        return value.toString();
    }
}

double CDbl(const QVariant &value)
{
    refuseNull(value);
    switch (value.typeId()) {
    case QMetaType::Bool:
        // VB's True is -1, not 1.
        return value.toBool() ? -1 : 0;
    case QMetaType::QString:
        return textToDouble(value.toString());
    case QMetaType::QDate:
        // A date alone counts from its midnight, so its fraction is 0.
        return dateSerial(value.toDate().startOfDay());
    case QMetaType::QDateTime:
        return dateSerial(value.toDateTime());
    default: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (!ok)
            typeMismatch();
        return d;
    }
    }
}

qint32 CLng(const QVariant &value)
{
    // It goes through CDbl, so the text "2.5" becomes 2 and True becomes -1.
    return qint32(roundToInteger(CDbl(value), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

qint16 CInt(const QVariant &value)
{
    return qint16(roundToInteger(CDbl(value), std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

bool CBool(const QVariant &value)
{
    refuseNull(value);
    // "True" and "False" are tried before reading a number, so any other text must be numeric; a
    // Boolean goes through CDbl as -1 or 0.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return CDbl(value) != 0;
}
