// Speed of the address extraction's file scanner against grep -Eo: 10,000
// small mail files (headers, a body with a quoted reply and a signature),
// each scanned in mailbox "all addresses" mode with names guessed, every
// address stored in one new list; then the same files scanned for the
// addresses after "From:", "To:" and "Cc:". Then one large text file without a line
// break: its time and how far it raised the peak memory. Then the reading of
// HTML as text (htmlText) over 1 MB and 8 MB of each of many shapes, in
// seconds per MB. "bench_extraction html" runs only the last.
#include "common/fileobject.h"
#include "import/addressscan.h"
#include "import/emailparser.h"
#include "listdb/extractiontarget.h"
#include "platform/ui/prompt.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Files = 10000;

QByteArray mailText(int n)
{
    const QByteArray sender = "person" + QByteArray::number(n % 3000);
    const QByteArray friendName = "friend" + QByteArray::number(n % 500);
    return "From " + sender +
           ".smith@example.com Mon May  4 09:12:01 2026\n"
           "Return-Path: <" +
           sender +
           ".smith@example.com>\n"
           "Message-ID: <" +
           QByteArray::number(n) +
           ".4411@mail.example.com>\n"
           "From: \"Smith, Pat\" <" +
           sender +
           ".smith@example.com>\n"
           "To: Bob Jones <bob" +
           QByteArray::number(n % 700) +
           "@example.org>, \"Lee, Ann\" <ann@example.net>\n"
           "Cc: " +
           friendName +
           "@example.com (Chris Miller)\n"
           "Subject: Re: meeting notes, week " +
           QByteArray::number(n % 52) +
           "\n"
           "Date: Mon, 4 May 2026 09:12:01 +0200\n"
           "Content-Type: text/plain; charset=utf-8\n"
           "\n"
           "Hi Bob,\n"
           "\n"
           "thanks for the notes. Please copy jane.doe@example.com on the next one;\n"
           "the old address jdoe@example.org no longer works.\n"
           "\n"
           "> On 3 May 2026, Bob Jones <bob" +
           QByteArray::number(n % 700) +
           "@example.org> wrote:\n"
           "> The agenda is on http://www.example.com/agenda and the room is booked.\n"
           "> Regards, Bob\n"
           "\n"
           "--\n"
           "Pat Smith | " +
           sender + ".smith@example.com | +1 555 0100\n";
}

QString makeFolder(const QString &root)
{
    const QString folder = root + QStringLiteral("/mail");
    QDir().mkpath(folder);
    for (int n = 0; n < Files; ++n) {
        QFile file(folder + QStringLiteral("/msg%1.txt").arg(n, 5, 10, QLatin1Char('0')));
        file.open(QIODevice::WriteOnly);
        file.write(mailText(n));
    }
    return folder;
}

// Scans the files into one new list, as files of the source's type;
// seconds taken.
double scanFiles(const QStringList &paths, EmailSrcFileObj source, qint64 &rows)
{
    ExtractionTarget writer;
    EmailParser parser(writer);
    parser.AskIfAmbigous(false);
    QElapsedTimer timer;
    timer.start();
    for (const QString &path : paths) {
        FileObject reader;
        reader.Filename(path);
        source.FileNameOnly = QFileInfo(path).fileName();
        parser.FileEmailAddressesToISAM2(reader, source);
    }
    writer.end();
    const double seconds = timer.nsecsElapsed() / 1e9;
    rows = writer.TargetRecordCount();
    return seconds;
}

// Scans every file of the folder as a mailbox, all addresses or those after
// "From:", "To:" and "Cc:".
double scanFolder(const QString &folder, bool headerWords, qint64 &rows)
{
    QStringList paths;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
        paths << folder + u'/' + name;
    EmailSrcFileObj source;
    source.SrcFileType = QStringLiteral("Mailbox");
    source.SearchOption = headerWords ? QStringLiteral("Lines") : QStringLiteral("All");
    source.SearchFrom = source.SearchTo = source.SearchCC = headerWords ? 1 : 0;
    return scanFiles(paths, source, rows);
}

constexpr int LongLineMegabytes = 32;

// One line of blank-separated addresses and words, without a line break.
QString makeLongLineFile(const QString &root)
{
    const QString path = root + QStringLiteral("/oneline.txt");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    for (int n = 0; file.size() < qint64(LongLineMegabytes) * 1024 * 1024; ++n)
        file.write("write to member" + QByteArray::number(n % 20000) + "@example.com or ask ");
    return path;
}

// The process's peak resident memory so far, in kB.
qint64 peakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Scans the file as a text file.
double scanLongLine(const QString &path, qint64 &rows)
{
    EmailSrcFileObj source;
    source.SrcFileType = QStringLiteral("Text");
    return scanFiles({path}, source, rows);
}

// Shapes of HTML, each repeated to the size wanted: long runs of what the
// reading of HTML as text does per tag, per blank or per entity.
struct HtmlShape
{
    const char *name;
    QString unit;
};

