#include "platform/descriptorreserve.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

DescriptorReserve::~DescriptorReserve()
{
    release();
}

void DescriptorReserve::hold()
{
    while (int(m_fds.size()) < Size) {
        const int fd =
            m_fds.empty() ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : ::fcntl(m_fds.front(), F_DUPFD_CLOEXEC, 0);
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
    const int probe =
        m_fds.empty() ? ::open("/dev/null", O_RDONLY | O_CLOEXEC) : ::fcntl(m_fds.front(), F_DUPFD_CLOEXEC, 0);
    if (probe >= 0) {
        ::close(probe);
        return true;
    }
    const int error = errno;
    if (error != EMFILE && error != ENFILE)
        return true; // not a want of descriptors
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(error));
    return false;
}
