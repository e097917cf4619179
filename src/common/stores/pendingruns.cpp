#include "common/stores/pendingruns.h"

#include "common/errorlog.h"
#include "common/programfolders.h"
#include "platform/db/jeterrors.h"
#include "platform/durablefile.h"
#include "platform/vberror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString RunSuffix = QStringLiteral(".run");
const QString UnreadableSuffix = QStringLiteral(".unreadable");
const QString Started = QStringLiteral("started");
const QString Ended = QStringLiteral("ended");
// Wide enough for any count: the counts at the head of a run's file keep
// their length, so a new count is written over the old one in place.
constexpr int CountWidth = 10;

QString pendingRunsFolder()
{
    return SystemFolder() + QStringLiteral("PendingRuns");
}

// The kept runs' files, those of one mailing when given.
QStringList pendingRunFiles(std::optional<qint32> mailEventName = std::nullopt)
{
    const QString prefix = mailEventName ? QString::number(*mailEventName) + QLatin1Char('-') : QString();
    QStringList files;
    const QDir folder(pendingRunsFolder());
    for (const QString &name : folder.entryList({prefix + QLatin1Char('*') + RunSuffix}, QDir::Files, QDir::Name))
        files << folder.filePath(name);
    return files;
}

// The head of a run's file: its counts, right-aligned in blanks (JSON allows
// blanks before a value).
QByteArray countsHead(qint32 sent, qint32 failed)
{
    return QByteArrayLiteral("{\"sent\":") + QByteArray::number(sent).rightJustified(CountWidth, ' ') +
           QByteArrayLiteral(",\"failed\":") + QByteArray::number(failed).rightJustified(CountWidth, ' ') + ',';
}

QByteArray runText(qint32 mailEventName, const MailingRun &run, const QString &state)
{
    const QJsonObject rest{
        {QStringLiteral("mailing"), mailEventName}, {QStringLiteral("state"), state},
        {QStringLiteral("dateSent"), run.dateSent}, {QStringLiteral("failedAttempt"), run.failedAttempt},
        {QStringLiteral("reason"), run.reason},     {QStringLiteral("when"), run.when.toString(Qt::ISODateWithMs)},
        {QStringLiteral("program"), run.program}};
    return countsHead(run.sent, run.failed) + QJsonDocument(rest).toJson(QJsonDocument::Compact).mid(1);
}

struct KeptRun
{
    qint32 mailEventName = 0;
    MailingRun run;
};

// The run a file holds, its identity the file's name; nullopt when the file
// cannot be read as one. A run that never ended is one whose program died
// while it sent: a failed attempt at the moment of its last count.
std::optional<KeptRun> readRun(const QString &file, const QByteArray &text)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError || !object.value(QStringLiteral("mailing")).isDouble())
        return std::nullopt;
    KeptRun kept;
    kept.mailEventName = object.value(QStringLiteral("mailing")).toInt();
    MailingRun &run = kept.run;
    run.id = QFileInfo(file).completeBaseName();
    run.sent = object.value(QStringLiteral("sent")).toInt();
    run.failed = object.value(QStringLiteral("failed")).toInt();
    run.dateSent = object.value(QStringLiteral("dateSent")).toString();
    run.failedAttempt = object.value(QStringLiteral("failedAttempt")).toBool();
    run.reason = object.value(QStringLiteral("reason")).toString();
    run.when = QDateTime::fromString(object.value(QStringLiteral("when")).toString(), Qt::ISODateWithMs);
    run.program = object.value(QStringLiteral("program")).toString();
    if (object.value(QStringLiteral("state")).toString() == Started) {
        run.failedAttempt = true;
        run.reason = QStringLiteral("The program sending the mailing ended before the mailing did.");
        run.when = QFileInfo(file).lastModified();
    }
    return kept;
}

QByteArray readAll(int fd)
{
    QFile in;
    if (!in.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    return in.readAll();
}

// Writes all of the text at the descriptor's position; false when it could not.
bool writeWhole(int fd, QByteArray text)
{
    while (!text.isEmpty()) {
        const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        text.remove(0, qsizetype(written));
    }
    return true;
}

// A kept run's file, open and locked by this program once its own program
// has let it go; not open while that program still holds it (it sends), or
// once the file has gone or been replaced.
class LeftRunLock
{
  public:
    explicit LeftRunLock(const QString &file)
    {
        const QByteArray path = QFile::encodeName(file);
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            return;
        // The lock is on the file that was opened: the name must still lead
        // to it, or the run has been written (or replaced) meanwhile.
        struct stat opened
        {
        }, named{};
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(m_fd, &opened) != 0 ||
            ::stat(path.constData(), &named) != 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LeftRunLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LeftRunLock(const LeftRunLock &) = delete;
    LeftRunLock &operator=(const LeftRunLock &) = delete;

    bool locked() const { return m_fd >= 0; }
    QByteArray text() const { return readAll(m_fd); }

  private:
    int m_fd = -1;
};

// Keeps a file that cannot be read for the user, out of the way of the runs.
void setAside(const QString &file)
{
    const QString aside = file + UnreadableSuffix;
    const bool moved = QFile::rename(file, aside);
    LogError(QStringLiteral("recordLeftRuns in PendingRuns"), VbErr::PathFileAccessError,
             moved ? QStringLiteral("The record of a mailing's run could not be read; the file is kept as ") +
                         QDir::toNativeSeparators(aside)
                   : QStringLiteral("The record of a mailing's run could not be read or moved aside: ") +
                         QDir::toNativeSeparators(file));
}

QList<KeptRun> keptRuns(std::optional<qint32> mailEventName = std::nullopt)
{
    QList<KeptRun> runs;
    for (const QString &file : pendingRunFiles(mailEventName)) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            continue;
        if (const std::optional<KeptRun> kept = readRun(file, in.readAll()))
            runs << *kept;
    }
    return runs;
}

void addRun(Mailing &mailing, const MailingRun &run)
{
    mailing.SentCount += run.sent;
    if (run.sent > 0)
        mailing.DateSent = run.dateSent;
}

} // namespace

