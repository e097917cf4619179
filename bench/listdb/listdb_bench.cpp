// Speed of the data layer against raw SQL in the sqlite3 shell: a list file of
// 100,000 rows written in one transaction, then read back in address order.
#include "platform/db/database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int Rows = 100000;

const QString CreateList = QStringLiteral(
    "CREATE TABLE AddressList (EAddress TEXT(255) COLLATE NOCASE NOT NULL, FirstName TEXT(255) COLLATE NOCASE, "
    "LastName TEXT(255) COLLATE NOCASE, Keyword1 TEXT(255) COLLATE NOCASE, Keyword2 TEXT(255) COLLATE NOCASE, "
    "\"Date\" TEXT(255) COLLATE NOCASE, Sent TEXT(255) COLLATE NOCASE, Title TEXT(255) COLLATE NOCASE, "
    "CONSTRAINT MyPrKey PRIMARY KEY (EAddress))");

struct Contact
{
    QString address, first, last, date, title;
};

// Rows in no particular order, so that reading in address order sorts.
QList<Contact> contacts()
{
    QList<int> order(Rows);
    for (int i = 0; i < Rows; ++i)
        order[i] = i;
    QRandomGenerator random(20261212);
    std::shuffle(order.begin(), order.end(), random);
    QList<Contact> list;
    list.reserve(Rows);
    for (int n : order)
        list << Contact{QStringLiteral("person%1@example.com").arg(n, 6, 10, QLatin1Char('0')),
                        QStringLiteral("First%1").arg(n % 977), QStringLiteral("Last%1").arg(n % 1931),
                        QStringLiteral("%1/%2/99").arg(n % 12 + 1).arg(n % 28 + 1),
                        QStringLiteral("Title %1").arg(n % 7)};
    return list;
}

QString sqlText(const QString &text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

qint64 layerWrite(const QString &path, const QList<Contact> &list)
{
    QElapsedTimer timer;
    timer.start();
    Database db = Database::create(path);
    db.execute(CreateList);
    Transaction transaction(db);
    const QString insert = QStringLiteral("INSERT INTO AddressList (EAddress, FirstName, LastName, Keyword1, Keyword2, "
                                          "\"Date\", Sent, Title) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (const Contact &c : list)
        db.execute(insert, {c.address, c.first, c.last, QString(), QString(), c.date, QVariant(), c.title});
    transaction.commit();
    db.close();
    return timer.elapsed();
}

qint64 layerRead(const QString &path, qint64 *characters)
{
    QElapsedTimer timer;
    timer.start();
    Database db = Database::open(path);
    Recordset rs = db.openRecordset(QStringLiteral("SELECT * FROM AddressList ORDER BY EAddress"));
    const int fields = int(rs.fieldNames().size());
    for (; !rs.eof(); rs.moveNext()) {
        for (int i = 0; i < fields; ++i)
            *characters += rs.value(i).toString().size();
    }
    return timer.elapsed();
}

qint64 runShell(const QString &path, const QString &scriptFile, const QString &output)
{
    QProcess shell;
    shell.setStandardInputFile(scriptFile);
    shell.setStandardOutputFile(output);
    QElapsedTimer timer;
    timer.start();
    shell.start(QStringLiteral("sqlite3"), {path});
    if (!shell.waitForFinished(-1) || shell.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", shell.readAllStandardError().constData());
        std::exit(1);
    }
    return timer.elapsed();
}

void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text.toUtf8());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QList<Contact> list = contacts();

    // The shell's script is made before its clock starts, as the layer's rows are.
    QString script;
    QTextStream out(&script);
    out << "PRAGMA journal_mode=WAL;\nPRAGMA synchronous=NORMAL;\n" << CreateList << ";\nBEGIN;\n";
    for (const Contact &c : list)
        out << "INSERT INTO AddressList (EAddress, FirstName, LastName, Keyword1, Keyword2, \"Date\", Sent, Title) "
               "VALUES ("
            << sqlText(c.address) << ", " << sqlText(c.first) << ", " << sqlText(c.last) << ", '', '', "
            << sqlText(c.date) << ", NULL, " << sqlText(c.title) << ");\n";
    out << "COMMIT;\n";
    out.flush();
    writeFile(dir.filePath(QStringLiteral("write.sql")), script);
    writeFile(dir.filePath(QStringLiteral("read.sql")),
              QStringLiteral("SELECT * FROM AddressList ORDER BY EAddress;\n"));

    const QString layerFile = dir.filePath(QStringLiteral("layer.mdb"));
    const QString shellFile = dir.filePath(QStringLiteral("shell.mdb"));
    qint64 characters = 0;
    const qint64 write = layerWrite(layerFile, list);
    const qint64 read = layerRead(layerFile, &characters);
    const qint64 shellWrite =
        runShell(shellFile, dir.filePath(QStringLiteral("write.sql")), dir.filePath(QStringLiteral("write.out")));
    const qint64 shellRead =
        runShell(shellFile, dir.filePath(QStringLiteral("read.sql")), dir.filePath(QStringLiteral("read.out")));

    const double layer = double(write + read);
    const double shell = double(shellWrite + shellRead);
    std::printf("List file of %d rows (%lld characters read back)\n", Rows, static_cast<long long>(characters));
    std::printf("data layer:   write %6lld ms, read in address order %6lld ms, total %6.0f ms\n",
                static_cast<long long>(write), static_cast<long long>(read), layer);
    std::printf("sqlite3 shell: write %6lld ms, read in address order %6lld ms, total %6.0f ms\n",
                static_cast<long long>(shellWrite), static_cast<long long>(shellRead), shell);
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf("ratio layer/shell: write %.2f, read %.2f, total %.2f (target: 2.00 or less)\n",
                ratio(double(write), double(shellWrite)), ratio(double(read), double(shellRead)), ratio(layer, shell));
    return 0;
}
