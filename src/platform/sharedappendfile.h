#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// A file that several processes append to, each through its own handle, and
// that any of them begins again once it has grown past a size limit.
//
// Every append takes an exclusive lock on the file for its one write, so the
// lines of different processes never cut into each other and a restart never
// falls in the middle of another process's write. Before writing, the handle
// is checked against the file now at the path: when another process has
// deleted it, the handle is opened again, so no write goes to a removed file.
class SharedAppendFile
{
  public:
    // maxSize: past this many bytes the file is deleted and begun again (0:
    // never). Opens (creating) the file and begins it again when too long.
    SharedAppendFile(const QString &path, qint64 maxSize);
    ~SharedAppendFile();

    SharedAppendFile(const SharedAppendFile &) = delete;
    SharedAppendFile &operator=(const SharedAppendFile &) = delete;

    QString path() const { return m_path; }

    // Appends the bytes in one locked write, after the size check. False when
    // the file cannot be opened or written.
    bool append(const QByteArray &bytes);
    // Deletes the file and begins it again when it has grown past the limit.
    bool restartIfTooLong() { return append({}); }

  private:
    // Holds the lock on the file now at the path, begun again when too long.
    bool lockCurrentFile();
    bool openHandle();
    void closeHandle();

    QString m_path;
    QByteArray m_nativePath;
    qint64 m_maxSize = 0;
    int m_fd = -1;
    struct stat m_held = {}; // the file m_fd names
};
