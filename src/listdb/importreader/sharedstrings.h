#pragma once

#include <QByteArray>

#include <optional>

// The shared-string table of an Excel 97-2003 (BIFF8) workbook stream: the
// texts of the cells, kept once for the whole workbook.
namespace SharedStrings {

// freexl refuses a workbook whose table holds more strings than this (it
// then reads no sheet at all).
inline constexpr quint32 FreexlLimit = quint32(1) << 20;

// The number of different strings the workbook's table declares; 0 without
// a table.
quint32 declaredCount(const QByteArray &workbook);

// The workbook stream with each cell that points into the table holding its
// text itself (a LABEL record; a text longer than a record holds is cut to
// what it holds, far beyond what a list keeps), and the table left out;
// nothing when the stream is not a sound BIFF8 workbook or is encrypted.
std::optional<QByteArray> inCells(const QByteArray &workbook);

} // namespace SharedStrings
