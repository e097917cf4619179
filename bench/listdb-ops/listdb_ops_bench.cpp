// Speed of the list operations against the same work in the sqlite3 shell:
// merge, clean, find duplicates, filter, CSV import and export on generated
// lists of 100,000 rows. Prints both times and their ratio.
#include "benchhome.h"
#include "benchtimer.h"
#include "common/programfolders.h"
#include "listdb/importengine.h"
#include "listdb/listoperations.h"
#include "listdb/importtypes.h"
#include "platform/db/criteria.h"
#include "platform/db/database.h"
#include "platform/db/tabledef.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

// pxlib's header declares its C functions without a linkage block.
extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <limits>
#include <tuple>

namespace {

constexpr int Rows = 100000;

const QStringList Columns{"EAddress", "FirstName", "LastName", "Keyword1", "Keyword2", "Date", "Sent", "Title", "City"};

QString columnsSql(bool keyed)
{
    QStringList parts;
    for (const QString &c : Columns)
        parts << QStringLiteral("\"%1\" TEXT(255) COLLATE NOCASE").arg(c) +
                     (c == QLatin1String("EAddress") ? QStringLiteral(" NOT NULL") : QString());
    if (keyed)
        parts << QStringLiteral("CONSTRAINT MyPrKey PRIMARY KEY (EAddress)");
    return parts.join(QLatin1String(", "));
}

QString quotedColumns(const QString &prefix = {})
{
    QStringList q;
    for (const QString &c : Columns)
        q << prefix + QLatin1Char('"') + c + QLatin1Char('"');
    return q.join(QLatin1String(", "));
}

// A list of `rows` people numbered from `from`, in shuffled address order.
void makeList(const QString &path, int from, int rows)
{
    Database db = Database::create(path);
    db.execute(QStringLiteral("CREATE TABLE AddressList (") + columnsSql(true) + QLatin1Char(')'));
    Transaction t(db);
    for (int i = 0; i < rows; ++i) {
        const int n = from + (i * 7919) % rows;
        db.execute(QStringLiteral("INSERT INTO AddressList VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"),
                   {QStringLiteral("person%1@example.com").arg(n, 6, 10, QLatin1Char('0')),
                    QStringLiteral("First%1").arg(n % 977), QStringLiteral("Last%1").arg(n % 1931), QString(),
                    QStringLiteral("k%1").arg(n % 5), QStringLiteral("1/%1/99").arg(n % 28 + 1), QString(),
                    QStringLiteral("Title %1").arg(n % 7), QStringLiteral("City%1").arg(n % 50)});
    }
    t.commit();
    db.close();
}

// Names with letters beyond ASCII in all but one in 125: Latin with accents and
// pairs, Greek, Cyrillic, Turkish, Vietnamese, Thai and Han syllables, three
// to a name, some stored with their accents apart.
QString foreignName(int n)
{
    static const QStringList syllables =
        QString::fromUtf8("José Zoë Łu ká Ægi Åsa Jür gen Ñu ño Çe lik Đor đe Şük rü İl kay Øy vind Αν να Ди ма "
                          "Nguy ễn Ngô สม ชาย 李 佐藤 Mu\u0308l ler Björk Šime Če émi le Franç ois")
            .split(u' ');
    const qsizetype k = syllables.size();
    return syllables.at(n % k) + syllables.at(n / k % k) + syllables.at(n / (k * k) % k);
}

// A list of `rows` people with such names, in their LastName.
void makeForeignList(const QString &path, int rows)
{
    Database db = Database::create(path);
    db.execute(QStringLiteral("CREATE TABLE AddressList (") + columnsSql(true) + QLatin1Char(')'));
    Transaction t(db);
    for (int n = 0; n < rows; ++n)
        db.execute(
            QStringLiteral("INSERT INTO AddressList (EAddress, LastName) VALUES (?1, ?2)"),
            {QStringLiteral("person%1@example.com").arg(n, 6, 10, QLatin1Char('0')),
             foreignName(n).normalized(n % 3 == 0 ? QString::NormalizationForm_D : QString::NormalizationForm_C)});
    t.commit();
    db.close();
}

void makeCsv(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("Email,First,Last,City\r\n");
    for (int n = 0; n < Rows; ++n)
        file.write(QStringLiteral("person%1@example.com,First%2,\"Last, %3\",City%4\r\n")
                       .arg(n, 6, 10, QLatin1Char('0'))
                       .arg(n % 977)
                       .arg(n % 1931)
                       .arg(n % 50)
                       .toUtf8());
}

// The same people as a Paradox table, which the import reads through the
// import reader process.
void makeParadox(const QString &path)
{
    pxdoc_t *px = PX_new();
    // pxlib owns the field list from here on and frees it with the document.
    auto *fields = static_cast<pxfield_t *>(malloc(4 * sizeof(pxfield_t)));
    fields[0] = {strdup("Email"), pxfAlpha, 40, 0};
    fields[1] = {strdup("First"), pxfAlpha, 20, 0};
    fields[2] = {strdup("Last"), pxfAlpha, 20, 0};
    fields[3] = {strdup("City"), pxfAlpha, 20, 0};
    PX_create_file(px, fields, 4, QFile::encodeName(path).constData(), pxfFileTypNonIndexDB);
    QByteArray record(PX_get_recordsize(px), '\0');
    for (int n = 0; n < Rows; ++n) {
        record.fill('\0');
        const QByteArray values[] = {QStringLiteral("person%1@example.com").arg(n, 6, 10, QLatin1Char('0')).toLatin1(),
                                     QStringLiteral("First%1").arg(n % 977).toLatin1(),
                                     QStringLiteral("Last, %1").arg(n % 1931).toLatin1(),
                                     QStringLiteral("City%1").arg(n % 50).toLatin1()};
        int offset = 0;
        for (int f = 0; f < 4; ++f) {
            PX_put_data_alpha(px, record.data() + offset, fields[f].px_flen, const_cast<char *>(values[f].constData()));
            offset += fields[f].px_flen;
        }
        PX_put_record(px, record.data());
    }
    PX_close(px);
    PX_delete(px);
}

qint64 shellOnce(const QString &database, const QString &script)
{
    QElapsedTimer timer;
    timer.start();
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {database});
    sqlite.write(script.toUtf8());
    sqlite.closeWriteChannel();
    sqlite.waitForFinished(-1);
    const qint64 ms = timer.elapsed();
    if (sqlite.exitCode() != 0)
        std::fprintf(stderr, "sqlite3: %s\n", sqlite.readAllStandardError().constData());
    return ms;
}

