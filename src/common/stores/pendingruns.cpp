#include "common/stores/pendingruns.h"

#include "common/errorlog.h"
#include "common/programfolders.h"
#include "common/stores/listregistrystore.h"
#include "platform/db/jeterrors.h"
#include "platform/durablefile.h"
#include "platform/ownfile.h"
#include "platform/usercharacters.h"
#include "platform/vberror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString RunSuffix = QStringLiteral(".run");
const QString NewSuffix = QStringLiteral(".run.new");
const QString UnreadableSuffix = QStringLiteral(".unreadable");
const QString Started = QStringLiteral("started");
const QString Ended = QStringLiteral("ended");
const QString LeftRunsLocation = QStringLiteral("recordLeftRuns in PendingRuns");
const QString RunLocation = QStringLiteral("PendingRun in PendingRuns");
// Wide enough for any count: the counts at the head of a run's file keep
// their length, so a new count is written over the old one in place.
constexpr int CountWidth = 10;
constexpr int SealLength = 16;
// A run's file is a few hundred bytes; its one long text, the reason it
// failed, is cut to keep it far below the bound its readers read.
constexpr qint64 MaxRunFileSize = 64 * 1024;
constexpr int MaxReasonLength = 4000;

QString pendingRunsFolder()
{
    return SystemFolder() + QStringLiteral("PendingRuns");
}

// Everything named as a kept run's file (those of one mailing when given),
// or as a copy being made: files, and whatever else has such a name.
QStringList pendingRunFiles(std::optional<qint32> mailEventName = std::nullopt, const QString &suffix = RunSuffix)
{
    const QString prefix = mailEventName ? QString::number(*mailEventName) + QLatin1Char('-') : QString();
    QStringList files;
    const QDir folder(pendingRunsFolder());
    const QStringList names =
        folder.entryList({prefix + QLatin1Char('*') + suffix},
                         QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names)
        files << folder.filePath(name);
    return files;
}

