// Speed of the list window's grid on a list of 100,000 rows: the first screen
// of rows after opening, scrolling to the last row, coming back to the window
// after another program changed one row (beside the shell reading the row
// keys) and sorting by a column, each beside the sqlite3 shell running the
// same query. Prints both times.
// The sort is the window's own (the user's order), beside the same window
// sorting with SQLite's NOCASE and sorting with the user-text collation (one
// collator call per comparison): in English on plain ASCII names, in German
// on names with accents, and in Czech, Danish, Welsh and Albanian, where two
// letters can read as one; then on names that all differ (the row's number in each), where
// no key is asked for twice. The window's order must be the collation's, row
// for row. Last, the memory the window's sort keeps once it has sorted
// 50,000 rows of 4,000-character notes. And a paste of 10,000 rows copied
// from a spreadsheet onto the new-row line of a list window over 100,000
// rows, until the window has painted it, beside the sqlite3 shell inserting
// the same rows in one transaction.
#include "listwin/frmlist.h"
#include "listwin/listcolumns.h"
#include "listwin/listgridview.h"
#include "listwin/listtablemodel.h"

#include "benchhome.h"
#include "benchtimer.h"
#include "platform/db/database.h"
#include "shell/programstate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

constexpr int Rows = 100000;

// Names built from parts, so that many of the 100,000 differ: each language's
// letters, with plain ASCII ones among them. A name ends with a number below
// `spread`; a spread of Rows makes every name distinct.
QString nameFrom(const QStringList &firsts, const QStringList &lasts, int n, int spread)
{
    return lasts.at(n % lasts.size()) + QStringLiteral(", ") + firsts.at((n / lasts.size()) % firsts.size()) +
           QLatin1Char(' ') + QString::number(n % spread);
}

QString germanName(int n, int spread = 97)
{
    static const QStringList firsts = {"Jürgen", "Björn", "Günther", "Käthe", "Jörg", "Ulrich", "Änne", "Sören",
                                       "Hans", "Özlem", "Grete", "Maximilian", "Lütfiye", "Bärbel"};
    static const QStringList lasts = {"Müller", "Schäfer", "Größer", "Köhler", "Bäcker", "Weiß", "Schmidt",
                                      "Hoffmann", "Schröder", "Krüger", "Fuß", "Mayer", "Jäger", "Löwe", "Nußbaum",
                                      "Zöllner", "Übel", "Öztürk", "Wagner", "Kühn"};
    return nameFrom(firsts, lasts, n, spread);
}

QString czechName(int n, int spread = 97)
{
    static const QStringList firsts = {"Jiří", "Chrudoš", "Čestmír", "Hana", "Petr", "Zdeněk", "Šárka", "Václav",
                                       "Michal", "Cyril", "Hynek", "Radka"};
    static const QStringList lasts = {"Chalupa", "Čech", "Hrubý", "Cihlář", "Chmelař", "Novák", "Dvořák",
                                      "Horák", "Charvát", "Černý", "Hajek", "Ryšavý", "Schovanec", "Mach", "Kucera",
                                      "Procházka", "Zeman", "Chudoba", "Svoboda", "Richter"};
    return nameFrom(firsts, lasts, n, spread);
}

QString danishName(int n, int spread = 97)
{
    static const QStringList firsts = {"Aase", "Åse", "Søren", "Bjørn", "Ærtebjerg", "Aage", "Ida", "Mads", "Lars",
                                       "Ane", "Kaare", "Sofie"};
    static const QStringList lasts = {"Aagaard", "Ågård", "Østergaard", "Jensen", "Hansen", "Nielsen", "Aabenraa",
                                      "Ærø", "Kjær", "Lauridsen", "Aalund", "Madsen", "Brøndum", "Dahl", "Vestergaard",
                                      "Aaen", "Thomsen", "Skaarup", "Møller", "Zacho"};
    return nameFrom(firsts, lasts, n, spread);
}

