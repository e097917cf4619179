// Paradox tables (.db) through pxlib, with memo text from the .mb file beside
// a table when there is one.

#include "platform/db/jeterrors.h"
#include "platform/textcodec.h"
#include "tablereader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <optional>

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
    throw ReaderFailure{JetErr::NotExpectedFormat};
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

// A whole number as Paradox stores it: big-endian, its sign bit flipped so
// that the bytes sort as the numbers do; every byte zero is an empty field.
// Read here from the field's own bytes alone (pxlib's reader of a long takes
// the eight bytes of a C long, the next field's among them, to tell a blank).
std::optional<qint64> storedInteger(const char *data, int length)
{
    quint64 bits = 0;
    bool blank = true;
    for (int i = 0; i < length; ++i) {
        bits = bits << 8 | quint8(data[i]);
        blank = blank && data[i] == 0;
    }
    if (blank)
        return std::nullopt;
    const quint64 sign = quint64(1) << (8 * length - 1);
    bits ^= sign;
    // The two's complement of `length` bytes, widened.
    return qint64(bits & sign ? bits | ~(sign | (sign - 1)) : bits);
}

// A floating-point number as Paradox stores it: big-endian IEEE, the sign
// bit flipped for a positive number and every bit for a negative one; every
// byte zero is an empty field.
std::optional<double> storedDouble(const char *data)
{
    quint64 bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = bits << 8 | quint8(data[i]);
    if (bits == 0)
        return std::nullopt;
    constexpr quint64 Sign = quint64(1) << 63;
    bits = bits & Sign ? bits ^ Sign : ~bits;
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The stored size of a field of a fixed-size type, 0 for the others.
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
    case pxfBCD:
        return 17;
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

struct PxCloser
{
    void operator()(pxdoc_t *px) const
    {
        PX_close(px);
        PX_delete(px);
    }
};

class ParadoxReader : public TableReader
{
  public:
    explicit ParadoxReader(const QString &path)
        : m_name(QFileInfo(path).completeBaseName())
    {
        m_px.reset(PX_new3(recordError, nullptr, nullptr, nullptr, &m_error));
        if (!m_px)
            notExpectedFormat();
        if (PX_open_file(m_px.get(), QFile::encodeName(path).constData()) < 0) {
            PX_delete(m_px.release());
            notExpectedFormat();
        }
        // Text is read in the table's code page by the code-page reader
        // every other source uses, not by pxlib's conversion, which gives
        // nothing for a value whose UTF-8 is over twice its stored size (a
        // full field of Thai, or of Windows-1252's curly quotes).
        float codePage = 0;
        PX_get_value(m_px.get(), "codepage", &codePage);
        m_decoder = CodePageDecoder::forCodePage(int(codePage));
        const QString blobs = blobPath(path);
        if (!blobs.isEmpty())
            PX_set_blob_file(m_px.get(), QFile::encodeName(blobs).constData());
        const int fields = PX_get_num_fields(m_px.get());
        if (fields <= 0)
            notExpectedFormat();
        for (int i = 0; i < fields; ++i) {
            pxfield_t *f = PX_get_field(m_px.get(), i);
            if (!f)
                notExpectedFormat();
            m_fields.append(f);
        }
        checkFieldLayout(m_fields, PX_get_recordsize(m_px.get()));
    }

    QList<ImportReader::TableInfo> catalog() override
    {
        ImportReader::TableInfo info{m_name};
        for (const pxfield_t *f : m_fields)
            info.columns << decoded(f->px_fname);
        info.rows = qMax(PX_get_num_records(m_px.get()), 0);
        return {info};
    }

    void rows(const QString &, const RowSink &sink) override
    {
        pxdoc_t *px = m_px.get();
        QByteArray record(PX_get_recordsize(px), '\0');
        const int records = PX_get_num_records(px);
        for (int r = 0; r < records; ++r) {
            if (!PX_get_record(px, r, record.data()))
                continue;
            QVariantList values;
            values.reserve(m_fields.size());
            int offset = 0;
            for (pxfield_t *f : m_fields) {
                values.append(fieldValue(px, record.data() + offset, f));
                offset += f->px_flen;
            }
            sink(values, 0);
        }
    }

  private:
    // Text the table holds in its code page; a code page this system cannot
    // read is read as other text from outside is.
    QString decoded(QByteArrayView bytes) const
    {
        return m_decoder ? (*m_decoder)(bytes) : decodeUtf8OrWindows1252(bytes);
    }

    // A value pxlib gave, freed once read.
    QVariant text(pxdoc_t *px, char *value, qsizetype size) const
    {
        const QString s = decoded(QByteArrayView(value, size));
        px->free(px, value);
        return s.isEmpty() ? QVariant() : QVariant(s);
    }

    QVariant text(pxdoc_t *px, char *value) const { return text(px, value, qsizetype(std::strlen(value))); }

    QVariant fieldValue(pxdoc_t *px, char *data, const pxfield_t *f) const
    {
        switch (f->px_ftype) {
        case pxfAlpha: {
            char *value = nullptr;
            return PX_get_data_alpha(px, data, f->px_flen, &value) > 0 ? text(px, value) : QVariant();
        }
        case pxfShort:
        case pxfLong:
        case pxfAutoInc: {
            const std::optional<qint64> v = storedInteger(data, f->px_flen);
            return v ? QVariant(*v) : QVariant();
        }
        case pxfNumber:
        case pxfCurrency: {
            const std::optional<double> v = storedDouble(data);
            return v ? QVariant(*v) : QVariant();
        }
        case pxfBCD: {
            // Its decimal digits as written, as many after the point as the
            // field keeps: a double would round a figure of 32 digits.
            char *value = nullptr;
            if (PX_get_data_bcd(px, reinterpret_cast<unsigned char *>(data), f->px_fdc, &value) <= 0)
                return {};
            return text(px, value);
        }
        case pxfLogical:
            return data[0] == 0 ? QVariant() : QVariant((data[0] & 0x7F) != 0);
        case pxfDate: {
            const std::optional<qint64> days = storedInteger(data, f->px_flen);
            return days ? QVariant(QDate::fromJulianDay(*days + kParadoxEpochJulian)) : QVariant();
        }
        case pxfTime: {
            const std::optional<qint64> ms = storedInteger(data, f->px_flen);
            return ms ? QVariant(QTime::fromMSecsSinceStartOfDay(int(*ms))) : QVariant();
        }
        case pxfTimestamp: {
            const std::optional<double> ms = storedDouble(data);
            if (!ms)
                return {};
            const qint64 total = qint64(*ms);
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
            return text(px, value, size);
        }
        default:
            return {};
        }
    }

    QString m_name;
    QString m_error;
    std::unique_ptr<pxdoc_t, PxCloser> m_px;
    QList<pxfield_t *> m_fields;
    std::optional<CodePageDecoder> m_decoder;
};

} // namespace

std::unique_ptr<TableReader> openParadoxFile(const QString &path)
{
    return std::make_unique<ParadoxReader>(path);
}
