// Excel 97-2003 workbooks through freexl: each worksheet is a table named
// after the sheet with "$" appended; its first row names the columns.

#include "listdb/sourcedriver.h"
#include "listdb/sourcefiles.h"
#include "platform/vberror.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>

#include <freexl.h>

namespace {

struct Sheet
{
    QString name;
    QStringList columns;
    QList<QVariantList> rows;
};

QVariant cellValue(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return qlonglong(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: {
        const QString text = QString::fromUtf8(cell.value.text_value);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case FREEXL_CELL_DATE:
        return QDate::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("yyyy-MM-dd"));
    case FREEXL_CELL_DATETIME:
        return QDateTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FREEXL_CELL_TIME:
        return QTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("HH:mm:ss"));
    default:
        return {};
    }
}

class ExcelSource : public SourceDatabase
{
  public:
    explicit ExcelSource(const QString &path)
        : m_path(path)
    {
        if (!QFileInfo(path).isFile())
            raiseJetError(JetErr::FileNotFound, path);
        const void *handle = nullptr;
        if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK) {
            freexl_close(handle);
            raiseJetError(JetErr::NotExpectedFormat);
        }
        try {
            readSheets(handle);
        } catch (...) {
            freexl_close(handle);
            throw;
        }
        freexl_close(handle);
    }

    QString name() const override { return m_path; }
    QList<SourceTable> tables() const override
    {
        QList<SourceTable> list;
        for (const Sheet &s : m_sheets)
            list.append({s.name, false});
        return list;
    }
    QStringList columns(const QString &table) const override { return sheet(table).columns; }
    qint64 rowCount(const QString &table) const override { return sheet(table).rows.size(); }
    std::unique_ptr<SourceCursor> open(const QString &table) const override;

  private:
    const Sheet &sheet(const QString &table) const
    {
        const QString name = tableName(table);
        for (const Sheet &s : m_sheets) {
            if (s.name == name)
                return s;
        }
        Q_UNREACHABLE();
    }

    void readSheets(const void *handle)
    {
        unsigned int count = 0;
        if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
            raiseJetError(JetErr::NotExpectedFormat);
        for (unsigned short i = 0; i < count; ++i) {
            const char *utf8 = nullptr;
            if (freexl_get_worksheet_name(handle, i, &utf8) != FREEXL_OK ||
                freexl_select_active_worksheet(handle, i) != FREEXL_OK)
                continue;
            Sheet s;
            s.name = QString::fromUtf8(utf8) + QLatin1Char('$');
            unsigned int rows = 0;
            unsigned short cols = 0;
            freexl_worksheet_dimensions(handle, &rows, &cols);
            for (unsigned int r = 0; r < rows; ++r) {
                QVariantList values;
                bool empty = true;
                for (unsigned short c = 0; c < cols; ++c) {
                    FreeXL_CellValue cell;
                    const QVariant v =
                        freexl_get_cell_value(handle, r, c, &cell) == FREEXL_OK ? cellValue(cell) : QVariant();
                    empty = empty && !v.isValid();
                    values.append(v);
                }
                if (r == 0) {
                    for (int c = 0; c < values.size(); ++c) {
                        const QString name = sourceValueText(values.at(c)).trimmed();
                        s.columns << (name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
                    }
                } else if (!empty) {
                    s.rows.append(values);
                }
            }
            m_sheets.append(s);
        }
    }

    QString m_path;
    QList<Sheet> m_sheets;
};

std::unique_ptr<SourceCursor> ExcelSource::open(const QString &table) const
{
    const Sheet &s = sheet(table);
    return std::make_unique<RowsCursor>(s.rows, int(s.columns.size()));
}

} // namespace

std::unique_ptr<SourceDatabase> openExcelSource(const QString &path)
{
    return std::make_unique<ExcelSource>(path);
}
