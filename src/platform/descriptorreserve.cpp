/*
 * Keeps a few spare descriptors open. hold() opens /dev/null once and duplicates it,
 * close-on-exec, until Size are held or opening fails. release() closes them all, and spareLeft()
 * probes by opening one more and closing it at once.
 */
#include "platform/descriptorreserve.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A descriptor more: a copy of one already held, or /dev/null for the first.
int newDescriptor(const std::vector<int> &held)
{
    return held.empty() ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : ::fcntl(held.front(), F_DUPFD_CLOEXEC, 0);
}

} // namespace

DescriptorReserve::~DescriptorReserve()
{
    release();
}

void DescriptorReserve::hold()
{
    while (int(m_fds.size()) < Size) {
        const int fd = newDescriptor(m_fds);
        if (fd < 0)
            return;
        m_fds.push_back(fd);
    }
}

void DescriptorReserve::release()
{
    for (const int fd : m_fds)
        ::close(fd);
    m_fds.clear();
}

bool DescriptorReserve::spareLeft(QString *reason) const
{
    const int probe = newDescriptor(m_fds);
    if (probe >= 0) {
        ::close(probe);
        return true;
    }
    const int error = errno;
    // Only EMFILE, the process's limit, and ENFILE, the system's table, count as running out.
    if (error != EMFILE && error != ENFILE)
        return true; // not a want of descriptors
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(error));
    return false;
}
