// SANE's backends read the device in a thread of their own, which they stop
// with pthread_cancel after switching it to asynchronous cancellation. A
// thread stopped that way at an arbitrary instruction can die holding a lock
// of the C library: the malloc arena's (its own exit then waits on it for
// ever, and so does sane_cancel joining it) or the dynamic loader's
// (sane_exit then waits for ever in dlclose). A scan the user cancels would
// hang the program one time in a few.
//
// Every executable of the program defines (and exports) this function, so
// the backends' calls land here: a request for asynchronous cancellation is
// made a deferred one. The reader then stops at its next read or write to the
// pipe it fills, a point where it holds no lock, which is as soon as a
// cancel needs.
#include <dlfcn.h>
#include <pthread.h>

namespace {

using SetCancelType = int (*)(int, int *);

// Looked up while the program starts, not in the reader thread.
const SetCancelType g_next = reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));

} // namespace

extern "C" int pthread_setcanceltype(int type, int *oldtype)
{
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS)
        type = PTHREAD_CANCEL_DEFERRED;
    const SetCancelType next =
        g_next ? g_next : reinterpret_cast<SetCancelType>(dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    return next ? next(type, oldtype) : 0;
}
