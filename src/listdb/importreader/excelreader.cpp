// Excel 97-2003 workbooks through freexl: each worksheet is a table named
// after the sheet with "$" appended; its first row names the columns and
// empty rows are left out. Rows keep their numbers in the sheet.

#include "compoundfile.h"
#include "platform/db/jeterrors.h"
#include "sharedstrings.h"
#include "tablereader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <freexl.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {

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

// The text a header cell gives as a column name, in the forms the list
// engine copies values in.
QString headerText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

// freexl's handle, closed also when opening fails half way, and the
// workbook copy in memory it may read from.
struct Workbook
{
    Workbook() = default;
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;
    ~Workbook() { close(); }

    // True when freexl reads the file.
    bool open(const QByteArray &path)
    {
        closeHandle();
        status = freexl_open(path.constData(), &handle);
        opened = status == FREEXL_OK && freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) == FREEXL_OK;
        return opened;
    }

    // freexl takes a limited number of different texts in a workbook (and
    // reads no sheet of a bigger one): such a workbook is read from a copy,
    // made in memory, whose cells hold their texts themselves. Any other
    // workbook stays as freexl read it.
    void openWithTextsInCells(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        std::optional<QByteArray> stream = CompoundFile::readStream(file.readAll(), QStringLiteral("Workbook"));
        if (!stream || SharedStrings::declaredCount(*stream) <= SharedStrings::FreexlLimit)
            return;
        stream = SharedStrings::inCells(*stream);
        if (!stream)
            return;
        close();
        const int fd = memfd_create("workbook", MFD_CLOEXEC);
        QFile copy;
        const bool written = fd >= 0 && copy.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) &&
                             CompoundFile::write(copy, QStringLiteral("Workbook"), *stream);
        copy.close();
        stream.reset();
        memory = fd;
        if (written)
            open(QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd));
    }

    void closeHandle()
    {
        if (handle)
            freexl_close(handle);
        handle = nullptr;
        opened = false;
        sheets = 0;
    }

    void close()
    {
        closeHandle();
        if (memory >= 0)
            ::close(memory);
        memory = -1;
    }

    const void *handle = nullptr;
    bool opened = false;
    int status = FREEXL_OK; // of the last freexl_open
    unsigned int sheets = 0;
    int memory = -1; // the copy's file, or -1
};

class ExcelReader : public TableReader
{
  public:
    explicit ExcelReader(const QString &path)
    {
        if (!m_workbook.open(QFile::encodeName(path)) || m_workbook.sheets == 0)
            m_workbook.openWithTextsInCells(path);
        if (!m_workbook.opened)
            throw ReaderFailure{m_workbook.status == FREEXL_INSUFFICIENT_MEMORY ? JetErr::ResourcesExceeded
                                                                                : JetErr::NotExpectedFormat};
    }

    QList<ImportReader::TableInfo> catalog() override
    {
        QList<ImportReader::TableInfo> tables;
        for (unsigned int i = 0; i < sheetCount(); ++i) {
            ImportReader::TableInfo info;
            if (!select(i, &info.name))
                continue;
            walk([&](unsigned int row, const QVariantList &values) {
                if (row > 0) {
                    ++info.rows;
                    return;
                }
                for (const QVariant &value : values)
                    info.columns << headerText(value);
            });
            tables.append(info);
        }
        return tables;
    }

    void rows(const QString &table, const RowSink &sink) override
    {
        for (unsigned int i = 0; i < sheetCount(); ++i) {
            QString name;
            if (select(i, &name) && name == table) {
                walk([&](unsigned int row, const QVariantList &values) {
                    if (row > 0)
                        sink(values, qint64(row) + 1);
                });
                return;
            }
        }
        throw ReaderFailure{JetErr::TableNotFound};
    }

  private:
    // freexl numbers sheets with 16 bits, whatever a damaged file claims.
    unsigned int sheetCount() const { return std::min(m_workbook.sheets, 0x10000u); }

    // Makes sheet `index` the active one; false when the file does not give it.
    bool select(unsigned int index, QString *name)
    {
        const char *utf8 = nullptr;
        if (freexl_get_worksheet_name(m_workbook.handle, static_cast<unsigned short>(index), &utf8) != FREEXL_OK ||
            freexl_select_active_worksheet(m_workbook.handle, static_cast<unsigned short>(index)) != FREEXL_OK)
            return false;
        *name = QString::fromUtf8(utf8) + QLatin1Char('$');
        return true;
    }

    // The active sheet's first row and each row that holds a value.
    void walk(const std::function<void(unsigned int row, const QVariantList &values)> &visit)
    {
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(m_workbook.handle, &rows, &cols) != FREEXL_OK)
            throw ReaderFailure{JetErr::NotExpectedFormat};
        for (unsigned int r = 0; r < rows; ++r) {
            QVariantList values;
            values.reserve(cols);
            bool empty = true;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                const QVariant v =
                    freexl_get_cell_value(m_workbook.handle, r, c, &cell) == FREEXL_OK ? cellValue(cell) : QVariant();
                empty = empty && !v.isValid();
                values.append(v);
            }
            if (r == 0 || !empty)
                visit(r, values);
        }
    }

    Workbook m_workbook;
};

} // namespace

std::unique_ptr<TableReader> openExcelFile(const QString &path)
{
    return std::make_unique<ExcelReader>(path);
}
