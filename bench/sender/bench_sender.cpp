// Sends one stored mailing of 10,000 personalised recipients with courlane to
// smtp-sink on loopback and prints messages per second and peak memory,
// beside a plain Python mail merge over the same list and postfix's
// smtp-source with the same count and message size. Then small personalised
// HTML and text messages of about 2.3 KB, where the wire does least and the
// sender's own work per message shows most, beside smtp-source. Then 50
// recipients with a 20 MB attachment: the peak memory above the same mailing
// without it, and the rate beside smtp-source.
//
//   build/bin/bench_sender [recipients] [small [rounds]]
//
// With "small", only the small messages are sent, for some rounds (3 unless
// given), each round courlane and then smtp-source back to back, so that a
// loaded machine weighs on both alike.
#include "support/storedmailing.h"

#include "platform/apppath.h"
#include "platform/timescale.h"
#include "support/mailservers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

struct Figures
{
    double seconds = 0;
    qint64 messages = 0;
    qint64 peakKb = 0;
    double cpuSeconds = 0; // user and system time: far below seconds, the run waited on the wire
    double rate() const { return seconds > 0 ? double(messages) / seconds : 0; }
};

// The high-water mark of the process's resident memory: one look once the
// mailing has ended finds the peak.
qint64 peakRssKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QRegularExpression hwm(QStringLiteral("VmHWM:\\s+(\\d+)"));
    const auto match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

// The user and system time the process has used so far.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // Fields after the parenthesised name: state is the first, utime the 12th.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// True once the send log holds the mailing's end block. Only the log's tail
// is read: the end block is written in one append, and reading the whole log
// at every look would load the machine the sender is timed on.
bool mailingEnded(const QString &logPath)
{
    constexpr qint64 TailBytes = 8192;
    QFile log(logPath);
    if (!log.open(QIODevice::ReadOnly))
        return false;
    log.seek(std::max<qint64>(0, log.size() - TailBytes));
    return log.read(TailBytes).contains("*** MAILING ENDS HERE ");
}

void print(const char *name, const Figures &f)
{
    std::printf("%-18s messages=%lld seconds=%.2f msgs_per_sec=%.1f peak_rss_kb=%lld cpu_seconds=%.2f\n", name,
                static_cast<long long>(f.messages), f.seconds, f.rate(), static_cast<long long>(f.peakKb),
                f.cpuSeconds);
}

void writeImage(const QString &path)
{
    QByteArray bytes(20 * 1024, '\0');
    for (char &b : bytes)
        b = char(QRandomGenerator::global()->bounded(256));
    bytes.replace(0, 4, "\xff\xd8\xff\xe0"); // a JPEG by its first bytes, as only pictures are embedded
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

Figures runCourlane(const QString &home, qint32 mailingNumber, int count)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PLENVOX_HOME"), home);
    env.insert(QStringLiteral("PLENVOX_PROMPTS"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess courlane;
    courlane.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    courlane.start(QStringLiteral(PLENVOX_BIN_DIR "/courlane"), {QStringLiteral(";%1;db;err;PVX").arg(mailingNumber)});
    courlane.waitForStarted();
    Figures f;
    const QString logPath = QDir(home).filePath(QStringLiteral("sendlog.log"));
    waitUntil([&] { return courlane.state() == QProcess::NotRunning || mailingEnded(logPath); }, 30 * 60 * 1000);
    f.seconds = double(clock.elapsed()) / 1000.0;
    f.peakKb = peakRssKb(courlane.processId());
    f.cpuSeconds = cpuSeconds(courlane.processId());
    courlane.kill();
    courlane.waitForFinished();
    for (const QString &mark : StoredMailing::sentMarks())
        f.messages += mark == QLatin1String("SentNov5") ? 1 : 0;
    if (f.messages != count)
        std::fprintf(stderr, "courlane marked %lld of %d addresses\n%s\n", static_cast<long long>(f.messages), count,
                     courlane.readAllStandardError().constData());
    return f;
}

Figures runPython(quint16 port, const QString &image)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(PLENVOX_SOURCE_DIR "/bench/sender/mailmerge.py"), QStringLiteral("--list"),
                  StoredMailing::listPath(), QStringLiteral("--port"), QString::number(port), QStringLiteral("--image"),
                  image});
    python.waitForFinished(60 * 60 * 1000);
    const QString out = QString::fromUtf8(python.readAllStandardOutput());
    Figures f;
    const auto field = [&](const QString &name) {
        const auto match = QRegularExpression(name + QStringLiteral("=([0-9.]+)")).match(out);
        return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    };
    f.messages = qint64(field(QStringLiteral("messages")));
    f.seconds = field(QStringLiteral("seconds"));
    f.peakKb = qint64(field(QStringLiteral("peak_rss_kb")));
    if (f.messages == 0)
        std::fprintf(stderr, "python: %s %s\n", qPrintable(out), python.readAllStandardError().constData());
    return f;
}