// The shell's script run on a fresh database each time (from `database`).
qint64 shell(const std::function<QString()> &database, const QString &script)
{
    return timed([&] { shellOnce(database(), script); });
}

void report(const char *name, qint64 ours, qint64 sqlite)
{
    std::printf("%-42s %7lld ms   sqlite3 shell %7lld ms   ratio %.2f\n", name, static_cast<long long>(ours),
                static_cast<long long>(sqlite), sqlite > 0 ? double(ours) / double(sqlite) : 0.0);
}

// The result list's table as the shell makes it, with the lists attached.
QString shellResult(const QString &a, const QString &b, bool keyed)
{
    return QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;\nATTACH '%1' AS a; ATTACH '%2' AS b;\n"
                          "CREATE TABLE AddressList (%3);\n")
        .arg(a, b, columnsSql(keyed));
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    SetupFolders();
    const QString lists = ListFolder();
    const QString a = lists + "a.mdb", b = lists + "b.mdb", half = lists + "half.mdb";
    std::printf("Making lists of %d rows...\n", Rows);
    makeList(a, 0, Rows);
    makeList(b, Rows / 2, Rows); // half of b's addresses are in a
    makeList(half, Rows / 2, Rows / 2);
    const QString csv = home.filePath("people.csv");
    makeCsv(csv);
    int shellRun = 0;
    auto shellDb = [&] { return home.filePath(QStringLiteral("shell%1.db").arg(shellRun++)); };

    QString result;
    qint64 ours = timed([&] { result = ListEngine::mergeLists(a, b).code; });
    qint64 theirs =
        shell(shellDb, shellResult(a, b, true) + "BEGIN;\nINSERT OR IGNORE INTO AddressList (" + quotedColumns() +
                           ") SELECT " + quotedColumns() + " FROM a.AddressList;\nINSERT OR IGNORE INTO AddressList (" +
                           quotedColumns() + ") SELECT " + quotedColumns() + " FROM b.AddressList;\nCOMMIT;\n");
    report("merge 2 x 100,000 rows", ours, theirs);

    // The second list with a column of its own, which the first list's rows
    // of the addresses both hold take from it.
    const QString withSource = lists + "source.mdb";
    Database::copyFile(b, withSource);
    {
        Database db = Database::open(withSource);
        db.execute(QStringLiteral("ALTER TABLE AddressList ADD COLUMN \"Source\" TEXT(255) COLLATE NOCASE"));
        db.execute(QStringLiteral("UPDATE AddressList SET \"Source\" = 'Source' || (rowid % 9)"));
    }
    ours = timed([&] { result = ListEngine::mergeLists(a, withSource).code; });
    theirs = shell(shellDb, shellResult(a, withSource, true) +
                                "ALTER TABLE AddressList ADD COLUMN Source TEXT;\nBEGIN;\n"
                                "INSERT OR IGNORE INTO AddressList (" +
                                quotedColumns() + ", Source) SELECT " + quotedColumns("x.") +
                                ", o.Source FROM a.AddressList AS x LEFT JOIN b.AddressList AS o ON o.EAddress = "
                                "x.EAddress;\nINSERT OR IGNORE INTO AddressList (" +
                                quotedColumns() + ", Source) SELECT " + quotedColumns() +
                                ", Source FROM b.AddressList;\nCOMMIT;\n");
    report("merge, a column only the second list has", ours, theirs);

    ours = timed([&] { result = ListEngine::cleanList(a, half).code; });
    theirs = shell(shellDb, shellResult(a, half, false) + "INSERT INTO AddressList (" + quotedColumns() + ") SELECT " +
                                quotedColumns("x.") +
                                " FROM a.AddressList AS x WHERE NOT EXISTS (SELECT 1 FROM b.AddressList AS o WHERE "
                                "o.EAddress = x.EAddress) ORDER BY x.EAddress;\n");
    report("clean 100,000 rows against 50,000", ours, theirs);

    ours = timed([&] { result = ListEngine::findDuplicates(a, b).code; });
    theirs = shell(shellDb, shellResult(a, b, true) + "INSERT OR IGNORE INTO AddressList (" + quotedColumns() +
                                ") SELECT " + quotedColumns("x.") +
                                " FROM a.AddressList AS x INNER JOIN b.AddressList AS o ON o.EAddress = x.EAddress;\n");
    report("find duplicates in 100,000 rows", ours, theirs);

    // Two criteria: plain comparisons, and one with Like (run by the layer's
    // own jetlike function, where the shell has its built-in LIKE).
    struct Filter
    {
        const char *name;
        QString criterion;
        QString where;
    };
    const Filter filters[] = {
        {"filter 100,000 rows, two conditions",
         R"(WHERE (([AddressList].[City] = "City7") OR ([AddressList].[LastName] = "Last12")))",
         "City = 'City7' OR LastName = 'Last12'"},
        {"filter 100,000 rows, = and Like",
         R"(WHERE (([AddressList].[City] = "City7") OR ([AddressList].[LastName] Like "Last1*")))",
         "City = 'City7' OR LastName LIKE 'Last1%'"},
    };
    // The first criterion of a run pays for setting up the translator and the
    // regular-expression engine; that is not the filter's work.
    ListEngine::filterList(a, R"(WHERE ([AddressList].[City] Like "x*"))");
    for (const Filter &f : filters) {
        ours = timed([&] { result = ListEngine::filterList(a, f.criterion).code; });
        theirs = shell(shellDb, QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;\nATTACH '%1' AS "
                                               "a;\nCREATE TABLE AddressList (%2);\n")
                                        .arg(a, columnsSql(false)) +
                                    "INSERT INTO AddressList (" + quotedColumns() + ") SELECT " + quotedColumns() +
                                    " FROM a.AddressList WHERE " + f.where + ";\n");
        report(f.name, ours, theirs);
    }

    // Like beside = on the same 100,000 names beyond ASCII: each pattern
    // selects the rows = selects (the name of row 4321 and its twins in
    // case and form). Timed as a filter, which makes the new list, and as
    // the count of the rows selected, which is the comparison alone; each
    // Like beside its own runs of =, the best of five of each, taken in
    // turn so that both meet the same load.
    const QString foreign = lists + "foreign.mdb";
    makeForeignList(foreign, Rows);
    const QString name = foreignName(4321).toUpper();
    const QString byName = QStringLiteral(R"(WHERE ([AddressList].[LastName] %1 "%2"))");
    ListEngine::filterList(foreign, byName.arg("Like", "x*"));
    Database names = Database::open(foreign);
    int selected = 0;
    const auto filter = [&](const QString &criterion) {
        QElapsedTimer timer;
        timer.start();
        result = ListEngine::filterList(foreign, criterion).code;
        return timer.elapsed();
    };
    const auto count = [&](const QString &criterion) {
        QElapsedTimer timer;
        timer.start();
        selected = names.scalar("SELECT count(*) FROM AddressList WHERE " + criterionCondition(criterion)).toInt();
        return timer.elapsed();
    };
    // The best times of two criteria, run in turn.
    const auto inTurns = [&](const std::function<qint64(const QString &)> &work, const QString &first,
                             const QString &second) {
        qint64 best[2] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
        int rows[2] = {0, 0};
        for (int run = 0; run < 5; ++run) {
            best[0] = std::min(best[0], work(first));
            rows[0] = selected;
            best[1] = std::min(best[1], work(second));
            rows[1] = selected;
        }
        return std::tuple{best[0], best[1], rows[0], rows[1]};
    };
    const QString equals = byName.arg("=", name);
    const QList<std::pair<const char *, QString>> likes = {
        {"without wildcards", name},
        {"its start and *", name.chopped(1) + "*"},
        {"* and its end", "*" + name.mid(2)},
        {"with ?", name.left(3) + "?" + name.mid(4)},
    };
    for (const auto &[what, pattern] : likes) {
        const QString like = byName.arg("Like", pattern);
        const auto [filterEquals, filterLike, filteredByEquals, filteredByLike] = inTurns(filter, equals, like);
        const auto [countEquals, countLike, equalsRows, likeRows] = inTurns(count, equals, like);
        std::printf("Like %-18s on 100,000 names beyond ASCII: filter %4lld ms (= %4lld ms, ratio %.2f), count "
                    "%4lld ms (= %4lld ms, ratio %.2f), %d rows (= %d)\n",
                    what, static_cast<long long>(filterLike), static_cast<long long>(filterEquals),
                    double(filterLike) / double(std::max<qint64>(filterEquals, 1)), static_cast<long long>(countLike),
                    static_cast<long long>(countEquals), double(countLike) / double(std::max<qint64>(countEquals, 1)),
                    likeRows, equalsRows);
    }
    names.close();

    ours = timed([&] {
        QString file = "people.csv";
        ListMessages messages;
        auto source = ListEngine::openSource(DBTEXTFILE, file, home.path(), messages);
        ImportRun run;
        run.fields = {"Email", "First", "Last", {}};
        auto outcome = ListEngine::importTable("people#csv", "Email,First,Last,City,", source, run);
    });
    // The shell makes the same list: the standard columns and City.
    theirs = shell(
        shellDb, QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;\nCREATE TABLE AddressList (%1);\n"
                                "CREATE TEMP TABLE people (Email, First, Last, City);\n"
                                ".import --csv --skip 1 %2 people\n"
                                "INSERT OR IGNORE INTO AddressList (EAddress, FirstName, LastName, Title, Sent, "
                                "\"Date\", Keyword1, Keyword2, City) SELECT Email, First, Last, '', '', '', '', '', "
                                "City FROM people;\n")
                     .arg(columnsSql(true), csv));
    report("import a CSV file of 100,000 rows", ours, theirs);

    const QString paradoxFolder = home.filePath("paradox");
    QDir().mkpath(paradoxFolder);
    makeParadox(paradoxFolder + "/people.db");
    const qint64 paradox = timed([&] {
        QString file = "people.db";
        ListMessages messages;
        auto source = ListEngine::openSource(DBPARADOX5, file, paradoxFolder, messages);
        ImportRun run;
        run.fields = {"Email", "First", "Last", {}};
        auto outcome = ListEngine::importTable("people", "Email,First,Last,City,", source, run);
    });
    // Beside the same rows read from CSV by the shell: the cost of reading
    // through the import reader's process and pipe.
    report("import a Paradox table of 100,000 rows", paradox, theirs);

    const QString exported = home.filePath("export.txt");
    ours = timed([&] { ListEngine::exportList(a, exported); });
    theirs = shell([&] { return a; }, QStringLiteral(".headers on\n.mode csv\n.output %1\nSELECT * FROM AddressList;\n")
                                          .arg(home.filePath("shell-export.txt")));
    report("export 100,000 rows", ours, theirs);
    return 0;
}
