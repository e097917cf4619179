#pragma once

#include "listdb/importreader/readerprotocol.h"
#include "platform/filestamp.h"

#include <QProcess>
#include <QString>

#include <optional>

// One run of the import reader (plenvox-importreader) over one file. The
// reader runs the C libraries on files from outside; whatever it does, the
// program only sees frames or the driver's "not in the expected format"
// error (3274): a crash, a stall longer than the time limit, an end before
// the end frame or garbage on the pipe all end in 3274, and the reader is
// stopped. A file that needs more memory than the limit, where the reader
// can tell, ends in 3035 naming the limit.
class ImportReaderRun
{
  public:
    // Starts the reader on a file of `kind` ("access", "excel", "paradox"):
    // for the file's tables, or for the rows of `table`.
    ImportReaderRun(const QString &kind, const QString &path, const std::optional<QString> &table = std::nullopt);
    // Stops a reader that is still running (a walk given up half way).
    ~ImportReaderRun();
    ImportReaderRun(const ImportReaderRun &) = delete;
    ImportReaderRun &operator=(const ImportReaderRun &) = delete;

    // The next frame; the end frame once the stream is complete, unless the
    // file changed while the reader read it (its size, times or identity at
    // the end against the start): that raises, naming the file. An error
    // frame is raised as the reader's Jet error when it is one a reader
    // reports (a file it does not recognise, a missing table, its memory limit
    // reached: 3035, naming the limit), else as 3274.
    ImportReader::Frame next();

  private:
    [[noreturn]] void fail();
    // A reader's error frame: a file it does not recognise, a missing table or
    // the memory limit keeps its own number, anything else is 3274.
    [[noreturn]] void raiseReaderError(int number);
    bool readMore();

    QString m_path;
    std::optional<QString> m_table;
    FileReadWatch m_watch; // taken before the reader starts
    QProcess m_process;
    ImportReader::FrameReader m_frames;
    bool m_ended = false;
};

// The reader's address-space limit: far above what a sound file needs, low
// enough that a runaway library stops long before the machine suffers.
inline constexpr qint64 ImportReaderMemoryLimit = qint64(1) << 30;
// How long the reader may go without writing anything (scaled by the core
// time scale).
inline constexpr qint64 ImportReaderStallMs = 30000;

// The reader program: plenvox-importreader among the deliverables. Tests put
// another program in its place; an empty path restores the default.
QString importReaderProgram();
void setImportReaderProgram(const QString &path);
