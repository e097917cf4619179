/*
 * Turns catalog entries, row batches, end markers and error numbers into length-prefixed CBOR
 * frames, and turns those bytes back into frames. Writers build a CBOR array led by a frame tag
 * and put its encoded size in front as four little-endian bytes. FrameReader collects the bytes
 * appended to it, and take() cuts off one whole frame at a time, checks its length and hands the
 * body to decodeFrame, which branches on the tag. Every decoding helper throws BadStream on any
 * shape it does not expect, so a caller gets an exactly formed Frame, nothing yet, or the
 * exception.
 */
#include "readerprotocol.h"

#include <QCborArray>
#include <QCborValue>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>

namespace ImportReader {

namespace {

// The first item of each frame's array; decodeFrame accepts no other value there.
enum FrameTag : qint64 { TableTag = 1, RowsTag = 2, EndTag = 3, ErrorTag = 4 };

// Dates and times travel as text under tags of our own, so no time zone is
// put on a source's plain local values on the way.
constexpr auto DateTag = QCborTag(65400);
constexpr auto TimeTag = QCborTag(65401);
constexpr auto DateTimeTag = QCborTag(65402);
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const QString TimeFormat = QStringLiteral("HH:mm:ss.zzz");
// Parsing uses these same formats, so values keep millisecond precision: a time of 9:05 and 7 ms
// travels as 09:05:00.007.
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QByteArray frame(const QCborArray &items)
{
    // The length prefix counts only these body bytes, not the four bytes of the prefix itself.
    const QByteArray body = items.toCborValue().toCbor();
    QByteArray out(4, '\0');
    // A body of 300 bytes gives the prefix bytes 2C 01 00 00.
    qToLittleEndian<quint32>(quint32(body.size()), out.data());
    return out + body;
}

// A valid date of the years the text form carries (four digits, no sign).
bool carriedDate(const QDate &date)
{
    return date.isValid() && date.year() >= 1 && date.year() <= 9999;
}

QCborValue encodeValue(const QVariant &value)
{
    // An invalid or null variant of any type becomes CBOR Null, which decodeValue turns back into
    // an invalid QVariant.
    if (!value.isValid() || value.isNull())
        return QCborValue(QCborValue::Null);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        // All signed integer types widen to qlonglong, so decoded rows carry whole numbers only as
        // qlonglong, whatever the source type was.
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    // An invalid date or time read from a damaged file is Null, and so is a
    // date whose year the text form cannot carry.
    case QMetaType::QDate:
        return carriedDate(value.toDate()) ? QCborValue(DateTag, value.toDate().toString(DateFormat))
                                           : QCborValue(QCborValue::Null);
    case QMetaType::QTime:
        return value.toTime().isValid() ? QCborValue(TimeTag, value.toTime().toString(TimeFormat))
                                        : QCborValue(QCborValue::Null);
    case QMetaType::QDateTime:
        // The text carries no offset, so the receiving side parses it back as a plain local value.
        return value.toDateTime().isValid() && carriedDate(value.toDateTime().date())
                   ? QCborValue(DateTimeTag, value.toDateTime().toString(DateTimeFormat))
                   : QCborValue(QCborValue::Null);
    // Any unlisted type, unsigned integers included, is sent as its toString() text and arrives as
    // a string.
    default:
        return value.toString();
    }
}

QVariant taggedValue(const QCborValue &value)
{
    // Only this file's three tags are accepted, each wrapping a string; a string that fails its
    // tag's format, such as month 13, also throws.
    if (!value.taggedValue().isString())
        throw BadStream();
    const QString text = value.taggedValue().toString();
    const QCborTag tag = value.tag();
    if (tag == DateTag) {
        if (const QDate date = QDate::fromString(text, DateFormat); date.isValid())
            return date;
    } else if (tag == TimeTag) {
        if (const QTime time = QTime::fromString(text, TimeFormat); time.isValid())
            return time;
    } else if (tag == DateTimeTag) {
        if (const QDateTime dateTime = QDateTime::fromString(text, DateTimeFormat); dateTime.isValid())
            return dateTime;
    }
    throw BadStream();
}

QVariant decodeValue(const QCborValue &value)
{
    // Only the CBOR types the encoder produces are accepted; arrays, maps, byte strings and simple
    // values throw.
    switch (value.type()) {
    case QCborValue::Null:
        return {};
    case QCborValue::True:
    case QCborValue::False:
        return value.toBool();
    case QCborValue::Integer:
        return qlonglong(value.toInteger());
    case QCborValue::Double:
        return value.toDouble();
    case QCborValue::String:
        return value.toString();
    case QCborValue::Tag:
        return taggedValue(value);
    default:
        throw BadStream();
    }
}

QString text(const QCborValue &value)
{
    if (!value.isString())
        throw BadStream();
    return value.toString();
}

qint64 integer(const QCborValue &value)
{
    if (!value.isInteger())
        throw BadStream();
    return value.toInteger();
}

Frame decodeTable(const QCborArray &items)
{
    // A table frame is exactly [tag, name, system flag, column names, row count]; the flag's type
    // is checked here, the rest by text() and integer().
    if (items.size() != 5 || !items.at(2).isBool())
        throw BadStream();
    Frame f;
    f.kind = Frame::Table;
    f.table.name = text(items.at(1));
    f.table.system = items.at(2).toBool();
    if (!items.at(3).isArray())
        throw BadStream();
    for (const QCborValue &c : items.at(3).toArray())
        f.table.columns << text(c);
    f.table.rows = integer(items.at(4));
    // A negative row count is refused; zero is allowed.
    if (f.table.rows < 0)
        throw BadStream();
    return f;
}

// A row's numbers: as many as its rows, each past the one before.
QList<qint64> decodeRowNumbers(const QCborValue &value, qsizetype rows)
{
    // The numbers pair one to one with the rows and rise strictly from at least 1: [1, 3, 4]
    // passes, while [2, 2] and [0] throw.
    if (!value.isArray() || value.toArray().size() != rows)
        throw BadStream();
    QList<qint64> numbers;
    numbers.reserve(rows);
    for (const QCborValue &number : value.toArray()) {
        const qint64 n = integer(number);
        if (n <= (numbers.isEmpty() ? 0 : numbers.last()))
            throw BadStream();
        numbers.append(n);
    }
    return numbers;
}

Frame decodeRows(const QCborArray &items)
{
    // The third item, the row numbers, is optional; rowsFrame leaves it out when there are none,
    // and f.rowNumbers then stays empty.
    if ((items.size() != 2 && items.size() != 3) || !items.at(1).isArray())
        throw BadStream();
    Frame f;
    f.kind = Frame::Rows;
    const QCborArray rows = items.at(1).toArray();
    f.rows.reserve(rows.size());
    for (const QCborValue &row : rows) {
        if (!row.isArray())
            throw BadStream();
        QVariantList values;
        const QCborArray cells = row.toArray();
        values.reserve(cells.size());
        for (const QCborValue &cell : cells)
            values.append(decodeValue(cell));
        f.rows.append(values);
    }
    if (items.size() == 3)
        f.rowNumbers = decodeRowNumbers(items.at(2), f.rows.size());
    return f;
}

Frame decodeFrame(const QByteArray &body)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(body, &error);
    // A parse error anywhere, or a top-level value other than an array, is garbage.
    if (error.error != QCborError::NoError || !value.isArray())
        throw BadStream();
    const QCborArray items = value.toArray();
    if (items.isEmpty())
        throw BadStream();
    // A first item that is not an integer throws inside integer().
    switch (integer(items.at(0))) {
    case TableTag:
        return decodeTable(items);
    case RowsTag:
        return decodeRows(items);
    case EndTag: {
        if (items.size() != 1)
            throw BadStream();
        // A default Frame already has kind End, so no field needs setting.
        return Frame{};
    }
    case ErrorTag: {
        if (items.size() != 2)
            throw BadStream();
        Frame f;
        f.kind = Frame::Error;
        f.errorNumber = int(integer(items.at(1)));
        return f;
    }
    default:
        throw BadStream();
    }
}

} // namespace

