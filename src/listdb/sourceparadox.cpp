// Paradox tables (.db) through pxlib, with memo text from the .mb file beside
// a table when there is one.

#include "listdb/sourcedriver.h"
#include "listdb/sourcefiles.h"
#include "platform/vberror.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// pxlib's header declares its C functions without a linkage block.
extern "C" {
#include <paradox.h>
}

namespace {

// Days from 1 January of the year 1 (day 1) to a Julian day number.
constexpr qint64 kParadoxEpochJulian = 1721425;

void recordError(pxdoc_t *, int, const char *message, void *data)
{
    *static_cast<QString *>(data) = QString::fromUtf8(message);
}

[[noreturn]] void notExpectedFormat()
{
    raiseJetError(JetErr::NotExpectedFormat);
}

QString blobPath(const QString &tablePath)
{
    const QFileInfo info(tablePath);
    for (const QString &name : info.dir().entryList(QDir::Files)) {
        const QFileInfo candidate(name);
        if (candidate.completeBaseName() == info.completeBaseName() &&
            candidate.suffix().compare(QLatin1String("mb"), Qt::CaseInsensitive) == 0)
            return info.dir().filePath(name);
    }
    return {};
}

// The stored size of a field of a fixed-size type, 0 for the others. pxlib
// copies a field of these types into a buffer of this size.
int fixedFieldLength(char type)
{
    switch (type) {
    case pxfLogical:
        return 1;
    case pxfShort:
        return 2;
    case pxfLong:
    case pxfAutoInc:
    case pxfDate:
    case pxfTime:
        return 4;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
        return 8;
    default:
        return 0;
    }
}

// A damaged header can give fields that do not fit the record: each field is
// read at its offset in a record of the table's record size.
void checkFieldLayout(const QList<pxfield_t *> &fields, int recordSize)
{
    qint64 total = 0;
    for (const pxfield_t *f : fields) {
        const int fixed = fixedFieldLength(f->px_ftype);
        if (f->px_flen <= 0 || (fixed && f->px_flen != fixed))
            notExpectedFormat();
        total += f->px_flen;
    }
    if (total > recordSize)
        notExpectedFormat();
}

class ParadoxTable : public SourceTableFile
{
  public:
    explicit ParadoxTable(const QString &path)
    {
        QString error;
        pxdoc_t *px = PX_new3(recordError, nullptr, nullptr, nullptr, &error);
        if (!px)
            notExpectedFormat();
        const QByteArray file = QFile::encodeName(path);
        if (PX_open_file(px, file.constData()) < 0) {
            PX_delete(px);
            notExpectedFormat();
        }
        PX_set_parameter(px, "targetencoding", "UTF-8");
        const QString blobs = blobPath(path);
        if (!blobs.isEmpty())
            PX_set_blob_file(px, QFile::encodeName(blobs).constData());
        try {
            read(px);
        } catch (...) {
            PX_close(px);
            PX_delete(px);
            throw;
        }
        PX_close(px);
        PX_delete(px);
    }

    QStringList columns() const override { return m_columns; }
    qint64 rowCount() const override { return m_rows.size(); }
    std::unique_ptr<SourceCursor> open(std::shared_ptr<const SourceTableFile> self) const override;

  private:
    void read(pxdoc_t *px)
    {
        const int fields = PX_get_num_fields(px);
        if (fields <= 0)
            notExpectedFormat();
        QList<pxfield_t *> defs;
        for (int i = 0; i < fields; ++i) {
            pxfield_t *f = PX_get_field(px, i);
            if (!f)
                notExpectedFormat();
            defs.append(f);
            m_columns << QString::fromLocal8Bit(f->px_fname);
        }
        checkFieldLayout(defs, PX_get_recordsize(px));
        QByteArray record(PX_get_recordsize(px), '\0');
        const int records = PX_get_num_records(px);
        for (int r = 0; r < records; ++r) {
            if (!PX_get_record(px, r, record.data()))
                continue;
            QVariantList values;
            int offset = 0;
            for (pxfield_t *f : defs) {
                values.append(fieldValue(px, record.data() + offset, f));
                offset += f->px_flen;
            }
            m_rows.append(values);
        }
    }

    static QVariant text(pxdoc_t *px, char *value)
    {
        const QString s = QString::fromUtf8(value);
        px->free(px, value);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }

    static QVariant fieldValue(pxdoc_t *px, char *data, const pxfield_t *f)
    {
        switch (f->px_ftype) {
        case pxfAlpha: {
            char *value = nullptr;
            return PX_get_data_alpha(px, data, f->px_flen, &value) > 0 ? text(px, value) : QVariant();
        }
        case pxfShort: {
            short v = 0;
            return PX_get_data_short(px, data, f->px_flen, &v) > 0 ? QVariant(int(v)) : QVariant();
        }
        case pxfLong:
        case pxfAutoInc: {
            long v = 0;
            return PX_get_data_long(px, data, f->px_flen, &v) > 0 ? QVariant(qlonglong(v)) : QVariant();
        }
        case pxfNumber:
        case pxfCurrency: {
            double v = 0;
            return PX_get_data_double(px, data, f->px_flen, &v) > 0 ? QVariant(v) : QVariant();
        }
        case pxfLogical: {
            char v = 0;
            return PX_get_data_byte(px, data, f->px_flen, &v) > 0 ? QVariant(v != 0) : QVariant();
        }
        case pxfDate: {
            long days = 0;
            if (PX_get_data_long(px, data, f->px_flen, &days) <= 0)
                return {};
            return QDate::fromJulianDay(days + kParadoxEpochJulian);
        }
        case pxfTime: {
            long ms = 0;
            if (PX_get_data_long(px, data, f->px_flen, &ms) <= 0)
                return {};
            return QTime::fromMSecsSinceStartOfDay(int(ms));
        }
        case pxfTimestamp: {
            double ms = 0;
            if (PX_get_data_double(px, data, f->px_flen, &ms) <= 0)
                return {};
            const qint64 total = qint64(ms);
            const qint64 days = total / 86400000;
            return QDateTime(QDate::fromJulianDay(days + kParadoxEpochJulian),
                             QTime::fromMSecsSinceStartOfDay(int(total % 86400000)));
        }
        case pxfMemoBLOb:
        case pxfFmtMemoBLOb: {
            char *value = nullptr;
            int mod = 0;
            int size = 0;
            if (PX_get_data_blob(px, data, f->px_flen, &mod, &size, &value) <= 0 || !value)
                return {};
            const QString s = QString::fromLocal8Bit(value, size);
            px->free(px, value);
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        default:
            return {};
        }
    }

    QStringList m_columns;
    QList<QVariantList> m_rows;
};

std::unique_ptr<SourceCursor> ParadoxTable::open(std::shared_ptr<const SourceTableFile>) const
{
    return std::make_unique<RowsCursor>(m_rows, int(m_columns.size()));
}

} // namespace

std::unique_ptr<SourceDatabase> openParadoxSource(const QString &path)
{
    return std::make_unique<FileTableSource>(path, QStringList{QStringLiteral("db")}, false,
                                             [](const QString &file) { return std::make_shared<ParadoxTable>(file); });
}
