#pragma once

#include <QString>

#include <ctime>
#include <optional>
#include <sys/types.h>

class QFile;
class VbError;

// What tells, without reading it again, that a file's content is no longer
// what it was: which file it is (device and inode), its size, and the times
// of its last write and last change to the nanosecond. A program that cuts
// the file short, appends to it, writes it anew or puts another file in its
// place changes one of them.
struct FileStamp
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = 0;
    timespec modified{};
    timespec changed{};

    static std::optional<FileStamp> ofDescriptor(int fd);
    static std::optional<FileStamp> ofPath(const QString &path);
};

// A file read from its start to its end as one version of it (a source of
// an import): the stamp taken when the reading begins is held against the
// file when the reading has reached the end.
class FileReadWatch
{
  public:
    // Takes the stamp of the open file.
    explicit FileReadWatch(const QFile &file);
    // Takes the stamp of the file at `path`, which another process reads.
    explicit FileReadWatch(const QString &path);
    // Raises 3043, naming the file and saying it changed while it was read,
    // when the file at its path is no longer the one opened, or its size or
    // times differ from the start, or the reading ended at `endPosition`
    // short of the size the file had (its last line would be cut); -1: the
    // reading's end is not known here.
    void checkAtEnd(qint64 endPosition = -1) const;

  private:
    QString m_path;
    int m_fd;
    std::optional<FileStamp> m_start;
};

// Whether an error is a FileReadWatch's: a source that changed while it
// was read, which fails the whole of what was read from it.
bool changedWhileRead(const VbError &error);