QByteArray tableFrame(const TableInfo &table)
{
    // The columns travel as a CBOR array of strings, which decodeTable reads back in order.
    return frame({TableTag, table.name, table.system, QCborArray::fromStringList(table.columns), table.rows});
}

QByteArray rowsFrame(const QList<QVariantList> &rows, const QList<qint64> &rowNumbers)
{
    QCborArray list;
    for (const QVariantList &row : rows) {
        QCborArray cells;
        for (const QVariant &value : row)
            cells.append(encodeValue(value));
        list.append(cells);
    }
    // With no row numbers the frame has two items, which decodeRows tells apart from the
    // three-item form by size.
    if (rowNumbers.isEmpty())
        return frame({RowsTag, list});
    QCborArray numbers;
    for (const qint64 number : rowNumbers)
        numbers.append(number);
    return frame({RowsTag, list, numbers});
}

QByteArray endFrame()
{
    return frame({EndTag});
}

QByteArray errorFrame(int number)
{
    return frame({ErrorTag, number});
}

std::optional<Frame> FrameReader::take()
{
    if (m_buffer.size() < 4)
        return std::nullopt;
    // The prefix is checked before the body arrives, so a bad length fails at once instead of
    // waiting for gigabytes that never come.
    const quint32 length = qFromLittleEndian<quint32>(m_buffer.constData());
    // A zero length cannot hold a CBOR array, and a length over MaxFrameBytes is refused before
    // its body is buffered.
    if (length == 0 || length > quint32(MaxFrameBytes))
        throw BadStream();
    if (m_buffer.size() < 4 + qsizetype(length))
        return std::nullopt;
    const QByteArray body = m_buffer.mid(4, length);
    // The frame leaves the buffer before decoding, so a later call starts at the next prefix even
    // if this decode throws.
    m_buffer.remove(0, 4 + length);
    return decodeFrame(body);
}

} // namespace ImportReader
