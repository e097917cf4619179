// A CSV file of a few hundred MB (300 unless a number of MB is given)
// imported as the import wizard runs it: opening the source, counting its
// rows, reading the first value and copying the rows into a new list. Prints
// each step's time and the most memory the process held above what it held
// before (the file is read in pieces: far less than its size), then how long
// Interrupt takes to stop an import early and late in the file, and what
// counting and importing cost when a quote on line 3 is never closed, when
// one line of one field is the whole file, and when a field is one
// character past the most a field keeps.
#include "benchhome.h"
#include "common/programfolders.h"
#include "peakmemory.h"
#include "listdb/importengine.h"
#include "listdb/importtypes.h"
#include "platform/db/database.h"
#include "platform/vberror.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// Starts the high-water mark again from the memory held now.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Writes `head`, then rows of `row` (four numbered places) until the file
// holds `bytes`.
void writeRows(const QString &path, qint64 bytes, const QByteArray &head, const QString &row)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(head);
    QByteArray chunk;
    for (qint64 n = 0; file.size() + chunk.size() < bytes; ++n) {
        chunk += row.arg(n, 9, 10, QLatin1Char('0')).arg(n % 977).arg(n % 1931).arg(n % 50).toUtf8();
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
}

void makeCsv(const QString &path, qint64 bytes)
{
    writeRows(path, bytes, "Email,First,Last,City\r\n",
              QStringLiteral("person%1@example.com,J\u00fcrgen%2,\"Last, %3\",Z\u00f6e City%4\r\n"));
}

// Rows without quotes but for one on line 3 that nothing closes.
void makeOpenCsv(const QString &path, qint64 bytes)
{
    writeRows(path, bytes,
              "Email,First,Last,City\r\na1@example.com,Ann,Doe,Rome\r\na2@example.com,\"Unclosed,Smith,Boston\r\n",
              QStringLiteral("person%1@example.com,First%2,Last%3,City%4\r\n"));
}

// A names' line, then one row whose second field runs to `bytes`.
void makeLongLine(const QString &path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("Email,Note\r\na@example.com,");
    const QByteArray chunk(1 << 20, 'x');
    while (file.size() + chunk.size() < bytes)
        file.write(chunk);
    file.write(QByteArray(bytes - file.size(), 'x'));
    file.write("\r\n");
}

struct Step
{
    qint64 ms = 0;
    qint64 peakAboveKb = 0;
};

// Runs one step and tells its time and the most memory it held above the
// memory held before it.
template <typename Work> Step measure(qint64 baseKb, Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return {timer.elapsed(), peakKb() - baseKb};
}

void report(const char *name, const Step &step, qint64 fileKb)
{
    std::printf("%-34s %7lld ms   peak memory above the start %7lld KB (%.1f %% of the file)\n", name,
                static_cast<long long>(step.ms), static_cast<long long>(step.peakAboveKb),
                fileKb > 0 ? 100.0 * double(step.peakAboveKb) / double(fileKb) : 0.0);
}