QString newRunId(qint32 mailEventName)
{
    static std::atomic<int> sequence = 0;
    return QStringLiteral("%1-%2-%3-%4")
        .arg(mailEventName)
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(sequence++);
}

PendingRun::PendingRun(qint32 mailEventName, const MailingRun &start)
    : m_mailEventName(mailEventName)
    , m_run(start)
{
    m_run.id = newRunId(mailEventName);
    if (!QDir().mkpath(pendingRunsFolder()))
        raiseFileAccessError(writeFailure(pendingRunsFolder(), EACCES), pendingRunsFolder());
    m_file = pendingRunsFolder() + QLatin1Char('/') + m_run.id + RunSuffix;
    replaceFile(runText(mailEventName, m_run, Started));
}

PendingRun::~PendingRun()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void PendingRun::replaceFile(const QByteArray &text)
{
    const QString made = m_file + QStringLiteral(".new");
    const QByteArray path = QFile::encodeName(made);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        raiseFileAccessError(writeFailure(made, errno), made);
    // Locked before it takes the run's name: no other program finds the run
    // unlocked while this one lives.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (!writeWhole(fd, text) || ::fsync(fd) != 0 || ::rename(path.constData(), QFile::encodeName(m_file)) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.constData());
        raiseFileAccessError(writeFailure(m_file, error), m_file);
    }
    flushToDisk(pendingRunsFolder());
    if (m_fd >= 0)
        ::close(m_fd); // the copy it replaced, and its lock
    m_fd = fd;
}

void PendingRun::progress(qint32 sent, qint32 failed)
{
    if (m_fd < 0)
        return;
    m_run.sent = sent;
    m_run.failed = failed;
    const QByteArray head = countsHead(sent, failed);
    // A count that does not reach the file leaves the record short, never
    // wrong: the run's end writes it whole.
    [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, head.constData(), size_t(head.size()), 0);
}

void PendingRun::end(const MailingRun &run)
{
    const QString id = m_run.id;
    m_run = run;
    m_run.id = id;
    replaceFile(runText(m_mailEventName, m_run, Ended));
}

bool PendingRun::write(Database &systemDb)
{
    if (m_fd < 0)
        return true;
    try {
        MailingStore(systemDb).recordRun(m_mailEventName, m_run);
    } catch (const VbError &error) {
        if (error.number() == JetErr::Locked)
            return false;
        throw;
    }
    QFile::remove(m_file);
    ::close(m_fd);
    m_fd = -1;
    return true;
}

void recordLeftRuns()
{
    std::optional<Database> systemDb;
    for (const QString &file : pendingRunFiles()) {
        const LeftRunLock lock(file);
        if (!lock.locked())
            continue; // its program sends it, or it has been written meanwhile
        const std::optional<KeptRun> kept = readRun(file, lock.text());
        if (!kept) {
            setAside(file);
            continue;
        }
        try {
            if (!systemDb) {
                systemDb = Database::open(SystemDatabasePath());
                systemDb->failAtOnceWhenLocked(); // the next start tries again
            }
            MailingStore(*systemDb).recordRun(kept->mailEventName, kept->run);
        } catch (const VbError &) {
            return; // kept for the next start
        }
        QFile::remove(file);
    }
}

void addPendingRuns(Mailing &mailing)
{
    for (const KeptRun &kept : keptRuns(mailing.MailEventName)) {
        if (kept.mailEventName == mailing.MailEventName)
            addRun(mailing, kept.run);
    }
}

void addPendingRuns(QList<Mailing> &mailings)
{
    const QList<KeptRun> runs = keptRuns();
    if (runs.isEmpty())
        return;
    QHash<qint32, Mailing *> byNumber;
    for (Mailing &mailing : mailings)
        byNumber.insert(mailing.MailEventName, &mailing);
    for (const KeptRun &kept : runs) {
        if (Mailing *mailing = byNumber.value(kept.mailEventName))
            addRun(*mailing, kept.run);
    }
}
