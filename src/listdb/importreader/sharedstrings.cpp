#include "sharedstrings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QtEndian>

#include <algorithm>

namespace SharedStrings {

namespace {

enum RecordType : quint16 {
    Bof = 0x0809,
    BoundSheet = 0x0085,
    Continue = 0x003C,
    DbCell = 0x00D7,
    Eof = 0x000A,
    ExtSst = 0x00FF,
    FilePass = 0x002F,
    Index = 0x020B,
    Label = 0x0204,
    LabelSst = 0x00FD,
    Sst = 0x00FC,
};

constexpr qsizetype MaxRecordData = 8224;

struct Record
{
    quint16 type = 0;
    QByteArrayView data;
    qsizetype offset = 0; // of its header in the stream
};

// The records of a workbook stream, in order; a record that claims more
// bytes than the stream holds ends them.
class Records
{
  public:
    explicit Records(const QByteArray &stream)
        : m_stream(stream)
    {}

    bool next(Record &record)
    {
        if (!peek(record))
            return false;
        m_pos = record.offset + 4 + record.data.size();
        return true;
    }

    bool peek(Record &record) const
    {
        if (m_pos + 4 > m_stream.size())
            return false;
        const char *p = m_stream.constData() + m_pos;
        const quint16 size = qFromLittleEndian<quint16>(p + 2);
        if (m_pos + 4 + size > m_stream.size())
            return false;
        record = {qFromLittleEndian<quint16>(p), QByteArrayView(p + 4, size), m_pos};
        return true;
    }

    // The rest of the stream after the last whole record (padding).
    QByteArrayView rest() const { return QByteArrayView(m_stream).sliced(m_pos); }

  private:
    const QByteArray &m_stream;
    qsizetype m_pos = 0;
};

// The table's bytes as the SST record and its CONTINUE records hold them. A
// string's characters may go on in the next record, which then begins with
// a byte saying whether they are one or two bytes wide.
class SegmentReader
{
  public:
    explicit SegmentReader(const QList<QByteArrayView> &segments)
        : m_segments(segments)
    {}

    bool read(char *out, qsizetype n)
    {
        while (n > 0) {
            if (left() == 0 && !nextSegment())
                return false;
            const qsizetype take = qMin(n, left());
            std::copy_n(current() + m_pos, take, out);
            m_pos += take;
            out += take;
            n -= take;
        }
        return true;
    }