ImportRun importRun()
{
    ImportRun run;
    run.fields = {QStringLiteral("Email"), QStringLiteral("First"), QStringLiteral("Last"), {}};
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    SetupFolders();
    const qint64 megabytes = argc > 1 ? QByteArray(argv[1]).toLongLong() : 300;
    const QString folder = home.filePath(QStringLiteral("source"));
    QDir().mkpath(folder);
    const QString csv = folder + QStringLiteral("/people.csv");
    std::printf("Writing a CSV file of %lld MB...\n", static_cast<long long>(megabytes));
    makeCsv(csv, megabytes << 20);
    const qint64 fileKb = QFileInfo(csv).size() / 1024;
    const QString table = QStringLiteral("people#csv");
    const QString fields = QStringLiteral("Email,First,Last,City,");

    resetPeak();
    const qint64 baseKb = peakKb();
    std::unique_ptr<SourceDatabase> source;
    report("open the source (step 2)", measure(baseKb, [&] {
               QString file = QStringLiteral("people.csv");
               ListMessages messages;
               source = ListEngine::openSource(DBTEXTFILE, file, folder, messages);
           }),
           fileKb);
    if (!source) {
        std::printf("the source did not open\n");
        return 1;
    }
    qint32 rows = 0;
    report("count its rows (step 3)", measure(baseKb, [&] {
               rows = GetSourceRecordCount(source->name(), table, QString(), QString::number(DBTEXTFILE));
           }),
           fileKb);
    report("read a first value (step 3)", measure(baseKb, [&] {
               source->firstValue(table, QStringLiteral("Email"));
           }),
           fileKb);
    ImportRun run = importRun();
    ImportOutcome outcome;
    report("import every row (step 6)", measure(baseKb, [&] {
               outcome = ListEngine::importTable(table, fields, source, run);
           }),
           fileKb);
    std::printf("rows: %d in the file, %s\n", rows,
                outcome.list ? qPrintable(QStringLiteral("%1 in the list").arg(outcome.list->scalar(
                                   QStringLiteral("SELECT count(*) FROM AddressList")).toLongLong()))
                             : "no list");
    if (outcome.list) {
        const QString path = outcome.list->path();
        outcome.list->close();
        Database::removeFile(path);
    }

    // Interrupt an import after a quarter of the rows and after nearly all:
    // the time it takes to return should not grow with the rows copied.
    for (const qint64 after : {qint64(rows) / 4, qint64(rows) - 1000}) {
        QString file = QStringLiteral("people.csv");
        ListMessages messages;
        source = ListEngine::openSource(DBTEXTFILE, file, folder, messages);
        ImportRun interrupted = importRun();
        QElapsedTimer sinceInterrupt;
        interrupted.rowCopied = [&](qint64 copied) {
            if (copied == after)
                sinceInterrupt.start();
        };
        interrupted.cancelled = [&] { return sinceInterrupt.isValid(); };
        ImportOutcome stopped = ListEngine::importTable(table, fields, source, interrupted);
        std::printf("Interrupt after %lld rows: the import returned %lld ms later (target under 500)\n",
                    static_cast<long long>(after),
                    static_cast<long long>(sinceInterrupt.isValid() ? sinceInterrupt.elapsed() : -1));
        if (stopped.list) {
            const QString path = stopped.list->path();
            stopped.list->close();
            Database::removeFile(path);
        }
    }

    // The same file with a quote on line 3 that nothing closes.
    const QString openFolder = home.filePath(QStringLiteral("open"));
    QDir().mkpath(openFolder);
    QFile::remove(csv);
    makeOpenCsv(openFolder + QStringLiteral("/people.csv"), megabytes << 20);
    resetPeak();
    const qint64 openBaseKb = peakKb();
    QString file = QStringLiteral("people.csv");
    ListMessages messages;
    source = ListEngine::openSource(DBTEXTFILE, file, openFolder, messages);
    QString told;
    report("count, a quote open from line 3", measure(openBaseKb, [&] {
               try {
                   told = QString::number(source->rowCount(table));
               } catch (const VbError &e) {
                   told = e.description();
               }
           }),
           fileKb);
    std::printf("  the count: %s\n", qPrintable(told));
    ImportRun openRun = importRun();
    report("import, a quote open from line 3", measure(openBaseKb, [&] {
               try {
                   ImportOutcome opened = ListEngine::importTable(table, fields, source, openRun);
                   told = opened.list ? QStringLiteral("a list of %1 rows")
                                            .arg(opened.list->scalar(QStringLiteral("SELECT count(*) FROM AddressList"))
                                                     .toLongLong())
                                      : QStringLiteral("no list");
               } catch (const VbError &e) {
                   told = e.description();
               }
           }),
           fileKb);
    std::printf("  the import: %s\n", qPrintable(told));
    QFile::remove(openFolder + QStringLiteral("/people.csv"));

    // One line of one field, of the file's size; then a field one character
    // past the most a field keeps.
    const QString longFolder = home.filePath(QStringLiteral("long"));
    QDir().mkpath(longFolder);
    const QString longCsv = longFolder + QStringLiteral("/people.csv");
    const QString longFields = QStringLiteral("Email,Note,");
    const struct
    {
        const char *count;
        const char *import;
        qint64 bytes;
    } longLines[] = {
        {"count, one line of one field", "import, one line of one field", megabytes << 20},
        // The names' line and the address take 26 bytes.
        {"count, a field of 16 Mi + 1", "import, a field of 16 Mi + 1", 26 + (qint64(1) << 24) + 1},
    };
    for (const auto &line : longLines) {
        makeLongLine(longCsv, line.bytes);
        const qint64 longKb = QFileInfo(longCsv).size() / 1024;
        source = ListEngine::openSource(DBTEXTFILE, file, longFolder, messages);
        resetPeak();
        const qint64 longBaseKb = peakKb();
        report(line.count, measure(longBaseKb, [&] { told = QString::number(source->rowCount(table)); }), longKb);
        std::printf("  the count: %s\n", qPrintable(told));
        ImportRun longRun = importRun();
        longRun.fields = {QStringLiteral("Email"), {}, {}, {}};
        report(line.import,
               measure(longBaseKb,
                       [&] {
                           ImportOutcome imported = ListEngine::importTable(table, longFields, source, longRun);
                           told = imported.list ? QStringLiteral("longest Note kept: %1 characters; ")
                                                      .arg(imported.list
                                                               ->scalar(QStringLiteral(
                                                                   "SELECT max(length(\"Note\")) FROM AddressList"))
                                                               .toLongLong())
                                                : QStringLiteral("no list; ");
                           for (const ListMessage &message : imported.messages)
                               told += message.text.section(QStringLiteral(": "), 1) + QLatin1Char(' ');
                       }),
               longKb);
        std::printf("  the import: %s\n", qPrintable(told));
    }
    return 0;
}