Figures runSmtpSource(quint16 port, int count, int messageSize)
{
    QProcess source;
    QElapsedTimer clock;
    clock.start();
    source.start(SmtpSink::sourceProgram(),
                 {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-m"),
                  QString::number(count), QStringLiteral("-l"), QString::number(messageSize), QStringLiteral("-f"),
                  QStringLiteral("news@example.com"), QStringLiteral("-t"), QStringLiteral("r@example.com"),
                  QStringLiteral("127.0.0.1:%1").arg(port)});
    source.waitForFinished(60 * 60 * 1000);
    Figures f;
    f.seconds = double(clock.elapsed()) / 1000.0;
    f.messages = source.exitCode() == 0 ? count : 0;
    return f;
}

int messageSizeOf(const QString &log)
{
    const auto match = QRegularExpression(QStringLiteral("Message Size:\\s+(\\d+) bytes")).match(log);
    return match.hasMatch() ? match.captured(1).toInt() : 30000;
}

void writeRandomFile(const QString &path, qint64 size)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(1024 * 1024, '\0');
    for (qint64 written = 0; written < size; written += block.size()) {
        for (char &b : block)
            b = char(QRandomGenerator::global()->bounded(256));
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
    }
}

// Plain words that make a message of about 2.3 KB once merged and encoded.
QString filler(int words)
{
    static const QStringList vocabulary = {QStringLiteral("autumn"), QStringLiteral("store"), QStringLiteral("opens"),
                                           QStringLiteral("next"),   QStringLiteral("week"),  QStringLiteral("with"),
                                           QStringLiteral("coffee"), QStringLiteral("and"),   QStringLiteral("music")};
    QStringList text;
    for (int i = 0; i < words; ++i)
        text << vocabulary.at(i % vocabulary.size());
    return text.join(QLatin1Char(' '));
}

// The small shape: personalised HTML and text of about 2.3 KB, no picture,
// to a fresh list each round; courlane and then smtp-source with the size
// courlane logged.
double runSmallMessages(const QString &home, quint16 port, int count)
{
    QFile::remove(QDir(home).filePath(QStringLiteral("sendlog.log")));
    StoredMailing::writeList(StoredMailing::recipients(count));
    const QString text = QStringLiteral("We are glad to tell you, <<FirstName>>, that our new store in <<City>> "
                                        "opens next week.\r\n") +
                         filler(150) + QStringLiteral("\r\n");
    const QString html = QStringLiteral("<html><body><p>We are glad to tell you, &lt;&lt;FirstName&gt;&gt;, that our "
                                        "new store in &lt;&lt;City&gt;&gt; opens next week.</p><p>") +
                         filler(165) + QStringLiteral("</p></body></html>");
    StoredMailing::setMessage({{QStringLiteral("SendType"), 2},
                               {QStringLiteral("UseGreetingManager"), -1},
                               {QStringLiteral("GreetingType"), 1},
                               {QStringLiteral("MessageText"), text},
                               {QStringLiteral("HTMLText"), html}});
    const Figures courlane = runCourlane(home, StoredMailing::addMailing(), count);
    const int messageSize = messageSizeOf(StoredMailing::sendLog());
    const Figures source = runSmtpSource(port, count, messageSize);
    print("courlane-small", courlane);
    print("smtp-source-small", source);
    const double ratio = source.rate() > 0 && courlane.messages == count ? courlane.rate() / source.rate() : 0;
    std::printf("courlane / smtp-source (%d bytes) = %.2f (target >= 0.7)\n", messageSize, ratio);
    return ratio;
}

