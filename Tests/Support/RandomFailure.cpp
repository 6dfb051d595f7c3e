/*
 * Installs a seccomp filter on the calling thread that compares the system call number with
 * getrandom's: a match falls through to the EIO rule, and any other number jumps over it to the
 * allow rule.
 */
#include "Tests/Support/RandomFailure.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>

namespace halvane::test {

bool failGetrandomOnThisThread()
{
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // An unprivileged thread may install a filter only after no_new_privs is set, hence the order
    // below.
    sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
    // Without TSYNC the filter is the calling thread's alone.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace halvane::test