    template <typename T> bool number(T &value)
    {
        char bytes[sizeof(T)];
        if (!read(bytes, sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(bytes);
        return true;
    }

    bool skip(qint64 n)
    {
        while (n > 0) {
            if (left() == 0 && !nextSegment())
                return false;
            const qint64 take = qMin<qint64>(n, left());
            m_pos += take;
            n -= take;
        }
        return true;
    }

    std::optional<QString> characters(quint16 count, bool wide)
    {
        QString text;
        text.reserve(count);
        while (text.size() < count) {
            if (left() == 0) {
                quint8 flags = 0;
                if (!nextSegment() || !number(flags))
                    return std::nullopt;
                wide = flags & 0x01;
            }
            const qsizetype width = wide ? 2 : 1;
            const qsizetype take = qMin<qsizetype>(count - text.size(), left() / width);
            if (take == 0)
                return std::nullopt; // half a character before the record's end
            const char *p = current() + m_pos;
            if (wide)
                text.append(QStringView(reinterpret_cast<const char16_t *>(p), take)); // little-endian machines only
            else
                text.append(QLatin1StringView(p, take));
            m_pos += take * width;
        }
        return text;
    }

  private:
    const char *current() const { return m_segments.at(m_index).data(); }
    qsizetype left() const { return m_index < m_segments.size() ? m_segments.at(m_index).size() - m_pos : 0; }
    bool nextSegment()
    {
        if (m_index + 1 >= m_segments.size())
            return false;
        ++m_index;
        m_pos = 0;
        return true;
    }

    QList<QByteArrayView> m_segments;
    qsizetype m_index = 0;
    qsizetype m_pos = 0;
};

// The strings of the table whose SST record `sst` has just been read;
// takes the CONTINUE records that follow it.
std::optional<QList<QString>> readTable(const Record &sst, Records &records)
{
    QList<QByteArrayView> segments{sst.data};
    qsizetype bytes = sst.data.size();
    for (Record next; records.peek(next) && next.type == Continue; records.next(next)) {
        segments << next.data;
        bytes += next.data.size();
    }
    SegmentReader reader(segments);
    quint32 total = 0;
    quint32 unique = 0;
    if (!reader.number(total) || !reader.number(unique))
        return std::nullopt;
    QList<QString> strings;
    strings.reserve(qMin<qsizetype>(unique, bytes / 3)); // a string takes 3 bytes at least
    for (quint32 i = 0; i < unique; ++i) {
        quint16 length = 0;
        quint8 flags = 0;
        quint16 runs = 0;
        quint32 phonetic = 0;
        if (!reader.number(length) || !reader.number(flags) || ((flags & 0x08) && !reader.number(runs)) ||
            ((flags & 0x04) && !reader.number(phonetic)))
            return std::nullopt;
        std::optional<QString> text = reader.characters(length, flags & 0x01);
        if (!text || !reader.skip(qint64(runs) * 4 + phonetic))
            return std::nullopt;
        strings << *text;
    }
    return strings;
}

void appendRecord(QByteArray &out, quint16 type, QByteArrayView data)
{
    char header[4];
    qToLittleEndian<quint16>(type, header);
    qToLittleEndian<quint16>(quint16(data.size()), header + 2);
    out.append(header, 4);
    out.append(data);
}

// A LABEL record for the cell of a LABELSST record, holding `text`.
void appendLabel(QByteArray &out, QByteArrayView labelSst, const QString &text)
{
    const bool wide = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    QStringView kept = QStringView(text).left((MaxRecordData - 9) / (wide ? 2 : 1));
    if (!kept.isEmpty() && kept.back().isHighSurrogate())
        kept.chop(1);
    QByteArray data(labelSst.first(6).toByteArray());
    char head[3];
    qToLittleEndian<quint16>(quint16(kept.size()), head);
    head[2] = wide ? 0x01 : 0x00;
    data.append(head, 3);
    if (wide)
        data.append(reinterpret_cast<const char *>(kept.utf16()), kept.size() * 2); // little-endian machines only
    else
        data.append(kept.toLatin1());
    appendRecord(out, Label, data);
}

} // namespace

quint32 declaredCount(const QByteArray &workbook)
{
    Records records(workbook);
    for (Record record; records.next(record) && record.type != Eof;) {
        if (record.type == Sst && record.data.size() >= 8)
            return qFromLittleEndian<quint32>(record.data.data() + 4);
    }
    return 0;
}

std::optional<QByteArray> inCells(const QByteArray &workbook)
{
    // Not reserved: past a reserved size each append would grow it by only
    // what it adds, and cells that share a text make the stream longer.
    QByteArray out;
    std::optional<QList<QString>> strings;
    QHash<qsizetype, qsizetype> movedSheets;              // a sheet's BOF: offset in the stream -> in out
    QList<std::pair<qsizetype, qsizetype>> sheetPointers; // in out, and the offset it points to
    Records records(workbook);
    for (Record record; records.next(record);) {
        switch (record.type) {
        case FilePass:
            return std::nullopt; // encrypted
        case Sst:
            strings = readTable(record, records);
            if (!strings)
                return std::nullopt;
            break;
        case ExtSst:
        case Index:
        case DbCell:
            break; // pointers into the table and to rows that move
        case LabelSst: {
            if (!strings || record.data.size() < 10)
                return std::nullopt;
            const quint32 index = qFromLittleEndian<quint32>(record.data.data() + 6);
            if (index >= quint32(strings->size()))
                return std::nullopt;
            appendLabel(out, record.data, strings->at(index));
            break;
        }
        case Bof:
            movedSheets.insert(record.offset, out.size());
            appendRecord(out, record.type, record.data);
            break;
        case BoundSheet:
            if (record.data.size() < 4)
                return std::nullopt;
            sheetPointers.append({out.size() + 4, qFromLittleEndian<quint32>(record.data.data())});
            appendRecord(out, record.type, record.data);
            break;
        default:
            appendRecord(out, record.type, record.data);
        }
    }
    out.append(records.rest());
    for (const auto &[at, offset] : std::as_const(sheetPointers)) {
        const auto moved = movedSheets.constFind(offset);
        if (moved == movedSheets.constEnd())
            return std::nullopt;
        qToLittleEndian<quint32>(quint32(*moved), out.data() + at);
    }
    return out;
}

} // namespace SharedStrings
