/*
 * Replaces fsync, rename and renameat2 for the whole test binary: each records its call in a
 * mutex-guarded list, then forwards to the next definition in symbol lookup order, except renames
 * onto the refused path, which fail with EACCES without reaching the disk. FileCalls clears, reads
 * and sets that shared state.
 */
#include "support/filecalls.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex guard;
QStringList calls;
QByteArray refusedTarget;

template <typename Function> Function *next(const char *name)
{
    // RTLD_NEXT finds the definition after this binary's own in lookup order; it is looked up
    // afresh on each call.
    return reinterpret_cast<Function *>(dlsym(RTLD_NEXT, name));
}

void record(const QString &call)
{
    std::lock_guard lock(guard);
    calls << call;
}

bool refused(const char *to)
{
    std::lock_guard lock(guard);
    // An empty target refuses nothing; paths are compared as encoded bytes, so a relative and an
    // absolute spelling of one file differ.
    return !refusedTarget.isEmpty() && refusedTarget == to;
}

QString pathOf(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    // readlink does not end the path with a zero byte, so its returned length is used; a failed
    // call gives an empty path.
    const ssize_t size = readlink(link, path, sizeof path);
    return size > 0 ? QFile::decodeName(QByteArray(path, size)) : QString();
}

QString renameCall(const char *from, const char *to)
{
    return QStringLiteral("rename ") + QFile::decodeName(from) + QStringLiteral(" -> ") + QFile::decodeName(to);
}

} // namespace

extern "C" int fsync(int fd)
{
    record(QStringLiteral("fsync ") + pathOf(fd));
    return next<int(int)>("fsync")(fd);
}

extern "C" int rename(const char *from, const char *to) noexcept
{
    record(renameCall(from, to));
    if (refused(to)) {
        // errno set as a refusing file system's call would set it.
        errno = EACCES;
        return -1;
    }
    return next<int(const char *, const char *)>("rename")(from, to);
}

extern "C" int renameat2(int fromFd, const char *from, int toFd, const char *to, unsigned flags) noexcept
{
    record(renameCall(from, to));
    if (refused(to)) {
        errno = EACCES;
        return -1;
    }
    return next<int(int, const char *, int, const char *, unsigned)>("renameat2")(fromFd, from, toFd, to, flags);
}

namespace FileCalls {

void startRecording()
{
    std::lock_guard lock(guard);
    calls.clear();
    refusedTarget.clear();
}

QStringList recorded()
{
    std::lock_guard lock(guard);
    // A copy taken under the lock, so later calls do not change it.
    return calls;
}

void refuseRenameOnto(const QString &path)
{
    std::lock_guard lock(guard);
    refusedTarget = QFile::encodeName(path);
}

} // namespace FileCalls
