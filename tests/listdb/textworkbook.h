#pragma once

#include <QString>

#include <functional>

// An Excel 97-2003 (BIFF8) workbook of one sheet whose cells all hold texts
// of the shared-string table, as Excel writes them: the table goes on in
// CONTINUE records, and a string whose characters do not fit in one record
// goes on in the next. Row 0 is the header row.
void writeTextWorkbook(const QString &path, const QString &sheet, int rows, int columns,
                       const std::function<QString(int row, int column)> &text);