const QList<HtmlShape> &htmlShapes()
{
    static const QList<HtmlShape> Shapes = {
        {"<a ", QStringLiteral("<a ")},
        {"<p>", QStringLiteral("<p>")},
        {"<br>", QStringLiteral("<br>")},
        {"&nbsp;", QStringLiteral("&nbsp;")},
        {"entities", QStringLiteral("&amp;&#64;&#x41;&lt;&Quot;&unknown;x")},
        {"broken entities", QStringLiteral("&#12a&amp &x")},
        {"spaces", QStringLiteral(" ")},
        {"word space", QStringLiteral("w ")},
        {"tabs, newlines", QStringLiteral("\t\r\n")},
        {"unclosed tag", QStringLiteral("<div class=\"x\" ")},
        {"<<", QStringLiteral("<")},
        {"comments", QStringLiteral("<!-- note -->")},
        {"unclosed comment", QStringLiteral("<!-- ")},
        {"closed scripts", QStringLiteral("<script>a</script>")},
        {"</ in a script", QStringLiteral("<script></p")},
        {"<pre> text", QStringLiteral("<pre>a  b\n</pre>")},
        {"mixed", QStringLiteral("<tr><td class=c>Ann&nbsp;Reader</td>\r\n  <td>ann@example.com</td></tr><!-- x -->"
                                 "<br/>&#64; &amp; <p>Text of a  notice.</p>\t")},
    };
    return Shapes;
}

QString repeatedTo(const QString &unit, qsizetype size)
{
    QString html;
    html.reserve(size + unit.size());
    while (html.size() < size)
        html += unit;
    return html;
}

// Seconds per MB of htmlText over each shape, at 1 MB and 8 MB.
void benchHtmlText()
{
    constexpr qsizetype MB = 1024 * 1024;
    std::printf("htmlText, seconds per MB of each shape, at 1 MB and 8 MB\n");
    for (const HtmlShape &shape : htmlShapes()) {
        std::printf("  %-18s", shape.name);
        for (const int megabytes : {1, 8}) {
            const QString html = repeatedTo(shape.unit, megabytes * MB);
            QElapsedTimer timer;
            timer.start();
            const qsizetype length = htmlText(html).size();
            const double seconds = timer.nsecsElapsed() / 1e9;
            std::printf("  %8.4f s/MB (%d MB, %lld characters out)", seconds / megabytes, megabytes,
                        static_cast<long long>(length));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

double grepFolder(const QString &folder, qint64 &matches)
{
    QProcess grep;
    grep.setWorkingDirectory(folder);
    QElapsedTimer timer;
    timer.start();
    grep.start(
        QStringLiteral("grep"),
        {QStringLiteral("-Eorh"), QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]+"), QStringLiteral(".")});
    grep.waitForFinished(-1);
    const QByteArray out = grep.readAllStandardOutput();
    const double seconds = timer.nsecsElapsed() / 1e9;
    matches = out.count('\n');
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("PLENVOX_PROMPTS", "stderr");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The scanner runs in the main program, whose event loop it lets run between lines.
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "html") == 0) {
        benchHtmlText();
        return 0;
    }
    QTemporaryDir home;
    qputenv("PLENVOX_HOME", home.path().toUtf8());
    QDir(home.path()).mkpath(QStringLiteral("temp"));
    const QString folder = makeFolder(home.path());

    qint64 grepMatches = 0;
    grepFolder(folder, grepMatches); // warm the file cache
    const double grepSeconds = grepFolder(folder, grepMatches);
    qint64 offered = 0;
    const double scanSeconds = scanFolder(folder, false, offered);
    qint64 offeredAfterWords = 0;
    const double wordsSeconds = scanFolder(folder, true, offeredAfterWords);

    std::printf("address extraction over %d small mail files\n", Files);
    std::printf("  scanner:  %8.3f s  %9.0f files/s  (%lld addresses offered to the list)\n", scanSeconds,
                Files / scanSeconds, offered);
    std::printf("  grep -Eo: %8.3f s  %9.0f files/s  (%lld matches)\n", grepSeconds, Files / grepSeconds, grepMatches);
    std::printf("  scanner / grep: %.2fx\n", scanSeconds / grepSeconds);
    std::printf("  after From:, To:, Cc:  %8.3f s  %9.0f files/s  (%lld addresses offered to the list)\n", wordsSeconds,
                Files / wordsSeconds, offeredAfterWords);

    const QString longLine = makeLongLineFile(home.path());
    const qint64 peakBefore = peakMemoryKb();
    qint64 longRows = 0;
    const double longSeconds = scanLongLine(longLine, longRows);
    std::printf("one %d MB text file without a line break\n", LongLineMegabytes);
    std::printf("  scanner:  %8.3f s  (%lld addresses offered to the list)\n", longSeconds, longRows);
    std::printf("  peak memory raised by %lld MB\n", (peakMemoryKb() - peakBefore) / 1024);
    benchHtmlText();
    return 0;
}