// Welsh reads "ll", "ch", "dd", "ff", "ng", "rh", "th" as one letter each; a
// middle dot weighs otherwise after an "l", also where the "l" ends such a
// letter.
QString welshName(int n, int spread = 97)
{
    static const QStringList firsts = {"Dafydd", "Llinos", "Ffion", "Rhiannon", "Gruffudd", "Siân", "Ieuan",
                                       "Angharad", "Huw", "Bethan", "Llywelyn", "Ceri"};
    static const QStringList lasts = {"Llwyd", "Pell", "Pell·", "Pell-Ann", "Pella", "Lloyd", "Rhys", "Thomas",
                                      "Ffowc", "Angell", "Morgan", "Bowen", "Dafis", "Pritchard", "Ll·oyd", "Hughes",
                                      "Gwyn", "Ngwenya", "Chwilog", "Elis"};
    return nameFrom(firsts, lasts, n, spread);
}

// Albanian reads "ll", "dh", "gj", "nj", "rr", "sh", "th", "xh", "zh" as one
// letter each.
QString albanianName(int n, int spread = 97)
{
    static const QStringList firsts = {"Gjergj", "Shpëtim", "Xhevdet", "Zhaneta", "Llazar", "Dhimitër", "Rrapo",
                                       "Njazi", "Thanas", "Çelik", "Arben", "Ëngjëll"};
    static const QStringList lasts = {"Hoxha", "Gjika", "Shehu", "Dhima", "Rrugia", "Llalla", "Dell·", "Dell",
                                      "Dell Xhaka", "Xhafa", "Zhupa", "Dell-Ana", "Thaçi", "Çela", "Meta", "Berisha",
                                      "Kola", "Lleshi", "Rama", "Ymeri"};
    return nameFrom(firsts, lasts, n, spread);
}

void makeList(const QString &path)
{
    Database db = Database::create(path);
    QStringList columns;
    for (const char *c : {"EAddress", "FirstName", "LastName", "Keyword1", "Keyword2", "Date", "Sent", "Title", "City",
                          "German", "Czech", "Danish", "GermanDistinct",
                          "CzechDistinct", "DanishDistinct", "Welsh", "Albanian"})
        columns << QStringLiteral("\"%1\" TEXT(255) COLLATE NOCASE").arg(QLatin1String(c));
    db.execute(QStringLiteral("CREATE TABLE AddressList (") + columns.join(QLatin1String(", ")) +
               QStringLiteral(", CONSTRAINT MyPrKey PRIMARY KEY (EAddress))"));
    Transaction t(db);
    for (int i = 0; i < Rows; ++i) {
        const int n = (i * 7919) % Rows;
        db.execute(QStringLiteral("INSERT INTO AddressList VALUES (?1, ?2, ?3, '', ?4, ?5, '', ?6, ?7, ?8, ?9, ?10, "
                                  "?11, ?12, ?13, ?14, ?15)"),
                   {QStringLiteral("person%1@example.com").arg(n, 6, 10, QLatin1Char('0')),
                    QStringLiteral("First%1").arg(n % 977), QStringLiteral("Last%1").arg(n % 1931),
                    QStringLiteral("k%1").arg(n % 5), QStringLiteral("1/%1/99").arg(n % 28 + 1),
                    QStringLiteral("Title %1").arg(n % 7), QStringLiteral("City%1").arg(n % 50), germanName(n),
                    czechName(n), danishName(n), germanName(n, Rows), czechName(n, Rows), danishName(n, Rows), welshName(n),
                    albanianName(n)});
    }
    t.commit();
    db.close();
}

qint64 shell(const QString &database, const QString &query)
{
    return timed([&] {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {database});
        sqlite.write((QStringLiteral(".output /dev/null\n") + query + QLatin1Char('\n')).toUtf8());
        sqlite.closeWriteChannel();
        sqlite.waitForFinished(-1);
    });
}

qint64 cpuNow()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// The process's CPU time of each piece of work, the best of five runs, in
// ms. Other work on a busy machine stretches wall-clock times far more than
// this; the runs take turns, so a slow spell of the machine falls on all of
// them alike.
QList<qint64> cpuTimed(const QList<std::function<void()>> &works)
{
    QList<qint64> best(works.size(), std::numeric_limits<qint64>::max());
    for (int run = 0; run < 5; ++run)
        for (qsizetype i = 0; i < works.size(); ++i) {
            const qint64 start = cpuNow();
            works.at(i)();
            best[i] = std::min(best.at(i), (cpuNow() - start) / 1000);
        }
    return best;
}

