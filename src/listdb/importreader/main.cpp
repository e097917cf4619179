// plenvox-importreader: reads one Access, Excel or Paradox file through its C
// library and writes what it finds to standard output as the import reader's
// stream (readerprotocol.h). The list engine runs it for every file it
// imports from, with a memory limit and a time limit, so that a damaged file
// that crashes, hangs or exhausts the library ends this process alone.
//
//   plenvox-importreader catalog access|excel|paradox <file>
//   plenvox-importreader rows access|excel|paradox <file> <table>

#include "platform/db/jeterrors.h"
#include "tablereader.h"

#include <QFile>

#include <cstdio>
#include <new>

namespace {

// Rows go out in batches: one frame per row would cost more in framing than
// the rows themselves.
constexpr int kRowsPerFrame = 500;

class Output
{
  public:
    Output() { m_file.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered); }
    void write(const QByteArray &frame) { m_file.write(frame); }

  private:
    QFile m_file;
};

std::unique_ptr<TableReader> openFile(const QString &kind, const QString &path)
{
    if (kind == QLatin1String("access"))
        return openAccessFile(path);
    if (kind == QLatin1String("excel"))
        return openExcelFile(path);
    if (kind == QLatin1String("paradox"))
        return openParadoxFile(path);
    return nullptr;
}

void writeRows(TableReader &reader, const QString &table, Output &out)
{
    QList<QVariantList> batch;
    QList<qint64> numbers;
    reader.rows(table, [&](const QVariantList &row, qint64 number) {
        batch.append(row);
        if (number > 0)
            numbers.append(number);
        if (batch.size() == kRowsPerFrame) {
            out.write(ImportReader::rowsFrame(batch, numbers));
            batch.clear();
            numbers.clear();
        }
    });
    if (!batch.isEmpty())
        out.write(ImportReader::rowsFrame(batch, numbers));
}

} // namespace

int main(int argc, char **argv)
{
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool rows = mode == QLatin1String("rows");
    if ((mode != QLatin1String("catalog") && !rows) || argc != (rows ? 5 : 4)) {
        std::fputs("usage: plenvox-importreader catalog|rows access|excel|paradox <file> [<table>]\n", stderr);
        return 2;
    }
    Output out;
    try {
        auto reader = openFile(QString::fromLocal8Bit(argv[2]), QFile::decodeName(argv[3]));
        if (!reader) {
            std::fputs("plenvox-importreader: unknown kind of file\n", stderr);
            return 2;
        }
        if (rows) {
            writeRows(*reader, QString::fromUtf8(argv[4]), out);
        } else {
            for (const ImportReader::TableInfo &table : reader->catalog())
                out.write(ImportReader::tableFrame(table));
        }
        out.write(ImportReader::endFrame());
    } catch (const ReaderFailure &failure) {
        out.write(ImportReader::errorFrame(failure.number));
    } catch (const std::bad_alloc &) {
        // The file needs more than the memory limit (what it had is freed by now).
        out.write(ImportReader::errorFrame(JetErr::ResourcesExceeded));
    }
    return 0;
}
