// A text file whose first line names 2,000,000 columns (16 MB, addresses
// pasted on one line come so), its columns read as the import wizard reads
// them. Prints the time, the most memory the process held above what it held
// before, against the line's size, and how the count the wizard shows moved:
// how long it stood still at its last value.
#include "benchhome.h"
#include "common/programfolders.h"
#include "peakmemory.h"
#include "listdb/importengine.h"
#include "listdb/importtypes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Names of seven digits, each with its comma 8 bytes, then one row.
void writeWideLine(const QString &path, qint64 names)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk;
    for (qint64 n = 0; n < names; ++n) {
        chunk += QByteArray::number(n).rightJustified(7, '0');
        chunk += n + 1 < names ? ',' : '\n';
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    chunk += "a@example.com\n";
    file.write(chunk);
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    SetupFolders();
    const qint64 names = argc > 1 ? QByteArray(argv[1]).toLongLong() : 2000000;
    const QString folder = home.filePath(QStringLiteral("source"));
    QDir().mkpath(folder);
    writeWideLine(folder + QStringLiteral("/wide.csv"), names);
    const qint64 lineKb = names * 8 / 1024;

    const qint64 baseKb = peakKb();
    QElapsedTimer timer;
    timer.start();
    QString file = QStringLiteral("wide.csv");
    ListMessages messages;
    std::unique_ptr<SourceDatabase> source = ListEngine::openSource(DBTEXTFILE, file, folder, messages);
    qint64 last = -1;
    qint64 lastChangedMs = 0;
    qint64 stillMs = 0;  // the longest time the count stood at one value
    qint64 stillAt = -1; // that value
    qint64 told = 0;
    const qsizetype columns = source
                                  ->columns(QStringLiteral("wide#csv"),
                                            [&](qint64 reached) {
                                                ++told;
                                                if (reached != last) {
                                                    if (timer.elapsed() - lastChangedMs > stillMs) {
                                                        stillMs = timer.elapsed() - lastChangedMs;
                                                        stillAt = last;
                                                    }
                                                    last = reached;
                                                    lastChangedMs = timer.elapsed();
                                                }
                                                return true;
                                            })
                                  .size();
    const qint64 ms = timer.elapsed();
    if (ms - lastChangedMs > stillMs) {
        stillMs = ms - lastChangedMs;
        stillAt = last;
    }
    const qint64 peakAboveKb = peakKb() - baseKb;
    std::printf("%lld names read in %lld ms; the count was told %lld times, stood still at most %lld ms "
                "(at %lld), last at %lld\n",
                static_cast<long long>(columns), static_cast<long long>(ms), static_cast<long long>(told),
                static_cast<long long>(stillMs), static_cast<long long>(stillAt), static_cast<long long>(last));
    std::printf("peak memory above the start %lld KB, %.1f times the line's %lld KB\n",
                static_cast<long long>(peakAboveKb), double(peakAboveKb) / double(lineKb),
                static_cast<long long>(lineKb));
    return 0;
}
