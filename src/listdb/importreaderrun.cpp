/*
 * Starts the reader program as a child process and turns its standard output into frames, mapping
 * each way the child can misbehave onto a Jet error. The constructor launches it with the action,
 * kind, path and optional table as arguments. Its stdin and stderr go to the null device, and
 * memory and core limits are set in the child. next() then loops, taking whole frames from the
 * FrameReader and reading more output while none is ready. m_ended is set by the end frame or by
 * any failure, and after that next() returns a default (End) frame without touching the process.
 */
#include "listdb/importreaderrun.h"

#include "platform/apppath.h"
#include "platform/db/jeterrors.h"
#include "platform/timescale.h"

#include <sys/resource.h>

namespace {

// Empty means the default path under the program files; setImportReaderProgram sets it.
QString g_readerProgram;

// Runs in the child between fork and exec: only async-signal-safe calls.
void limitReader()
{
    const rlimit memory{rlim_t(ImportReaderMemoryLimit), rlim_t(ImportReaderMemoryLimit)};
    // Caps the child's address space, so a runaway allocation fails inside the reader and not in
    // the machine.
    setrlimit(RLIMIT_AS, &memory);
    const rlimit noCore{0, 0};
    // A crashing reader leaves no core file.
    setrlimit(RLIMIT_CORE, &noCore);
}

} // namespace

QString importReaderProgram()
{
    if (!g_readerProgram.isEmpty())
        return g_readerProgram;
    return programFilesPath() + QStringLiteral("/plenvox-importreader");
}

void setImportReaderProgram(const QString &path)
{
    g_readerProgram = path;
}

ImportReaderRun::ImportReaderRun(const QString &kind, const QString &path, const std::optional<QString> &table)
    : m_path(path)
    , m_table(table)
    , m_watch(path)
{
    // A catalog run passes catalog, kind, path; a rows run passes rows, kind, path, table.
    QStringList arguments{table ? QStringLiteral("rows") : QStringLiteral("catalog"), kind, path};
    if (table)
        arguments << *table;
    // Libraries write their complaints about damaged files to stderr.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.setChildProcessModifier(limitReader);
    m_process.start(importReaderProgram(), arguments, QIODevice::ReadOnly);
    // A program that cannot start ends in the same format error as a crash.
    if (!m_process.waitForStarted())
        fail();
}

ImportReaderRun::~ImportReaderRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // Waiting reaps the killed child, so none outlives the run.
        m_process.waitForFinished();
    }
}

void ImportReaderRun::fail()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
    m_ended = true;
    raiseJetError(JetErr::NotExpectedFormat);
}

void ImportReaderRun::raiseReaderError(int number)
{
    m_ended = true;
    // A table-not-found in a catalog run has no table to name and ends in the format error below.
    if (number == JetErr::TableNotFound && m_table)
        raiseJetError(number, *m_table);
    if (number == JetErr::NotADatabase)
        raiseJetError(number, m_path);
    // The limit is shown in MB: 1 << 30 bytes shifted right by 20 gives 1024.
    if (number == JetErr::ResourcesExceeded)
        raiseJetError(number, QStringLiteral("Reading %1 needs more than the %2 MB of memory the import may use.")
                                  .arg(m_path)
                                  .arg(ImportReaderMemoryLimit >> 20));
    raiseJetError(JetErr::NotExpectedFormat);
}

// Waits for more of the stream; false when the reader has ended and all it
// wrote has been taken.
bool ImportReaderRun::readMore()
{
    // Blocks only while nothing is buffered and the child still runs, for the stall limit scaled
    // by the core time scale.
    if (m_process.bytesAvailable() == 0 && m_process.state() != QProcess::NotRunning &&
        !m_process.waitForReadyRead(scaledInterval(ImportReaderStallMs))) {
        // A timeout while the child runs is a stall; if it has exited meanwhile, its remaining
        // output is read below instead.
        if (m_process.state() != QProcess::NotRunning)
            fail(); // stalled
    }
    const QByteArray bytes = m_process.readAllStandardOutput();
    m_frames.append(bytes);
    // Empty output after the child has ended means the stream is used up.
    return !bytes.isEmpty();
}

ImportReader::Frame ImportReaderRun::next()
{
    if (m_ended)
        return {};
    for (;;) {
        std::optional<ImportReader::Frame> frame;
        try {
            frame = m_frames.take();
        } catch (const ImportReader::BadStream &) {
            fail();
        }
        if (frame) {
            if (frame->kind == ImportReader::Frame::Error)
                raiseReaderError(frame->errorNumber);
            // Only the end frame ends the run, and it first checks that the file did not change
            // while it was read.
            m_ended = frame->kind == ImportReader::Frame::End;
            if (m_ended)
                m_watch.checkAtEnd();
            return *frame;
        }
        if (!readMore())
            fail(); // ended (or crashed) before its end frame
    }
}