// Makes the folder of the runs when it is missing: the system's error number
// when there is none and it cannot be made, else 0.
int makeRunsFolder()
{
    const QByteArray folder = QFile::encodeName(pendingRunsFolder());
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    struct stat st = {};
    if (::stat(folder.constData(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// What a run's counts are sealed with: a hand's edit of its counts, its
// bound or its mailing, or a copy under another run's name, no longer
// matches the seal, while the list's rows, which its user may delete any
// time, take no part. It proves no forgery impossible, only that the file is
// not as its program wrote it; a 64-bit FNV-1a hash is ample for that, and
// costs next to nothing with each message's count.
QByteArray countsSeal(const QString &id, qint32 mailEventName, qint32 addresses, qint32 sent, qint32 failed)
{
    quint64 hash = 14695981039346656037ULL;
    const auto add = [&hash](const char *bytes, qsizetype size) {
        for (qsizetype i = 0; i < size; ++i)
            hash = (hash ^ quint8(bytes[i])) * 1099511628211ULL;
    };
    const QByteArray name = id.toUtf8();
    add(name.constData(), name.size());
    // In one byte order whatever machine shares the folder.
    for (const qint32 number : {mailEventName, addresses, sent, failed}) {
        const qint32 bytes = qToLittleEndian(number);
        add(reinterpret_cast<const char *>(&bytes), sizeof bytes);
    }
    return QByteArray::number(hash, 16).rightJustified(SealLength, '0');
}

// The head of a run's file: its counts, right-aligned in blanks (JSON allows
// blanks before a value), and their seal, all of one length whatever the
// counts.
QByteArray countsHead(const QString &id, qint32 mailEventName, qint32 addresses, qint32 sent, qint32 failed)
{
    return QByteArrayLiteral("{\"sent\":") + QByteArray::number(sent).rightJustified(CountWidth, ' ') +
           QByteArrayLiteral(",\"failed\":") + QByteArray::number(failed).rightJustified(CountWidth, ' ') +
           QByteArrayLiteral(",\"seal\":\"") + countsSeal(id, mailEventName, addresses, sent, failed) + "\",";
}

QByteArray runText(qint32 mailEventName, const MailingRun &run, qint32 addresses, const QString &state)
{
    const QJsonObject rest{{QStringLiteral("mailing"), mailEventName},
                           {QStringLiteral("addresses"), addresses},
                           {QStringLiteral("state"), state},
                           {QStringLiteral("dateSent"), run.dateSent},
                           {QStringLiteral("failedAttempt"), run.failedAttempt},
                           {QStringLiteral("reason"), userCharactersLeft(run.reason, MaxReasonLength)},
                           {QStringLiteral("when"), run.when.toString(Qt::ISODateWithMs)},
                           {QStringLiteral("program"), run.program}};
    return countsHead(run.id, mailEventName, addresses, run.sent, run.failed) +
           QJsonDocument(rest).toJson(QJsonDocument::Compact).mid(1);
}

struct KeptRun
{
    qint32 mailEventName = 0;
    MailingRun run;
};

// A whole number from 0 to the bound, as a run's file holds its numbers;
// nullopt for anything else.
std::optional<qint32> wholeNumber(const QJsonObject &object, const QString &key,
                                  qint32 bound = std::numeric_limits<qint32>::max())
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= 0 && number <= bound) || number != std::floor(number))
        return std::nullopt;
    return qint32(number);
}

// The run a file holds, its identity the file's name; nullopt when the file
// cannot be read as one: a count no run can have reached (below 0, not
// whole, or sent and failed together above the addresses it selected) or
// counts that do not match their seal make a damaged file, never counted. A
// run that never ended is one whose program died while it sent: a failed
// attempt at the moment of its last count.
std::optional<KeptRun> readRun(const QString &file, const QByteArray &text)
{
    QJsonParseError error;
    const QJsonObject object = QJsonDocument::fromJson(text, &error).object();
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    const QString id = QFileInfo(file).completeBaseName();
    const std::optional<qint32> mailing = wholeNumber(object, QStringLiteral("mailing"));
    const std::optional<qint32> addresses = wholeNumber(object, QStringLiteral("addresses"));
    const std::optional<qint32> sent =
        addresses ? wholeNumber(object, QStringLiteral("sent"), *addresses) : std::nullopt;
    const std::optional<qint32> failed =
        addresses ? wholeNumber(object, QStringLiteral("failed"), *addresses) : std::nullopt;
    if (!mailing || !sent || !failed || qint64(*sent) + *failed > *addresses ||
        object.value(QStringLiteral("seal")).toString().toLatin1() !=
            countsSeal(id, *mailing, *addresses, *sent, *failed))
        return std::nullopt;
    KeptRun kept;
    kept.mailEventName = *mailing;
    MailingRun &run = kept.run;
    run.id = id;
    run.sent = *sent;
    run.failed = *failed;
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
// has let it go; not locked while that program still holds it (it sends),
// or once the file has gone or been replaced; refused when it is not a file
// a program made.
class LeftRunLock
{
  public:
    explicit LeftRunLock(const QString &file)
        : m_file(file, MaxRunFileSize)
    {
        // The lock is on the file that was opened: the name must still lead
        // to it, or the run has been written (or replaced) meanwhile.
        m_locked = m_file.isOpen() && ::flock(m_file.descriptor(), LOCK_EX | LOCK_NB) == 0 && m_file.isAtItsPath();
    }

    bool locked() const { return m_locked; }
    bool refused() const { return m_file.state() == OwnFile::Refused; }
    QString refusal() const { return m_file.refusal(); }
    QByteArray text() const { return m_file.readAll(); }

  private:
    OwnFile m_file;
    bool m_locked = false;
};

// Keeps what has a run's name, or its copy's, for the user, out of the way of
// the runs: the name is moved, whatever it names (a link stays a link), and
// Errors.log says what it was (`what`) and where it is now, from where.
void setAside(const QString &file, const QString &what, const QString &location = LeftRunsLocation)
{
    const QString aside = file + UnreadableSuffix;
    const bool moved = ::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) == 0;
    LogError(location, VbErr::PathFileAccessError,
             what + (moved ? QStringLiteral("; it is kept as ") + QDir::toNativeSeparators(aside)
                           : QStringLiteral("; it could not be moved aside: ") + QDir::toNativeSeparators(file)));
}

QString unreadableRun(const QString &why)
{
    return QStringLiteral("The record of a mailing's run could not be read") +
           (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')'));
}

