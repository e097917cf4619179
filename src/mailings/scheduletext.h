#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

// The scheduling dialog's date and time as the user reads and types them.
// A typed text is taken whole or not at all: a text that names no real
// date or time gives nothing, so the dialog can refuse it instead of
// guessing.

// "Sunday, December 13, 2026"
QString scheduleDateText(const QDate &date);
// "9:28 PM"
QString scheduleTimeText(const QTime &time);

// A typed date: the shown form, with or without its weekday ("Sunday,
// December 13, 2026", "Dec 13 2026", "13 December 2026"), M/d/yyyy or
// yyyy-MM-dd. A weekday that is not the date's gives nothing.
std::optional<QDate> parseScheduleDate(const QString &typed);
// A typed time of day: h:mm with AM or PM (also "9:28am", "9:28 p.m."), or
// H:mm on the 24-hour clock; seconds may follow the minutes.
std::optional<QTime> parseScheduleTime(const QString &typed);
