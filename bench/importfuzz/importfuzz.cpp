// fuzz_import <source type> <file> [count] [first seed]
//
// Damages copies of an import file (support/filemutation.h), opens each one
// through openImportSource and walks every table, as the import wizard does.
// Every copy must end in rows or a clean error: a crash or a hang of this
// process is the failure looked for. Prints how the copies ended, the
// slowest one, and the seeds that gave each error, so that a case can become
// a test.

#include "listdb/sourcedriver.h"
#include "platform/vberror.h"
#include "support/filemutation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Reads the whole source; the number of values seen.
qint64 walk(const SourceDatabase &db)
{
    qint64 values = 0;
    for (const SourceTable &table : db.tables()) {
        const int columns = int(db.columns(table.name).size());
        db.rowCount(table.name);
        for (auto cursor = db.open(table.name); cursor->next();) {
            for (int c = 0; c < columns; ++c)
                values += cursor->value(c).isValid();
        }
    }
    return values;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: fuzz_import <source type> <file> [count] [first seed]\n");
        return 2;
    }
    const int type = args.at(1).toInt();
    QFile original(args.at(2));
    if (!original.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(2)));
        return 2;
    }
    const QByteArray bytes = original.readAll();
    const int count = args.size() > 3 ? args.at(3).toInt() : 2000;
    const std::uint32_t first = args.size() > 4 ? args.at(4).toUInt() : 1;

    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("damaged.") + QFileInfo(args.at(2)).suffix());
    QMap<QString, QList<std::uint32_t>> outcomes;
    qint64 slowestMs = -1;
    std::uint32_t slowestSeed = 0;
    for (std::uint32_t seed = first; seed < first + std::uint32_t(count); ++seed) {
        QFile out(copy);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 2;
        out.write(mutateFile(bytes, seed));
        out.close();
        QElapsedTimer timer;
        timer.start();
        QString outcome;
        try {
            walk(*openImportSource(type, copy));
            outcome = QStringLiteral("read");
        } catch (const VbError &e) {
            outcome = QStringLiteral("error %1").arg(e.number());
        }
        outcomes[outcome].append(seed);
        if (timer.elapsed() > slowestMs) {
            slowestMs = timer.elapsed();
            slowestSeed = seed;
        }
    }
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        QStringList seeds;
        for (int i = 0; i < it.value().size() && i < 12; ++i)
            seeds << QString::number(it.value().at(i));
        std::printf("%-10s %6lld   seeds %s%s\n", qPrintable(it.key()), qlonglong(it.value().size()),
                    qPrintable(seeds.join(QLatin1Char(' '))), it.value().size() > 12 ? " ..." : "");
    }
    std::printf("slowest    %lld ms (seed %u)\n", slowestMs, slowestSeed);
    return 0;
}
