#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The import reader's stream: what plenvox-importreader writes on its standard
// output and the list engine reads. Each frame is a 4-byte little-endian
// length and one CBOR array whose first item says what the frame holds. The
// reader runs foreign libraries on files from outside, so the list engine
// takes nothing on trust: a frame that is not exactly one of these is
// garbage.
namespace ImportReader {

// A frame longer than this is garbage; row batches stay far below it.
inline constexpr qsizetype MaxFrameBytes = 16 * 1024 * 1024;

struct TableInfo
{
    QString name;
    bool system = false;
    QStringList columns;
    qint64 rows = 0;
};

struct Frame
{
    enum Kind { Table, Rows, End, Error };
    Kind kind = End;
    TableInfo table;          // Table
    QList<QVariantList> rows; // Rows: values are Null, text, whole or fractional numbers, Booleans, dates and times
    // Rows: each row's number where the file numbers its rows (a sheet's
    // row, counted from 1 with its names' row and blank rows); else empty.
    QList<qint64> rowNumbers;
    int errorNumber = 0; // Error: the Jet error number the reader raised
};

QByteArray tableFrame(const TableInfo &table);
QByteArray rowsFrame(const QList<QVariantList> &rows, const QList<qint64> &rowNumbers = {});
QByteArray endFrame();
QByteArray errorFrame(int number);

// Thrown for bytes that are not a well-formed frame.
struct BadStream
{
};

// Cuts the bytes read so far into frames.
class FrameReader
{
  public:
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next whole frame, or nothing while it is still incomplete; throws
    // BadStream for garbage.
    std::optional<Frame> take();

  private:
    QByteArray m_buffer;
};

} // namespace ImportReader