// A personalised mailing of 50 recipients with a 20 MB attachment beside
// the same mailing without it: the memory the attachment costs courlane,
// against the size of one encoded message, and the rate against
// smtp-source sending messages of that size.
int runLargeAttachment(const QString &home, quint16 port)
{
    constexpr int Recipients = 50;
    constexpr qint64 AttachmentBytes = 20 * 1024 * 1024;
    const QString attachment = appFile(QStringLiteral("Attach/report.pdf"));
    writeRandomFile(attachment, AttachmentBytes);

    // Each run begins a send log of its own: its end is the one looked for.
    const auto sendOnce = [&](const QString &attachments) {
        QFile::remove(QDir(home).filePath(QStringLiteral("sendlog.log")));
        StoredMailing::writeList(StoredMailing::recipients(Recipients));
        StoredMailing::setMessage({{QStringLiteral("SendType"), 0}, {QStringLiteral("Attachments"), attachments}});
        return runCourlane(home, StoredMailing::addMailing(), Recipients);
    };
    const Figures empty = sendOnce(QString());
    const Figures large = sendOnce(attachment);
    const int messageSize = messageSizeOf(StoredMailing::sendLog());
    const Figures source = runSmtpSource(port, Recipients, messageSize);

    print("courlane-empty", empty);
    print("courlane-20mb", large);
    print("smtp-source-20mb", source);
    const double aboveEmptyKb = double(large.peakKb - empty.peakKb);
    std::printf("20 MB attachment: encoded message %d bytes, peak %.0f KB above the empty mailing\n", messageSize,
                aboveEmptyKb);
    std::printf("peak above empty / encoded message = %.2f (target <= 4)\n", aboveEmptyKb * 1024.0 / messageSize);
    std::printf("courlane / smtp-source (20 MB)     = %.2f (target >= 0.5)\n",
                source.rate() > 0 ? large.rate() / source.rate() : 0);
    return empty.messages == Recipients && large.messages == Recipients ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const bool smallOnly = argc > 2 && std::strcmp(argv[2], "small") == 0;
    if (!SmtpSink::installed()) {
        std::fprintf(stderr, "smtp-sink is not installed\n");
        return 1;
    }
    QTemporaryDir home;
    qputenv("PLENVOX_HOME", home.path().toUtf8());
    const qint32 mailingNumber = StoredMailing::create(StoredMailing::recipients(count));
    const QString image = appFile(QStringLiteral("Attach/logo.jpg"));
    writeImage(image);
    StoredMailing::setMessage(
        {{QStringLiteral("SendType"), 2},
         {QStringLiteral("UseGreetingManager"), -1},
         {QStringLiteral("GreetingType"), 1},
         {QStringLiteral("HTMLText"),
          QString(QStringLiteral("<html><body><p>We are glad to tell you, &lt;&lt;FirstName&gt;&gt;, that our new "
                                 "store in &lt;&lt;City&gt;&gt; opens next week.</p><p><img src=\"") +
                  image + QStringLiteral("\"></p><p>Come and see us.</p></body></html>"))}});

    SmtpSink sink;
    if (!sink.start()) {
        std::fprintf(stderr, "smtp-sink: %s\n", qPrintable(sink.failure()));
        return 1;
    }
    StoredMailing::useServer(sink.port());
    if (smallOnly) {
        const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
        QList<double> ratios;
        for (int round = 0; round < rounds; ++round)
            ratios << runSmallMessages(home.path(), sink.port(), count);
        std::sort(ratios.begin(), ratios.end());
        std::printf("small messages, %d rounds: median courlane / smtp-source = %.2f\n", rounds,
                    ratios.isEmpty() ? 0 : ratios.at(ratios.size() / 2));
        return ratios.contains(0.0) ? 1 : 0;
    }

    const Figures courlane = runCourlane(home.path(), mailingNumber, count);
    const Figures python = runPython(sink.port(), image);
    const Figures source = runSmtpSource(sink.port(), count, messageSizeOf(StoredMailing::sendLog()));

    print("courlane", courlane);
    print("python-mailmerge", python);
    print("smtp-source", source);
    std::printf("courlane / python      = %.2f (target >= 5)\n",
                python.rate() > 0 ? courlane.rate() / python.rate() : 0);
    std::printf("courlane / smtp-source = %.2f (target >= 0.75)\n",
                source.rate() > 0 ? courlane.rate() / source.rate() : 0);
    const bool small = runSmallMessages(home.path(), sink.port(), count) > 0;
    const int large = runLargeAttachment(home.path(), sink.port());
    return courlane.messages == count && small && large == 0 ? 0 : 1;
}
