#include "mailings/scheduletext.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

const QLocale English = QLocale::c();

// 1 to count for a long or short name (of a weekday or a month); 0 for any
// other word.
int numberNamed(const QString &word, int count, QString (QLocale::*nameOf)(int, QLocale::FormatType) const)
{
    for (int number = 1; number <= count; ++number) {
        if (word.compare((English.*nameOf)(number, QLocale::LongFormat), Qt::CaseInsensitive) == 0 ||
            word.compare((English.*nameOf)(number, QLocale::ShortFormat), Qt::CaseInsensitive) == 0)
            return number;
    }
    return 0;
}

int weekdayNamed(const QString &word)
{
    return numberNamed(word, 7, &QLocale::dayName);
}

int monthNamed(const QString &word)
{
    return numberNamed(word, 12, &QLocale::monthName);
}

// A date without a weekday in front: the month by name or number, with the
// places of year, month and day in each form.
std::optional<QDate> parseDay(const QString &text)
{
    struct Form
    {
        QRegularExpression pattern;
        int year, month, day;
    };
    static const Form forms[] = {
        {QRegularExpression(QStringLiteral(R"(^([a-z]+)\.?\s+(\d{1,2}),?\s+(\d{4})$)"),
                            QRegularExpression::CaseInsensitiveOption),
         3, 1, 2},
        {QRegularExpression(QStringLiteral(R"(^(\d{1,2})\s+([a-z]+)\.?,?\s+(\d{4})$)"),
                            QRegularExpression::CaseInsensitiveOption),
         3, 2, 1},
        {QRegularExpression(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)")), 3, 1, 2},
        {QRegularExpression(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)")), 1, 2, 3},
    };
    for (const Form &form : forms) {
        const QRegularExpressionMatch m = form.pattern.match(text);
        if (!m.hasMatch())
            continue;
        const QString monthText = m.captured(form.month);
        bool numbered = false;
        int month = monthText.toInt(&numbered);
        if (!numbered)
            month = monthNamed(monthText);
        const QDate date(m.captured(form.year).toInt(), month, m.captured(form.day).toInt());
        if (!date.isValid())
            return std::nullopt;
        return date;
    }
    return std::nullopt;
}

} // namespace

QString scheduleDateText(const QDate &date)
{
    return English.toString(date, QStringLiteral("dddd, MMMM d, yyyy"));
}

QString scheduleTimeText(const QTime &time)
{
    return English.toString(time, QStringLiteral("h:mm AP"));
}

std::optional<QDate> parseScheduleDate(const QString &typed)
{
    static const QRegularExpression weekdayFirst(QStringLiteral(R"(^([a-z]+)\.?,?\s+(.*)$)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QString text = typed.simplified();
    const QRegularExpressionMatch m = weekdayFirst.match(text);
    const int weekday = m.hasMatch() ? weekdayNamed(m.captured(1)) : 0;
    const std::optional<QDate> date = parseDay(weekday ? m.captured(2) : text);
    if (!date || (weekday && date->dayOfWeek() != weekday))
        return std::nullopt;
    return date;
}

std::optional<QTime> parseScheduleTime(const QString &typed)
{
    static const QRegularExpression clock(
        QStringLiteral(R"(^(\d{1,2})(?::(\d{2}))(?::(\d{2}))?\s*(?:([ap])\.?\s*m\.?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = clock.match(typed.simplified());
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    const int second = m.captured(3).toInt();
    if (const QString half = m.captured(4).toUpper(); !half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}
