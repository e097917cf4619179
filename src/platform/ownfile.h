#pragma once

#include <QByteArray>
#include <QString>

// A file of the program's own folders, read only as the program makes such
// files: never through a link, never waiting on a pipe or a device, and only
// a regular file of this user's no larger than a bound. Anyone may plant
// something else under such a name (a link to /dev/zero, a FIFO, a folder);
// it is refused with the reason, for the caller to set it aside, and a
// device is never opened at all.
class OwnFile
{
  public:
    enum State {
        Open,    // a regular file of this user's within the bound, open to read
        Missing, // nothing by that name (gone meanwhile)
        Refused, // something else: see refusal()
        Failed,  // it cannot be opened now (descriptors used up, ...): see refusal()
    };

    OwnFile(const QString &path, qint64 maxSize);
    ~OwnFile();
    OwnFile(const OwnFile &) = delete;
    OwnFile &operator=(const OwnFile &) = delete;

    State state() const { return m_state; }
    bool isOpen() const { return m_state == Open; }
    // Why it was refused ("it is a link", ...) or could not be opened (the
    // system's reason), in words for the user.
    QString refusal() const { return m_refusal; }
    // The open descriptor (for a lock), -1 unless open.
    int descriptor() const { return m_fd; }
    qint64 size() const { return m_size; }
    // Whether the name still leads to the file that was opened.
    bool isAtItsPath() const;
    // The file from its start, at most its bound.
    QByteArray readAll() const;

  private:
    void refuse(State state, const QString &reason);

    QByteArray m_path;
    qint64 m_maxSize = 0;
    State m_state = Missing;
    QString m_refusal;
    int m_fd = -1;
    qint64 m_size = 0;
};

// Opens the file of the program's own folders at path to append to it,
// making it if it is missing: a descriptor only when it is a regular file,
// never through a link and never waiting on a pipe; -1 otherwise. Safe in a
// signal handler. For logs, whose records are lost rather than held up.
int openOwnFileToAppend(const char *path);
