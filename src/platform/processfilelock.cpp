#include "platform/processfilelock.h"

#include <QFile>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileKey = std::pair<dev_t, ino_t>;

struct OpenedFile
{
    int fd = -1;
    bool held = false; // by a holder in this process
};

// The descriptors the locks of this process opened, one per file.
struct OpenedFiles
{
    std::mutex mutex;
    std::map<FileKey, OpenedFile> files;
};

OpenedFiles &openedFiles()
{
    static OpenedFiles opened;
    return opened;
}

int flockRetried(int fd, int operation)
{
    int rc = 0;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// The file's entry, opened now when this process has none. Null when the
// file cannot be read.
OpenedFile *openedFile(std::map<FileKey, OpenedFile> &files, const QByteArray &path, bool makeMissing, FileKey &key)
{
    struct stat st{};
    if (::stat(path.constData(), &st) == 0) {
        key = {st.st_dev, st.st_ino};
        if (const auto known = files.find(key); known != files.end())
            return &known->second;
    } else if (!makeMissing) {
        return nullptr;
    }
    // Readable by every account, so a lock file made by one run locks for the
    // next, whoever runs it.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | (makeMissing ? O_CREAT : 0), 0666);
    if (fd < 0)
        return nullptr;
    // The name may have been given to another file between the two looks:
    // the descriptor tells which file it is.
    if (::fstat(fd, &st) != 0) {
        ::close(fd); // not a file this process has open elsewhere
        return nullptr;
    }
    key = {st.st_dev, st.st_ino};
    // A second descriptor of a file already known stays open: closing it
    // would end the process's fcntl locks on it.
    return &files.try_emplace(key, OpenedFile{fd, false}).first->second;
}

bool deleted(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 && st.st_nlink == 0;
}

// Closes the descriptors of files that no holder here holds and that have no
// name any more. Their fcntl locks, SQLite's included, end with them: a file
// without a name can no longer be opened, so no other program comes to it
// through those locks, and its disk space is given back.
void closeDeleted(std::map<FileKey, OpenedFile> &files)
{
    for (auto file = files.begin(); file != files.end();) {
        if (!file->second.held && deleted(file->second.fd)) {
            ::close(file->second.fd);
            file = files.erase(file);
        } else {
            ++file;
        }
    }
}

} // namespace

ProcessFileLock::~ProcessFileLock()
{
    unlock();
}

ProcessFileLock::Result ProcessFileLock::tryLock(const QString &path, bool makeMissing)
{
    unlock();
    OpenedFiles &opened = openedFiles();
    const std::lock_guard guard(opened.mutex);
    closeDeleted(opened.files);
    FileKey key;
    OpenedFile *file = openedFile(opened.files, QFile::encodeName(path), makeMissing, key);
    if (!file)
        return Unavailable;
    if (file->held)
        return Held;
    if (flockRetried(file->fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? Held : Unavailable;
    file->held = true;
    m_held = true;
    std::tie(m_device, m_inode) = key;
    return Locked;
}

void ProcessFileLock::unlock()
{
    if (!m_held)
        return;
    m_held = false;
    OpenedFiles &opened = openedFiles();
    const std::lock_guard guard(opened.mutex);
    const auto file = opened.files.find({m_device, m_inode});
    if (file == opened.files.end())
        return;
    flockRetried(file->second.fd, LOCK_UN);
    file->second.held = false;
    closeDeleted(opened.files);
}

void ProcessFileLock::releaseDeletedFiles()
{
    OpenedFiles &opened = openedFiles();
    const std::lock_guard guard(opened.mutex);
    closeDeleted(opened.files);
}
