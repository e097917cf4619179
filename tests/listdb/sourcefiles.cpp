#include "sourcefiles.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

namespace {

QByteArray le(quint32 v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

QByteArray be(quint32 v, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

} // namespace

void writeDbf(const QString &path, const QList<DbfColumn> &columns, const QList<QList<QByteArray>> &records, bool fox,
              quint8 codePage, const QList<int> &deleted)
{
    bool hasMemo = false;
    int recordLength = 1;
    for (const DbfColumn &c : columns) {
        hasMemo = hasMemo || c.type == 'M';
        recordLength += c.length;
    }
    const int headerLength = 32 + 32 * int(columns.size()) + 1;
    QByteArray header(32, '\0');
    header[0] = char(fox ? 0xF5 : (hasMemo ? 0x83 : 0x03));
    header[1] = 99;
    header[2] = 1;
    header[3] = 1;
    header.replace(4, 4, le(quint32(records.size()), 4));
    header.replace(8, 2, le(headerLength, 2));
    header.replace(10, 2, le(recordLength, 2));
    header[29] = char(codePage);
    for (const DbfColumn &c : columns) {
        QByteArray field(32, '\0');
        field.replace(0, c.name.size(), c.name);
        field[11] = c.type;
        field[16] = char(c.length);
        field[17] = char(c.decimals);
        header += field;
    }
    header += '\x0D';

    const int blockSize = fox ? 64 : 512;
    QByteArray memo(fox ? 512 : 512, '\0');
    QByteArray data;
    for (int r = 0; r < records.size(); ++r) {
        data += deleted.contains(r) ? '*' : ' ';
        for (int i = 0; i < columns.size(); ++i) {
            const DbfColumn &c = columns.at(i);
            QByteArray value = records.at(r).value(i);
            if (c.type == 'M') {
                if (value.isEmpty()) {
                    value = QByteArray(c.length, ' ');
                } else {
                    const int block = int(memo.size() / blockSize);
                    QByteArray entry = fox ? QByteArray(be(1, 4) + be(quint32(value.size()), 4) + value)
                                           : QByteArray(value + "\x1A\x1A");
                    entry.append(QByteArray((blockSize - entry.size() % blockSize) % blockSize, '\0'));
                    memo += entry;
                    value = QByteArray::number(block).rightJustified(c.length, ' ');
                }
            }
            const bool rightAlign = c.type == 'N' || c.type == 'F';
            data += rightAlign ? value.rightJustified(c.length, ' ', true) : value.leftJustified(c.length, ' ', true);
        }
    }
    writeFile(path, header + data + '\x1A');
    if (hasMemo) {
        const int blocks = int(memo.size() / blockSize);
        if (fox) {
            memo.replace(0, 4, be(quint32(blocks), 4));
            memo.replace(6, 2, be(quint32(blockSize), 2));
        } else {
            memo.replace(0, 4, le(quint32(blocks), 4));
            memo[16] = 0x03;
        }
        QString memoPath = path;
        memoPath.chop(3);
        writeFile(memoPath + (fox ? "fpt" : "dbt"), memo);
    }
}