// Clears the name a run's copy is made under: what has it goes (a link
// itself, never what it leads to), and what cannot go (a folder) is set
// aside, so that nothing keeps a run's file from being written for good.
void clearCopyName(const QString &copy, const QString &location)
{
    if (::unlink(QFile::encodeName(copy).constData()) != 0 && errno != ENOENT)
        setAside(copy,
                 QStringLiteral("Something that is not a file stood where a mailing's run is written (%1)")
                     .arg(QString::fromLocal8Bit(std::strerror(errno))),
                 location);
}

// Removes the copies of runs' files that programs which ended while they
// made them left behind. A copy is locked from the moment it has text until
// it takes its run's name; an empty one may be one being made now, and
// stays. Whatever else has such a name goes as well, a link itself, never
// what it leads to; a folder is set aside.
void removeLeftCopies()
{
    for (const QString &file : pendingRunFiles(std::nullopt, NewSuffix)) {
        const OwnFile copy(file, MaxRunFileSize);
        if (copy.state() == OwnFile::Missing || copy.state() == OwnFile::Failed)
            continue;
        if (copy.isOpen() && (copy.size() == 0 || ::flock(copy.descriptor(), LOCK_EX | LOCK_NB) != 0))
            continue;
        clearCopyName(file, LeftRunsLocation);
    }
}

// Puts the sent marks the list of the run's mailing holds on the disk, as
// the record is about to count them: the empty text, or why the list cannot
// be reached now (locked, on a disk not mounted, moved). A run that counted
// nothing has no marks, and a list no longer in Plenvox none to keep.
QString flushListMarks(Database &systemDb, const Mailing &mailing, const MailingRun &run)
{
    if (qint64(run.sent) + run.failed == 0)
        return {};
    const std::optional<QString> listPath = ListRegistryStore(systemDb).listPath(mailing.ListName);
    if (!listPath)
        return {};
    try {
        Database::open(ListFolder() + *listPath).flushCommitted();
    } catch (const VbError &error) {
        return error.description();
    }
    return {};
}

// A left run as Errors.log names it.
QString leftRunNamed(const KeptRun &kept)
{
    return QStringLiteral("The run of mailing %1 (%2 sent, %3 failed)")
        .arg(kept.mailEventName)
        .arg(kept.run.sent)
        .arg(kept.run.failed);
}

// Writes one left run onto its mailing's row and removes its file; a run of a
// mailing that no longer exists is dropped, and one whose list cannot be
// reached now is kept for a later start, each with a word in Errors.log.
// Raises VbError when the system database fails: the run is then kept for
// the next start.
void recordLeftRun(Database &systemDb, const QString &file, const KeptRun &kept)
{
    const std::optional<Mailing> mailing = MailingStore(systemDb).find(kept.mailEventName);
    if (!mailing) {
        LogError(LeftRunsLocation, JetErr::NoCurrentRecord,
                 leftRunNamed(kept) + QStringLiteral(" is not recorded: the mailing no longer exists. Its record "
                                                     "is removed: %1")
                                          .arg(QDir::toNativeSeparators(file)));
        QFile::remove(file);
        return;
    }
    if (const QString unreachable = flushListMarks(systemDb, *mailing, kept.run); !unreachable.isEmpty()) {
        LogError(LeftRunsLocation, VbErr::PathFileAccessError,
                 leftRunNamed(kept) + QStringLiteral(" waits for its list '%1', which cannot be read now: %2. It is "
                                                     "kept for a later start: %3")
                                          .arg(mailing->ListName, unreachable, QDir::toNativeSeparators(file)));
        return;
    }
    MailingStore(systemDb).recordRun(kept.mailEventName, kept.run);
    QFile::remove(file);
}