void report(const char *name, qint64 ours, qint64 sqlite)
{
    std::printf("%-44s %6lld ms   sqlite3 shell %6lld ms   ratio %.2f\n", name, static_cast<long long>(ours),
                static_cast<long long>(sqlite), sqlite > 0 ? double(ours) / double(sqlite) : 0.0);
}

// Draws the rows the grid shows now, as a repaint would ask for them.
void readShownRows(ListGridView &grid)
{
    const int first = std::max(0, grid.rowAt(0));
    const int last = grid.rowAt(grid.viewport()->height() - 1);
    const QAbstractItemModel *model = grid.model();
    for (int row = first; row <= (last < 0 ? model->rowCount() - 1 : last); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            model->data(model->index(row, column));
    QCoreApplication::processEvents();
}

// Bytes the process's heap holds in use now.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The process's resident size now, in kB.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Sorts a list of long distinct notes in the window and reports the heap the
// sort leaves in use after its query.
void reportLongNotesSort(const QString &path, ListGridView &grid)
{
    constexpr int NoteRows = 50000;
    constexpr int NoteLength = 4000;
    {
        Database db = Database::create(path);
        db.execute(QStringLiteral("CREATE TABLE AddressList (EAddress TEXT(255) COLLATE NOCASE, Note LONGTEXT "
                                  "COLLATE NOCASE, CONSTRAINT MyPrKey PRIMARY KEY (EAddress))"));
        Transaction t(db);
        QString note(NoteLength, QLatin1Char('x'));
        for (int n = 0; n < NoteRows; ++n) {
            const QString number = QString::number((n * 7919) % NoteRows);
            note.replace(0, number.size(), number); // each note differs at its start
            db.execute(QStringLiteral("INSERT INTO AddressList VALUES (?1, ?2)"),
                       {QStringLiteral("note%1@example.com").arg(n), note});
        }
        t.commit();
    }
    ListTableModel model;
    grid.setModel(&model);
    model.setDatabaseName(path);
    model.setRecordSource(QStringLiteral("SELECT * FROM AddressList"));
    model.Refresh();
    readShownRows(grid);
    malloc_trim(0);
    const qint64 before = heapInUse();
    SortAsc(model, QStringLiteral("Note"));
    readShownRows(grid);
    const qint64 after = heapInUse();
    std::printf("sort %d rows of %d-character notes: heap in use after the sort %lld MB (%lld MB before it), "
                "resident %lld MB\n",
                NoteRows, NoteLength, static_cast<long long>(after >> 20), static_cast<long long>(before >> 20),
                static_cast<long long>(residentKb() >> 10));
    grid.setModel(nullptr);
}

// The user comes back to a list window as the window opens a list (the
// whole table in its stored order) while another program has marked one row
// sent: the window reads what changed and draws its rows, beside the sqlite3
// shell reading the keys of the rows.
void reportReturnAfterAnotherProgramsChange(const QString &path, ListTableModel &model, ListGridView &grid)
{
    model.setRecordSource(QStringLiteral("AddressList"));
    model.Refresh();
    readShownRows(grid);
    Database other = Database::open(path);
    int marks = 0;
    const qint64 back = timed([&] {
        other.execute(QStringLiteral("UPDATE AddressList SET Sent = ?1 WHERE rowid = 5000"),
                      {QStringLiteral("Sent%1").arg(++marks)});
        model.readChanges();
        readShownRows(grid);
    });
    report("back to the window, one row changed", back,
           shell(path, QStringLiteral("SELECT rowid FROM AddressList ORDER BY rowid;")));
}

// Tells when the widget has painted since it was watched.
class PaintWatch : public QObject
{
  public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted = false;

  protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// The rows a spreadsheet copies (address, first and last name), as the
// clipboard's text and as the shell's statements.
struct PastedRows
{
    QString text;
    QString inserts;
};

PastedRows pastedRows(int count)
{
    PastedRows rows;
    for (int n = 0; n < count; ++n) {
        const QString address = QStringLiteral("pasted%1@example.org").arg(n, 5, 10, QLatin1Char('0'));
        rows.text += address + QStringLiteral("\tFirst%1\tLast%1\r\n").arg(n);
        rows.inserts += QStringLiteral("INSERT INTO AddressList (EAddress, FirstName, LastName) VALUES ('%1', "
                                       "'First%2', 'Last%2');\n")
                            .arg(address)
                            .arg(n);
    }
    return rows;
}

// A list window on a copy of the list pastes the rows on its new-row line,
// shown, until it has painted the paste (best of three, each on a fresh
// copy); beside the sqlite3 shell inserting the same rows into a fresh copy
// in one transaction. Then what the window and the file hold.
void reportPaste(const QString &list, const QString &copy)
{
    constexpr int Pasted = 10000;
    const PastedRows rows = pastedRows(Pasted);
    const auto freshCopy = [&] {
        Database::removeFile(copy);
        Database::copyFile(list, copy);
    };
    qint64 window = std::numeric_limits<qint64>::max();
    qint64 shellInsert = std::numeric_limits<qint64>::max();
    QString shown;
    int gridRows = 0;
    for (int run = 0; run < 3; ++run) {
        freshCopy();
        shellInsert =
            std::min(shellInsert, shell(copy, QStringLiteral("BEGIN;\n") + rows.inserts + QStringLiteral("COMMIT;")));
        freshCopy();
        frmList w([](QWidget *, bool) { return ListSaveChoice{}; });
        w.controller().open(copy, QStringLiteral("AddressList"), QStringLiteral("Untitled Mailing List 1"), false);
        w.resize(900, 700);
        w.show();
        w.activate();
        ListGridView &grid = w.grid();
        grid.setCurrentIndex(grid.model()->index(w.controller().model().recordCount(), 0));
        grid.setFocus();
        QCoreApplication::processEvents();
        PaintWatch watch(grid.viewport());
        QElapsedTimer timer;
        timer.start();
        grid.paste(rows.text);
        while (!watch.painted)
            QCoreApplication::processEvents();
        window = std::min(window, timer.elapsed());
        shown = w.findChild<QLabel *>(QStringLiteral("lblRecCount"))->text();
        gridRows = w.controller().model().recordCount();
        w.controller().model().closeDatabase();
    }
    report("paste of 10,000 rows into 100,000", window, shellInsert);
    std::printf("%-44s ratio %.2f to the shell (target 3)\n", "the window's paste",
                shellInsert > 0 ? double(window) / double(shellInsert) : 0.0);
    Database pasted = Database::open(copy);
    std::printf("after the paste: rows in the file %lld, in the grid %d, record count shown %s (expected %d)\n",
                static_cast<long long>(pasted.scalar(QStringLiteral("SELECT COUNT(*) FROM AddressList")).toLongLong()),
                gridRows, qPrintable(shown), Rows + Pasted);
}

} // namespace

int main(int argc, char **argv)
{
    BenchHome home;
    QApplication app(argc, argv);
    ProgramState state;
    setProgramState(&state);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mdb"));
    makeList(path);

    ListTableModel model;
    ListGridView grid;
    grid.resize(900, 700);
    grid.show();
    const QString byAddress = QStringLiteral("SELECT * FROM AddressList ORDER BY EAddress");
    const QString byCity = QStringLiteral("SELECT * FROM AddressList ORDER BY \"City\" ASC");

    const qint64 open = timed([&] {
        model.closeDatabase();
        model.setDatabaseName(path);
        model.setRecordSource(byAddress);
        model.Refresh();
        grid.setModel(&model);
        readShownRows(grid);
    });
    report("open, first screen of rows", open, shell(path, byAddress + QLatin1Char(';')));

    const qint64 scroll = timed([&] {
        grid.scrollToTop();
        QCoreApplication::processEvents();
        grid.scrollToBottom();
        readShownRows(grid);
    });
    report("scroll to the last row", scroll,
           shell(path, byAddress + QStringLiteral(" LIMIT 40 OFFSET %1;").arg(Rows - 40)));

    reportReturnAfterAnotherProgramsChange(path, model, grid);
    reportPaste(path, dir.filePath(QStringLiteral("paste.mdb")));

    const qint64 sortShell = shell(path, byCity + QLatin1Char(';'));
    const qint64 noCase = timed([&] {
        model.setRecordSource(QStringLiteral("Select * from AddressList ORDER BY \"City\" COLLATE NOCASE ASC"));
        model.Refresh();
        readShownRows(grid);
    });
    report("sort by a column with NOCASE, first screen", noCase, sortShell);
    const qint64 sort = timed([&] {
        SortAsc(model, QStringLiteral("City"));
        readShownRows(grid);
    });
    report("sort by a column (Ascending), first screen", sort, sortShell);
    std::printf("%-44s ratio %.2f to the shell (target 1.2)\n", "the window's sort",
                sortShell > 0 ? double(sort) / double(sortShell) : 0.0);

    const QLocale before;
    const struct
    {
        QLocale language;
        const char *column;
    } sorts[] = {{QLocale(QLocale::English), "City"},
                 {QLocale(QLocale::German), "German"},
                 {QLocale(QLocale::Czech), "Czech"},
                 {QLocale(QLocale::Danish), "Danish"},
                 {QLocale(QLocale::German), "GermanDistinct"},
                 {QLocale(QLocale::Czech), "CzechDistinct"},
                 {QLocale(QLocale::Danish), "DanishDistinct"},
                 {QLocale(QLocale::Swedish), "DanishDistinct"},
                 {QLocale(QLocale::French), "GermanDistinct"},
                 {QLocale(QLocale::Turkish), "GermanDistinct"},
                 {QLocale(QLocale::Welsh), "Welsh"},
                 {QLocale(QLocale::Albanian), "Albanian"}};
    for (const auto &[language, column] : sorts) {
        QLocale::setDefault(language); // read as the window's connection opens
        model.closeDatabase();
        model.setDatabaseName(path);
        const QString name = QLatin1String(column);
        const auto rowsSortedBy = [&](const QString &order) {
            model.setRecordSource(QStringLiteral("Select * from AddressList ORDER BY \"") + name +
                                  QStringLiteral("\" ") + order);
            model.Refresh();
            readShownRows(grid);
        };
        const auto keys = [&] {
            QStringList rows; // the addresses, which tell the rows apart
            for (int row = 0; row < model.recordCount(); ++row)
                rows << model.data(model.index(row, model.addressColumn())).toString();
            return rows;
        };
        const auto windowSort = [&] {
            SortAsc(model, name);
            readShownRows(grid);
        };
        const QList<qint64> times = cpuTimed({[&] { rowsSortedBy(QStringLiteral("COLLATE NOCASE ASC")); },
                                              [&] { rowsSortedBy(QStringLiteral("COLLATE usertext ASC")); },
                                              windowSort});
        const qint64 languageNoCase = times.at(0);
        const qint64 collation = times.at(1);
        const qint64 window = times.at(2);
        rowsSortedBy(QStringLiteral("COLLATE usertext ASC"));
        const QStringList collationOrder = keys();
        windowSort();
        const bool same = keys() == collationOrder;
        std::printf("%-10s %-14s CPU time: NOCASE %5lld ms  collation %5lld ms (%.2f)  window %5lld ms (%.2f, target 1.5)  "
                    "same order as the collation: %s\n",
                    qPrintable(language.name()), column, static_cast<long long>(languageNoCase),
                    static_cast<long long>(collation),
                    languageNoCase > 0 ? double(collation) / double(languageNoCase) : 0.0,
                    static_cast<long long>(window), languageNoCase > 0 ? double(window) / double(languageNoCase) : 0.0,
                    same ? "yes" : "NO");
    }
    QLocale::setDefault(before);
    std::printf("rows: %d\n", model.recordCount());
    model.closeDatabase();
    reportLongNotesSort(dir.filePath(QStringLiteral("notes.mdb")), grid);
    setProgramState(nullptr);
    return 0;
}
