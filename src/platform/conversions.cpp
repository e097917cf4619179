#include "platform/conversions.h"

#include "platform/vberror.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The day VB counts dates from; a date of that day holds a time alone.
const QDate kZeroDate(1899, 12, 30);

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
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*E", digits - 1, value);
    const QString sci = QString::fromLatin1(buffer);
    const qsizetype e = sci.indexOf(QLatin1Char('E'));
    const int exponent = sci.mid(e + 1).toInt();
    if (exponent < -4 || exponent >= digits) {
        const QString mantissa = stripTrailingZeros(sci.left(e));
        const QString sign = exponent < 0 ? QStringLiteral("-") : QStringLiteral("+");
        return mantissa + QLatin1Char('E') + sign +
               QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    }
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
    const double d = QLocale(QLocale::English, QLocale::UnitedStates).toDouble(text.trimmed(), &ok);
    if (!ok)
        typeMismatch();
    return d;
}

double dateSerial(const QDateTime &moment)
{
    const double days = double(kZeroDate.daysTo(moment.date()));
    const double fraction = moment.time().msecsSinceStartOfDay() / 86400000.0;
    return days + fraction;
}

// Rounds half to even and checks the range.
qint64 roundToInteger(double d, qint64 low, qint64 high)
{
    if (!std::isfinite(d))
        raiseError(VbErr::Overflow, QStringLiteral("Overflow"));
    const double r = std::nearbyint(d); // the default rounding mode is to nearest, ties to even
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
    if (moment.date() == kZeroDate)
        return formatLongTime(moment.time());
    if (moment.time() == QTime(0, 0))
        return formatShortDate(moment.date());
    return formatShortDate(moment.date()) + QLatin1Char(' ') + formatLongTime(moment.time());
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
        return value.toString();
    }
}

double CDbl(const QVariant &value)
{
    refuseNull(value);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? -1 : 0;
    case QMetaType::QString:
        return textToDouble(value.toString());
    case QMetaType::QDate:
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
    return qint32(roundToInteger(CDbl(value), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

qint16 CInt(const QVariant &value)
{
    return qint16(roundToInteger(CDbl(value), std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
}

bool CBool(const QVariant &value)
{
    refuseNull(value);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return CDbl(value) != 0;
}