QList<KeptRun> keptRuns(std::optional<qint32> mailEventName = std::nullopt)
{
    QList<KeptRun> runs;
    for (const QString &file : pendingRunFiles(mailEventName)) {
        const OwnFile in(file, MaxRunFileSize);
        if (!in.isOpen())
            continue; // the next start sets it aside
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

PendingRun::PendingRun(qint32 mailEventName, const MailingRun &start, qint32 addresses)
    : m_mailEventName(mailEventName)
    , m_run(start)
    , m_addresses(std::max(addresses, start.sent + start.failed))
{
    m_run.id = newRunId(mailEventName);
    m_file = pendingRunsFolder() + QLatin1Char('/') + m_run.id + RunSuffix;
    int error = makeRunsFolder();
    if (error == 0)
        error = replaceFile(runText(mailEventName, m_run, m_addresses, Started));
    if (error != 0)
        raiseFileAccessError(writeFailure(pendingRunsFolder(), error), pendingRunsFolder());
}

PendingRun::~PendingRun()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int PendingRun::replaceFile(const QByteArray &text)
{
    const QString copy = m_file + QStringLiteral(".new");
    const QByteArray path = QFile::encodeName(copy);
    // The copy is made new, never through what has its name.
    clearCopyName(copy, RunLocation);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return loggedWriteFailure(errno);
    // Locked before it takes the run's name: no other program finds the run
    // unlocked while this one lives.
    ::flock(fd, LOCK_EX | LOCK_NB);
    if (!writeWhole(fd, text) || ::fsync(fd) != 0 || ::rename(path.constData(), QFile::encodeName(m_file)) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.constData());
        return loggedWriteFailure(error);
    }
    flushToDisk(pendingRunsFolder());
    if (m_fd >= 0)
        ::close(m_fd); // the copy it replaced, and its lock
    m_fd = fd;
    return 0;
}

int PendingRun::loggedWriteFailure(int error) const
{
    LogError(RunLocation, VbErr::PathFileAccessError,
             QStringLiteral("The record of a mailing's run could not be written: ") + writeFailure(m_file, error));
    return error;
}

void PendingRun::progress(qint32 sent, qint32 failed)
{
    if (m_fd < 0)
        return;
    m_run.sent = sent;
    m_run.failed = failed;
    if (sent + failed > m_addresses) {
        // Counts past the addresses selected would read as a damaged file:
        // the file is written whole with a bound that holds them.
        m_addresses = sent + failed;
        replaceFile(runText(m_mailEventName, m_run, m_addresses, Started));
        return;
    }
    const QByteArray head = countsHead(m_run.id, m_mailEventName, m_addresses, sent, failed);
    // A count that does not reach the file leaves the record short, never
    // wrong: the run's end writes it whole.
    [[maybe_unused]] const ssize_t written = ::pwrite(m_fd, head.constData(), size_t(head.size()), 0);
}

void PendingRun::end(const MailingRun &run)
{
    const QString id = m_run.id;
    m_run = run;
    m_run.id = id;
    m_addresses = std::max(m_addresses, run.sent + run.failed);
    if (const int error = replaceFile(runText(m_mailEventName, m_run, m_addresses, Ended)))
        raiseFileAccessError(writeFailure(m_file, error), m_file);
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
    removeLeftCopies();
    std::optional<Database> systemDb;
    for (const QString &file : pendingRunFiles()) {
        const LeftRunLock lock(file);
        if (lock.refused()) {
            setAside(file, unreadableRun(lock.refusal()));
            continue;
        }
        if (!lock.locked())
            continue; // its program sends it, or it has been written meanwhile
        const std::optional<KeptRun> kept = readRun(file, lock.text());
        if (!kept) {
            setAside(file, unreadableRun({}));
            continue;
        }
        try {
            if (!systemDb) {
                systemDb = Database::open(SystemDatabasePath());
                systemDb->failAtOnceWhenLocked(); // the next start tries again
            }
            recordLeftRun(*systemDb, file, *kept);
        } catch (const VbError &) {
            return; // kept for the next start
        }
    }
}

bool anyRunKept()
{
    return !pendingRunFiles().isEmpty();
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
