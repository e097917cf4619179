#include "textworkbook.h"

#include "listdb/importreader/compoundfile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr int MaxRecordData = 8224;

template <typename T> void put(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian<T>(value, bytes);
    out.append(bytes, sizeof(T));
}

void record(QByteArray &out, quint16 type, const QByteArray &data)
{
    put<quint16>(out, type);
    put<quint16>(out, quint16(data.size()));
    out.append(data);
}

QByteArray bof(quint16 kind)
{
    QByteArray data;
    for (const quint16 v : {quint16(0x0600), kind, quint16(0x0DBB), quint16(0x07CC)})
        put(data, v);
    put<quint32>(data, 0);
    put<quint32>(data, 6);
    return data;
}

bool isWide(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

void putCharacters(QByteArray &out, QStringView text, bool wide)
{
    if (wide)
        out.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    else
        out.append(text.toLatin1());
}

// The SST record and its CONTINUE records.
QByteArray sharedStringTable(const QStringList &strings)
{
    QList<QByteArray> records{QByteArray()};
    put<quint32>(records.last(), quint32(strings.size()));
    put<quint32>(records.last(), quint32(strings.size()));
    for (const QString &text : strings) {
        const bool wide = isWide(text);
        const int width = wide ? 2 : 1;
        if (records.last().size() + 3 + width > MaxRecordData)
            records.append(QByteArray()); // the header stays with a first character
        put<quint16>(records.last(), quint16(text.size()));
        records.last().append(char(wide ? 1 : 0));
        for (qsizetype done = 0; done < text.size();) {
            qsizetype room = (MaxRecordData - records.last().size()) / width;
            if (room == 0) {
                records.append(QByteArray(1, char(wide ? 1 : 0)));
                room = (MaxRecordData - 1) / width;
            }
            const qsizetype take = qMin(room, text.size() - done);
            putCharacters(records.last(), QStringView(text).mid(done, take), wide);
            done += take;
        }
    }
    QByteArray out;
    for (qsizetype i = 0; i < records.size(); ++i)
        record(out, i == 0 ? 0x00FC : 0x003C, records.at(i));
    return out;
}

} // namespace

void writeTextWorkbook(const QString &path, const QString &sheet, int rows, int columns,
                       const std::function<QString(int row, int column)> &text)
{
    QStringList strings;
    QByteArray cells;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QByteArray data;
            put<quint16>(data, quint16(r));
            put<quint16>(data, quint16(c));
            put<quint16>(data, 15);
            put<quint32>(data, quint32(strings.size()));
            record(cells, 0x00FD, data);
            strings << text(r, c);
        }
    }

    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    record(globals, 0x0042, QByteArray("\xB0\x04", 2)); // UTF-16
    QByteArray font;
    for (const quint16 v : {quint16(200), quint16(0), quint16(0x7FFF), quint16(400), quint16(0)})
        put(font, v);
    font.append(4, '\0');
    font.append("\x05\x00"
                "Arial",
                7);
    for (int i = 0; i < 5; ++i)
        record(globals, 0x0031, font);
    for (int i = 0; i < 16; ++i) {
        QByteArray xf;
        put<quint16>(xf, 0);
        put<quint16>(xf, 0);
        put<quint16>(xf, i < 15 ? 0xFFF5 : 0x0001); // style records, then one cell record
        xf.append("\x20\x00\x00\x00", 4);
        put<quint32>(xf, 0);
        put<quint32>(xf, 0);
        put<quint16>(xf, 0x20C0);
        record(globals, 0x00E0, xf);
    }
    const qsizetype sheetPointer = globals.size() + 4;
    QByteArray boundSheet(6, '\0');
    boundSheet.append(char(sheet.size()));
    boundSheet.append('\0');
    boundSheet.append(sheet.toLatin1());
    record(globals, 0x0085, boundSheet);
    globals.append(sharedStringTable(strings));
    record(globals, 0x000A, {});
    qToLittleEndian<quint32>(quint32(globals.size()), globals.data() + sheetPointer);

    QByteArray dimensions;
    put<quint32>(dimensions, 0);
    put<quint32>(dimensions, quint32(rows));
    put<quint16>(dimensions, 0);
    put<quint16>(dimensions, quint16(columns));
    put<quint16>(dimensions, 0);
    QByteArray stream = globals;
    record(stream, 0x0809, bof(0x0010));
    record(stream, 0x0200, dimensions);
    stream.append(cells);
    record(stream, 0x000A, {});

    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        CompoundFile::write(file, QStringLiteral("Workbook"), stream);
}
