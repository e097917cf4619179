/*
 * Stands in for getaddrinfo in the process. Lookups of names that end in the held suffix block on
 * a shared condition until release() and then fail with EAI_NONAME. Other names go on to the next
 * getaddrinfo that dlsym finds. One mutex guards the released flag and the count of waiting
 * lookups that tests poll.
 */
#include "heldlookups.h"

#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <unistd.h>

namespace {

constexpr char HeldSuffix[] = ".held.test";

std::mutex guard;
std::condition_variable changed;
bool released = false;
int waitingNow = 0;

bool held(const char *name)
{
    const std::size_t length = name ? std::strlen(name) : 0;
    const std::size_t suffix = sizeof HeldSuffix - 1;
    // A null node has length 0, so it is never held. The name is compared with the suffix at its
    // end.
    return length >= suffix && std::strcmp(name + length - suffix, HeldSuffix) == 0;
}

// Another process that loads these lookups says so in the file its
// environment names, which it makes as a lookup begins to wait.
void markWaiting()
{
    if (const char *mark = std::getenv("HELD_LOOKUPS_MARK"))
        ::close(::open(mark, O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
}

} // namespace

namespace HeldLookups {

int waiting()
{
    std::lock_guard lock(guard);
    return waitingNow;
}

void release()
{
    std::lock_guard lock(guard);
    released = true;
    changed.notify_all();
}

void hold()
{
    std::lock_guard lock(guard);
    released = false;
}

} // namespace HeldLookups

extern "C" int getaddrinfo(const char *node, const char *service, const addrinfo *hints, addrinfo **res)
{
    if (held(node)) {
        std::unique_lock lock(guard);
        ++waitingNow;
        markWaiting();
        // The predicate is checked again after each wake, so a lookup goes on waiting until
        // released is set, and passes at once if release() came first.
        changed.wait(lock, [] { return released; });
        --waitingNow;
        return EAI_NONAME;
    }
    using Function = int(const char *, const char *, const addrinfo *, addrinfo **);
    // The next getaddrinfo is found only once, on the first name that is not held.
    static Function *const next = reinterpret_cast<Function *>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return next(node, service, hints, res);
}
